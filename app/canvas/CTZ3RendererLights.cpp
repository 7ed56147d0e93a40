// The lights, the texture slot and the shading of one pixel.
#include <cmath>

#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/CTZ3RendererShade.h"
#include "framework/core/gResult.h"
#include "app/paint/CCanvasGuards.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gSimdLevel.h"

#if defined(TZ_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace {

// Divides by the length when it is positive; a zero vector stays zero.
void Normalise(float v[3])
{
    // The negated test also returns on a NaN length, so a vector that is zero or holds a NaN is
    // left exactly as it was.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f)) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// Keeps shininess both as the integer given and as a float, and derives specularFactor as a
// quarter of the level: 144 gives 36.0 and 88 gives 22.0. SetDirection normalises the direction
// and derives the half vector from it.
CRenderLight MakeLight(uint32_t colour, float x, float y, float z, int32_t shininess, int32_t specularLevel)
{
    CRenderLight light;
    light.colour = colour;
    light.SetDirection(x, y, z);
    light.shininessInt = shininess;
    light.shininess = float(shininess);
    light.specularLevel = specularLevel;
    light.specularFactor = float(specularLevel) / 4.0f;
    return light;
}

#if defined(TZ_AVX2_PATHS)
// Eight floats from two groups of four doubles.
TZ_TARGET_AVX2 inline __m256 ToFloats(__m256d lo, __m256d hi)
{
    // _mm256_set_m128 takes the high half first, so lo fills lanes 0..3 and the lanes keep the
    // order of the eight int32 inputs; each double is rounded to float once.
    return _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
}

// A channel's accumulator: specular x (channel + 768) + diffuse x channel.
TZ_TARGET_AVX2 inline __m256i Accumulate8(__m256i channel, __m256i sumD, __m256i sumS)
{
    // mullo keeps the low 32 bits of each product, so a lane wraps just as the uint32_t products
    // of gApplyShadeSums do. Example: channel 200, sumS 10, sumD 1000 gives 10 x 968 + 1000 x 200
    // = 209680.
    return _mm256_add_epi32(_mm256_mullo_epi32(sumS, _mm256_add_epi32(channel, _mm256_set1_epi32(768))),
                            _mm256_mullo_epi32(sumD, channel));
}

// How far an accumulator lies above 0xFFFFFF, or 0.
TZ_TARGET_AVX2 inline __m256i Excess8(__m256i v)
{
    // Subtracts 0xFFFFFF and lifts negative lanes to 0 with a signed max: 0x1000001 gives 2, and
    // 0x800000 gives 0.
    return _mm256_max_epi32(_mm256_sub_epi32(v, _mm256_set1_epi32(0xFFFFFF)), _mm256_setzero_si256());
}

// The green and blue steps of the spill: half the excess of from goes to red, and what red cannot
// hold goes with the other half to second.
TZ_TARGET_AVX2 inline void Spill8(__m256i& from, __m256i& red, __m256i& second)
{
    const __m256i maxv = _mm256_set1_epi32(0xFFFFFF);
    // Half of from's excess, taken before from is clamped; a lane that does not overflow gives 0
    // here and so moves nothing.
    __m256i x = _mm256_srli_epi32(Excess8(from), 1);
    from = _mm256_min_epi32(from, maxv);
    red = _mm256_add_epi32(red, x);
    // Red's own overflow after taking x is added whole to x and passes on to second, so only the
    // odd bit of the halving is lost.
    x = _mm256_add_epi32(x, Excess8(red));
    red = _mm256_min_epi32(red, maxv);
    second = _mm256_add_epi32(second, x);
}

// gApplyShadeSums on eight pixels, the spill written with selects: a step whose channel does not
// overflow moves nothing, and every channel it leaves stays at most 0xFFFFFF.
TZ_TARGET_AVX2 inline __m256i ApplySums8(__m256i c, __m256i sumD, __m256i sumS)
{
    const __m256i maxv = _mm256_set1_epi32(0xFFFFFF);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    __m256i r = Accumulate8(_mm256_and_si256(_mm256_srli_epi32(c, 16), byte), sumD, sumS);
    __m256i g = Accumulate8(_mm256_and_si256(_mm256_srli_epi32(c, 8), byte), sumD, sumS);
    __m256i b = Accumulate8(_mm256_and_si256(c, byte), sumD, sumS);
    // The red step of the spill: half of red's excess goes to green and to blue alike. Example: r
    // = 0x1000001 gives x = 1.
    __m256i x = _mm256_srli_epi32(Excess8(r), 1);
    r = _mm256_min_epi32(r, maxv);
    g = _mm256_add_epi32(g, x);
    b = _mm256_add_epi32(b, x);
    // The green step, then the blue step with green as the receiving channel; red was clamped
    // above, so Excess8(red) only counts what these steps push into it.
    Spill8(g, r, b);
    Spill8(b, r, g);
    // The tail of the scalar blue step: green can lie above 0xFFFFFF only if the blue step spilled
    // into it, because the green step clamped it. What lies above goes to red, and then both are
    // clamped.
    r = _mm256_min_epi32(_mm256_add_epi32(r, Excess8(g)), maxv);
    g = _mm256_min_epi32(g, maxv);
    const __m256i alpha = _mm256_and_si256(c, _mm256_set1_epi32(int32_t(0xFF000000u)));
    // The top byte of each 24-bit accumulator becomes its channel, so an accumulator of 0xFFFFFF
    // gives 0xFF. Red's byte is already in place, green's moves down 8 bits and blue's down 16.
    __m256i lit = _mm256_or_si256(alpha, _mm256_and_si256(r, _mm256_set1_epi32(0xFF0000)));
    lit = _mm256_or_si256(lit, _mm256_and_si256(_mm256_srli_epi32(g, 8), _mm256_set1_epi32(0xFF00)));
    lit = _mm256_or_si256(lit, _mm256_srli_epi32(b, 16));
    // A transparent pixel comes back as 0.
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), lit);
}

