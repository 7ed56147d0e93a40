/*
 * Each setter stores its value through Store and then calls Rebuild, which with rebuild set
 * discards the image, asks Prepare for a fresh one, refreshes the effects and redraws.
 * RebuildImage paints in layers, each overwriting the one before: a flat fill, the top band, the
 * bottom and side bands, and then the corners, whose anti-aliasing also scales alpha. Only an
 * image with rounded corners is compressed afterwards. Reading applies each value without
 * rebuilding.
 */
#include "framework/widgets/classes/CRoRectWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/widgets/core/gWidgetBlockRead.h"

namespace {

// trunc of a value that may come from a resource file: NaN is 0 and the range is kept far inside
// int32 so that the sums below cannot overflow.
int32_t Trunc(float v)
{
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, -1.0e8f, 1.0e8f));
}

// rint(f × 255) as a cross-fade weight.
int32_t Weight(float f)
{
    const float m = std::nearbyint(f * 255.0f);
    // NaN and values at or below zero give weight 0.
    if (!(m > 0.0f)) return 0;
    return m >= 255.0f ? 255 : int32_t(m);
}

uint32_t ScaleAlpha(uint32_t p, int32_t a)
{
    // Alpha becomes alpha × (a + 1) / 256: alpha 255 with a = 127 gives (0xFF0000 × 128) >> 24 =
    // 127.
    const uint32_t alpha = ((p >> 8) * uint32_t(a + 1)) >> 24;
    return (p & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace

CRoRectWidget::CRoRectWidget() { SetTypeCode(kRoRectWidgetTypeCode); }

CRoRectWidget::~CRoRectWidget() = default;

CRoRectWidget* CRoRectWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CRoRectWidget>(id, file, index);
}

CRoRectWidget* CRoRectWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CRoRectWidget>(name, file, index);
}

int32_t CRoRectWidget::SelectListImage(int32_t, int32_t, int32_t) { return kResultSuccess; }
int32_t CRoRectWidget::SetImage(CImageBase*, int32_t, int32_t) { return kResultSuccess; }
int32_t CRoRectWidget::SetImageList(gCImageList*) { return kResultSuccess; }
int32_t CRoRectWidget::NextListImage(int32_t, int32_t) { return kResultSuccess; }

// ---------------------------------------------------------------------------------------------------
// Values

uint32_t* CRoRectWidget::GetBorderColour(uint32_t* out) const
{
    // A null out is passed back as null and nothing is written.
    if (out) *out = borderColour;
    return out;
}

int32_t CRoRectWidget::SetRadius(float value, int32_t rebuild, int32_t flush)
{
    return Store(radius, value, rebuild, flush);
}

int32_t CRoRectWidget::SetBorderWidth(float value, int32_t rebuild, int32_t flush)
{
    return Store(borderWidth, value, rebuild, flush);
}

int32_t CRoRectWidget::SetTitleBarHeight(float value, int32_t rebuild, int32_t flush)
{
    return Store(titleBarHeight, value, rebuild, flush);
}

int32_t CRoRectWidget::SetBorderColour(uint32_t value, int32_t rebuild, int32_t flush)
{
    return Store(borderColour, value, rebuild, flush);
}

int32_t CRoRectWidget::SetCornerMask(uint32_t value, int32_t rebuild, int32_t flush)
{
    return Store(cornerMask, value, rebuild, flush);
}

int32_t CRoRectWidget::SetCorners(uint32_t bits, int32_t rebuild, int32_t flush)
{
    return Store(cornerMask, cornerMask | bits, rebuild, flush);
}

int32_t CRoRectWidget::ClearCorners(uint32_t bits, int32_t rebuild, int32_t flush)
{
    return Store(cornerMask, cornerMask & ~bits, rebuild, flush);
}

int32_t CRoRectWidget::SetFillColour(uint32_t value, int32_t rebuild, int32_t flush)
{
    // The colour is set without flushing; Rebuild decides on the flush.
    CCoWidget::SetColour(value, 0);
    return Rebuild(rebuild, flush);
}

