#include "app/paint/CLayerBlend.h"

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/paint/CLayerRowMath.h"
#include "framework/imaging/gSimdLevel.h"

#if defined(TZ_AVX2_PATHS)
#include <immintrin.h>
#endif

BlendFunction gBlendFunction = CompositeOverOpaque;
BlendFunction gBaseCompositor = CompositeOverOpaque;
ChannelOp gChannelOp = ChannelMax;
thread_local uint32_t gDissolveSeed = 0;

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

struct Channels {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
};

Channels ChannelsOf(CPixel p)
{
    return {int32_t(gPixelRed(p)), int32_t(gPixelGreen(p)), int32_t(gPixelBlue(p))};
}

int32_t Clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The stand-in kind of the per-pixel functions: they end in whatever gBaseCompositor holds. The span
// forms are built for one kind each, so the compositor is inlined into their loops.
constexpr int32_t kKindSelected = -1;

[[gnu::always_inline]] inline uint32_t LinearMix(uint32_t s, uint32_t d, int32_t ws, const CGammaTable* gamma)
{
    const int32_t ls = gamma->toLinear[s];
    const int32_t ld = gamma->toLinear[d];
    return gamma->toGamma[ld + (((ls - ld) * ws) >> 16)];
}

[[gnu::always_inline]] inline CPixel OverOpaquePixel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    const int32_t ws = int32_t(src >> 24) * 257;
    if (ws == 0) return dst;
    if (ws == 65535) return src;
    return kAlphaMask | (LinearMix(gPixelRed(src), gPixelRed(dst), ws, gamma) << 16) |
           (LinearMix(gPixelGreen(src), gPixelGreen(dst), ws, gamma) << 8) |
           LinearMix(gPixelBlue(src), gPixelBlue(dst), ws, gamma);
}

[[gnu::always_inline]] inline CPixel OverPixel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    const uint32_t ws = (src >> 24) * 257u;
    const uint32_t wd = (dst >> 24) * 257u;
    if (ws == 0) return dst;
    if (ws == 65535 || wd == 0) return src;
    if (wd == 65535) return OverOpaquePixel(dst, src, gamma);
    const uint32_t ao = 65535u - (((65535u - wd) * (65535u - ws)) >> 16);
    const uint32_t k = ((65536u - ws) * wd) >> 16;
    const auto mix = [&](uint32_t s, uint32_t d) {
        return uint32_t(gamma->toGamma[(gamma->toLinear[s] * ws + gamma->toLinear[d] * k) / ao]);
    };
    return ((ao >> 8) << 24) | (mix(gPixelRed(src), gPixelRed(dst)) << 16) |
           (mix(gPixelGreen(src), gPixelGreen(dst)) << 8) | mix(gPixelBlue(src), gPixelBlue(dst));
}

// The base compositor of a kind.
template <int32_t Kind> [[gnu::always_inline]] inline CPixel BasePixel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    if constexpr (Kind == kKindSelected) return gBaseCompositor(dst, src, gamma);
    else if constexpr (Kind == kBlendKindReplace) return src;
    else if constexpr (Kind == kBlendKindOpaque) return OverOpaquePixel(dst, src, gamma);
    else return OverPixel(dst, src, gamma);
}

// Steps 4 and 5 shared by every mode but dissolve: over a partly transparent destination the
// blended colour F fades back toward the source by (256 - dA) / 256, then the base compositor
// lays it on the destination.
template <int32_t Kind>
[[gnu::always_inline]] inline CPixel FinishBlend(CPixel dst, CPixel src, Channels f, uint32_t dA,
                                                 const CGammaTable* gamma)
{
    if (dA < 255) {
        const int32_t w = int32_t(256 - dA);
        const Channels s = ChannelsOf(src);
        // >> of a negative product rounds toward minus infinity.
        f.r += ((s.r - f.r) * w) >> 8;
        f.g += ((s.g - f.g) * w) >> 8;
        f.b += ((s.b - f.b) * w) >> 8;
    }
    const CPixel blended = (src & kAlphaMask) | (uint32_t(f.r) << 16) | (uint32_t(f.g) << 8) | uint32_t(f.b);
    return BasePixel<Kind>(dst, blended, gamma);
}

// The frame every mode but dissolve shares: transparent source -> destination, transparent
// destination -> source, else the mode's colour F (colourOf may decline: the destination stays),
// finished by FinishBlend.
template <int32_t Kind, class ColourOf>
[[gnu::always_inline]] inline CPixel Framed(CPixel dst, CPixel src, const CGammaTable* gamma, ColourOf colourOf)
{
    if ((src >> 24) == 0) return dst;
    const uint32_t dA = dst >> 24;
    if (dA == 0) return src;
    Channels f;
    if (!colourOf(f)) return dst;
    return FinishBlend<Kind>(dst, src, f, dA, gamma);
}

