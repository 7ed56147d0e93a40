#include "app/canvas/gCanvasPixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t Average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Red and blue, then green, summed in lanes wide enough for four bytes.
    const uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (d & 0x00FF00FFu);
    const uint32_t g = (a & 0x0000FF00u) + (b & 0x0000FF00u) + (c & 0x0000FF00u) + (d & 0x0000FF00u);
    return 0xFF000000u | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
}

} // namespace

void gBoxAverage2x2(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    // Four pixels a pass: the bytes widened to 16 bits, the two rows and then the two columns of
    // each block added, shifted down and packed again.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    const auto pairs = [&](const uint32_t* t, const uint32_t* b) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(c, zero));
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi)), 2);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i first = pairs(top + 2 * i, bottom + 2 * i);
        const __m128i second = pairs(top + 2 * i + 4, bottom + 2 * i + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(first, second), alpha));
    }
#endif
    for (; i < n; ++i) out[i] = Average4(top[2 * i], top[2 * i + 1], bottom[2 * i], bottom[2 * i + 1]);
}

void gLerpDownSpan(uint32_t* out, const uint32_t* a, const uint32_t* b, uint32_t t, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    // Two pixels per half: a x (256 - t) + b x t stays below 2^16 in each 16-bit lane.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(int16_t(256 - t));
    const __m128i wb = _mm_set1_epi16(int16_t(t));
    const auto mix = [&](__m128i x, __m128i y) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = gCanvasLerpDown(a[i], b[i], t);
}
