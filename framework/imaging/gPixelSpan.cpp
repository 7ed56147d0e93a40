#include "framework/imaging/gPixelSpan.h"

#include <cstring>

#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gSimdLevel.h"

#ifdef TZ_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

// Where a span's coverage comes from: each source pixel's alpha, or one value for the whole span.
enum class eCoverage { SourceAlpha, Constant };

template <eCoverage C>
inline uint32_t CoverageOf(uint32_t s, uint32_t a)
{
    return C == eCoverage::SourceAlpha ? s >> 24 : a;
}

enum class eRule { Mix, Over };

template <eRule R, eCoverage C>
void Plain(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = CoverageOf<C>(s[i], a);
        d[i] = R == eRule::Mix ? gMixRule(d[i], c, s[i]) : gOverRule(d[i], c, s[i]);
    }
}

#ifdef TZ_AVX2_PATHS

// The mix rule on eight pixels in 16-bit lanes, before its a = 0 and a = 255 cases are chosen:
// each colour becomes d + (a x (s - d + 1)) >> 8 and alpha stays d's. Only bits 8-15 of the product
// reach the result, and those are the same in the low 16 bits of the signed product, so a 16-bit
// multiply is exact. a32 holds the coverage in the low byte of each pixel.
TZ_TARGET_AVX2 inline __m256i Mix8(__m256i d, __m256i s, __m256i a32)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i low = _mm256_set1_epi16(0xFF);
    // Spread each pixel's coverage byte over its four 16-bit lanes.
    const __m256i spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1,
                                              0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i spreadHi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8,
                                              -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    const __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
    const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
    const __m256i al = _mm256_shuffle_epi8(a32, spreadLo), ah = _mm256_shuffle_epi8(a32, spreadHi);
    __m256i rl = _mm256_mullo_epi16(_mm256_add_epi16(_mm256_sub_epi16(sl, dl), one), al);
    __m256i rh = _mm256_mullo_epi16(_mm256_add_epi16(_mm256_sub_epi16(sh, dh), one), ah);
    rl = _mm256_and_si256(_mm256_add_epi16(dl, _mm256_srli_epi16(rl, 8)), low);
    rh = _mm256_and_si256(_mm256_add_epi16(dh, _mm256_srli_epi16(rh, 8)), low);
    const __m256i alphaMask = _mm256_set1_epi32(int32_t(0xFF000000u));
    return _mm256_blendv_epi8(_mm256_packus_epi16(rl, rh), d, alphaMask);
}

// One colour of the general over rule, ((s x sa + d x wd) x k) >> 24, left at its place in the word
// (the shift a constant, so the compiler keeps the three channels unrolled).
template <int Shift>
TZ_TARGET_AVX2 inline __m256i OverChannel(__m256i d, __m256i s, __m256i sa, __m256i wd, __m256i k)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, Shift), byte);
    const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, Shift), byte);
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(sc, sa), _mm256_mullo_epi32(dc, wd));
    return _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(sum, k), 24), Shift);
}

// The general over rule on eight pixels (every lane computed; the caller picks the lanes where both
// alphas lie in 1..254). The reciprocal k = 0x01010101 / out comes from a single-precision quotient,
// which is at most one off, mended by one step either way; each channel's product stays below 2^32
// for every pair of alphas, so 32-bit lanes give the exact result.
TZ_TARGET_AVX2 inline __m256i OverGeneral8(__m256i d, __m256i s, __m256i a)
{
    const __m256i full = _mm256_set1_epi32(65535);
    const __m256i sa = _mm256_or_si256(_mm256_slli_epi32(a, 8), a);
    const __m256i dAlpha = _mm256_srli_epi32(d, 24);
    const __m256i da = _mm256_or_si256(_mm256_slli_epi32(dAlpha, 8), dAlpha);
    const __m256i sInv = _mm256_sub_epi32(full, sa);
    const __m256i wd = _mm256_srli_epi32(_mm256_mullo_epi32(sInv, da), 16);
    const __m256i rest = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, da), sInv), 16);
    const __m256i out = _mm256_max_epi32(_mm256_sub_epi32(full, rest), _mm256_set1_epi32(1));
    const __m256i num = _mm256_set1_epi32(0x01010101);
    __m256i k = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(float(0x01010101)), _mm256_cvtepi32_ps(out)));
    const __m256i r = _mm256_sub_epi32(num, _mm256_mullo_epi32(k, out));
    k = _mm256_add_epi32(k, _mm256_srai_epi32(r, 31));                         // r < 0: one less
    k = _mm256_sub_epi32(k, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(out, _mm256_set1_epi32(1)))); // r >= out: one more
    const __m256i blue = OverChannel<0>(d, s, sa, wd, k);
    const __m256i green = OverChannel<8>(d, s, sa, wd, k);
    const __m256i red = OverChannel<16>(d, s, sa, wd, k);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(out, 8), 24), red),
                           _mm256_or_si256(green, blue));
}