// The per-channel modes: Rule(s, d) on each colour channel.
template <int32_t (*Rule)(int32_t s, int32_t d), int32_t Kind>
[[gnu::always_inline]] inline CPixel BlendPerChannel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return Framed<Kind>(dst, src, gamma, [&](Channels& f) {
        const Channels s = ChannelsOf(src);
        const Channels d = ChannelsOf(dst);
        f = {Rule(s.r, d.r), Rule(s.g, d.g), Rule(s.b, d.b)};
        return true;
    });
}

int32_t RuleDarken(int32_t s, int32_t d) { return std::min(s, d); }
int32_t RuleLighten(int32_t s, int32_t d) { return std::max(s, d); }
int32_t RuleMultiply(int32_t s, int32_t d) { return (s * d) >> 8; }
int32_t RuleScreen(int32_t s, int32_t d) { return 255 - (((255 - d) * (255 - s)) >> 8); }
int32_t RuleOverlayBy(int32_t s, int32_t d, bool upper)
{
    return upper ? 255 - (((256 - s) * (255 - d)) >> 7) : ((s + 1) * d) >> 7;
}
int32_t RuleOverlay(int32_t s, int32_t d) { return RuleOverlayBy(s, d, d >= 128); }
int32_t RuleHardLight(int32_t s, int32_t d) { return RuleOverlayBy(s, d, s >= 128); }
int32_t RuleSoftLight(int32_t s, int32_t d)
{
    const int32_t t = d - (((d + 1) * d) >> 8);
    return d - ((t * (128 - s)) >> 7);
}
int32_t RuleDifference(int32_t s, int32_t d) { return std::abs(s - d); }
int32_t RuleExclusion(int32_t s, int32_t d) { return s + d - ((s * d) >> 7); }
int32_t RuleColourDodge(int32_t s, int32_t d) { return s == 255 ? 255 : std::min(255, (d * 256) / (255 - s)); }
int32_t RuleColourBurn(int32_t s, int32_t d) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * 256) / s); }
int32_t RuleLinearBurn(int32_t s, int32_t d) { return Clamp255(d + s - 255); }
int32_t RuleLinearDodge(int32_t s, int32_t d) { return std::min(255, d + s); }
int32_t RuleVividLight(int32_t s, int32_t d)
{
    int32_t r = 0;
    if (s >= 128)
        r = s == 255 ? 255 : (d * 128) / (255 - s);
    else
        r = s == 0 ? 0 : 255 - ((255 - d) * 128) / s;
    return Clamp255(r);
}
int32_t RuleLinearLight(int32_t s, int32_t d) { return Clamp255(d + 2 * s - 255); }
int32_t RulePinLight(int32_t s, int32_t d) { return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255); }
int32_t RuleHardMix(int32_t s, int32_t d) { return s >= 255 - d ? 255 : 0; }

// ---- HSL, single precision throughout ----

struct Hsl {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
};

Hsl ToHsl(CPixel p)
{
    const float r = float(gPixelRed(p)) * 0.003921569f;
    const float g = float(gPixelGreen(p)) * 0.003921569f;
    const float b = float(gPixelBlue(p)) * 0.003921569f;
    const float mx = std::max(std::max(r, g), b);
    const float mn = std::min(std::min(r, g), b);
    Hsl out;
    out.l = (mx + mn) * 0.5f;
    if (mx == mn) return out;
    const float delta = mx - mn;
    out.s = out.l >= 0.5f ? delta / (2.0f - mx - mn) : delta / (mx + mn);
    float h = 0.0f;
    if (mx == r)
        h = (g - b) / delta;
    else if (mx == g)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h = h * 0.16666667f;
    if (h < 0.0f) h = h + 1.0f;
    out.h = h;
    return out;
}

// nearbyint clamped to 0..255: inside (-1, 255.5) adding and taking away 2^23 rounds ties to even.
int32_t RoundToChannel(float v)
{
    if (!(v > -1.0f)) return 0; // NaN too
    if (v >= 255.5f) return 255;
    const float r = (v + 8388608.0f) - 8388608.0f;
    return r > 0.0f ? int32_t(r) : 0;
}

float HueToValue(float p, float q, float t)
{
    if (t > 1.0f)
        t = t - 1.0f;
    else if (t < 0.0f)
        t = t + 1.0f;
    if (t < 0.16666667f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 0.6666667f) return p + (q - p) * (0.6666667f - t) * 6.0f;
    return p;
}

Channels FromHsl(const Hsl& c)
{
    if (c.s == 0.0f) {
        const int32_t v = RoundToChannel(c.l * 255.0f);
        return {v, v, v};
    }
    const float q = c.l <= 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2.0f * c.l - q;
    return {RoundToChannel(HueToValue(p, q, c.h + 0.33333334f) * 255.0f + 0.4f),
            RoundToChannel(HueToValue(p, q, c.h) * 255.0f + 0.4f),
            RoundToChannel(HueToValue(p, q, c.h - 0.33333334f) * 255.0f + 0.4f)};
}

