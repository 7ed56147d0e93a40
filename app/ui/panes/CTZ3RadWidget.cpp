/*
 * Holds the radial selector disc's state and draws it. The setters clamp selection and hover into
 * the segment count and mark the widget changed. RebuildImage renders every pixel through
 * RenderDisc, using the sample's angle (a fraction of the turn) and its softness. Each pixel is
 * built in order from the base colour, the selected segment's softened fill, the divider lines, a
 * round knob in the selected segment, and finally the multiplicative hover tint.
 */
#include "app/ui/panes/CTZ3RadWidget.h"

#include <algorithm>
#include <cmath>

#include "app/ui/panes/gDiscPixel.h"
#include "framework/core/gResult.h"
#include "framework/core/gSinCosTable.h"

using namespace discpixel;

namespace {

// One line at boundary b over the colour c, darkest on the boundary and 4w wide.
uint32_t DrawLine(uint32_t c, float angle, float b, float w, uint32_t lineColour)
{
    // Outside 2w on either side of the boundary the colour is returned unchanged.
    if (!(b - 2.0f * w < angle && angle < b + 2.0f * w)) return c;
    if (angle < b) return Blend(lineColour, c, Weight((b - angle) * 255.0f / (2.0f * w), 255));
    return Blend(c, lineColour, Weight((b + 2.0f * w - angle) * 255.0f / (2.0f * w), 255));
}

// The hovered segment's tint: multiplied over c's colour channels, mixed by the tint's alpha.
uint32_t Tint(uint32_t c, uint32_t h)
{
    const uint32_t alpha = h >> 24;
    uint32_t out = c & 0xFF000000u;
    // Shifts 0, 8 and 16 cover the three colour channels; c's alpha byte is kept as it is.
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t cc = int32_t((c >> shift) & 0xFF);
        int32_t m = int32_t((((h >> shift) & 0xFF) * uint32_t(cc)) >> 8);
        // Example: a channel of 200 under a tint channel of 128 becomes 200 × 128 >> 8 = 100. At
        // tint alpha 128 it becomes 200 + (-100 × 128 >> 8) = 150.
        if (alpha < 255) m = cc + (((m - cc) * int32_t(alpha)) >> 8);
        out |= uint32_t(m) << shift;
    }
    return out;
}

} // namespace

void CTZ3RadWidget::SetSelected(int32_t index, int32_t flush)
{
    selected = std::clamp(index, 0, count - 1);
    Changed(flush);
}

void CTZ3RadWidget::SetHoverIndex(int32_t index, int32_t flush)
{
    // -1 is allowed and means no segment is hovered.
    hover = std::clamp(index, -1, count - 1);
    Changed(flush);
}

int32_t CTZ3RadWidget::SetCount(int32_t value, int32_t flush)
{
    // Out-of-range counts leave the widget untouched.
    if (value < kMinCount || value > kMaxCount) return kResultBadParameter;
    count = value;
    // Example: selected 7 becomes 2 when the count drops to 3.
    selected = std::clamp(selected, 0, count - 1);
    hover = std::clamp(hover, -1, count - 1);
    Changed(flush);
    return kResultSuccess;
}

void CTZ3RadWidget::SetHighlightColour(uint32_t value, int32_t flush)
{
    highlightColour = value;
    Changed(flush);
}

int32_t CTZ3RadWidget::IndexAtPoint(const gCPoint& point) const
{
    // The angle fraction is scaled by the count and truncated. With 5 segments, 0.45 gives 2.25,
    // which becomes segment 2.
    return int32_t(float(count) * AngleAtPoint(point.x, point.y, GetWidth(), GetHeight()));
}

int32_t CTZ3RadWidget::SelectAtPoint(const gCPoint& point, int32_t flush)
{
    SetSelected(IndexAtPoint(point), flush);
    return selected;
}

void CTZ3RadWidget::SetFraction(float fraction)
{
    // Saturating: a fraction far outside 0..1 still lands on an end segment.
    float index = float(count) * fraction;
    // NaN selects 0. With 5 segments, 0.5 gives 2.5, which truncates to 2. A fraction of -0.2
    // gives -1, which SetSelected clamps to 0.
    index = index == index ? std::clamp(index, -1.0f, float(count)) : 0.0f;
    SetSelected(int32_t(index), 1);
}

