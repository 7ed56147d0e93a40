#include "framework/imaging/gCompositing.h"

#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/gPixelProc.h"

int32_t gMultiplyNavs(CImNav* dst, CImNav* factor, CImNav* base)
{
    for (CImNav* n : {dst, factor, base})
        if (!n || !n->locked || !n->pixels || n->bytesPerPixel != 4) return kResultBadParameter;
    int32_t w = dst->width, h = dst->height;
    if (factor->width < w) w = factor->width;
    if (base->width < w) w = base->width;
    if (factor->height < h) h = factor->height;
    if (base->height < h) h = base->height;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = dst->Row(y);
        const uint32_t* f = factor->Row(y);
        const uint32_t* b = base->Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t fp = f[x], t = b[x];
            const uint32_t fa = fp >> 24;
            if (fa == 0) {
                d[x] = t;
                continue;
            }
            uint32_t out = t & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t tc = int32_t((t >> shift) & 0xFF);
                const int32_t m = (tc * int32_t(((fp >> shift) & 0xFF) + 1)) >> 8;
                const int32_t v = fa == 255 ? m : tc + (((m - tc) * int32_t(fa)) >> 8);
                out |= uint32_t(v) << shift;
            }
            d[x] = out;
        }
    }
    return kResultSuccess;
}

int32_t gMultiplyImages(CImageBase* dst, CImageBase* factor, CImageBase* base)
{
    for (CImageBase* i : {dst, factor, base})
        if (!i || !i->allocated) return kResultBadParameter;
    CImNav d(dst, nullptr), f(factor, nullptr), b(base, nullptr);
    if (!d.locked || !f.locked || !b.locked) return kResultNoMemory;
    return gMultiplyNavs(&d, &f, &b);
}

int32_t gSubtractRect(const gCRect& a, const gCRect& b, gCRect out[4])
{
    const gCRect i = a & b;
    if (i.right <= i.left || i.bottom <= i.top) {
        out[0] = a;
        return 1;
    }
    if (i == a) return 0;
    const int32_t top = b.top - a.top > 0 ? b.top - a.top : 0;
    const int32_t bottom = a.bottom - b.bottom > 0 ? a.bottom - b.bottom : 0;
    int32_t n = 0;
    if (top > 0) out[n++] = gCRect{a.left, a.top, a.right, b.top};
    if (bottom > 0) out[n++] = gCRect{a.left, b.bottom, a.right, a.bottom};
    if (b.left > a.left) out[n++] = gCRect{a.left, a.top + top, b.left, a.bottom - bottom};
    if (a.right > b.right) out[n++] = gCRect{b.right, a.top + top, a.right, a.bottom - bottom};
    return n;
}

namespace {

inline int64_t Nearest(double v) { return int64_t(std::nearbyint(v)); }
inline int64_t FloorToInt(float v) { return int64_t(std::floor(v)); }

// Walks a line along its major axis; plot(major, minor, coverage) receives the pixel pair with the
// second pixel one step further along the minor axis. majorLimit bounds the columns worth visiting.
template <class Plot>
void WuLine(float a0, float b0, float a1, float b1, int32_t majorLimit, bool yMajor, Plot plot)
{
    float da = a1 - a0;
    if (da == 0.0f) return;
    if (da < 0.0f) {
        std::swap(a0, a1);
        std::swap(b0, b1);
        da = -da;
    }
    const float db = b1 - b0;
    int64_t slope = Nearest(double(db) * 65536.0 / double(da));
    if (slope < 0) slope += 1;
    const int64_t as = Nearest(double(a0) * 256.0);
    int64_t bs = Nearest(double(b0) * 65536.0);
    const int64_t firstColumn = as >> 8;
    const int64_t lastColumn = FloorToInt(a1);

    if (firstColumn == lastColumn) {
        const int64_t c = yMajor ? Nearest(double(da) * 255.0) : Nearest(double(da) * 256.0);
        const int64_t e = (bs >> 8) & 0xFF;
        plot(firstColumn, bs >> 16, ((255 - e) * c) >> 8);
        if (e * c > 255) plot(firstColumn, (bs >> 16) + 1, (e * c) >> 8);
        return;
    }

    const int64_t g = 255 - (as & 0xFF);
    {
        const int64_t e = (bs >> 8) & 0xFF;
        plot(firstColumn, bs >> 16, ((255 - e) * g) >> 8);
        if (e * g > 255) plot(firstColumn, (bs >> 16) + 1, (e * g) >> 8);
    }
    bs += (slope * g) >> 8;

    // Columns before the target are skipped arithmetically, columns after it not visited at all.
    int64_t column = firstColumn + 1;
    if (column < -1) {
        bs += slope * (-1 - column);
        column = -1;
    }
    const int64_t end = lastColumn < int64_t(majorLimit) ? lastColumn : int64_t(majorLimit);
    for (; column <= end; ++column) {
        const int64_t e = (bs >> 8) & 0xFF;
        if (e == 0) {
            plot(column, bs >> 16, 255);
        } else {
            plot(column, bs >> 16, 255 - e);
            plot(column, (bs >> 16) + 1, e);
        }
        bs += slope;
    }

    const int64_t c = Nearest(double(a1) * 256.0) & 0xFF;
    const int64_t b1s = Nearest(double(b1) * 256.0);
    const int64_t f = b1s & 0xFF;
    int64_t cover = c;
    if (c == 0) {
        if (float(lastColumn) != a1) return;
        cover = 255;
    }
    plot(lastColumn, b1s >> 8, ((255 - f) * cover) >> 8);
    if (f > 0 && f * cover >= 256) plot(lastColumn, (b1s >> 8) + 1, (f * cover) >> 8);
}

} // namespace

void gDrawLineAA(float x0, float y0, float x1, float y1, uint32_t colour, CImNav* dst)
{
    if (!dst || !dst->locked || !dst->pixels || dst->bytesPerPixel != 4) return;
    // Coordinates beyond 2^24 carry no fraction in single precision; such lines are not drawn.
    constexpr float kLimit = 16777216.0f;
    for (float v : {x0, y0, x1, y1})
        if (!(std::fabs(v) <= kLimit)) return;
    const int32_t w = dst->width, h = dst->height;
    auto put = [&](int64_t x, int64_t y, int64_t coverage) {
        if (coverage <= 0 || x < 0 || y < 0 || x >= w || y >= h) return;
        uint32_t* p = dst->Row(int32_t(y)) + x;
        *p = gMixRule(*p, uint32_t(coverage > 255 ? 255 : coverage), colour);
    };
    if (std::fabs(y1 - y0) <= std::fabs(x1 - x0)) {
        WuLine(x0, y0, x1, y1, w, false, [&](int64_t a, int64_t b, int64_t c) { put(a, b, c); });
    } else {
        WuLine(y0, x0, y1, x1, h, true, [&](int64_t a, int64_t b, int64_t c) { put(b, a, c); });
    }
}