// ---- YUV ----

struct Yuv {
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// The forward matrix is evaluated in double precision; only the three components are kept as
// single-precision values. The inverse below works in single precision throughout.
[[gnu::always_inline]] inline Yuv ToYuv(CPixel p)
{
    const double r = double(gPixelRed(p));
    const double g = double(gPixelGreen(p));
    const double b = double(gPixelBlue(p));
    return {float((0.299 * r + 0.587 * g + 0.114 * b) / 255.0), float((-0.147 * r - 0.289 * g + 0.436 * b) / 255.0),
            float((0.615 * r - 0.515 * g - 0.1 * b) / 255.0)};
}

[[gnu::always_inline]] inline Channels FromYuv(float y, float u, float v)
{
    const float r = y - 0.00003945707f * u + 1.139828f * v;
    const float g = y - 0.39461017f * u - 0.5805003f * v;
    const float b = y + 2.0319996f * u - 0.00048137625f * v;
    return {RoundToChannel(r * 255.0f), RoundToChannel(g * 255.0f), RoundToChannel(b * 255.0f)};
}

uint32_t DissolveNoise(uint32_t x)
{
    const uint32_t h = (x * 214013u + 0x9E3779B9u) * 0x9E3779B9u * 257u * (x + 0x9E3779B9u);
    return ((h >> 16) ^ h) & 0xFFu;
}

// ---- mode bodies, one instance per base compositor kind ----

// Hue (the source's hue on the destination's saturation and lightness) or saturation (the source's
// saturation on the destination's hue and lightness). A grey giver has no hue to give or keep.
template <int32_t Kind, bool TakeHue>
[[gnu::always_inline]] inline CPixel HslPixel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return Framed<Kind>(dst, src, gamma, [&](Channels& f) {
        const Hsl s = ToHsl(src);
        const Hsl d = ToHsl(dst);
        if ((TakeHue ? s.s : d.s) == 0.0f) return false; // a grey giver has no hue to give or keep
        f = FromHsl(TakeHue ? Hsl{s.h, d.s, d.l} : Hsl{d.h, s.s, d.l});
        return true;
    });
}

// Colour (the source's chroma on the destination's luma) or luminosity (the other way round).
template <int32_t Kind, bool SourceLuma>
[[gnu::always_inline]] inline CPixel YuvPixel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return Framed<Kind>(dst, src, gamma, [&](Channels& f) {
        const Yuv s = ToYuv(src);
        const Yuv d = ToYuv(dst);
        f = SourceLuma ? FromYuv(s.y, d.u, d.v) : FromYuv(d.y, s.u, s.v);
        return true;
    });
}

template <int32_t Kind>
[[gnu::always_inline]] inline CPixel DissolvePixel(CPixel dst, CPixel src, uint32_t seed)
{
    const uint32_t sA = src >> 24;
    if (sA == 255) return src;
    const bool shows = DissolveNoise(seed) + sA > 255;
    bool replaces = Kind == kBlendKindReplace;
    if constexpr (Kind == kKindSelected) replaces = gBaseCompositor == CompositeCopy;
    if (replaces) {
        if (sA == 0) return 0;
        return shows ? (src | kAlphaMask) : 0;
    }
    if (sA == 0) return dst;
    return shows ? (src | kAlphaMask) : dst;
}

// ---- span forms ----

template <CPixel (*Pixel)(CPixel, CPixel, const CGammaTable*)>
void SpanOf(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma)
{
    for (int32_t i = 0; i < count; ++i) dst[i] = Pixel(dst[i], src[i], gamma);
}

#if defined(TZ_AVX2_PATHS)
// floor(n / d) for n below 2^30 and d in 1..65535, where the quotient is below 4096: the
// single-precision quotient is within one of the true one (three roundings of 2^-24 each), and one
// step either way mends it.
TZ_TARGET_AVX2 inline __m256i DivideExact8(__m256i n, __m256i d, __m256 reciprocal)
{
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), reciprocal));
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
    q = _mm256_add_epi32(q, _mm256_srai_epi32(r, 31));                                       // r < 0: one less
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, _mm256_set1_epi32(1)))); // r >= d: one more
    return q;
}

// The toGamma index of one colour on eight pixels from packed linear values (source low, destination
// high): the general rule, or the opaque rule in the lanes of opaqueDst; clamped so that lanes the
// caller replaces anyway never index outside the table.
TZ_TARGET_AVX2 inline __m256i OverIndex8(__m256i linear, __m256i ws, __m256i k, __m256i ao, __m256 reciprocal,
                                         __m256i opaqueDst, bool allOpaque)
{
    const __m256i ls = _mm256_and_si256(linear, _mm256_set1_epi32(0xFFFF));
    const __m256i ld = _mm256_srli_epi32(linear, 16);
    __m256i index = _mm256_add_epi32(ld, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(ls, ld), ws), 16));
    if (!allOpaque) {
        const __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(ls, ws), _mm256_mullo_epi32(ld, k));
        index = _mm256_blendv_epi8(DivideExact8(n, ao, reciprocal), index, opaqueDst);
    }
    return _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), _mm256_set1_epi32(4095));
}

