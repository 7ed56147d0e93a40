// The ruler's glyphs: the digits, the point and the unit labels rendered once into a cache shared by
// every ruler, numbers stamped from it, and the turned, filtered drawing of a small image (a glyph, a
// label or an end mark) into a ruler picture.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {

// The font the ruler numbers are set in, and the sizes of numbers and labels.
constexpr int32_t kRulerFontId = 4050;
constexpr float kDigitSize = 10.0f;
constexpr float kLabelScale = 1.2f;
// The unit names, in the order of the unit labels; each label is the name's second part.
constexpr int32_t kUnitTexts[] = {int32_t(kTextUnitPixels), int32_t(kTextUnitInches),
                                  int32_t(kTextUnitMillimetres), int32_t(kTextUnitCentimetres)};
constexpr int32_t kUnitLabelPart = 1;

// Nearest integer, halves to even, kept within a range any image coordinate fits in.
int32_t RoundClamped(float v)
{
    constexpr float kLimit = 1.0e8f;
    return int32_t(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

int32_t Fixed16(float v) { return RoundClamped(v * 65536.0f); }

// Two 8-bit lanes of a 0x00FF00FF word moved from a toward b by f / 256 (f 0..255), each floored.
inline uint32_t LerpLanes(uint32_t a, uint32_t b, uint32_t f)
{
    return (((a << 8) + (b - a) * f) >> 8) & 0x00FF00FFu;
}

// Bilinear ARGB: along x by fx, then along y by fy, alpha included.
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy)
{
    const auto lanes = [](uint32_t p, int shift) { return (p >> shift) & 0x00FF00FFu; };
    const uint32_t rb = LerpLanes(LerpLanes(lanes(t00, 0), lanes(t10, 0), fx),
                                  LerpLanes(lanes(t01, 0), lanes(t11, 0), fx), fy);
    const uint32_t ag = LerpLanes(LerpLanes(lanes(t00, 8), lanes(t10, 8), fx),
                                  LerpLanes(lanes(t01, 8), lanes(t11, 8), fx), fy);
    return rb | (ag << 8);
}

// A texel whose alpha is 0 lends no colour: it takes a neighbour's (alphas as read).
inline void BorrowColours(uint32_t& t00, uint32_t& t10, uint32_t& t01, uint32_t& t11)
{
    constexpr uint32_t kRgb = 0x00FFFFFFu;
    const bool a00 = t00 >> 24, a10 = t10 >> 24, a01 = t01 >> 24, a11 = t11 >> 24;
    if (!a00) t00 = t10 & kRgb;
    else if (!a10) t10 = t00 & kRgb;
    if (!a01) t01 = t11 & kRgb;
    else if (!a11) t11 = t01 & kRgb;
    if (!a00 && !a10) {
        t00 = t01 & kRgb;
        t10 = t11 & kRgb;
    }
    if (!a01 && !a11) {
        t01 = t00 & kRgb;
        t11 = t10 & kRgb;
    }
}

// The 16.16 source position of the destination pixel and its steps along a row and down a column.
struct SourceWalk {
    int32_t u, v;          // at the first pixel of the current row
    int32_t uCol, vCol;    // one column right
    int32_t uRow, vRow;    // one row down
};

// The four texels (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1) of a w x h source; a texel
// outside the source is 0.
template <class T, class Nav>
void ReadQuad(const Nav& from, int32_t ix, int32_t iy, int32_t w, int32_t h, T t[4])
{
    if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
        const T* top = reinterpret_cast<const T*>(from.RowBytes(iy)) + ix;
        const T* bottom = reinterpret_cast<const T*>(from.RowBytes(iy + 1)) + ix;
        t[0] = top[0], t[1] = top[1], t[2] = bottom[0], t[3] = bottom[1];
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = ix + (k & 1), y = iy + (k >> 1);
        t[k] = x >= 0 && y >= 0 && x < w && y < h ? reinterpret_cast<const T*>(from.RowBytes(y))[x] : T(0);
    }
}

