#pragma once
// TransformState: the layer-transform record the renderer keeps and the canvas's layer-transform
// drags and the layer transform panel read and write: six 32-bit words {angle, scale, offset x,
// offset y, flag, flag}.
#include <cstdint>

#include "framework/core/gCPoint.h"

struct TransformState {
    float angle = 0.0f;   // a fraction of a turn
    float scale = 1.0f;
    float x = 0.0f;       // offset
    float y = 0.0f;
    int32_t flag0 = 0;
    int32_t flag1 = 0;

    // Copies all six words. Returns this record.
    TransformState& Assign(const TransformState& other)
    {
        *this = other;
        return *this;
    }
    // The offset pair (x, y). Returns out.
    gCFPoint* GetViewPoint(gCFPoint* out) const
    {
        out->x = x;
        out->y = y;
        return out;
    }
};
static_assert(sizeof(TransformState) == 24, "six 32-bit words");