TZ_TARGET_AVX2 inline __m256i Load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The lanes the over rule settles without mixing. keep: the destination stays; take: the source
// replaces it.
template <bool OpaqueDst> TZ_TARGET_AVX2 inline void OverMasks8(__m256i s, __m256i d, __m256i& keep, __m256i& take)
{
    const __m256i sa = _mm256_srli_epi32(s, 24);
    keep = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
    take = _mm256_cmpeq_epi32(sa, _mm256_set1_epi32(255));
    if (!OpaqueDst)
        take = _mm256_or_si256(take, _mm256_cmpeq_epi32(_mm256_srli_epi32(d, 24), _mm256_setzero_si256()));
}

// Pixels handled per pass of the vector path: the table lookups run as plain loads (gathers are no
// faster), the arithmetic between them eight lanes at a time.
constexpr int32_t kOverChunk = 64;

// out[i] = OverPixel(dst[i], src[i]) (OpaqueDst: OverOpaquePixel) on whole groups of eight; a
// FixedDst span reads fixed in place of dst. out may be dst or src. Returns how many pixels it did.
template <bool OpaqueDst, bool FixedDst>
TZ_TARGET_AVX2 int32_t OverSpanAvx2(CPixel* out, const CPixel* dst, const CPixel* src, int32_t count, CPixel fixed,
                                    const CGammaTable* gamma)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(255);
    const __m256i full = _mm256_set1_epi32(65535);
    const uint16_t* toLinear = gamma->toLinear;
    const uint8_t* toGamma = gamma->toGamma;
    alignas(32) uint32_t linear[3][kOverChunk]; // per colour: source linear | destination linear << 16
    alignas(32) uint32_t index[2][kOverChunk];  // red | green << 16, blue
    alignas(32) uint32_t mixed[kOverChunk];     // the alpha, then the mixed pixel
    const __m256i fixedLanes = _mm256_set1_epi32(int32_t(fixed));
    int32_t done = 0;
    while (count - done >= 8) {
        const int32_t n = std::min(kOverChunk, (count - done) & ~7);
        const CPixel* s = src + done;
        const CPixel* d = FixedDst ? nullptr : dst + done;
        CPixel* o = out + done;
        done += n;
        // Runs of transparent and opaque sources (most of a painting) are settled by compares alone.
        bool settled = true;
        for (int32_t i = 0; i < n && settled; i += 8) {
            __m256i keep, take;
            OverMasks8<OpaqueDst>(Load8(s + i), (FixedDst ? fixedLanes : Load8(d + i)), keep, take);
            settled = _mm256_movemask_epi8(_mm256_or_si256(keep, take)) == -1;
        }
        if (!settled) {
            for (int32_t i = 0; i < n; ++i) {
                const CPixel sp = s[i];
                const CPixel dp = FixedDst ? fixed : d[i];
                linear[0][i] = toLinear[gPixelRed(sp)] | uint32_t(toLinear[gPixelRed(dp)]) << 16;
                linear[1][i] = toLinear[gPixelGreen(sp)] | uint32_t(toLinear[gPixelGreen(dp)]) << 16;
                linear[2][i] = toLinear[gPixelBlue(sp)] | uint32_t(toLinear[gPixelBlue(dp)]) << 16;
            }
            for (int32_t i = 0; i < n; i += 8) {
                const __m256i sa = _mm256_srli_epi32(Load8(s + i), 24);
                const __m256i da = _mm256_srli_epi32((FixedDst ? fixedLanes : Load8(d + i)), 24);
                const __m256i ws = _mm256_or_si256(_mm256_slli_epi32(sa, 8), sa);
                const __m256i opaqueDst = OpaqueDst ? _mm256_set1_epi32(-1) : _mm256_cmpeq_epi32(da, opaque);
                const bool allOpaque = OpaqueDst || _mm256_movemask_epi8(opaqueDst) == -1;
                __m256i k = zero;
                __m256i ao = full;
                __m256 reciprocal = _mm256_setzero_ps();
                __m256i alpha = opaque;
                if (!allOpaque) {
                    const __m256i wd = _mm256_or_si256(_mm256_slli_epi32(da, 8), da);
                    const __m256i sInv = _mm256_sub_epi32(full, ws);
                    const __m256i rest =
                        _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, wd), sInv), 16);
                    ao = _mm256_max_epi32(_mm256_sub_epi32(full, rest), _mm256_set1_epi32(1));
                    k = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_add_epi32(sInv, _mm256_set1_epi32(1)), wd), 16);
                    reciprocal = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(ao));
                    alpha = _mm256_blendv_epi8(_mm256_srli_epi32(ao, 8), opaque, opaqueDst);
                }
                const __m256i red = OverIndex8(Load8(linear[0] + i), ws, k, ao, reciprocal, opaqueDst, allOpaque);
                const __m256i green = OverIndex8(Load8(linear[1] + i), ws, k, ao, reciprocal, opaqueDst, allOpaque);
                const __m256i blue = OverIndex8(Load8(linear[2] + i), ws, k, ao, reciprocal, opaqueDst, allOpaque);
                _mm256_store_si256(reinterpret_cast<__m256i*>(index[0] + i), _mm256_or_si256(red, _mm256_slli_epi32(green, 16)));
                _mm256_store_si256(reinterpret_cast<__m256i*>(index[1] + i), blue);
                _mm256_store_si256(reinterpret_cast<__m256i*>(mixed + i), _mm256_slli_epi32(alpha, 24));
            }
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t redGreen = index[0][i];
                mixed[i] |= uint32_t(toGamma[redGreen & 0xFFFFu]) << 16 | uint32_t(toGamma[redGreen >> 16]) << 8 |
                            toGamma[index[1][i]];
            }
        }
        for (int32_t i = 0; i < n; i += 8) {
            const __m256i sv = Load8(s + i);
            const __m256i dv = (FixedDst ? fixedLanes : Load8(d + i));
            __m256i keep, take;
            OverMasks8<OpaqueDst>(sv, dv, keep, take);
            __m256i result = sv;
            if (!settled) result = _mm256_blendv_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(mixed + i)), sv, take);
            result = _mm256_blendv_epi8(result, dv, keep);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), result);
        }
    }
    return done;
}
#endif