int32_t CRoRectWidget::Rebuild(int32_t rebuild, int32_t flush)
{
    if (rebuild) {
        // The image is always one this widget generated, never a pooled one.
        delete image;
        image = nullptr;
        // The fresh image comes from Prepare, so its size follows the widget's current size.
        if (int32_t rc = Prepare()) return rc;
        if (int32_t rc = RefreshEffects(0)) return rc;
    }
    if (shown) Redraw(0);
    if (flush) Flush();
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// The generator

int32_t CRoRectWidget::RebuildImage()
{
    if (!image) return kResultSuccess;
    CImNav nav(image, nullptr);
    if (!nav.Row(0)) return kResultNoMemory;
    const int32_t w = nav.width, h = nav.height;
    const uint32_t fill = colour, border = borderColour;
    const float b = borderWidth, t = titleBarHeight, r = radius;
    nav.Fill(fill);

    // A border as thick as the widget puts some band rows above or below the image: only the rows
    // inside it are written.
    auto paintRow = [&](int32_t y, uint32_t value) {
        if (y < 0 || y >= h) return;
        std::fill_n(nav.Row(y), w, value);
    };

    // Top band.
    const float tt = std::min(std::max(b, t), float(h - 2) - b);
    const int32_t n = Trunc(tt);
    if (tt > 0.0f) {
        for (int32_t y = 0; y < std::min(n, h); ++y) paintRow(y, border);
        // The row just below the band takes the fractional part as a fade weight; 0.5 gives Weight
        // 128 under the default round-to-nearest-even mode.
        if (n <= h - 1) paintRow(n, CrossFade(fill, border, Weight(tt - float(n))));
    }

    // Bottom and side bands.
    if (b > 0.0f) {
        const float bs = std::max(float(h) - b, tt);
        // Example: h = 100, b = 1.5 gives bs = 98.5 and q = 99: row 99 is border and row 98 fades
        // with Weight(0.5) = 128.
        const int32_t q = Trunc(bs) + 1;
        // Whole border columns on each side, kept at most w - 2.
        const int32_t l = std::min(w - 2, Trunc(b));
        for (int32_t y = std::max(q, 0); y < h; ++y) paintRow(y, border);
        paintRow(q - 1, CrossFade(fill, border, Weight(float(q) - bs)));
        // The faded inner column is skipped when the two side bands would meet.
        const bool inner = float(w - 1) - b > b;
        const int32_t m = Weight(b - float(l));
        // The side bands cover only the rows between the top band and the bottom band; the faded
        // column is mixed with whatever the row already holds.
        for (int32_t y = std::max(n, 0); y <= std::min(q - 1, h - 1); ++y) {
            uint32_t* row = nav.Row(y);
            for (int32_t x = 0; x < l; ++x) row[x] = row[w - 1 - x] = border;
            if (inner) row[l] = row[w - 1 - l] = CrossFade(row[l], border, m);
        }
    }

    if (!(r > 0.0f) || cornerMask == 0) return kResultSuccess;

    // Corners: the centre of the top-left one lies at (r, r) in pixel indices.
    const float r1 = r + 1.0f;
    // The border's inner edge is a ring from ri0 to ri1, one pixel wide, inside which the corner
    // shows the row's base colour.
    const float ri1 = std::max(0.0f, r - b + 1.0f);
    const float ri0 = std::max(0.0f, ri1 - 1.0f);
    // The scan reaches two pixels past the radius, capped at half the smaller side.
    const int32_t c = std::min(Trunc(r) + 2, std::min(w, h) / 2);
    const int32_t tb = Trunc(t);
    // A ring is drawn only for a border thinner than the radius; otherwise the corners keep the
    // band colours already painted.
    const bool ring = b > 0.0f && b < r;
    // The fill a corner row shows: the title band reaches into the top corners.
    auto base = [&](int32_t y) {
        if (!(t > b) || y > tb) return fill;
        return y < tb ? border : CrossFade(fill, border, Weight(t - float(tb)));
    };
    for (int32_t y = 0; y <= c; ++y) {
        // Distances are clamped at zero, so rows and columns past the corner's centre count as
        // lying on it.
        const float dy = std::max(0.0f, r - float(y));
        const uint32_t pt = base(y), pb = base(h - 1 - y);
        uint32_t* top = nav.Row(y);
        uint32_t* bottom = nav.Row(h - 1 - y);
        for (int32_t x = 0; x <= c; ++x) {
            const float dx = std::max(0.0f, r - float(x));
            const float d2 = dx * dx + dy * dy;
            // The order top-left, top-right, bottom-left, bottom-right matches bits 1, 2, 4 and 8
            // of cornerMask.
            uint32_t* pixels[4] = {top + x, top + (w - 1 - x), bottom + x, bottom + (w - 1 - x)};
            for (int32_t k = 0; k < 4; ++k) {
                if (!(cornerMask & (1u << k))) continue;
                uint32_t& p = *pixels[k];
                // Beyond r + 1 the pixel is fully transparent: pixel (0, 0) with r = 20 has d2 =
                // 800, above 441.
                if (d2 > r1 * r1) {
                    p = 0;
                    continue;
                }
                if (ring) {
                    const uint32_t inside = k < 2 ? pt : pb;
                    if (d2 < ri0 * ri0) p = inside;
                    else if (d2 <= ri1 * ri1) p = CrossFade(border, inside, 255 - Weight(std::sqrt(d2) - ri0));
                    else p = border;
                }
                // Between r and r + 1 alpha fades with the remaining distance: at 20.5 with r =
                // 20, Weight(0.5) = 128 roughly halves it.
                if (d2 > r * r) p = ScaleAlpha(p, Weight(r1 - std::sqrt(d2)));
            }
        }
    }
    // Reached only when some corner is rounded, so only rounded images are stored in run-length
    // form.
    return CompressImage();
}

// ---------------------------------------------------------------------------------------------------
// Loading

int32_t CRoRectWidget::ReadFromStream(gCStream* file)
{
    // A plain holder and no content-loading step: no image is loaded from the resource.
    CWidgetDataHolder holder;
    return ReadDataBlock(file, &holder, [](CWidget* self, uint32_t code, gCStream* block, CWidgetDataHolder* h) {
        return static_cast<CRoRectWidget*>(self)->ReadChunk(code, block, h);
    });
}

int32_t CRoRectWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder)
{
    using RealSetter = int32_t (CRoRectWidget::*)(float, int32_t, int32_t);
    auto real = [&](RealSetter set, const char* failure) {
        float value = 0.0f;
        if (int32_t rc = gReadBlockFloat(block, &value, failure)) return rc;
        // Values are applied with rebuild and flush off, so reading never regenerates the image.
        return (this->*set)(value, 0, 0);
    };
    auto corner = [&](uint32_t bit, const char* failure) {
        int32_t value = 0;
        if (int32_t rc = gReadBlockInt(block, &value, failure)) return rc;
        // A value of 1 rounds the corner; any other value squares it.
        return value == 1 ? SetCorners(bit, 0, 0) : ClearCorners(bit, 0, 0);
    };
    uint32_t colourValue = 0;
    switch (code) {
    case gFourCC("rrad"): return real(&CRoRectWidget::SetRadius, "RoRectWidget rrad.");
    case gFourCC("rbwd"): return real(&CRoRectWidget::SetBorderWidth, "RoRectWidget rbwd.");
    case gFourCC("rtbh"): return real(&CRoRectWidget::SetTitleBarHeight, "RoRectWidget rtbh.");
    case gFourCC("rbcl"):
        if (int32_t rc = gReadBlockUInt(block, &colourValue, "RoRectWidget rbcl.")) return rc;
        return SetBorderColour(colourValue, 0, 0);
    case gFourCC("rctl"): return corner(kCornerTopLeft, "RoRectWidget rctl.");
    case gFourCC("rctr"): return corner(kCornerTopRight, "RoRectWidget rctr.");
    case gFourCC("rcbl"): return corner(kCornerBottomLeft, "RoRectWidget rcbl.");
    case gFourCC("rcbr"): return corner(kCornerBottomRight, "RoRectWidget rcbr.");
    // Unknown codes go straight to CCoWidget::ReadChunk, bypassing CImWidget's image chunks.
    default: return CCoWidget::ReadChunk(code, block, holder);
    }
}