template <eCoverage C>
TZ_TARGET_AVX2 inline __m256i Coverage8(__m256i s, __m256i a)
{
    return C == eCoverage::SourceAlpha ? _mm256_srli_epi32(s, 24) : a;
}

template <eCoverage C>
TZ_TARGET_AVX2 void MixAvx2(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(255);
    const __m256i constant = _mm256_set1_epi32(int32_t(a));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i av = Coverage8<C>(sv, constant);
        __m256i r = Mix8(dv, sv, av);
        r = _mm256_blendv_epi8(r, sv, _mm256_cmpeq_epi32(av, opaque));
        r = _mm256_blendv_epi8(r, dv, _mm256_cmpeq_epi32(av, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
    }
    Plain<eRule::Mix, C>(d + i, s + i, a, n - i);
}

template <eCoverage C>
TZ_TARGET_AVX2 void OverAvx2(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(255);
    const __m256i constant = _mm256_set1_epi32(int32_t(a));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i av = Coverage8<C>(sv, constant);
        const __m256i dAlpha = _mm256_srli_epi32(dv, 24);
        const __m256i dOpaque = _mm256_cmpeq_epi32(dAlpha, opaque);
        const __m256i dClear = _mm256_cmpeq_epi32(dAlpha, zero);
        const __m256i aOpaque = _mm256_cmpeq_epi32(av, opaque);
        const __m256i aClear = _mm256_cmpeq_epi32(av, zero);
        // Lanes that take the general rule; when there are none the division is skipped.
        const __m256i general = _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(dOpaque, dClear),
                                                                    _mm256_or_si256(aOpaque, aClear)),
                                                    _mm256_set1_epi32(-1));
        __m256i r;
        // Each rule only when some lane takes it: the division is skipped over opaque destinations,
        // the mix where every destination is translucent.
        if (_mm256_testz_si256(general, general)) r = Mix8(dv, sv, av);
        else if (_mm256_testz_si256(dOpaque, dOpaque)) r = OverGeneral8(dv, sv, av);
        else r = _mm256_blendv_epi8(Mix8(dv, sv, av), OverGeneral8(dv, sv, av), general);
        const __m256i onClear = _mm256_or_si256(_mm256_and_si256(sv, colour), _mm256_slli_epi32(av, 24));
        r = _mm256_blendv_epi8(r, onClear, dClear);
        r = _mm256_blendv_epi8(r, sv, aOpaque);
        r = _mm256_blendv_epi8(r, dv, aClear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
    }
    Plain<eRule::Over, C>(d + i, s + i, a, n - i);
}

#endif

template <eRule R, eCoverage C>
void Span(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
#ifdef TZ_AVX2_PATHS
    if (gSimdLevel() >= kSimdAvx2) return R == eRule::Mix ? MixAvx2<C>(d, s, a, n) : OverAvx2<C>(d, s, a, n);
#endif
    Plain<R, C>(d, s, a, n);
}

// A constant coverage of 0 keeps the span, 255 or more stores the source words.
bool Trivial(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    if (n <= 0 || a == 0) return true;
    if (a < 255) return false;
    if (d != s) std::memmove(d, s, size_t(n) * sizeof(uint32_t));
    return true;
}

} // namespace

void gMixSpan(uint32_t* d, const uint32_t* s, int32_t n) { Span<eRule::Mix, eCoverage::SourceAlpha>(d, s, 0, n); }

void gMixSpanAlpha(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    if (!Trivial(d, s, a, n)) Span<eRule::Mix, eCoverage::Constant>(d, s, a, n);
}

void gOverSpan(uint32_t* d, const uint32_t* s, int32_t n) { Span<eRule::Over, eCoverage::SourceAlpha>(d, s, 0, n); }

void gOverSpanAlpha(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    if (!Trivial(d, s, a, n)) Span<eRule::Over, eCoverage::Constant>(d, s, a, n);
}

void gPixelProcSpan(uint32_t* d, const uint32_t* s, int32_t n)
{
    const gPixelProcFn proc = gPixelProc;
    if (proc == gMixPixel) return gMixSpan(d, s, n);
    if (proc == gOverPixel) return gOverSpan(d, s, n);
    for (int32_t i = 0; i < n; ++i) proc(d + i, s[i]);
}