// The over compositors on a span: whole groups of eight through the vector path where the
// processor has it, the rest pixel by pixel.
template <bool OpaqueDst> void OverSpan(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma)
{
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    if (gSimdLevel() == kSimdAvx2) done = OverSpanAvx2<OpaqueDst, false>(dst, dst, src, count, 0, gamma);
#endif
    for (int32_t i = done; i < count; ++i)
        dst[i] = OpaqueDst ? OverOpaquePixel(dst[i], src[i], gamma) : OverPixel(dst[i], src[i], gamma);
}

template <int32_t Kind> constexpr BlendSpanFunction BaseSpan()
{
    if constexpr (Kind == kBlendKindReplace) return SpanOf<BasePixel<Kind>>;
    else return OverSpan<Kind == kBlendKindOpaque>;
}

// Hue and saturation over a span, in stages over chunks of a fixed number of pixels: the conversions
// run lane by lane without branches (the values of every path are computed and one is picked), so
// the compiler can vectorise them; the same single-precision operations as ToHsl and FromHsl give
// the same results. The frame and the compositing then run pixel by pixel.
constexpr int32_t kHslChunk = 64;

struct HslLanes {
    float h[kHslChunk];
    float s[kHslChunk];
    float l[kHslChunk];
};

// Floating-point exception flags are never read, so the lanes may compute values they then drop and
// compare without the care a trap would need; the values themselves are unchanged.
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math")

void ToHslLanes(const CPixel* pixels, HslLanes& out)
{
    for (int32_t i = 0; i < kHslChunk; ++i) {
        const CPixel p = pixels[i];
        const float r = float(int32_t(gPixelRed(p))) * 0.003921569f;
        const float g = float(int32_t(gPixelGreen(p))) * 0.003921569f;
        const float b = float(int32_t(gPixelBlue(p))) * 0.003921569f;
        const float rgMax = r < g ? g : r, rgMin = g < r ? g : r;
        const float mx = rgMax < b ? b : rgMax;
        const float mn = b < rgMin ? b : rgMin;
        const float l = (mx + mn) * 0.5f;
        const float delta = mx - mn;
        const bool grey = mx == mn;
        const float upper = 2.0f - mx - mn;
        const float lower = mx + mn;
        const float s = delta / (l >= 0.5f ? upper : lower);
        const bool redTop = mx == r;
        const bool greenTop = !redTop & (mx == g);
        const float gb = g - b, br = b - r, rg = r - g;
        const float part = (redTop ? gb : (greenTop ? br : rg)) / delta;
        const float shifted = part + (greenTop ? 2.0f : 4.0f);
        const float h = (redTop ? part : shifted) * 0.16666667f;
        const float wrapped = h + 1.0f;
        const float hue = h < 0.0f ? wrapped : h;
        out.h[i] = grey ? 0.0f : hue;
        out.s[i] = grey ? 0.0f : s;
        out.l[i] = l;
    }
}

