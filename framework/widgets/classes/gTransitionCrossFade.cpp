// The cross-fade between the two snapshots of a transition widget, and the alpha-correct mix that the
// noise dissolve shares with it.
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "framework/widgets/core/CRegion.h"

namespace {

// 0x1000000 / (alpha + 1) for every alpha: the mix divides by its alpha once per pixel.
struct InverseAlpha {
    // Entry a holds 2^24 / (a + 1), so multiplying a premultiplied colour by it and shifting right
    // by 16 divides by the alpha. For a = 127 the entry is 131072, and a premultiplied 64 becomes
    // 64 × 131072 >> 16 = 128.
    constexpr InverseAlpha()
    {
        for (uint32_t a = 0; a < 256; ++a) value[a] = 0x1000000u / (a + 1);
    }
    uint32_t value[256] = {};
};
constexpr InverseAlpha kInverseAlpha;

int32_t Nearest(float v) { return int32_t(std::nearbyint(v)); }

gCRect SourceRect(const CImage* source, gCPoint offset)
{
    return gCRect{0, 0, source->width, source->height} + offset;
}

// Covers the union of both placed snapshots, clipped to the target. Where the two overlap they are
// mixed, and where only one lies its alpha is scaled. Target pixels inside the union that neither
// snapshot covers become 0.
int32_t FadeBoth(CTransitionWidget* w, float x)
{
    CImageBase* target = w->image;
    const gCRect r1 = SourceRect(w->sourceOne, w->offsetOne), r2 = SourceRect(w->sourceTwo, w->offsetTwo);
    gCRect both{};
    (void)r1.Union(&both, r2);
    const gCRect q = both & gCRect{0, 0, target->width, target->height};
    if (gRectIsEmpty(q)) return kResultSuccess;
    // v is source one's share out of 255: 255 at progress 0 and 0 at progress 1.
    const int32_t v = Nearest((1.0f - x) * 255.0f);
    CImNav dst(target, nullptr), s1(w->sourceOne, nullptr), s2(w->sourceTwo, nullptr);
    if (!dst.Row(0) || !s1.Row(0) || !s2.Row(0)) return kResultNoMemory;
    for (int32_t y = q.top; y < q.bottom; ++y) {
        uint32_t* out = dst.Row(y);
        const bool row1 = y >= r1.top && y < r1.bottom, row2 = y >= r2.top && y < r2.bottom;
        // The row pointer is moved back by the snapshot's left edge, so indexing it by the target
        // column px reads source column px - r1.left.
        const uint32_t* in1 = row1 ? s1.Row(y - r1.top) - r1.left : nullptr;
        const uint32_t* in2 = row2 ? s2.Row(y - r2.top) - r2.left : nullptr;
        for (int32_t px = q.left; px < q.right; ++px) {
            const bool one = row1 && px >= r1.left && px < r1.right;
            const bool two = row2 && px >= r2.left && px < r2.right;
            uint32_t p = 0;
            // At v = 255 source one is copied unchanged, and at v = 0 source two is.
            if (one && two) p = v == 255 ? in1[px] : v == 0 ? in2[px] : gTransitionMix(in1[px], in2[px], v);
            else if (one) p = gTransitionScaleAlpha(in1[px], uint32_t(v + 1));
            else if (two) p = gTransitionScaleAlpha(in2[px], uint32_t(256 - v));
            out[px] = p;
        }
    }
    w->InvalidateDrawn(q);
    return kResultSuccess;
}

// Only one snapshot exists. A lone second snapshot fades in as progress rises and a lone first one
// fades out, through an alpha factor of k + 1. Target pixels outside the snapshot are left as they
// were.
int32_t FadeOne(CTransitionWidget* w, float x)
{
    const bool second = w->sourceTwo != nullptr;
    CImage* source = second ? w->sourceTwo : w->sourceOne;
    const gCPoint offset = second ? w->offsetTwo : w->offsetOne;
    const int32_t k = Nearest((second ? x : 1.0f - x) * 255.0f);
    CImageBase* target = w->image;
    const gCRect r = SourceRect(source, offset) & gCRect{0, 0, target->width, target->height};
    if (!gRectIsEmpty(r)) {
        CImNav dst(target, nullptr), src(source, nullptr);
        if (!dst.Row(0) || !src.Row(0)) return kResultNoMemory;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint32_t* out = dst.Row(y);
            const uint32_t* in = src.Row(y - offset.y) - offset.x;
            for (int32_t px = r.left; px < r.right; ++px) out[px] = gTransitionScaleAlpha(in[px], uint32_t(k + 1));
        }
    }
    w->InvalidateDrawn(r);
    return kResultSuccess;
}

} // namespace

uint32_t gTransitionMix(uint32_t p1, uint32_t p2, int32_t v)
{
    // w is p2's weight in 16.16: v = 0 gives 65536, and v = 255 gives 65536 - 65535 = 1.
    const int32_t w = 65536 - v * 257;
    const uint32_t a1 = p1 >> 24, a2 = p2 >> 24;
    if (a1 == 0) return (p2 & 0x00FFFFFFu) | (((uint32_t(w) * a2) >> 16) << 24);
    if (a2 == 0) return (p1 & 0x00FFFFFFu) | (((uint32_t(v) * 257u * a1) >> 16) << 24);
    // Example: a1 = 255, a2 = 127 and v = 128 give w = 32640, and alpha = 255 + (-128 × 32640 >>
    // 16) = 255 - 64 = 191.
    const int32_t alpha = int32_t(a1) + ((int32_t(a2 - a1) * w) >> 16);
    const uint32_t inverse = kInverseAlpha.value[alpha & 0xFF];
    uint32_t out = uint32_t(alpha) << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        // Each channel is premultiplied by (alpha + 1) / 256 before the interpolation, then
        // divided by the mixed alpha through the table.
        const int32_t c1 = int32_t(((p1 >> shift) & 0xFFu) * (a1 + 1) >> 8);
        const int32_t c2 = int32_t(((p2 >> shift) & 0xFFu) * (a2 + 1) >> 8);
        const int32_t m = c1 + int32_t(int64_t(c2 - c1) * w / 65536);
        // Rounding of the two mixes may put the colour one above the alpha: keep it in its byte.
        uint32_t c = (uint32_t(m) * inverse) >> 16;
        if (c > 255u) c = 255u;
        out |= c << shift;
    }
    return out;
}

// The first argument is not used. A missing widget or target image is rejected, and so is having
// neither snapshot.
int32_t gTransitionCrossFade(int32_t, CTransitionWidget* widget, float progress)
{
    if (!widget || !widget->image || (!widget->sourceOne && !widget->sourceTwo)) return kResultBadParameter;
    if (widget->sourceOne && widget->sourceTwo) return FadeBoth(widget, progress);
    return FadeOne(widget, progress);
}