template <class Sample>
void WalkRotated(CImNav* dst, const gCRect& r, SourceWalk walk, int32_t w, int32_t h, Sample sample)
{
    for (int32_t y = r.top; y < r.bottom; ++y, walk.u += walk.uRow, walk.v += walk.vRow) {
        uint32_t* row = dst->Row(y);
        int32_t u = walk.u, v = walk.v;
        for (int32_t x = r.left; x < r.right; ++x, u += walk.uCol, v += walk.vCol) {
            const int32_t ix = u >> 16, iy = v >> 16;
            if (ix < -1 || iy < -1 || ix >= w || iy >= h) continue;
            sample(row + x, ix, iy, uint32_t(u >> 8) & 0xFFu, uint32_t(v >> 8) & 0xFFu);
        }
    }
}

// Glyphs still cached when the process ends (no main window took them down) go with it.
struct GlyphCacheReaper {
    ~GlyphCacheReaper() { CFrisketWidget::ClearGlyphCache(); }
};

} // namespace

int32_t CFrisketWidget::BuildGlyphCache()
{
    static const GlyphCacheReaper reaper;
    ClearGlyphCache();
    for (int32_t i = 0; i < kGlyphCacheSize; ++i)
        if (gRulerGlyphCache.Add(nullptr)) return kResultNoMemory;

    CTextRenderer renderer;
    CAppBase* app = CAppBase::Get();
    const gCResourceObject* font = app ? app->FindResourceByID(kPoolFonts, kRulerFontId) : nullptr;
    if (font) {
        renderer.SetFaceName(font->GetName());
    } else {
        // Without the ruler's own font the interface face in bold stands in; without that too the
        // rulers go without numbers and labels (the entries stay empty) rather than without pictures.
        renderer.bold = 1;
        renderer.size = kDigitSize;
        FT_Face face = nullptr;
        if (renderer.PrepareFace(&face) != kResultSuccess) return kResultSuccess;
    }
    const auto render = [&renderer](int32_t index, const gCString& text) -> int32_t {
        auto* glyph = new CImage8();
        if (!glyph) return kResultNoMemory;
        gRulerGlyphCache[index] = glyph;
        return renderer.RenderText(text, glyph, 1);
    };

    renderer.size = kDigitSize;
    for (int32_t digit = 0; digit <= 9; ++digit) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", digit);
        if (int32_t rc = render(digit, gCString::FromUtf8(text))) return rc;
    }
    if (int32_t rc = render(kGlyphPoint, gCString(u"."))) return rc;

    renderer.size = kDigitSize * kLabelScale;
    for (int32_t unit = 0; unit < 4; ++unit) {
        gCString label = app ? app->GetString(kUnitTexts[unit], kUnitLabelPart) : gCString();
        if (gIsMissingText(label)) label = gCString();
        if (int32_t rc = render(kGlyphFirstLabel + unit, label)) return rc;
    }
    return kResultSuccess;
}

int32_t CFrisketWidget::DrawRulerText(const gCString* text, const gCFPoint* centre, const gCFPoint* direction,
                                      CImNav* dst)
{
    if (gRulerGlyphCache.Count() < kGlyphsForText || !text || !centre || !direction || !dst)
        return kResultBadParameter;
    const auto glyphOf = [](char16_t c) -> int32_t {
        if (c >= u'0' && c <= u'9') return int32_t(c - u'0');
        return c == u'.' ? kGlyphPoint : -1;
    };
    float total = 0.0f;
    for (int32_t i = 0; i < text->Length(); ++i) {
        const int32_t g = glyphOf(text->At(i));
        if (g < 0) continue;
        CImageBase* glyph = gRulerGlyphCache[g];
        if (!glyph || !glyph->allocated) return kResultBadParameter;
        total += float(glyph->width);
    }
    gCFPoint pen = *centre - *direction * (total / 2.0f);
    for (int32_t i = 0; i < text->Length(); ++i) {
        const int32_t g = glyphOf(text->At(i));
        if (g < 0) continue;
        CImageBase* glyph = gRulerGlyphCache[g];
        const float w = float(glyph->width);
        const gCFPoint at = pen + *direction * (w / 2.0f);
        (void)DrawRotatedImage(dst, glyph, &at, direction);
        pen = pen + *direction * w;
    }
    return kResultSuccess;
}

