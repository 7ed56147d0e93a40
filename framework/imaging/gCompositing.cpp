/*
 * Per-pixel multiply, rectangle subtraction and anti-aliased lines on 32-bit navigators.
 * gMultiplyImages locks three images and passes them to gMultiplyNavs, which clips to their common
 * size and calls gMultiplySpan for each row. gMultiplySpan runs an AVX2 loop over blocks of eight
 * pixels when the CPU level allows, then finishes with gMultiplyRule. gDrawLineAA rejects unusable
 * input, picks the major axis and lets WuLine step along it in fixed point, each touched pixel
 * going through a clipping callback that mixes in the colour.
 */
#include "framework/imaging/gCompositing.h"

#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gSimdLevel.h"

#ifdef TZ_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

#ifdef TZ_AVX2_PATHS
// Eight pixels in 16-bit lanes: t x (f + 1) stays below 2^16; m - t lies in -255..0, and of
// (m - t) x alpha only bits 8-15 reach the result, which the low 16 bits of the product hold.
TZ_TARGET_AVX2 int32_t MultiplyAvx2(uint32_t* d, const uint32_t* factor, const uint32_t* base, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i low = _mm256_set1_epi16(0xFF);
    const __m256i alphaLanes = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i opaque = _mm256_set1_epi32(255);
    // Each pixel's alpha (the byte at 4p + 3) spread over its four 16-bit lanes.
    const __m256i spreadLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1,
                                              3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spreadHi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11,
                                              -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    int32_t i = 0;
    // Only whole blocks of eight are done here; the count returned tells the caller where its
    // scalar loop starts.
    for (; i + 8 <= n; i += 8) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(factor + i));
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
        const __m256i fa = _mm256_srli_epi32(f, 24);
        const __m256i tl = _mm256_unpacklo_epi8(t, zero), th = _mm256_unpackhi_epi8(t, zero);
        const __m256i fl = _mm256_unpacklo_epi8(f, zero), fh = _mm256_unpackhi_epi8(f, zero);
        // The unweighted product (t x (f + 1)) >> 8 per channel, the same m as in gMultiplyRule.
        const __m256i ml = _mm256_srli_epi16(_mm256_mullo_epi16(tl, _mm256_add_epi16(fl, one)), 8);
        const __m256i mh = _mm256_srli_epi16(_mm256_mullo_epi16(th, _mm256_add_epi16(fh, one)), 8);
        const __m256i al = _mm256_shuffle_epi8(f, spreadLo), ah = _mm256_shuffle_epi8(f, spreadHi);
        const __m256i vl =
            _mm256_and_si256(_mm256_add_epi16(tl, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(ml, tl), al), 8)), low);
        const __m256i vh =
            _mm256_and_si256(_mm256_add_epi16(th, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(mh, th), ah), 8)), low);
        __m256i r = _mm256_packus_epi16(vl, vh);
        // Pixels whose factor alpha is 255 take the plain product, as the scalar rule does.
        r = _mm256_blendv_epi8(r, _mm256_packus_epi16(ml, mh), _mm256_cmpeq_epi32(fa, opaque));
        // Pixels whose factor alpha is 0 take t whole, and the alpha byte of every pixel comes
        // from t, so alpha stays the base's.
        r = _mm256_blendv_epi8(r, t, _mm256_or_si256(_mm256_cmpeq_epi32(fa, zero), alphaLanes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
    }
    return i;
}
#endif

} // namespace

void gMultiplySpan(uint32_t* d, const uint32_t* factor, const uint32_t* base, int32_t n)
{
    int32_t i = 0;
#ifdef TZ_AVX2_PATHS
    // For n = 13 the AVX2 loop does pixels 0 to 7 and returns 8, and the loop below does the other
    // 5.
    if (gSimdLevel() >= kSimdAvx2) i = MultiplyAvx2(d, factor, base, n);
#endif
    for (; i < n; ++i) d[i] = gMultiplyRule(factor[i], base[i]);
}