// RoundToChannel without branches: the clamps are taken in floating point (a NaN fails both tests
// and ends as 0).
inline int32_t RoundToChannelLane(float v)
{
    float r = (v + 8388608.0f) - 8388608.0f;
    r = r > 0.0f ? r : 0.0f;
    r = r < 255.0f ? r : 255.0f;
    return int32_t(r);
}

inline float HueToValueLane(float p, float q, float t)
{
    const float down = t - 1.0f, up = t + 1.0f;
    t = t < 0.0f ? up : t;
    t = t > 1.0f ? down : t; // t above 1 was not below 0
    const float rising = p + (q - p) * 6.0f * t;
    const float falling = p + (q - p) * (0.6666667f - t) * 6.0f;
    float v = t < 0.6666667f ? falling : p;
    v = t < 0.5f ? q : v;
    return t < 0.16666667f ? rising : v;
}

void FromHslLanes(const float* h, const float* s, const float* l, int32_t* r, int32_t* g, int32_t* b)
{
    for (int32_t i = 0; i < kHslChunk; ++i) {
        const float dark = l[i] * (1.0f + s[i]);
        const float light = l[i] + s[i] - l[i] * s[i];
        const float q = l[i] <= 0.5f ? dark : light;
        const float p = 2.0f * l[i] - q;
        const int32_t grey = RoundToChannelLane(l[i] * 255.0f);
        const int32_t cr = RoundToChannelLane(HueToValueLane(p, q, h[i] + 0.33333334f) * 255.0f + 0.4f);
        const int32_t cg = RoundToChannelLane(HueToValueLane(p, q, h[i]) * 255.0f + 0.4f);
        const int32_t cb = RoundToChannelLane(HueToValueLane(p, q, h[i] - 0.33333334f) * 255.0f + 0.4f);
        const bool flat = s[i] == 0.0f;
        r[i] = flat ? grey : cr;
        g[i] = flat ? grey : cg;
        b[i] = flat ? grey : cb;
    }
}

#pragma GCC pop_options

template <int32_t Kind, bool TakeHue>
void HslSpan(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma)
{
    HslLanes fromSrc, fromDst;
    CPixel s[kHslChunk];
    CPixel d[kHslChunk];
    int32_t r[kHslChunk], g[kHslChunk], b[kHslChunk];
    for (int32_t start = 0; start < count; start += kHslChunk) {
        const int32_t n = std::min(kHslChunk, count - start);
        // The lanes past the span's end convert black and are thrown away.
        std::fill(std::copy_n(src + start, n, s), s + kHslChunk, 0u);
        std::fill(std::copy_n(dst + start, n, d), d + kHslChunk, 0u);
        ToHslLanes(s, fromSrc);
        ToHslLanes(d, fromDst);
        const HslLanes& giver = TakeHue ? fromSrc : fromDst;
        if constexpr (TakeHue) FromHslLanes(fromSrc.h, fromDst.s, fromDst.l, r, g, b);
        else FromHslLanes(fromDst.h, fromSrc.s, fromDst.l, r, g, b);
        for (int32_t i = 0; i < n; ++i) {
            dst[start + i] = Framed<Kind>(d[i], s[i], gamma, [&](Channels& f) {
                f = {r[i], g[i], b[i]};
                return giver.s[i] != 0.0f;
            });
        }
    }
}

template <int32_t Kind> void DissolveSpan(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* /*gamma*/)
{
    const uint32_t seed = gDissolveSeed;
    for (int32_t i = 0; i < count; ++i) dst[i] = DissolvePixel<Kind>(dst[i], src[i], seed + uint32_t(i));
}

// Whatever is installed, pixel by pixel: for a compositor that is none of the three kinds.
void SelectedSpan(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma)
{
    const uint32_t seed = gDissolveSeed;
    for (int32_t i = 0; i < count; ++i) {
        gDissolveSeed = seed + uint32_t(i);
        dst[i] = gBlendFunction(dst[i], src[i], gamma);
    }
    gDissolveSeed = seed;
}

