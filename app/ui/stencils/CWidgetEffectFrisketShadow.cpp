#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gBlurImage.h"
#include "framework/imaging/gBlurPlane8.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CRotaterWidget.h"

namespace {

// The margin is the radius times this, in double precision from the single-precision constant.
constexpr float kMarginFactor = 2.7f;
// The lifted plane holds one value per 4 x 4 picture pixels.
constexpr int32_t kCell = 4;
constexpr uint32_t kBlack = 0xFF000000u;

// Fills n values of a plane row from its read cursor (after a Seek): raw rows and runs are copied in
// one go, the packet headers are left to the plane's own reader.
void ReadPlaneRow(CRLE8& plane, uint8_t* out, int32_t n)
{
    int32_t i = 0;
    if (!plane.compressed) {
        const int64_t have = plane.cursor ? plane.data + plane.count - plane.cursor : 0;
        const int32_t m = int32_t(std::clamp<int64_t>(have, 0, n));
        if (m > 0) std::memcpy(out, plane.cursor, size_t(m));
        plane.cursor += m;
        std::memset(out + m, 0, size_t(n - m));
        return;
    }
    while (i < n) {
        if (plane.remaining > 1) {
            const int32_t m = std::min(plane.remaining - 1, n - i);
            if (plane.literal) {
                std::memcpy(out + i, plane.cursor, size_t(m));
                plane.cursor += m;
            } else {
                std::memset(out + i, *plane.cursor, size_t(m));
            }
            plane.remaining -= m;
            i += m;
        } else {
            out[i++] = plane.Read();
        }
    }
}

// The pixel rules of the picture and its shadow; kMix: the hooks are the plain mix rules.
template <bool kMix>
class PixelRules {
public:
    // effectOpacity: the shadow's own; k: the picture's alpha scale (0 to 255); a: the passed
    // opacity + 1, the shadow's strength outside the picture.
    PixelRules(uint32_t effectOpacity, uint32_t k, uint32_t a) : opacity_(effectOpacity), kPlus_(k + 1)
    {
        // The shadow's alpha for each coverage: under a clear picture pixel (black of alpha
        // S x opacity / 256, scaled as the picture is) and beside the picture.
        for (uint32_t s = 0; s < 256; ++s) {
            under_[s] = uint8_t(((((s * effectOpacity) >> 8) & 0xFFu) * kPlus_) >> 8);
            beside_[s] = uint8_t(std::min<uint32_t>(255u, (a * s) >> 8));
        }
    }

    // Picture pixel p over the shadow of coverage s, onto d.
    void Inside(uint32_t* d, uint32_t p, uint32_t s) const
    {
        const uint32_t alpha = p >> 24;
        if (alpha == 0) return Shade(d, under_[s]);
        uint32_t result = p;
        if (alpha == 255) {
            if (kMix && kPlus_ == 256) {
                *d = p;
                return;
            }
        } else {
            const uint32_t shadow = ((s * opacity_) << 16) & 0xFF000000u;
            result = gOverRule(shadow, alpha, p);
        }
        result = (result & 0x00FFFFFFu) | (((result >> 8) * kPlus_) & 0xFF000000u);
        if (!(result >> 24)) return;
        if (kMix) *d = gMixRule(*d, result >> 24, result);
        else gPixelProc(d, result);
    }
    // The shadow alone, onto d.
    void Outside(uint32_t* d, uint32_t s) const { Shade(d, beside_[s]); }

private:
    void Shade(uint32_t* d, uint32_t alpha) const
    {
        if (!alpha) return;
        if (!kMix) return gPixelProcAlpha(d, alpha, kBlack);
        if (alpha >= 255) {
            *d = kBlack;
            return;
        }
        // The mix toward black, two channels to a word: c + floor(a (1 - c) / 256) is
        // ((256 - a) c + a) / 256, never negative.
        const uint32_t keep = 256u - alpha, p = *d;
        const uint32_t rb = ((((p & 0x00FF00FFu) * keep) + alpha * 0x00010001u) >> 8) & 0x00FF00FFu;
        const uint32_t g = ((((p >> 8) & 0xFFu) * keep + alpha) >> 8) << 8;
        *d = (p & 0xFF000000u) | rb | g;
    }