// ShadeSpan on whole groups of eight: the normal in double precision as MakeReliefNormal takes it,
// the weights in single precision as gAddLightSums takes them; IEEE operations in the same order
// give the same bits. Returns the number of pixels done.
TZ_TARGET_AVX2 int32_t ShadeSpanAvx2(const gCArray<CRenderLight>& lights, uint32_t* pixels, const int32_t* gx,
                                     const int32_t* gy, const int32_t* shine, int32_t n)
{
    const __m256d depth = _mm256_set1_pd(12696782400.0); // 112680^2
    const __m256d one = _mm256_set1_pd(1.0);
    // nz is -112680 x k, the third part of the normal (x, y, -112680) scaled by k to unit length.
    const __m256d up = _mm256_set1_pd(-112680.0);
    const __m256 zero = _mm256_setzero_ps();
    int32_t i = 0;
    // Only whole groups of eight are done here. The returned i tells ShadeSpan where its scalar
    // loop starts.
    for (; i + 8 <= n; i += 8) {
        const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gx + i));
        const __m256i iy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gy + i));
        // Each int32 converts to double exactly, four lanes per half.
        const __m256d x0 = _mm256_cvtepi32_pd(_mm256_castsi256_si128(ix));
        const __m256d x1 = _mm256_cvtepi32_pd(_mm256_extracti128_si256(ix, 1));
        const __m256d y0 = _mm256_cvtepi32_pd(_mm256_castsi256_si128(iy));
        const __m256d y1 = _mm256_cvtepi32_pd(_mm256_extracti128_si256(iy, 1));
        const __m256d k0 = _mm256_div_pd(
            one, _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x0, x0), _mm256_mul_pd(y0, y0)), depth)));
        const __m256d k1 = _mm256_div_pd(
            one, _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x1, x1), _mm256_mul_pd(y1, y1)), depth)));
        // Both gradients 0: exactly (0, 0, -1).
        const __m256 flat = _mm256_castsi256_ps(
            _mm256_cmpeq_epi32(_mm256_or_si256(ix, iy), _mm256_setzero_si256()));
        // The blend puts -1 in flat lanes. Other lanes take the float of -112680 x k, which need
        // not round to exactly -1.
        const __m256 nx = _mm256_andnot_ps(flat, ToFloats(_mm256_mul_pd(k0, x0), _mm256_mul_pd(k1, x1)));
        const __m256 ny = _mm256_andnot_ps(flat, ToFloats(_mm256_mul_pd(k0, y0), _mm256_mul_pd(k1, y1)));
        const __m256 nz =
            _mm256_blendv_ps(ToFloats(_mm256_mul_pd(up, k0), _mm256_mul_pd(up, k1)), _mm256_set1_ps(-1.0f), flat);

        // shiny is all ones where shine is not 0, the scalar shine != 0 test. s1 is float(shine +
        // 1).
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shine + i));
        const __m256i shiny = _mm256_xor_si256(_mm256_cmpeq_epi32(s, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
        const __m256 s1 = _mm256_cvtepi32_ps(_mm256_add_epi32(s, _mm256_set1_epi32(1)));
        __m256i sumD = _mm256_setzero_si256();
        __m256i sumS = _mm256_setzero_si256();
        for (int32_t l = 0; l < lights.Count(); ++l) {
            const CRenderLight& light = lights[l];
            if (light.specularLevel != 0) {
                // Same signs and order of operations as gAddLightSums: h0·n0 - h1·n1 - h2·n2.
                const __m256 d = _mm256_sub_ps(
                    _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(light.half[0]), nx),
                                  _mm256_mul_ps(_mm256_set1_ps(light.half[1]), ny)),
                    _mm256_mul_ps(_mm256_set1_ps(light.half[2]), nz));
                const __m256 sh = _mm256_set1_ps(light.shininess);
                // Computed in every lane, including lanes where d is 0 or less; those lanes are
                // masked out below. Example: d = 1 gives 1 / (1 + sh - sh) = 1, so g equals
                // specularFactor.
                const __m256 g = _mm256_mul_ps(
                    _mm256_div_ps(d, _mm256_sub_ps(_mm256_add_ps(d, sh), _mm256_mul_ps(sh, d))),
                    _mm256_set1_ps(light.specularFactor));
                // The conversion rounds with the current MXCSR rounding mode, which is
                // round-to-nearest-even by default.
                const __m256i h = _mm256_cvtps_epi32(_mm256_mul_ps(s1, g));
                // The ordered compare is false for NaN, so only lanes with d > 0 and a non-zero
                // shine add to sumS.
                const __m256i lit = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(d, zero, _CMP_GT_OQ)), shiny);
                sumS = _mm256_add_epi32(sumS, _mm256_and_si256(h, lit));
            }
            // The diffuse weight is direction·n times the light's alpha byte; for colour
            // 0xB0FFFFFF that byte is 0xB0.
            __m256 e = _mm256_mul_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(light.direction[0]), nx),
                                                                 _mm256_mul_ps(_mm256_set1_ps(light.direction[1]), ny)),
                                                   _mm256_mul_ps(_mm256_set1_ps(light.direction[2]), nz)),
                                     _mm256_set1_ps(float(light.colour >> 24)));
            // Negative, zero and NaN weights become 0, as with the scalar !(e > 0) test.
            e = _mm256_and_ps(e, _mm256_cmp_ps(e, zero, _CMP_GT_OQ));
            sumD = _mm256_add_epi32(sumD, _mm256_cvtps_epi32(_mm256_mul_ps(e, _mm256_set1_ps(256.0f))));
        }
        // The pixels are loaded, shaded and stored back unaligned, in place.
        __m256i* p = reinterpret_cast<__m256i*>(pixels + i);
        _mm256_storeu_si256(p, ApplySums8(_mm256_loadu_si256(p), sumD, sumS));
    }
    return i;
}
#endif

} // namespace