// The span of every mode number for one kind; 0 and 26 are the kind's compositor.
template <int32_t Kind> constexpr std::array<BlendSpanFunction, kLayerBlendModeCount> SpansOfKind()
{
    constexpr BlendSpanFunction base = BaseSpan<Kind>();
    constexpr BlendSpanFunction multiply = SpanOf<BlendPerChannel<RuleMultiply, Kind>>;
    constexpr BlendSpanFunction screen = SpanOf<BlendPerChannel<RuleScreen, Kind>>;
    constexpr BlendSpanFunction linearBurn = SpanOf<BlendPerChannel<RuleLinearBurn, Kind>>;
    return {
        base,
        SpanOf<BlendPerChannel<RuleDarken, Kind>>,
        SpanOf<BlendPerChannel<RuleLighten, Kind>>,
        HslSpan<Kind, true>,
        HslSpan<Kind, false>,
        SpanOf<YuvPixel<Kind, false>>,
        SpanOf<YuvPixel<Kind, true>>,
        multiply,
        screen,
        DissolveSpan<Kind>,
        SpanOf<BlendPerChannel<RuleOverlay, Kind>>,
        SpanOf<BlendPerChannel<RuleHardLight, Kind>>,
        SpanOf<BlendPerChannel<RuleSoftLight, Kind>>,
        SpanOf<BlendPerChannel<RuleDifference, Kind>>,
        SpanOf<BlendPerChannel<RuleExclusion, Kind>>,
        SpanOf<BlendPerChannel<RuleColourDodge, Kind>>,
        SpanOf<BlendPerChannel<RuleColourBurn, Kind>>,
        linearBurn,
        SpanOf<BlendPerChannel<RuleLinearDodge, Kind>>,
        SpanOf<BlendPerChannel<RuleVividLight, Kind>>,
        SpanOf<BlendPerChannel<RuleLinearLight, Kind>>,
        SpanOf<BlendPerChannel<RulePinLight, Kind>>,
        SpanOf<BlendPerChannel<RuleHardMix, Kind>>,
        screen,
        linearBurn,
        multiply,
        base,
    };
}

constexpr std::array<BlendSpanFunction, kLayerBlendModeCount> kSpans[3] = {
    SpansOfKind<kBlendKindReplace>(), SpansOfKind<kBlendKindOpaque>(), SpansOfKind<kBlendKindTransparent>()};

// The kind of an installed compositor; -1 for none of the three.
int32_t KindOfCompositor(BlendFunction compositor)
{
    if (compositor == CompositeCopy) return kBlendKindReplace;
    if (compositor == CompositeOverOpaque) return kBlendKindOpaque;
    if (compositor == CompositeOver) return kBlendKindTransparent;
    return -1;
}

} // namespace

BlendSpanFunction gBlendSpan = OverSpan<true>;

// ---- base compositors ----

CPixel CompositeCopy(CPixel /*dst*/, CPixel src, const CGammaTable* /*gamma*/)
{
    return src;
}

CPixel CompositeOverOpaque(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return OverOpaquePixel(dst, src, gamma);
}

CPixel CompositeOver(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return OverPixel(dst, src, gamma);
}

void CompositeOverSpan(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma)
{
    OverSpan<false>(dst, src, count, gamma);
}

void CompositeOntoSpan(CPixel* pixels, int32_t count, CPixel backdrop, const CGammaTable* gamma)
{
    if ((backdrop >> 24) == 0) {
        // A clear backdrop (a layer without paper): a pixel with paint stays as it is, one without
        // shows the backdrop; nothing is mixed.
        for (int32_t i = 0; i < count; ++i) pixels[i] = (pixels[i] >> 24) ? pixels[i] : backdrop;
        return;
    }
    if ((backdrop >> 24) != 255) {
        for (int32_t i = 0; i < count; ++i) pixels[i] = OverPixel(backdrop, pixels[i], gamma);
        return;
    }
    // An opaque backdrop (the paper as a rule): its linear values are taken once, and the result is
    // opaque wherever the pixel shows.
    const int32_t lr = gamma->toLinear[gPixelRed(backdrop)];
    const int32_t lg = gamma->toLinear[gPixelGreen(backdrop)];
    const int32_t lb = gamma->toLinear[gPixelBlue(backdrop)];
    const uint16_t* toLinear = gamma->toLinear;
    const uint8_t* toGamma = gamma->toGamma;
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    // The backdrop opaque, this is the opaque compositor with the backdrop beneath every pixel.
    if (gSimdLevel() == kSimdAvx2) done = OverSpanAvx2<true, true>(pixels, nullptr, pixels, count, backdrop, gamma);
#endif
    for (int32_t i = done; i < count; ++i) {
        const CPixel src = pixels[i];
        const int32_t ws = int32_t(src >> 24) * 257;
        CPixel out = src;
        if (ws == 0) {
            out = backdrop;
        } else if (ws != 65535) {
            const auto mix = [&](uint32_t s, int32_t ld) {
                return uint32_t(toGamma[ld + (((toLinear[s] - ld) * ws) >> 16)]);
            };
            out = kAlphaMask | (mix(gPixelRed(src), lr) << 16) | (mix(gPixelGreen(src), lg) << 8) |
                  mix(gPixelBlue(src), lb);
        }
        pixels[i] = out;
    }
}

// ---- modes ----

