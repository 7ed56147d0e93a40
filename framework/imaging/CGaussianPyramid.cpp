#include "framework/imaging/CGaussianPyramid.h"

#include <cmath>
#include <initializer_list>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSimdLevel.h"

#ifdef TZ_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

inline int32_t Round(float v) { return int32_t(std::nearbyint(v)); }

// Sums of other kernels can leave 0..65535 (negative outer taps); they are kept in range.
inline uint32_t Clamp16(int64_t v) { return uint32_t(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }
inline uint32_t Clamp8(int64_t v) { return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The taps of output j of a five-tap pass over n >= 3 inputs: interior outputs use the interior
// set, the first output (and the last for odd n) the edge set, the last for even n the even-end set.
struct Taps {
    int32_t index[5] = {};
    int32_t weight[5] = {};
    int32_t count = 0;
    void Add(int32_t i, int32_t w)
    {
        index[count] = i;
        weight[count] = w;
        ++count;
    }
};

// The three weight sets {centre, near, far} of one direction in 1/scale for far-tap factor b; the
// centre takes what the other taps leave, so each set sums to scale.
void DirectionWeights(float b, int32_t scale, int32_t* interior, int32_t* edge, int32_t* evenEnd)
{
    const float s = float(scale);
    const int32_t farTap = Round(b * s);
    interior[0] = scale - 2 * 64 - 2 * farTap;
    interior[1] = 64;
    interior[2] = farTap;
    const float e = (b + 1.25f) * s;
    edge[1] = Round(e / 4.0f);
    edge[2] = Round(b * e);
    edge[0] = scale - edge[1] - edge[2];
    const float m = (b + 1.0f) * s;
    evenEnd[1] = Round(m / 4.0f);
    evenEnd[2] = Round(b * m);
    evenEnd[0] = scale - 2 * evenEnd[1] - evenEnd[2];
}

inline Taps TapsFor(int32_t n, int32_t j, const int32_t* in, const int32_t* edge, const int32_t* evenEnd)
{
    Taps t;
    const int32_t outputs = (n + 1) / 2;
    if (j == 0) {
        t.Add(0, edge[0]);
        t.Add(1, edge[1]);
        t.Add(2, edge[2]);
    } else if (j == outputs - 1 && (n & 1)) {
        t.Add(n - 1, edge[0]);
        t.Add(n - 2, edge[1]);
        t.Add(n - 3, edge[2]);
    } else if (j == outputs - 1) {
        t.Add(n - 2, evenEnd[0]);
        t.Add(n - 3, evenEnd[1]);
        t.Add(n - 1, evenEnd[1]);
        t.Add(n - 4, evenEnd[2]);
    } else {
        const int32_t c = 2 * j;
        t.Add(c, in[0]);
        t.Add(c - 1, in[1]);
        t.Add(c + 1, in[1]);
        t.Add(c - 2, in[2]);
        t.Add(c + 2, in[2]);
    }
    return t;
}

// The vector passes below sum in 32-bit lanes and take channel weights as 16-bit factors; weights
// this small keep every sum exact there (five taps x 6000 x 65535 < 2^31). Other kernels take the
// 64-bit path.
bool FitsInt32Lanes(std::initializer_list<const int32_t*> sets)
{
    for (const int32_t* set : sets)
        for (int32_t k = 0; k < 3; ++k)
            if (set[k] < -6000 || set[k] > 6000) return false;
    return true;
}

#ifdef TZ_AVX2_PATHS
// Interior outputs j, j + 1 of the row pass: output j is far x (x[2j-2] + x[2j+2]) + near x
// (x[2j-1] + x[2j+1]) + centre x x[2j]. Each 16-byte load holds two neighbouring pixel pairs; a
// byte shuffle sets each pair's channels side by side in 16-bit lanes, so one multiply-add gives
// the pair's weighted sum per channel. Unsigned saturation to 16 bits is the clamp; the result
// lanes are reordered to (red, alpha) and (blue, green), the two words of the scratch row.
TZ_TARGET_AVX2 inline __m256i Pairs(const uint32_t* p)
{
    const __m256i spread = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 8, -1, 12, -1, 9,
                                            -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                               spread);
}

TZ_TARGET_AVX2 int32_t RowInteriorAvx2(uint32_t* t, const uint32_t* s, int32_t W, int32_t last, const int32_t* w)
{
    const __m256i farNear = _mm256_set1_epi32(int32_t(uint32_t(w[2] & 0xFFFF) | uint32_t(w[1]) << 16));
    const __m256i centreNear = _mm256_set1_epi32(int32_t(uint32_t(w[0] & 0xFFFF) | uint32_t(w[1]) << 16));
    const __m256i farOnly = _mm256_set1_epi32(w[2] & 0xFFFF);
    int32_t j = 1;
    for (; j + 1 < last && 2 * j + 5 < W; j += 2) {
        const __m256i sum = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(Pairs(s + 2 * j - 2), farNear), _mm256_madd_epi16(Pairs(s + 2 * j), centreNear)),
            _mm256_madd_epi16(Pairs(s + 2 * j + 2), farOnly));
        const __m256i words = _mm256_shufflelo_epi16(_mm256_packus_epi32(sum, sum), 0x4E);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 2 * j),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(words, 0x08)));
    }
    return j;
}

