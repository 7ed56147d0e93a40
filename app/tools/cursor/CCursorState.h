#pragma once
// CCursorState: the tool outline now on screen, kept so that a change invalidates only the old and
// the new outline. Thirteen 32-bit words, compared as raw bits.
#include <cstdint>
#include <cstring>

#include "framework/core/gCPenSample.h"

struct CCursorState {
    gCPenSample pen;        // x and y in view pixels
    int32_t toolId = -1;    // the tool whose shape is shown; -1 none (other values name no shape)
    int32_t refresh = 0;    // 1 while an outline must be erased even if nothing changed
    int32_t buttonDown = 0; // the pen button at this update
    float angle = 0.0f;     // the shape's orientation in the view, radians in [0, 2 pi)
    float zoom = 0.0f;      // the canvas zoom
    float radius = 0.0f;    // half the tool size in view pixels
    float radius2 = 0.0f;   // radius x the tool's dab scale

    bool SameBits(const CCursorState& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(CCursorState) == 13 * 4, "thirteen words without padding");
