/*
 * Turns the colour table of one CGradient into pixels, linearly, radially or by angle. A Geometry
 * built from type, angle, centre and the painted size maps each pixel to a table index in Row: a
 * 16.16 fixed-point dot product, a scaled distance from the centre, or a rotated atan2. Over a
 * non-opaque image widget, PrepareFromImage stores these colours, weighted by the image's alpha,
 * in shapedImage, and Render then only blends that image. Otherwise Render computes each target
 * row into a scratch buffer.
 */
#include "framework/widgets/effects/CWidgetEffectGradient.h"

#include <cmath>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "framework/widgets/effects/gEffectFrame.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr int32_t kLast = CGradient::kTableSize - 1;
// Where the centre of a linear gradient falls in 16.16 table steps; the shaped image's differs by
// a little less than one step.
constexpr int64_t kRectStart = 0x7FF8000;
constexpr int64_t kShapedStart = 0x7FF7001;

// Rounds to the nearest integer, halves to even in the default rounding mode, and saturates: NaN
// gives 0, values at or below -2^31 give INT32_MIN, and values at or above 2^31 give INT32_MAX.
int32_t Nearest(float v)
{
    const float r = std::nearbyint(v);
    if (!(r > -2147483648.0f)) return r < 0.0f ? INT32_MIN : 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}

int32_t ClampIndex(int64_t i) { return i < 0 ? 0 : i > kLast ? kLast : int32_t(i); }

} // namespace

// The per-pixel mapping of one gradient over a W x H rectangle to table indices.
struct CWidgetEffectGradient::Geometry {
    int32_t type = kGradientLinear;
    int32_t w = 0;
    int32_t h = 0;
    bool rows = false; // linear at angle 0: one sampled colour per row
    // Linear only: start is the 16.16 table position at pixel (0, 0), and dx and dy are its change
    // per column and per row.
    int64_t start = 0, dx = 0, dy = 0;
    int32_t px = 0, py = 0;
    float scale = 0.0f;
    float phase = 0.0f;

    Geometry(const CWidgetEffectGradient& e, int32_t width, int32_t height, int64_t k)
        : type(e.type), w(width), h(height)
    {
        if (type == kGradientLinear) {
            if (e.angle == 0.0f) {
                rows = true;
                return;
            }
            // angle counts in turns, so 0.25 is a quarter circle; l is the rectangle's extent
            // along the gradient direction.
            const float t = e.angle * kTwoPi;
            const float c = std::cos(t);
            const float s = std::sin(t);
            const float l = std::fabs(c * float(h)) + std::fabs(s * float(w));
            // Across l pixels the position moves by 65535 * 4095 in 16.16, about 4095 table steps,
            // so the whole table spans the rectangle at any angle.
            dx = Nearest(-s / l * 65535.0f * 4095.0f);
            dy = Nearest(c / l * 65535.0f * 4095.0f);
            // The half-size terms put position k at the rectangle's centre. With kRectStart, angle
            // 0.25 and w 100, dx is about -2683658 and dy is 0, so the index runs from 4094 at x 0
            // to 0 at x 100.
            start = -(int64_t(w) * dx) / 2 - (int64_t(h) * dy) / 2 + k;
            return;
        }
        px = Nearest(float(w) * e.centreX);
        py = Nearest(float(h) * e.centreY);
        if (type == kGradientRadial) {
            const float fx = (e.centreX > 1.0f - e.centreX ? e.centreX : 1.0f - e.centreX) * float(w);
            const float fy = (e.centreY > 1.0f - e.centreY ? e.centreY : 1.0f - e.centreY) * float(h);
            // The corner farthest from the centre maps to index 4095. For example, w = h = 100
            // with centre 0.5 gives fx = fy = 50 and scale 4095 / 70.71, about 57.9.
            scale = 4095.0f / std::sqrt(fx * fx + fy * fy);
            return;
        }
        // For angle between -0.75 and 0.75, one wrap brings p into [0, 2π]. Adding π then means
        // that atan2's [-π, π] plus phase needs at most the single wrap done in Row.
        float p = (1.0f - e.angle - 0.25f) * kTwoPi;
        if (p > kTwoPi) p -= kTwoPi;
        else if (p < 0.0f) p += kTwoPi;
        phase = p + kPi;
    }