    uint32_t opacity_;
    uint32_t kPlus_;
    uint8_t under_[256];
    uint8_t beside_[256];
};

// Where the clip lies: the target navigator, its first pixel's owner-local place, and the picture.
struct RenderArea {
    CImNav* dst;
    int32_t left;
    int32_t top;
    const CImNav* picture;
};

// w target pixels from d, the first at owner-local column left: the picture row p (null when the row
// misses the picture) over the shadow values that shade(x) gives.
template <bool kMix, class Shade>
void DrawRow(uint32_t* d, int32_t w, int32_t left, const uint32_t* p, int32_t pw, const PixelRules<kMix>& rules,
             Shade shade)
{
    const int32_t x0 = p ? std::clamp(-left, 0, w) : w;
    const int32_t x1 = p ? std::clamp(pw - left, x0, w) : w;
    for (int32_t x = 0; x < x0; ++x) rules.Outside(d + x, shade(x));
    for (int32_t x = x0; x < x1; ++x) rules.Inside(d + x, p[left + x], shade(x));
    for (int32_t x = x1; x < w; ++x) rules.Outside(d + x, shade(x));
}

template <bool kMix>
void DrawResting(const RenderArea& r, CRLE8& plane, gCPoint o, const PixelRules<kMix>& rules)
{
    std::vector<uint8_t> shadow(size_t(r.dst->width));
    const int32_t ph = r.picture->height;
    for (int32_t y = 0; y < r.dst->height; ++y) {
        const int32_t ly = r.top + y;
        const int64_t my = int64_t(ly) + o.y;
        const int64_t mx = int64_t(r.left) + o.x;
        std::fill(shadow.begin(), shadow.end(), uint8_t(0));
        if (my >= 0 && my < plane.height) {
            // Only the columns the plane has; the others have no shadow.
            const int64_t i0 = std::max<int64_t>(0, -mx);
            const int64_t i1 = std::min<int64_t>(r.dst->width, plane.width - mx);
            if (i0 < i1) {
                plane.Seek(int32_t(mx + i0), int32_t(my));
                ReadPlaneRow(plane, shadow.data() + i0, int32_t(i1 - i0));
            }
        }
        const uint32_t* p = ly >= 0 && ly < ph ? r.picture->Row(ly) : nullptr;
        const uint8_t* s = shadow.data();
        DrawRow(r.dst->Row(y), r.dst->width, r.left, p, r.picture->width, rules,
                [s](int32_t x) { return uint32_t(s[x]); });
    }
}

template <bool kMix>
void DrawLifted(const RenderArea& r, const CRLE8& plane, gCPoint o, const PixelRules<kMix>& rules)
{
    const int32_t ph = r.picture->height;
    const uint8_t* data = plane.data;
    const int64_t qw = plane.width;
    // Columns left of the plane are skipped; the first one past its last cell ends every row.
    const int64_t s0 = (int64_t(r.left) + o.x) * 64;
    int32_t first = 0;
    while (first < r.dst->width && ((s0 + int64_t(first) * 64) >> 8) < 0) ++first;
    int32_t end = first;
    while (end < r.dst->width && ((s0 + int64_t(end) * 64) >> 8) < qw - 1) ++end;
    if (first >= end) return;
    // Every row samples the same columns.
    std::vector<int32_t> cells(static_cast<size_t>(end - first)), fractions(cells.size());
    for (int32_t x = first; x < end; ++x) {
        const int64_t s = s0 + int64_t(x) * 64;
        cells[size_t(x - first)] = int32_t(s >> 8);
        fractions[size_t(x - first)] = int32_t(s & 0xFF);
    }
    for (int32_t y = 0; y < r.dst->height; ++y) {
        const int32_t ly = r.top + y;
        const int64_t t = (int64_t(ly) + o.y) * 64;
        const int64_t u = t >> 8;
        const int32_t fy = int32_t(t & 0xFF);
        if (u < 0) continue;
        if (u >= plane.height - 1) break;
        const uint8_t* row0 = data + u * qw;
        const uint8_t* row1 = row0 + qw;
        const uint32_t* p = ly >= 0 && ly < ph ? r.picture->Row(ly) : nullptr;
        DrawRow(r.dst->Row(y) + first, end - first, r.left + first, p, r.picture->width, rules, [&](int32_t x) {
            const int32_t q = cells[size_t(x)];
            const int32_t fx = fractions[size_t(x)];
            const int32_t top = row0[q] + (((row0[q + 1] - row0[q]) * fx) >> 8);
            const int32_t bottom = row1[q] + (((row1[q + 1] - row1[q]) * fx) >> 8);
            return uint32_t(((bottom - top) * fy) / 256 + top) & 0xFFu;
        });
    }
}

template <bool kMix>
int32_t DrawWith(const RenderArea& r, CRLE8& plane, gCPoint o, bool lifted, const PixelRules<kMix>& rules)
{
    if (!lifted) {
        DrawResting(r, plane, o, rules);
        return kResultSuccess;
    }
    if (plane.compressed) return kResultBadParameter;
    DrawLifted(r, plane, o, rules);
    return kResultSuccess;
}

} // namespace

