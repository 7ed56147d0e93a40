// The noise dissolve: the new picture shows first where a smooth noise field is high while both
// pictures ripple along the field's slopes. The field is kept with the widget while its size holds.
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage16.h"
#include "framework/imaging/gCNoiseSeed.h"
#include "framework/widgets/classes/CTransitionWidget.h"

namespace {

int32_t Nearest(float v) { return int32_t(std::nearbyint(v)); }

bool Clear(uint32_t p) { return (p >> 24) == 0; }
// A transparent pixel takes another's colour and stays transparent.
uint32_t Tinted(uint32_t from) { return from & 0x00FFFFFFu; }

// Fills the field: value noise at even rows and columns, the rest averaged from its neighbours.
void FillNoise(CImNav16& field, int32_t w, int32_t h)
{
    // Each fill draws two fresh offsets from the shared generator and seeds the value noise from
    // its state after those draws, so a refilled field shows a new pattern.
    const int32_t f1 = int32_t(gNoiseSeed.Next()), f2 = int32_t(gNoiseSeed.Next());
    const gCNoiseSeed noise{gNoiseSeed.s1};
    for (int32_t y = 0; y < h; y += 2) {
        uint16_t* row = field.Row(y);
        const int32_t Y = int32_t(uint32_t(f2 + y) * 3096u);
        for (int32_t x = 0; x < w; x += 2) {
            const int32_t X = int32_t(uint32_t(f1 + x) * 3096u);
            // Sums three octaves, at the scaled position and at half and a quarter of it. They are
            // weighted 17, 34 and 68 and divided by 128, so the coarser octaves dominate.
            row[x] = uint16_t((17u * noise.ValueNoise(X, Y) + 34u * noise.ValueNoise(X >> 1, Y >> 1) +
                               68u * noise.ValueNoise(X >> 2, Y >> 2)) >> 7);
        }
    }
    auto fillOddColumns = [&](uint16_t* row) {
        for (int32_t x = 1; x + 1 < w; x += 2) row[x] = uint16_t((row[x - 1] + row[x + 1]) >> 1);
    };
    fillOddColumns(field.Row(0));
    // The row below each odd row has its odd columns filled before the odd row is averaged from
    // the rows above and below it.
    for (int32_t y = 1; y + 1 < h; y += 2) {
        fillOddColumns(field.Row(y + 1));
        const uint16_t* above = field.Row(y - 1);
        const uint16_t* below = field.Row(y + 1);
        uint16_t* row = field.Row(y);
        for (int32_t x = 0; x + 1 < w; ++x) row[x] = uint16_t((above[x] + below[x]) >> 1);
    }
}

// A snapshot read at a 16.16 position with bilinear weights; transparent texels first borrow the
// colour of their neighbours so that the snapshot's transparent edges do not darken what is next to them.
struct Sampler {
    explicit Sampler(CImNav& nav) : src(nav), w(nav.width), h(nav.height) {}

    uint32_t Texel(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return src.Row(int32_t(y))[x];
    }

    // X and Y are 16.16 source positions. ix and iy floor them, and fx and fy keep the top eight
    // bits of the fraction as weights out of 256. A position a whole texel or more outside returns
    // 0.
    uint32_t At(int64_t X, int64_t Y) const
    {
        const int64_t ix = X >> 16, iy = Y >> 16;
        if (ix < -1 || iy < -1 || ix >= w || iy >= h) return 0;
        const int32_t fx = int32_t((X >> 8) & 0xFF), fy = int32_t((Y >> 8) & 0xFF);
        uint32_t o = Texel(ix, iy), b = Texel(ix + 1, iy), u = Texel(ix, iy + 1), t = Texel(ix + 1, iy + 1);
        const bool co = Clear(o), cb = Clear(b), cu = Clear(u), ct = Clear(t);
        // When all four texels are opaque they are mixed directly. Otherwise each transparent
        // texel takes an opaque row neighbour's colour, or the other row's colours when its whole
        // row is clear, and keeps alpha 0. If all four are clear the result is 0.
        if (!co) {
            if (cb) b = Tinted(o);
            else if (!cu && !ct) return Mix(o, b, u, t, fx, fy);
        } else if (!cb || !cu || !ct) {
            o = Tinted(b);
        } else {
            return 0;
        }
        if (cu) u = Tinted(t);
        else if (ct) t = Tinted(u);
        if (co && cb) {
            o = Tinted(u);
            b = Tinted(t);
        }
        if (cu && ct) {
            u = Tinted(o);
            t = Tinted(b);
        }
        return Mix(o, b, u, t, fx, fy);
    }