CPixel BlendDarken(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleDarken, kKindSelected>(dst, src, gamma);
}
CPixel BlendLighten(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLighten, kKindSelected>(dst, src, gamma);
}
CPixel BlendMultiply(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleMultiply, kKindSelected>(dst, src, gamma);
}
CPixel BlendScreen(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleScreen, kKindSelected>(dst, src, gamma);
}
CPixel BlendOverlay(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleOverlay, kKindSelected>(dst, src, gamma);
}
CPixel BlendHardLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleHardLight, kKindSelected>(dst, src, gamma);
}
CPixel BlendSoftLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleSoftLight, kKindSelected>(dst, src, gamma);
}
CPixel BlendDifference(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleDifference, kKindSelected>(dst, src, gamma);
}
CPixel BlendExclusion(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleExclusion, kKindSelected>(dst, src, gamma);
}
CPixel BlendColourDodge(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleColourDodge, kKindSelected>(dst, src, gamma);
}
CPixel BlendColourBurn(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleColourBurn, kKindSelected>(dst, src, gamma);
}
CPixel BlendLinearBurn(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLinearBurn, kKindSelected>(dst, src, gamma);
}
CPixel BlendLinearDodge(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLinearDodge, kKindSelected>(dst, src, gamma);
}
CPixel BlendVividLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleVividLight, kKindSelected>(dst, src, gamma);
}
CPixel BlendLinearLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLinearLight, kKindSelected>(dst, src, gamma);
}
CPixel BlendPinLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RulePinLight, kKindSelected>(dst, src, gamma);
}
CPixel BlendHardMix(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleHardMix, kKindSelected>(dst, src, gamma);
}
CPixel BlendHue(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return HslPixel<kKindSelected, true>(dst, src, gamma);
}
CPixel BlendSaturation(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return HslPixel<kKindSelected, false>(dst, src, gamma);
}
CPixel BlendColour(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return YuvPixel<kKindSelected, false>(dst, src, gamma);
}
CPixel BlendLuminosity(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return YuvPixel<kKindSelected, true>(dst, src, gamma);
}
CPixel BlendDissolve(CPixel dst, CPixel src, const CGammaTable* /*gamma*/)
{
    return DissolvePixel<kKindSelected>(dst, src, gDissolveSeed);
}

// ---- selection ----

BlendFunction gLayerBlendFunctionOf(int32_t mode)
{
    static constexpr BlendFunction kModes[kLayerBlendModeCount] = {
        nullptr,          BlendDarken,     BlendLighten,      BlendHue,          BlendSaturation,
        BlendColour,      BlendLuminosity, BlendMultiply,     BlendScreen,       BlendDissolve,
        BlendOverlay,     BlendHardLight,  BlendSoftLight,    BlendDifference,   BlendExclusion,
        BlendColourDodge, BlendColourBurn, BlendLinearBurn,   BlendLinearDodge,  BlendVividLight,
        BlendLinearLight, BlendPinLight,   BlendHardMix,      BlendScreen,       BlendLinearBurn,
        BlendMultiply,    nullptr,
    };
    if (mode < 0 || mode >= kLayerBlendModeCount) return nullptr;
    return kModes[mode];
}

BlendSpanFunction gLayerBlendSpanOf(int32_t mode, int32_t kind)
{
    if (kind < kBlendKindReplace || kind > kBlendKindTransparent) return nullptr;
    if (mode < 0 || mode >= kLayerBlendModeCount) mode = kLayerBlendNormal;
    return kSpans[kind][size_t(mode)];
}

void SelectBlendMode(int32_t mode, int32_t kind)
{
    BlendFunction compositor = nullptr;
    switch (kind) {
    case kBlendKindReplace: compositor = CompositeCopy; break;
    case kBlendKindOpaque: compositor = CompositeOverOpaque; break;
    case kBlendKindTransparent: compositor = CompositeOver; break;
    default: break;
    }
    if (compositor) gBaseCompositor = compositor;
    const BlendFunction f = gLayerBlendFunctionOf(mode);
    if (f)
        gBlendFunction = f;
    else if (compositor)
        gBlendFunction = compositor;
    else
        return; // nothing changed
    const int32_t installed = KindOfCompositor(gBaseCompositor);
    gBlendSpan = installed < 0 ? SelectedSpan : gLayerBlendSpanOf(f ? mode : kLayerBlendNormal, installed);
}

void SelectChannelOp(int32_t op)
{
    gChannelOp = op == kChannelOpLerp ? ChannelLerp : (op == kChannelOpAdd ? ChannelAdd : ChannelMax);
}

// ---- relief channel ----

// 32-bit wrapping arithmetic done in unsigned so an overflow is defined; the shift of the signed
// product rounds toward minus infinity.
int32_t ChannelLerp(int32_t a, int32_t b, int32_t t)
{
    const int32_t product = int32_t((uint32_t(b) + 1u - uint32_t(a)) * uint32_t(t));
    return int32_t(uint32_t(a) + uint32_t(product >> 8));
}

int32_t ChannelAdd(int32_t a, int32_t b, int32_t /*t*/)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t ChannelMax(int32_t a, int32_t b, int32_t /*t*/)
{
    return a > b ? a : b;
}