int32_t gMultiplyNavs(CImNav* dst, CImNav* factor, CImNav* base)
{
    // All three must be locked 32-bit navigators with pixels.
    for (CImNav* n : {dst, factor, base})
        if (!n || !n->locked || !n->pixels || n->bytesPerPixel != 4) return kResultBadParameter;
    // Only the area common to all three is processed: dst 100 x 50, factor 80 x 60 and base 90 x
    // 40 give 80 x 40.
    int32_t w = dst->width, h = dst->height;
    if (factor->width < w) w = factor->width;
    if (base->width < w) w = base->width;
    if (factor->height < h) h = factor->height;
    if (base->height < h) h = base->height;
    for (int32_t y = 0; y < h; ++y) gMultiplySpan(dst->Row(y), factor->Row(y), base->Row(y), w);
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
    // No overlap: a itself is the only piece.
    if (i.right <= i.left || i.bottom <= i.top) {
        out[0] = a;
        return 1;
    }
    if (i == a) return 0;
    // The top and bottom strips span a's full width; the side strips cover only the rows between
    // them, so no two pieces overlap. For a = {0,0,10,10} and b = {2,3,6,8}: top {0,0,10,3},
    // bottom {0,8,10,10}, left {0,3,2,8}, right {6,3,10,8}.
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
    // Minor-axis step per major column in 16.16 fixed point.
    int64_t slope = Nearest(double(db) * 65536.0 / double(da));
    if (slope < 0) slope += 1;
    // The start is kept as 24.8 along the major axis and 16.16 along the minor one.
    const int64_t as = Nearest(double(a0) * 256.0);
    int64_t bs = Nearest(double(b0) * 65536.0);
    const int64_t firstColumn = as >> 8;
    const int64_t lastColumn = FloorToInt(a1);

    // Both ends in one column: coverage comes from the length da, split between two minor pixels
    // by the fraction e.
    if (firstColumn == lastColumn) {
        const int64_t c = yMajor ? Nearest(double(da) * 255.0) : Nearest(double(da) * 256.0);
        const int64_t e = (bs >> 8) & 0xFF;
        plot(firstColumn, bs >> 16, ((255 - e) * c) >> 8);
        if (e * c > 255) plot(firstColumn, (bs >> 16) + 1, (e * c) >> 8);
        return;
    }

    // The first column is covered by what is left of it after the start: a0 = 3.25 gives as = 832,
    // column 3 and g = 255 - 64 = 191.
    const int64_t g = 255 - (as & 0xFF);
    {
        const int64_t e = (bs >> 8) & 0xFF;
        plot(firstColumn, bs >> 16, ((255 - e) * g) >> 8);
        if (e * g > 255) plot(firstColumn, (bs >> 16) + 1, (e * g) >> 8);
    }
    // Moves the minor position on by the part of a column already covered.
    bs += (slope * g) >> 8;

    // Columns before the target are skipped arithmetically, columns after it not visited at all.
    int64_t column = firstColumn + 1;
    // Columns left of -1 cannot be drawn; bs is advanced over all of them in one step.
    if (column < -1) {
        bs += slope * (-1 - column);
        column = -1;
    }
    const int64_t end = lastColumn < int64_t(majorLimit) ? lastColumn : int64_t(majorLimit);
    for (; column <= end; ++column) {
        const int64_t e = (bs >> 8) & 0xFF;
        // A position exactly on a pixel gives that pixel full coverage and none to its neighbour.
        if (e == 0) {
            plot(column, bs >> 16, 255);
        } else {
            plot(column, bs >> 16, 255 - e);
            plot(column, (bs >> 16) + 1, e);
        }
        bs += slope;
    }

    // The last column's coverage is the fraction of a1 in 1/256 steps. An integral a1 covers it
    // fully; a fraction that rounds to 0 draws nothing.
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
    // The negated test also rejects NaN, for which every comparison is false.
    for (float v : {x0, y0, x1, y1})
        if (!(std::fabs(v) <= kLimit)) return;
    const int32_t w = dst->width, h = dst->height;
    auto put = [&](int64_t x, int64_t y, int64_t coverage) {
        // Clipping to the navigator happens here, for each pixel that is plotted.
        if (coverage <= 0 || x < 0 || y < 0 || x >= w || y >= h) return;
        uint32_t* p = dst->Row(int32_t(y)) + x;
        *p = gMixRule(*p, uint32_t(coverage > 255 ? 255 : coverage), colour);
    };
    // Steps along the longer axis; a steep line is passed with x and y swapped, and its callback
    // swaps them back.
    if (std::fabs(y1 - y0) <= std::fabs(x1 - x0)) {
        WuLine(x0, y0, x1, y1, w, false, [&](int64_t a, int64_t b, int64_t c) { put(a, b, c); });
    } else {
        WuLine(y0, x0, y1, x1, h, true, [&](int64_t a, int64_t b, int64_t c) { put(b, a, c); });
    }
}