    // Interpolates every byte, alpha included. Example with fx = 128 and fy = 0: channels 0 and
    // 255 give 0 + (128 × 255 >> 8) = 127.
    static uint32_t Mix(uint32_t o, uint32_t b, uint32_t u, uint32_t t, int32_t fx, int32_t fy)
    {
        uint32_t out = 0;
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const int32_t co = int32_t((o >> shift) & 0xFFu), cb = int32_t((b >> shift) & 0xFFu);
            const int32_t cu = int32_t((u >> shift) & 0xFFu), ct = int32_t((t >> shift) & 0xFFu);
            const int32_t top = co + ((fx * (cb - co)) >> 8);
            const int32_t bottom = cu + ((fx * (ct - cu)) >> 8);
            out |= uint32_t(top + ((fy * (bottom - top)) >> 8)) << shift;
        }
        return out;
    }

    CImNav& src;
    int32_t w = 0;
    int32_t h = 0;
};

// The dissolve threshold's slope over the noise: n x a below 0x400000, else saturated.
int32_t NoiseLevel(int32_t n, int32_t a) { return n * a < 0x400000 ? (n * a) >> 14 : -1; }

} // namespace

int32_t gTransitionNoiseDissolve(int32_t, CTransitionWidget* widget, float progress)
{
    if (!widget || !widget->image || (!widget->sourceOne && !widget->sourceTwo)) return kResultBadParameter;
    CImageBase* target = widget->image;
    const int32_t w = target->width, h = target->height;
    bool fresh = false;
    // The field is allocated on the first call and resized when the target's size changes. Only
    // then is it refilled, so between those the same pattern steers every frame.
    if (!widget->noiseField) {
        widget->noiseField = new CImage16(w, h);
        if (!widget->noiseField || !widget->noiseField->allocated) {
            delete widget->noiseField;
            widget->noiseField = nullptr;
            return kResultNoMemory;
        }
        fresh = true;
    } else if (widget->noiseField->width != w || widget->noiseField->height != h) {
        if (int32_t rc = widget->noiseField->SetSize(w, h)) return rc;
        fresh = true;
    }
    CImNav16 field(widget->noiseField, nullptr);
    CImNav dst(target, nullptr);
    // A target of zero size has nothing to draw and is not an error.
    if (!field.pixels || !dst.Row(0)) return w > 0 && h > 0 ? kResultNoMemory : kResultSuccess;
    if (fresh) FillNoise(field, w, h);

    const float x = progress;
    auto N = [&](int32_t px, int32_t py) { return int32_t(field.Row(py)[px]); };
    if (widget->sourceOne && widget->sourceTwo) {
        CImNav nav1(widget->sourceOne, nullptr), nav2(widget->sourceTwo, nullptr);
        if (!nav1.Row(0) || !nav2.Row(0)) return kResultNoMemory;
        const Sampler s1(nav1), s2(nav2);
        // Ripple strengths in 16.16 per unit of noise slope: the first snapshot's grows with
        // progress while the second's shrinks toward 0.
        const int64_t k1 = Nearest(x * 45536.0f) >> 3, k2 = Nearest((1.0f - x) * 45536.0f) >> 3;
        const gCPoint o1 = widget->offsetOne, o2 = widget->offsetTwo;
        const bool early = x < 0.2f, late = x > 0.8f;
        // a is the threshold's slope: 0 at progress 0.2 and 256 at progress 1, so more of the
        // field turns to the second snapshot as progress rises.
        const int32_t a = Nearest((1.0f - (1.0f - x) / 0.8f) * 256.0f);
        // fade is 255 at progress 0.8 and 0 at 1. Past 0.8 it scales the first snapshot's weight
        // down to nothing.
        const int32_t fade = Nearest((1.0f - x) * 1275.0f);
        // The outermost rows and columns are skipped, because the slope reads a neighbour on each
        // side.
        for (int32_t py = 1; py < h - 1; ++py) {
            uint32_t* out = dst.Row(py);
            for (int32_t px = 1; px < w - 1; ++px) {
                const int64_t gx = N(px + 1, py) - N(px - 1, py), gy = N(px, py + 1) - N(px, py - 1);
                const uint32_t p1 = s1.At(int64_t(px - o1.x) * 65536 + gx * k1, int64_t(py - o1.y) * 65536 + gy * k1);
                // Before progress 0.2 only the rippled first snapshot shows.
                if (early) {
                    out[px] = p1;
                    continue;
                }
                const uint32_t p2 = s2.At(int64_t(px - o2.x) * 65536 + gx * k2, int64_t(py - o2.y) * 65536 + gy * k2);
                const int32_t level = NoiseLevel(N(px, py), a);
                // b is the first snapshot's weight out of 255. Example: noise 8192 with a = 96
                // gives 786432 >> 14 = 48, so b = 207. A saturated level gives b = 0, which shows
                // the second snapshot alone.
                int32_t b = level < 0 ? 0 : 255 - level;
                if (late) b = (fade * b) >> 8;
                out[px] = b == 255 ? p1 : b == 0 ? p2 : gTransitionMix(p1, p2, b);
            }
        }
    } else {
        const bool second = widget->sourceTwo != nullptr;
        CImNav nav(second ? widget->sourceTwo : widget->sourceOne, nullptr);
        if (!nav.Row(0)) return kResultNoMemory;
        const Sampler s(nav);
        const gCPoint o = second ? widget->offsetTwo : widget->offsetOne;
        // z is how far the single snapshot is toward fully shown: progress for a lone second
        // snapshot, and 1 - progress for a lone first one.
        const float z = second ? x : 1.0f - x;
        const int64_t k = Nearest((1.0f - z) * 45536.0f) >> 2;
        const int32_t a = Nearest((1.0f - z / 0.8f) * 256.0f);
        const uint32_t fade = uint32_t(Nearest(z * 1275.0f) + 1);
        for (int32_t py = 1; py < h - 1; ++py) {
            uint32_t* out = dst.Row(py);
            for (int32_t px = 1; px < w - 1; ++px) {
                const int64_t gx = N(px + 1, py) - N(px - 1, py), gy = N(px, py + 1) - N(px, py - 1);
                uint32_t p = s.At(int64_t(px - o.x) * 65536 - gx * k, int64_t(py - o.y) * 65536 - gy * k);
                // Below z = 0.8 the alpha is cut where the noise is high. Below z = 0.2 it is cut
                // further by fade, which is 1 at z = 0 and 256 at z = 0.2.
                if (!Clear(p) && z < 0.8f) {
                    const int32_t level = NoiseLevel(N(px, py), a);
                    const uint32_t f = level < 0 ? 1u : uint32_t(256 - level);
                    p = gTransitionScaleAlpha(p, f);
                    if (!Clear(p) && z < 0.2f) p = gTransitionScaleAlpha(p, fade);
                }
                out[px] = p;
            }
        }
    }
    // The whole target is invalidated, since any interior pixel may change.
    widget->InvalidateDrawn(gCRect{0, 0, w, h});
    return kResultSuccess;
}