CWidgetEffectFrisketShadow::CWidgetEffectFrisketShadow() { opacity = 180; }

CWidgetEffectFrisketShadow::~CWidgetEffectFrisketShadow() { delete shadowPlane; }

int32_t CWidgetEffectFrisketShadow::MarginOf(float radius)
{
    const double m = double(radius) * double(kMarginFactor);
    return m > 0.0 && m < 1.0e9 ? int32_t(m) : 0;
}

CWidget* CWidgetEffectFrisketShadow::ImageOwner() const
{
    if (!owner) return nullptr;
    const uint32_t type = owner->GetTypeCode();
    if (type != kImWidgetTypeCode && type != kRotaterWidgetTypeCode) return nullptr;
    return dynamic_cast<CImWidget*>(owner);
}

int32_t CWidgetEffectFrisketShadow::SkipOwnerDraw(int64_t, CWidget*, const gCRect*, CImageBase*, int32_t) { return 0; }

int32_t CWidgetEffectFrisketShadow::ComputeBounds(CImageBase* ownerPicture)
{
    // A picture without pixels is no picture: the owner keeps its own drawing.
    if (!ownerPicture || !ownerPicture->allocated || !ImageOwner()) return Prepare();
    owner->SetDrawHandler(&SkipOwnerDraw, int64_t(reinterpret_cast<intptr_t>(this)));
    const int32_t w = owner->frameRect.right - owner->frameRect.left;
    const int32_t h = owner->frameRect.bottom - owner->frameRect.top;
    if (w <= 0 || h <= 0) return kResultSuccess;
    const int32_t v = Margin();
    rect = gCRect{-v, -v, w + v, h + v};
    return lifted ? BuildLifted(ownerPicture, w, h, v) : BuildResting(ownerPicture, w, h, v);
}

