/*
 * A pie control holds a value clamped to [min, max], draws it as a disc filled up to the value's
 * angle, and maps a point back to a value. A gap is a fraction of the turn left in gapColour,
 * split half at each end. Each setter clamps, then calls Changed(flush).
 */
#include "app/ui/panes/CTZ2PieWidget.h"

#include <algorithm>

#include "app/ui/panes/gDiscPixel.h"
#include "framework/core/gResult.h"

using namespace discpixel;

int32_t CTZ2PieWidget::SetValue(float newValue, int32_t flush)
{
    value = std::max(std::min(newValue, max), min);
    Changed(flush);
    return kResultSuccess;
}

int32_t CTZ2PieWidget::SetRange(float lower, float upper, int32_t flush)
{
    // This rejects equal, reversed or NaN bounds, so max - min stays nonzero for the division in
    // RebuildImage.
    if (!(lower < upper)) return kResultBadParameter;
    min = lower;
    max = upper;
    value = std::max(std::min(value, max), min);
    Changed(flush);
    return kResultSuccess;
}

int32_t CTZ2PieWidget::SetFillColour(uint32_t colourValue, int32_t flush)
{
    fillColour = colourValue;
    Changed(flush);
    return kResultSuccess;
}

float CTZ2PieWidget::ValueAtPoint(const gCPoint& point) const
{
    const float f = AngleAtPoint(point.x, point.y, GetWidth(), GetHeight());
    float t = f;
    if (gap != 0.0f) {
        // The floor avoids dividing by zero when gap reaches 1. For example, gap 0.2 and angle 0.5
        // give t = (0.5 - 0.1) / 0.8 = 0.5.
        const float g = 1.0f - gap < 0.00001f ? 0.00001f : 1.0f - gap;
        t = std::clamp((f - gap / 2.0f) / g, 0.0f, 1.0f);
    }
    return min + (max - min) * t;
}

int32_t CTZ2PieWidget::RebuildImage()
{
    const float halfGap = gap / 2.0f;
    const float endGap = 1.0f - halfGap;
    const float frac = (value - min) / (max - min);
    // With gap 0.2 and frac 0.5, valueAngle = 0.1 + 0.8 * 0.5 = 0.5, matching ValueAtPoint's
    // inverse mapping.
    const float valueAngle = halfGap + (1.0f - gap) * frac;
    const uint32_t base = colour;
    // The blend weight across an edge at angle e, 0 at e + w rising towards e - w.
    auto across = [](float e, float f, float w) { return Weight((e + w - f) * 255.0f / (2.0f * w), 255); };
    return RenderDisc([&](const Sample& s) {
        const float f = s.angle, sw = s.softness;
        uint32_t c = fillColour;
        if (gap == 0.0f) {
            // Within softness of the edge the two colours are blended, which gives a soft boundary
            // instead of a hard step.
            if (frac - sw < f) c = f >= frac + sw ? base : Blend(base, fillColour, across(frac, f, sw));
            return c;
        }
        if (valueAngle - sw < f) c = f >= valueAngle + sw ? base : Blend(base, fillColour, across(valueAngle, f, sw));
        // The gap ends are painted after the value edge, so gapColour wins at both ends whatever
        // the value.
        if (endGap - sw < f) c = f >= endGap + sw ? gapColour : Blend(gapColour, c, across(endGap, f, sw));
        if (f < halfGap + sw) c = f <= halfGap - sw ? gapColour : Blend(c, gapColour, across(halfGap, f, sw));
        return c;
    });
}
