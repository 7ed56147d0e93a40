#pragma once
// CTZ3RadWidget: the disc of the radial selector, divided into equal segments with the selected one
// filled, a knob in its middle, lines between the segments and the hovered segment tinted. The picture
// is rebuilt lazily, at the next drawing after a change of selection, hover, count or highlight.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "app/ui/panes/CTZ2DiscWidget.h"

class CTZ3RadWidget : public CTZ2DiscWidget {
public:
    static constexpr int32_t kMinCount = 2;
    static constexpr int32_t kMaxCount = 999;

    CTZ3RadWidget() = default;
    ~CTZ3RadWidget() override = default;

    // 5 when the image cannot be locked.
    [[nodiscard]] int32_t RebuildImage() override;

    // Clamped to 0..count - 1.
    void SetSelected(int32_t index, int32_t flush);
    // Clamped to -1..count - 1 (-1: no segment hovered).
    void SetHoverIndex(int32_t index, int32_t flush);
    // 6 (nothing changes) outside 2..999; the selection is pulled inside the new count.
    [[nodiscard]] int32_t SetCount(int32_t value, int32_t flush);
    void SetHighlightColour(uint32_t value, int32_t flush);
    // The segment under a point, counted clockwise from the top; count at the very top.
    int32_t IndexAtPoint(const gCPoint& point) const;
    // Selects the segment under the point (flush passed on) and answers the selection.
    int32_t SelectAtPoint(const gCPoint& point, int32_t flush);
    // Selects count x fraction, truncated, with flush.
    void SetFraction(float fraction);

    // The colour c after the lines between segments near angle f (softness w) are drawn over it, in
    // the order of the segments. Only the lines within 2w of f can touch it; allLines walks every one.
    static uint32_t DrawDividers(uint32_t c, float f, float w, int32_t count, uint32_t lineColour, bool allLines);

    int32_t selected = 0;
    int32_t count = 5;
    int32_t hover = -1;
    uint32_t selectedColour = 0xFFDDDDDDu;
    uint32_t dividerColour = 0xFF999999u;
    uint32_t highlightColour = 0xFFA9C240u;
    uint32_t knobColour = 0xFF808080u;
    float knobDiameter = 3.0f;
    float knobInset = 4.0f;
};