int32_t CWidgetEffectFrisketShadow::BuildLifted(CImageBase* picture, int32_t w, int32_t h, int32_t v)
{
    const int64_t qw = (int64_t(w) + 2 * int64_t(v)) / kCell, qh = (int64_t(h) + 2 * int64_t(v)) / kCell;
    if (qw > INT32_MAX || qh > INT32_MAX) return kResultNoMemory;
    if (!shadowPlane) shadowPlane = new CRLE8;
    if (!shadowPlane) return kResultNoMemory;
    // A plane left coded by the resting set is made raw again even when its size happens to fit.
    if (shadowPlane->width != qw || shadowPlane->height != qh || shadowPlane->compressed)
        if (int32_t rc = shadowPlane->SetRawSize(int32_t(qw), int32_t(qh))) return rc;
    if (!shadowPlane->data) return kResultNoMemory;
    std::memset(shadowPlane->data, 0, size_t(qw * qh));

    CImNav src(picture, nullptr);
    if (!src.Row(0)) return kResultNoMemory;
    const int32_t pw = src.width, ph = src.height;
    if (pw < 3 || ph < 3) return kResultSuccess;
    const gCRect cells{v / kCell, v / kCell, (w + v) / kCell - 1, (h + v) / kCell - 1};
    const int32_t columns = cells.right - cells.left;
    if (columns > 0) {
        // Reads past the picture's last column or row (which some margins reach) take that column or
        // row; the columns before them are summed straight along the row.
        const int32_t span = columns * kCell;
        const int32_t direct = std::clamp(pw - 2, 0, span);
        std::vector<uint32_t> sums(static_cast<size_t>(span));
        for (int32_t i = 0; i < cells.bottom - cells.top; ++i) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int32_t dy = 0; dy < kCell; ++dy) {
                const uint32_t* row = src.Row(std::min(kCell * i + 2 + dy, ph - 1)) + 2;
                uint32_t* sum = sums.data();
                for (int32_t n = 0; n < direct; ++n) sum[n] += row[n] >> 24;
                const uint32_t edge = row[pw - 3] >> 24;
                for (int32_t n = direct; n < span; ++n) sum[n] += edge;
            }
            uint8_t* out = shadowPlane->data + int64_t(cells.top + i) * qw + cells.left;
            for (int32_t j = 0; j < columns; ++j) {
                const uint32_t* s = &sums[size_t(j) * kCell];
                out[j] = uint8_t((s[0] + s[1] + s[2] + s[3]) >> 4);
            }
        }
    }
    if (!gBlurPlane8(shadowPlane, liftedRadius / 4.0f)) return kResultNoMemory;
    rect = rect + liftedOffset;
    return kResultSuccess;
}

int32_t CWidgetEffectFrisketShadow::BuildResting(CImageBase* picture, int32_t w, int32_t h, int32_t v)
{
    const int64_t ww = int64_t(w) + 2 * int64_t(v), wh = int64_t(h) + 2 * int64_t(v);
    if (ww > INT32_MAX || wh > INT32_MAX) return kResultNoMemory;
    CImage work{int32_t(ww), int32_t(wh)};
    CImNav dst(&work, nullptr);
    CImNav src(picture, nullptr);
    if (!dst.Row(0) || !src.Row(0)) return kResultNoMemory;
    // The alpha as a 16-bit value in the low half of each word, moved in by the margin.
    const int32_t cw = int32_t(std::min<int64_t>(src.width, ww - v));
    const int32_t ch = int32_t(std::min<int64_t>(src.height, wh - v));
    for (int32_t y = 0; y < ch; ++y) {
        const uint32_t* s = src.Row(y);
        uint32_t* d = dst.Row(y + v) + v;
        for (int32_t x = 0; x < cw; ++x) d[x] = (s[x] >> 24) * 257u;
    }
    if (!gBlurImage16(&work, restingRadius, false)) return kResultNoMemory;
    if (!shadowPlane) shadowPlane = new CRLE8;
    if (!shadowPlane) return kResultNoMemory;
    if (int32_t rc = shadowPlane->EncodeChannel(&work, false)) return rc;
    rect = rect + restingOffset;
    return kResultSuccess;
}