// The default light points along (-50, 50, 50), normalised.
CRenderLight::CRenderLight() { SetDirection(-50.0f, 50.0f, 50.0f); }

// The half vector is the unit direction plus (0, 0, 1), normalised again. A direction of (0, 0, 1)
// gives a half of (0, 0, 2), which becomes (0, 0, 1). A direction of (0, 0, -1) gives a zero half,
// which Normalise leaves zero.
void CRenderLight::SetDirection(float x, float y, float z)
{
    direction[0] = x;
    direction[1] = y;
    direction[2] = z;
    Normalise(direction);
    half[0] = direction[0];
    half[1] = direction[1];
    half[2] = direction[2] + 1.0f;
    Normalise(half);
}

// Rebuilds the light list from empty with two fixed lights. A non-zero return from Add means no
// memory; if the second Add fails, the first light stays in the list.
int32_t CTZ3Renderer::SetupLights()
{
    (void)lights.SetCount(0);
    if (lights.Add(MakeLight(0xFFFFFFFFu, -50.0f, 50.0f, 65.0f, 208, 144))) return kResultNoMemory;
    if (lights.Add(MakeLight(0xB0FFFFFFu, 40.0f, 0.0f, 20.0f, 255, 88))) return kResultNoMemory;
    textureColour = 0x00FFFFFFu;
    // The cache keeps the resource image; the slot only borrows it.
    return SetTexture(gGetImage8Resource(10, nullptr, nullptr), 0);
}