uint32_t CTZ3RadWidget::DrawDividers(uint32_t c, float f, float w, int32_t lines, uint32_t lineColour, bool allLines)
{
    // The line at the top (s = 0) is compared against f - 1 near the end of the turn.
    const float topAngle = -2.0f * w < f - 1.0f ? f - 1.0f : f;
    c = DrawLine(c, topAngle, 0.0f, w, lineColour);
    int32_t first = 1, last = lines - 1;
    if (!allLines) {
        // Boundaries s / lines within 2w of f, with one to spare on each side for rounding.
        const float n = float(lines);
        // Example: with 5 lines, f = 0.41 and w = 0.01, first = max(1, floor(1.95) - 1) = 1 and
        // last = min(4, ceil(2.15) + 1) = 4.
        first = std::max(first, int32_t(std::floor((f - 2.0f * w) * n)) - 1);
        last = std::min(last, int32_t(std::ceil((f + 2.0f * w) * n)) + 1);
    }
    for (int32_t s = first; s <= last; ++s) c = DrawLine(c, f, float(s) / float(lines), w, lineColour);
    return c;
}

int32_t CTZ3RadWidget::RebuildImage()
{
    if (!image) return kResultSuccess;
    const float r = DiscRadius(image->width, image->height);
    const float n = float(count);
    // The selected and hovered segments' bounds are expressed as fractions of the turn, the same
    // unit as the sample angle.
    const float selStart = float(selected) / n, selEnd = float(selected + 1) / n;
    const float hovStart = float(hover) / n, hovEnd = float(hover + 1) / n;
    // The knob sits at the middle angle of the selected segment, knobInset inside the disc's
    // radius.
    const gSinCosEntry knob = gSinCosLookup(2.0f * 3.14159265358979323846f * (float(selected) + 0.5f) / n);
    const float knobX = -(r - knobInset) * knob.sine, knobY = (r - knobInset) * knob.cosine;
    const float kr = knobDiameter / 2.0f;
    const bool hovering = hover >= 0 && hover < count;
    const uint32_t base = colour;
    return RenderDisc([&](const Sample& s) {
        const float f = s.angle, sw = s.softness;
        uint32_t c = base;
        // Each edge of the fill is blended across 2 × sw around the boundary, so the fill fades in
        // and out instead of stepping.
        if (selStart - sw < f && f < selEnd + sw) {
            if (f < selStart + sw)
                c = Blend(selectedColour, base, Weight((selStart + sw - f) * 255.0f / (2.0f * sw), 255));
            else if (f > selEnd - sw)
                c = Blend(base, selectedColour, Weight((selEnd + sw - f) * 255.0f / (2.0f * sw), 255));
            else
                c = selectedColour;
        }
        c = DrawDividers(c, f, sw, count, dividerColour, false);
        const float ex = knobX - s.dx, ey = knobY - s.dy;
        const float e2 = ex * ex + ey * ey;
        // Inside the knob's radius the pixel is solid knob colour; within one pixel beyond the
        // radius it is blended over what lies below.
        if (e2 < (kr + 1.0f) * (kr + 1.0f))
            c = e2 <= kr * kr ? knobColour : Blend(knobColour, c, Weight((std::sqrt(e2) - kr) * 255.0f, 255));
        if (hovering && hovStart - sw < f && f < hovEnd + sw) {
            uint32_t tint = highlightColour;
            // The tint's alpha is faded near the hovered segment's edges, matching the softened
            // fill.
            if (f < hovStart + sw)
                tint = ScaleAlpha(tint, 256 - Weight((hovStart + sw - f) * 256.0f / (2.0f * sw), 256));
            else if (f > hovEnd - sw)
                tint = ScaleAlpha(tint, Weight((hovEnd + sw - f) * 256.0f / (2.0f * sw), 256));
            // The tint is applied last, so it darkens the fill, the lines and the knob alike.
            c = Tint(c, tint);
        }
        return c;
    });
}