int32_t CWidgetEffectFrisketShadow::Render(const gCRect* clip, CImageBase* target, uint32_t a)
{
    // An effect opacity of 0 shows nothing (and k below would divide by it).
    if (a == 0 || opacity <= 0 || !clip || !target || !shadowPlane || !shadowPlane->data) return kResultSuccess;
    CWidget* own = ImageOwner();
    if (!own) return kResultSuccess;
    CImageBase* picture = static_cast<CImWidget*>(own)->GetImage();
    if (!picture || !picture->allocated) return kResultNoMemory;
    const int32_t vr = MarginOf(restingRadius), vl = MarginOf(liftedRadius);
    const uint32_t k = std::min<uint32_t>(255u, (a * 256u) / uint32_t(opacity));

    const gCRect inTarget = *clip & (gCRect{0, 0, target->width, target->height} - target->origin);
    if (inTarget.left >= inTarget.right || inTarget.top >= inTarget.bottom) return kResultSuccess;
    CImNav dst(target, &inTarget);
    CImNav src(picture, nullptr);
    if (!dst.Row(0) || !src.Row(0)) return kResultNoMemory;
    const RenderArea area{&dst, dst.clip.left - target->origin.x, dst.clip.top - target->origin.y, &src};
    const gCPoint o = lifted ? gCPoint{vl - liftedOffset.x - kCell, vl - liftedOffset.y - kCell}
                             : gCPoint{vr - restingOffset.x, vr - restingOffset.y};
    if (gPixelProc == gMixPixel && gPixelProcAlpha == gMixPixelAlpha)
        return DrawWith(area, *shadowPlane, o, lifted != 0, PixelRules<true>(uint32_t(opacity), k, a + 1));
    return DrawWith(area, *shadowPlane, o, lifted != 0, PixelRules<false>(uint32_t(opacity), k, a + 1));
}

int32_t CWidgetEffectFrisketShadow::Reprepare(bool setInUse, int32_t flush)
{
    if (setInUse && owner)
        if (int32_t rc = owner->PrepareEffect(this, 0)) return rc;
    if (owner && flush) owner->Flush();
    return kResultSuccess;
}

int32_t CWidgetEffectFrisketShadow::SetLifted(int32_t value, int32_t flush)
{
    const bool changed = value != lifted;
    if (changed) lifted = value;
    return Reprepare(changed, flush);
}

int32_t CWidgetEffectFrisketShadow::SetRestingRadius(float value, int32_t flush)
{
    restingRadius = value;
    return Reprepare(!lifted, flush);
}

int32_t CWidgetEffectFrisketShadow::SetLiftedRadius(float value, int32_t flush)
{
    liftedRadius = value;
    return Reprepare(lifted != 0, flush);
}

int32_t CWidgetEffectFrisketShadow::SetOffset(gCPoint* field, bool inUse, const gCPoint* value, int32_t update)
{
    if (!value) return kResultBadParameter;
    if (!inUse) {
        *field = *value;
        if (owner && update) owner->Flush();
        return kResultSuccess;
    }
    rect = rect + (*value - *field);
    *field = *value;
    if (owner) owner->Invalidate(update);
    return kResultSuccess;
}

int32_t CWidgetEffectFrisketShadow::SetRestingOffset(const gCPoint* value, int32_t update)
{
    return SetOffset(&restingOffset, !lifted, value, update);
}

int32_t CWidgetEffectFrisketShadow::SetLiftedOffset(const gCPoint* value, int32_t update)
{
    return SetOffset(&liftedOffset, lifted != 0, value, update);
}

int32_t CWidgetEffectFrisketShadow::AttachTo(CWidget* stencil)
{
    if (!stencil) return kResultBadParameter;
    auto* shadow = new CWidgetEffectFrisketShadow;
    if (!shadow) return kResultCreateFailed;
    (void)shadow->SetRestingRadius(kStencilRestingRadius, 0);
    (void)shadow->SetRestingOffset(&kStencilRestingOffset, 0);
    (void)shadow->SetLiftedRadius(kStencilLiftedRadius, 0);
    (void)shadow->SetLiftedOffset(&kStencilLiftedOffset, 0);
    shadow->opacity = kStencilOpacity;
    // Attached, the stencil owns it, also when its preparation fails.
    return stencil->AttachEffectUnder(shadow, 0, 0);
}
