#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/ui/stencils/CFrisketWidget.h"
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
struct PixelRules {
    uint32_t effectOpacity; // the shadow's own opacity
    uint32_t kPlus;         // k + 1: the picture's alpha scale
    uint32_t a;             // the passed opacity + 1: the shadow's strength outside the picture

    // Picture pixel p over the shadow of coverage s, onto d.
    void Inside(uint32_t* d, uint32_t p, uint32_t s) const
    {
        uint32_t result = p;
        if (p < 0xFF000000u) {
            const uint32_t shadow = ((s * effectOpacity) << 16) & 0xFF000000u;
            result = gOverRule(shadow, p >> 24, p);
        }
        result = (result & 0x00FFFFFFu) | (((result >> 8) * kPlus) & 0xFF000000u);
        if (!(result >> 24)) return;
        if (kMix) *d = gMixRule(*d, result >> 24, result);
        else gPixelProc(d, result);
    }
    // The shadow alone, onto d.
    void Outside(uint32_t* d, uint32_t s) const
    {
        if (!s) return;
        const uint32_t alpha = (a * s) >> 8;
        if (kMix) *d = gMixRule(*d, alpha, kBlack);
        else gPixelProcAlpha(d, alpha, kBlack);
    }
};

// Where the clip lies: the target navigator, its first pixel's owner-local place, and the picture.
struct RenderArea {
    CImNav* dst;
    int32_t left;
    int32_t top;
    const CImNav* picture;
};

template <bool kMix>
void DrawResting(const RenderArea& r, CRLE8& plane, gCPoint o, const PixelRules<kMix>& rules)
{
    std::vector<uint8_t> shadow(size_t(r.dst->width));
    const int32_t pw = r.picture->width, ph = r.picture->height;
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
        uint32_t* d = r.dst->Row(y);
        const uint32_t* p = ly >= 0 && ly < ph ? r.picture->Row(ly) : nullptr;
        for (int32_t x = 0; x < r.dst->width; ++x) {
            const int32_t lx = r.left + x;
            if (p && lx >= 0 && lx < pw) rules.Inside(d + x, p[lx], shadow[size_t(x)]);
            else rules.Outside(d + x, shadow[size_t(x)]);
        }
    }
}

template <bool kMix>
void DrawLifted(const RenderArea& r, const CRLE8& plane, gCPoint o, const PixelRules<kMix>& rules)
{
    const int32_t pw = r.picture->width, ph = r.picture->height;
    const uint8_t* data = plane.data;
    const int64_t qw = plane.width;
    for (int32_t y = 0; y < r.dst->height; ++y) {
        const int32_t ly = r.top + y;
        const int64_t t = (int64_t(ly) + o.y) * 64;
        const int64_t u = t >> 8;
        const int32_t fy = int32_t(t & 0xFF);
        if (u < 0) continue;
        if (u >= plane.height - 1) break;
        const uint8_t* row0 = data + u * qw;
        const uint8_t* row1 = row0 + qw;
        uint32_t* d = r.dst->Row(y);
        const uint32_t* p = ly >= 0 && ly < ph ? r.picture->Row(ly) : nullptr;
        for (int32_t x = 0; x < r.dst->width; ++x) {
            const int32_t lx = r.left + x;
            const int64_t s = (int64_t(lx) + o.x) * 64;
            const int64_t q = s >> 8;
            const int32_t fx = int32_t(s & 0xFF);
            if (q < 0) continue;
            if (q >= qw - 1) break;
            const int32_t top = row0[q] + (((row0[q + 1] - row0[q]) * fx) >> 8);
            const int32_t bottom = row1[q] + (((row1[q + 1] - row1[q]) * fx) >> 8);
            const uint32_t shade = uint32_t(((bottom - top) * fy) / 256 + top) & 0xFFu;
            if (p && lx >= 0 && lx < pw) rules.Inside(d + x, p[lx], shade);
            else rules.Outside(d + x, shade);
        }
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
        // Reads past the picture's last column or row (which some margins reach) take that column or row.
        std::vector<uint32_t> sums(size_t(columns) * kCell);
        std::vector<int32_t> xs(size_t(columns) * kCell);
        for (size_t n = 0; n < xs.size(); ++n) xs[n] = std::min(int32_t(n) + 2, pw - 1);
        for (int32_t i = 0; i < cells.bottom - cells.top; ++i) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int32_t dy = 0; dy < kCell; ++dy) {
                const uint32_t* row = src.Row(std::min(kCell * i + 2 + dy, ph - 1));
                for (size_t n = 0; n < xs.size(); ++n) sums[n] += row[xs[n]] >> 24;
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
        return DrawWith(area, *shadowPlane, o, lifted != 0, PixelRules<true>{uint32_t(opacity), k + 1, a + 1});
    return DrawWith(area, *shadowPlane, o, lifted != 0, PixelRules<false>{uint32_t(opacity), k + 1, a + 1});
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

int32_t CWidgetEffectFrisketShadow::AttachTo(CFrisketWidget* stencil)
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