// Four outputs of the column pass: the 16-bit sums of each row widened to 32-bit lanes, weighted
// and added; then >> 16 and saturated to bytes (the clamp to 0..255), reordered to ARGB.
TZ_TARGET_AVX2 int32_t ColumnOutputsAvx2(uint32_t* out, const uint32_t* const* rows, const int32_t* weight,
                                          int32_t count, int32_t outW)
{
    const __m256i order = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7, 4,
                                           5, 10, 11, 8, 9, 14, 15, 12, 13);
    const __m256i gather = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int32_t i = 0;
    for (; i + 4 <= outW; i += 4) {
        __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
        for (int32_t k = 0; k < count; ++k) {
            const __m256i wk = _mm256_set1_epi32(weight[k]);
            const uint32_t* r = rows[k] + 2 * i;
            s0 = _mm256_add_epi32(
                s0, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r))), wk));
            s1 = _mm256_add_epi32(
                s1,
                _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 4))), wk));
        }
        const __m256i shorts = _mm256_packs_epi32(_mm256_srai_epi32(s0, 16), _mm256_srai_epi32(s1, 16));
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(shorts, shorts), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, gather)));
    }
    return i;
}
#endif

// The interior outputs of one row pass from output 1 on; returns the first output not written.
int32_t RowInterior(uint32_t* t, const uint32_t* s, int32_t W, int32_t last, const int32_t* w)
{
    int32_t j = 1;
#ifdef TZ_AVX2_PATHS
    if (gSimdLevel() >= kSimdAvx2) j = RowInteriorAvx2(t, s, W, last, w);
#endif
    for (; j < last; ++j) {
        const uint32_t* x = s + 2 * j;
        int32_t c[4];
        for (int32_t shift = 0, n = 0; shift < 32; shift += 8, ++n) {
            auto ch = [&](int32_t i) { return int32_t((x[i] >> shift) & 0xFF); };
            c[n] = w[0] * ch(0) + w[1] * (ch(-1) + ch(1)) + w[2] * (ch(-2) + ch(2));
        }
        t[2 * j] = Clamp16(c[3]) << 16 | Clamp16(c[2]);
        t[2 * j + 1] = Clamp16(c[1]) << 16 | Clamp16(c[0]);
    }
    return j;
}

// Outputs of one column pass from the start; returns the first output not written.
int32_t ColumnOutputs(uint32_t* out, const uint32_t* const* rows, const int32_t* weight, int32_t count, int32_t outW)
{
#ifdef TZ_AVX2_PATHS
    if (gSimdLevel() >= kSimdAvx2) return ColumnOutputsAvx2(out, rows, weight, count, outW);
#endif
    return 0;
}

} // namespace

CGaussianPyramid::CGaussianPyramid() { SetKernel(0.5f); }

CGaussianPyramid::~CGaussianPyramid() { FreeLevels(); }

void CGaussianPyramid::SetKernel(float k)
{
    kernel = k;
    const float b = 0.25f - k / 2.0f;
    DirectionWeights(b, 257, rowWeights, rowEdgeWeights, rowEvenEndWeights);
    DirectionWeights(b, 256, columnWeights, columnEdgeWeights, columnEvenEndWeights);
}

void CGaussianPyramid::FreeLevels()
{
    for (CImage*& level : levels) {
        delete level;
        level = nullptr;
    }
    FreeSpareLevels();
    levelCount = 0;
    spareCount = 0;
}

void CGaussianPyramid::FreeSpareLevels()
{
    for (CImage*& level : spareLevels) {
        delete level;
        level = nullptr;
    }
}

CImage* CGaussianPyramid::GetLevel(float scale) const
{
    if (!(scale > 0.0f)) return nullptr;
    const float index = std::log2(1.0f / scale);
    if (!(index >= 0.0f) || index >= float(kMaxLevels)) return nullptr;
    return levels[int32_t(index)];
}