int32_t CFrisketWidget::DrawRotatedImage(CImNav* dst, CImageBase* src, const gCFPoint* centre, const gCFPoint* direction)
{
    if (!src || !src->allocated) return kResultSuccess;
    if (!dst || !dst->Row(0) || !centre || !direction) return kResultBadParameter;
    const float c = direction->x, s = direction->y;
    const int32_t w = src->width, h = src->height;
    const float hw = float(w) / 2.0f, hh = float(h) / 2.0f;
    const float ex = std::fabs(c * hw) + std::fabs(s * hh);
    const float ey = std::fabs(s * hw) + std::fabs(c * hh);
    const float cx = centre->x, cy = centre->y;
    const gCRect r{std::max(0, RoundClamped(cx - ex - 2.0f)), std::max(0, RoundClamped(cy - ey - 2.0f)),
                   std::min(dst->width, RoundClamped(cx + ex + 2.0f)), std::min(dst->height, RoundClamped(cy + ey + 2.0f))};
    if (r.left >= r.right || r.top >= r.bottom) return kResultSuccess;

    const float dx = float(r.left) - cx, dy = float(r.top) - cy;
    const SourceWalk walk{Fixed16(dx * c + dy * s + hw - 0.5f), Fixed16(-dx * s + dy * c + hh - 0.5f),
                          Fixed16(c), Fixed16(-s), Fixed16(s), Fixed16(c)};
    if (src->bitsPerPixel == 8) {
        CImNav8 from(src, nullptr);
        if (!from.Row(0)) return kResultNoMemory;
        WalkRotated(dst, r, walk, w, h, [&](uint32_t* p, int32_t ix, int32_t iy, uint32_t fx, uint32_t fy) {
            uint8_t t[4];
            ReadQuad(from, ix, iy, w, h, t);
            const int32_t t00 = t[0], t10 = t[1], t01 = t[2], t11 = t[3];
            const int32_t top = t00 + (((t10 - t00) * int32_t(fx)) >> 8);
            const int32_t bottom = t01 + (((t11 - t01) * int32_t(fx)) >> 8);
            const int32_t k = top + (int32_t(fy) * (bottom - top)) / 256;
            if (k <= 0) return;
            *p = k >= 255 ? 0xFF000000u : MixPixel(*p, 0xFF000000u, k);
        });
        return kResultSuccess;
    }
    CImNav from(src, nullptr);
    if (!from.Row(0)) return kResultNoMemory;
    WalkRotated(dst, r, walk, w, h, [&](uint32_t* p, int32_t ix, int32_t iy, uint32_t fx, uint32_t fy) {
        uint32_t t[4];
        ReadQuad(from, ix, iy, w, h, t);
        uint32_t t00 = t[0], t10 = t[1], t01 = t[2], t11 = t[3];
        if (!((t00 | t10 | t01 | t11) >> 24)) return;
        if (!(t00 >> 24) || !(t10 >> 24) || !(t01 >> 24) || !(t11 >> 24)) BorrowColours(t00, t10, t01, t11);
        const uint32_t sample = Bilinear(t00, t10, t01, t11, fx, fy);
        const int32_t a = int32_t(sample >> 24);
        if (a == 0) return;
        *p = a == 255 ? (*p & 0xFF000000u) | (sample & 0x00FFFFFFu) : MixPixel(*p, sample, a);
    });
    return kResultSuccess;
}
