#pragma once
// CTZ2PieWidget: the disc of the dial control. An image widget that renders its own picture: the part
// of the range from its start to the value in the fill colour, the rest in the widget's colour, an
// open gap at the top, all edges softened. The picture is rebuilt lazily, at the next drawing after a
// change of value, range or colour.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "app/ui/panes/CTZ2DiscWidget.h"

class CTZ2PieWidget : public CTZ2DiscWidget {
public:
    CTZ2PieWidget() = default;
    ~CTZ2PieWidget() override = default;

    // 5 when the image cannot be locked.
    [[nodiscard]] int32_t RebuildImage() override;

    // The value kept within min..max; marks the picture out of date and redraws.
    [[nodiscard]] int32_t SetValue(float newValue, int32_t flush);
    // 6 (nothing changes) unless lower < upper; the value is pulled into the new range.
    [[nodiscard]] int32_t SetRange(float lower, float upper, int32_t flush);
    [[nodiscard]] int32_t SetFillColour(uint32_t value, int32_t flush);
    // The value under a point of the widget: the angle from the top, clockwise, with the gap left out.
    float ValueAtPoint(const gCPoint& point) const;

    float value = 0.0f;
    float gap = 0.08f;
    uint32_t fillColour = 0xFF999999u;
    uint32_t gapColour = 0xFFDDDDDDu;
    float min = 0.0f;
    float max = 1.0f;
};