    // The colours of n pixels from (x, y) of the rectangle; false for a type that draws nothing.
    bool Row(uint32_t* out, int32_t x, int32_t y, int32_t n, CGradient& g, const uint32_t* table) const
    {
        switch (type) {
        case kGradientLinear:
            if (rows) {
                uint32_t c = 0;
                (void)g.Sample(&c, y, h);
                for (int32_t i = 0; i < n; ++i) out[i] = c;
                return true;
            }
            for (int32_t i = 0; i < n; ++i) out[i] = table[ClampIndex((start + (x + i) * dx + y * dy) >> 16)];
            return true;
        case kGradientRadial: {
            const int64_t ry = int64_t(y) - py;
            for (int32_t i = 0; i < n; ++i) {
                const int64_t rx = int64_t(x) + i - px;
                // At scale 57.9, a pixel 35 to the right of the centre reads index 2027.
                out[i] = table[ClampIndex(Nearest(std::sqrt(float(rx * rx + ry * ry)) * scale))];
            }
            return true;
        }
        case kGradientAngular: {
            const float fy = float(int64_t(y) - py);
            for (int32_t i = 0; i < n; ++i) {
                float a = std::atan2(fy, float(int64_t(x) + i - px)) + phase;
                if (a > kTwoPi) a -= kTwoPi;
                // 651.7395 is about 4095 / 2π, so a full turn spans the table.
                out[i] = table[ClampIndex(Nearest(a * 651.7395f))];
            }
            return true;
        }
        default:
            return false;
        }
    }
};

CWidgetEffectGradient::~CWidgetEffectGradient()
{
    delete shapedImage;
}

int32_t CWidgetEffectGradient::Prepare()
{
    return gPrepareShapedEffectFrame(this, shapedImage);
}

int32_t CWidgetEffectGradient::PrepareFromImage(CImageBase* image)
{
    // An opaque owner or no image leaves nothing to shape.
    if (!image || !owner || owner->IsOpaque()) return Prepare();
    bool sized = false;
    if (int32_t rc = gSizeShapedToOwner(this, shapedImage, &sized)) return rc;
    if (!sized) return kResultSuccess;
    const int32_t w = rect.right;
    const int32_t h = rect.bottom;
    const uint32_t* table = gradient.GetTable();
    const Geometry geometry(*this, w, h, kShapedStart);
    CImNav snav(shapedImage, nullptr);
    CImNav inav(image, nullptr);
    if (!snav.Row(0) || !inav.Row(0)) return kResultNoMemory;
    // Pixels the image does not cover stay transparent.
    const int32_t cw = w < inav.width ? w : inav.width;
    const int32_t ch = h < inav.height ? h : inav.height;
    for (int32_t y = 0; y < ch; ++y) {
        uint32_t* out = snav.Row(y);
        if (!geometry.Row(out, 0, y, cw, gradient, table)) return kResultSuccess;
        const uint32_t* alpha = inav.Row(y);
        for (int32_t x = 0; x < cw; ++x) out[x] = gShapeColour(out[x], alpha[x] >> 24);
    }
    return kResultSuccess;
}

int32_t CWidgetEffectGradient::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    if (opacity == 0) return kResultSuccess;
    if (!area) return kResultBadParameter;
    if (shapedImage) return gBlendShapedImage(target, *area, shapedImage, opacity, blend);
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return kResultSuccess;
    const gCRect inside = *area & rect;
    if (gRectIsEmpty(inside)) return kResultSuccess;
    const uint32_t* table = gradient.GetTable();
    const Geometry geometry(*this, w, h, kRectStart);
    CMemBlockT<uint32_t> colours;
    // One scratch row as wide as the clipped area; any row handed back wider than that is skipped.
    if (!colours.SetSize(inside.right - inside.left, false)) return kResultNoMemory;
    bool drawn = true;
    const int32_t rc = gForEachEffectRow(target, inside, [&](uint32_t* row, int32_t x, int32_t y, int32_t n) {
        // Once Row meets a type it cannot draw, drawn stays false and all later rows are left
        // alone.
        if (!drawn || n > colours.count) return;
        drawn = geometry.Row(colours.data, x, y, n, gradient, table);
        if (drawn) gEffectBlendSpan(row, colours.data, n, opacity, blend);
    });
    return rc;
}

int32_t CWidgetEffectGradient::SetAngle(float value, int32_t update)
{
    angle = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetType(int32_t value, int32_t update)
{
    type = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetCentreX(float value, int32_t update)
{
    centreX = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetCentreY(float value, int32_t update)
{
    centreY = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetBlend(int32_t value, int32_t update)
{
    blend = value;
    return gReprepareEffect(this, update);
}