int32_t CGaussianPyramid::Build(CImage* src)
{
    FreeLevels();
    if (!src) return kResultSuccess;
    if (!src->allocated) return kResultDamaged;
    sourceWidth = src->width;
    sourceHeight = src->height;
    if (sourceWidth <= 0 || sourceHeight <= 0) return kResultDamaged;
    if (sourceWidth == 1 && sourceHeight == 1) return kResultSuccess;
    int32_t w = sourceWidth, h = sourceHeight;
    while (levelCount < kMaxLevels) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        CImage* level = new CImage(w, h, kImageHeap);
        if (!level) return kResultNoMemory;
        if (!level->allocated) {
            delete level;
            return kResultNoMemory;
        }
        levels[levelCount++] = level;
        if (w == 1 || h == 1) break;
    }
    CImage scratch(sourceWidth + 1, sourceHeight + 1, kImageHeap);
    if (!scratch.allocated) return kResultNoMemory;
    int32_t result = Reduce(src, levels[0], &scratch);
    for (int32_t i = 1; i < levelCount && result == kResultSuccess; ++i)
        result = Reduce(levels[i - 1], levels[i], &scratch);
    return result;
}

int32_t CGaussianPyramid::Reduce(CImage* src, CImage* dst, CImage* scratch)
{
    if (!src || !dst || !scratch) return kResultBadParameter;
    CImNav sn(src, nullptr), dn(dst, nullptr), tn(scratch, nullptr);
    if (!sn.locked || !dn.locked || !tn.locked) return kResultNoMemory;
    const int32_t W = sn.width, H = sn.height;
    const int32_t outW = (W + 1) / 2, outH = (H + 1) / 2;
    if (W <= 0 || H <= 0 || dn.width < outW || dn.height < outH || tn.width < 2 * outW || tn.height < H)
        return kResultBadParameter;
    const bool fast = FitsInt32Lanes({rowWeights, rowEdgeWeights, rowEvenEndWeights, columnWeights, columnEdgeWeights,
                                      columnEvenEndWeights});

    // Row pass: two words per output, (alpha << 16 | red) and (green << 16 | blue), in 1/257.
    for (int32_t y = 0; y < H; ++y) {
        const uint32_t* s = sn.Row(y);
        uint32_t* t = tn.Row(y);
        auto output = [&](int32_t j) {
            int64_t a = 0, r = 0, g = 0, b = 0;
            if (W <= 2) {
                for (int32_t i = 0; i < W; ++i) {
                    a += s[i] >> 24;
                    r += (s[i] >> 16) & 0xFF;
                    g += (s[i] >> 8) & 0xFF;
                    b += s[i] & 0xFF;
                }
                a = a * 257 / W;
                r = r * 257 / W;
                g = g * 257 / W;
                b = b * 257 / W;
            } else {
                const Taps taps = TapsFor(W, j, rowWeights, rowEdgeWeights, rowEvenEndWeights);
                for (int32_t k = 0; k < taps.count; ++k) {
                    const uint32_t p = s[taps.index[k]];
                    const int64_t w = taps.weight[k];
                    a += w * (p >> 24);
                    r += w * ((p >> 16) & 0xFF);
                    g += w * ((p >> 8) & 0xFF);
                    b += w * (p & 0xFF);
                }
            }
            t[2 * j] = Clamp16(a) << 16 | Clamp16(r);
            t[2 * j + 1] = Clamp16(g) << 16 | Clamp16(b);
        };
        // The interior outputs (every one but the first and the last) take one weight set.
        const int32_t last = outW - 1;
        int32_t j = 0;
        if (W >= 3) {
            output(0);
            j = fast ? RowInterior(t, s, W, last, rowWeights) : 1;
        }
        for (; j < outW; ++j) output(j);
    }

    // Column pass over the 16-bit sums, one output row at a time; each channel is the weighted
    // sum >> 16 (for one or two rows: the sum, or the mean of the two, >> 8).
    for (int32_t j = 0; j < outH; ++j) {
        Taps taps;
        constexpr int32_t shift = 16;
        if (H == 1) {
            taps.Add(0, 256);
        } else if (H == 2) {
            taps.Add(0, 128);
            taps.Add(1, 128);
        } else {
            taps = TapsFor(H, j, columnWeights, columnEdgeWeights, columnEvenEndWeights);
        }
        uint32_t* out = dn.Row(j);
        const uint32_t* rows[5] = {};
        for (int32_t k = 0; k < taps.count; ++k) rows[k] = tn.Row(taps.index[k]);
        int32_t i = fast ? ColumnOutputs(out, rows, taps.weight, taps.count, outW) : 0;
        for (; i < outW; ++i) {
            int64_t a = 0, r = 0, g = 0, b = 0;
            for (int32_t k = 0; k < taps.count; ++k) {
                const uint32_t w0 = rows[k][2 * i], w1 = rows[k][2 * i + 1];
                const int64_t w = taps.weight[k];
                a += w * (w0 >> 16);
                r += w * (w0 & 0xFFFF);
                g += w * (w1 >> 16);
                b += w * (w1 & 0xFFFF);
            }
            out[i] = Clamp8(a >> shift) << 24 | Clamp8(r >> shift) << 16 | Clamp8(g >> shift) << 8 | Clamp8(b >> shift);
        }
    }
    return kResultSuccess;
}