// The old image is deleted only when the slot owned it and a different one replaces it. Setting
// the same image again keeps it but takes the new owned flag. Always returns success.
int32_t CTZ3Renderer::SetTexture(CImage8* image, int32_t owned)
{
    if (textureOwned && texture != image) delete texture;
    texture = image;
    textureOwned = owned;
    return kResultSuccess;
}

// Sums every light in list order. With no lights both sums are 0, and gApplyShadeSums then gives
// black with the alpha kept.
ShadeSums CTZ3Renderer::LightSums(const float normal[3], int32_t shine) const
{
    ShadeSums sums;
    for (int32_t i = 0; i < lights.Count(); ++i) gAddLightSums(lights[i], normal, shine, &sums);
    return sums;
}

// With AVX2 the vector path shades whole groups of eight and the scalar loop takes the rest: for n
// = 13 that is 8 then 5. Without AVX2 the loop shades all 13.
void CTZ3Renderer::ShadeSpan(uint32_t* pixels, const int32_t* gx, const int32_t* gy, const int32_t* shine,
                             int32_t n) const
{
    int32_t done = 0;
#if defined(TZ_AVX2_PATHS)
    if (gSimdLevel() == kSimdAvx2) done = ShadeSpanAvx2(lights, pixels, gx, gy, shine, n);
#endif
    for (int32_t i = done; i < n; ++i) {
        const double x = gx[i];
        const double y = gy[i];
        float normal[3];
        MakeReliefNormal(normal, &x, &y);
        // The lit value replaces the pixel it was computed from.
        pixels[i] = ShadePixel(normal, pixels + i, nullptr, shine[i], 1, nullptr);
    }
}

uint32_t CTZ3Renderer::ShadePixel(const float normal[3], const uint32_t* pixel, const void* /*aux*/, int32_t shine,
                                  int32_t /*material2PlusOne*/, const uint32_t* /*halfPixel*/) const
{
    const uint32_t c = *pixel;
    // Transparent pixels come back as 0, matching the vector path's final mask.
    if ((c >> 24) == 0) return 0;
    return gApplyShadeSums(c, LightSums(normal, shine));
}

// Shades the pixel in place, passing specularLevel as the shine argument.
void CTZ3Renderer::ShadePixel(const float normal[3], CPixel* colour, int32_t specularLevel)
{
    *colour = ShadePixel(normal, colour, nullptr, specularLevel, 1, nullptr);
}
