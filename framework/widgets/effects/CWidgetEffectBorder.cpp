#include "framework/widgets/effects/CWidgetEffectBorder.h"

#include "framework/core/gResult.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "framework/widgets/effects/gEffectFrame.h"

namespace {

// The edge colour with its alpha scaled by a (1 to 256).
uint32_t ScaledColour(uint32_t colour, uint32_t a)
{
    return (colour & 0x00FFFFFFu) | ((((colour >> 8) * a) >> 24) << 24);
}

// Whether the dash pattern draws the pixel at position p along its edge: the pattern's bits from
// the top one down, repeating every 32 pixels.
bool DashOn(uint32_t pattern, int32_t p)
{
    return (pattern >> (31 - (uint32_t(p) & 31u))) & 1u;
}

// Over-blends colour onto the one-pixel line of target inside line; along is true for a row.
int32_t DrawEdge(CImageBase* target, const gCRect& line, uint32_t colour, uint32_t pattern, bool along)
{
    return gForEachEffectRow(target, line, [&](uint32_t* row, int32_t x, int32_t y, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            if (DashOn(pattern, along ? x + i : y)) gPixelProc(row + i, colour);
    });
}

} // namespace

CWidgetEffectBorder::~CWidgetEffectBorder() = default;

int32_t CWidgetEffectBorder::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    if (opacity == 0) return kResultSuccess;
    if (!area) return kResultBadParameter;
    // The edges are those of the effect rect, whatever area the caller passes.
    const gCRect r = *area & rect;
    if (gRectIsEmpty(r)) return kResultSuccess;
    const uint32_t a = opacity + 1;
    // Vertical edges first, so a corner gets the side colour, then the top or bottom colour.
    struct Edge {
        bool touches;
        gCRect line;
        uint32_t colour;
        uint32_t pattern;
        bool along;
    };
    const Edge edges[] = {
        {r.left == 0, {r.left, r.top, r.left + 1, r.bottom}, leftColour, leftPattern, false},
        {r.top == 0, {r.left, r.top, r.right, r.top + 1}, topColour, topPattern, true},
        {r.right == rect.right, {r.right - 1, r.top, r.right, r.bottom}, rightColour, rightPattern, false},
        {r.bottom == rect.bottom, {r.left, r.bottom - 1, r.right, r.bottom}, bottomColour, bottomPattern, true},
    };
    for (const Edge& e : edges) {
        if (!e.touches) continue;
        if (int32_t rc = DrawEdge(target, e.line, ScaledColour(e.colour, a), e.pattern, e.along)) return rc;
    }
    return kResultSuccess;
}

int32_t CWidgetEffectBorder::PrepareFromImage(CImageBase* image)
{
    return Prepare();
}

int32_t CWidgetEffectBorder::Prepare()
{
    return gPrepareEffectFrame(this);
}

int32_t CWidgetEffectBorder::SetWidth(float value, int32_t update)
{
    width = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectBorder::SetEdgePattern(uint32_t edges, uint32_t pattern, int32_t update)
{
    if (edges & kBorderTop) topPattern = pattern;
    if (edges & kBorderBottom) bottomPattern = pattern;
    if (edges & kBorderLeft) leftPattern = pattern;
    if (edges & kBorderRight) rightPattern = pattern;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectBorder::SetEdgeColour(uint32_t edges, uint32_t value, int32_t update)
{
    if (edges & kBorderTop) topColour = value;
    if (edges & kBorderBottom) bottomColour = value;
    if (edges & kBorderLeft) leftColour = value;
    if (edges & kBorderRight) rightColour = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectBorder::SetLightColour(uint32_t value, int32_t update)
{
    return SetEdgeColour(kBorderTop | kBorderLeft, value, update);
}

int32_t CWidgetEffectBorder::SetDarkColour(uint32_t value, int32_t update)
{
    return SetEdgeColour(kBorderBottom | kBorderRight, value, update);
}
