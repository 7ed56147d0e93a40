// The passes are plain integer loops over rows of words; g++ vectorises them only when asked
// (clang does at -O2 by itself). Results are the same either way.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize")
#endif

#include "framework/imaging/gBlurImage.h"

#include <cmath>
#include <utility>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

constexpr uint32_t kLow = 1;
constexpr uint32_t kHigh = 2;
constexpr uint32_t kBoth = kLow | kHigh;

// Columns are walked this many adjacent words at a time, so each pass reads whole row segments.
constexpr int32_t kLanes = 64;

// The top pass: w x (left + right) + c x centre, in 16.16.
struct WeightedPass {
    uint32_t w;
    uint32_t c;
    uint32_t operator()(uint32_t p, uint32_t x, uint32_t n) const { return (w * (p + n) + c * x) >> 16; }
};

// A [1, 2, 1] / 4 pass with rounding r (2 along rows, 0 along columns).
struct BinomialPass {
    uint32_t r;
    uint32_t operator()(uint32_t p, uint32_t x, uint32_t n) const { return (p + 2 * x + n + r) >> 2; }
};

template <uint32_t kHalves, class Pass>
inline uint32_t Apply(const Pass& pass, uint32_t p, uint32_t x, uint32_t n)
{
    uint32_t out = x;
    if (kHalves & kLow) out = (out & 0xFFFF0000u) | (pass(p & 0xFFFFu, x & 0xFFFFu, n & 0xFFFFu) & 0xFFFFu);
    if (kHalves & kHigh) out = (out & 0x0000FFFFu) | (pass(p >> 16, x >> 16, n >> 16) << 16);
    return out;
}

// One pass at stride t over n samples of `lanes` adjacent words; sample i of lane l is
// base[i * step + l]. Neighbours outside 0..n-1 are first or last, the values from before every pass.
// Each sample uses its left neighbour's value from before that neighbour's update.
template <uint32_t kHalves, class Pass>
void RunPass(uint32_t* base, int32_t n, int64_t step, int32_t lanes, int32_t t, const uint32_t* first,
             const uint32_t* last, const Pass& pass)
{
    uint32_t previous[kLanes];
    for (int32_t k = 0; k < t && k < n; ++k) {
        for (int32_t l = 0; l < lanes; ++l) previous[l] = first[l];
        for (int32_t i = k; i < n; i += t) {
            uint32_t* __restrict__ row = base + int64_t(i) * step;
            const uint32_t* __restrict__ next = i + t < n ? base + int64_t(i + t) * step : last;
            uint32_t* __restrict__ prev = previous;
            if (lanes == kLanes) {
                // A fixed trip count vectorises without run-time checks: the common full block.
                for (int32_t l = 0; l < kLanes; ++l) {
                    const uint32_t x = row[l];
                    row[l] = Apply<kHalves>(pass, prev[l], x, next[l]);
                    prev[l] = x;
                }
                continue;
            }
            for (int32_t l = 0; l < lanes; ++l) {
                const uint32_t x = row[l];
                row[l] = Apply<kHalves>(pass, prev[l], x, next[l]);
                prev[l] = x;
            }
        }
    }
}

// The one-dimensional blur of every lane.
template <uint32_t kHalves>
void Blur1D(uint32_t* base, int32_t n, int64_t step, int32_t lanes, int32_t s, int32_t a, uint32_t rounding)
{
    if (n <= 0 || lanes <= 0) return;
    while (s > n) {
        s >>= 1;
        a = 65536;
    }
    uint32_t first[kLanes], last[kLanes];
    for (int32_t l = 0; l < lanes; ++l) {
        first[l] = base[l];
        last[l] = base[int64_t(n - 1) * step + l];
    }
    if (a != 0) {
        const uint32_t w = uint32_t(a) / 4u;
        RunPass<kHalves>(base, n, step, lanes, s, first, last, WeightedPass{w, 65536u - 2u * w});
    }
    for (int32_t t = s / 2; t >= 1; t /= 2) RunPass<kHalves>(base, n, step, lanes, t, first, last, BinomialPass{rounding});
}

// Rows up to this width are blurred in two stack buffers, one pass reading one and writing the
// other, which gives the same values as the in-place walk in a form the compiler can vectorise.
constexpr int32_t kRowBuffer = 4096;

template <class Pass>
void RowPass(const uint32_t* __restrict__ in, uint32_t* __restrict__ out, int32_t n, int32_t t, uint32_t first,
             uint32_t last, const Pass& pass)
{
    const int32_t head = t < n ? t : n;
    for (int32_t i = 0; i < head; ++i) out[i] = pass(first, in[i], i + t < n ? in[i + t] : last);
    for (int32_t i = head; i + t < n; ++i) out[i] = pass(in[i - t], in[i], in[i + t]);
    for (int32_t i = n - t > head ? n - t : head; i < n; ++i) out[i] = pass(in[i - t], in[i], last);
}

template <uint32_t kHalves>
void BlurRows(const CImNav& nav, int32_t s, int32_t a)
{
    const int32_t n = nav.width;
    if (n > kRowBuffer) {
        for (int32_t y = 0; y < nav.height; ++y) Blur1D<kHalves>(nav.Row(y), n, 1, 1, s, a, 2);
        return;
    }
    if (n <= 0) return;
    while (s > n) {
        s >>= 1;
        a = 65536;
    }
    constexpr int kShift = kHalves == kHigh ? 16 : 0;
    uint32_t buffers[2][kRowBuffer];
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* px = nav.Row(y);
        uint32_t* in = buffers[0];
        uint32_t* out = buffers[1];
        for (int32_t x = 0; x < n; ++x) in[x] = (px[x] >> kShift) & 0xFFFFu;
        const uint32_t first = in[0], last = in[n - 1];
        if (a != 0) {
            const uint32_t w = uint32_t(a) / 4u;
            RowPass(in, out, n, s, first, last, WeightedPass{w, 65536u - 2u * w});
            std::swap(in, out);
        }
        for (int32_t t = s / 2; t >= 1; t /= 2) {
            RowPass(in, out, n, t, first, last, BinomialPass{2});
            std::swap(in, out);
        }
        constexpr uint32_t keep = kHalves == kHigh ? 0x0000FFFFu : 0xFFFF0000u;
        for (int32_t x = 0; x < n; ++x) px[x] = (px[x] & keep) | (in[x] << kShift);
    }
}

template <uint32_t kHalves>
void BlurColumns(const CImNav& nav, int32_t s, int32_t a)
{
    for (int32_t x = 0; x < nav.width; x += kLanes) {
        const int32_t lanes = nav.width - x < kLanes ? nav.width - x : kLanes;
        Blur1D<kHalves>(nav.Row(0) + x, nav.height, nav.stridePixels, lanes, s, a, 0);
    }
}

} // namespace

bool gBlurLevels(float radius, int32_t* topStride, int32_t* topWeight)
{
    if (!(radius >= 0.000001f)) return false; // also NaN
    const float r = radius >= 1.0f ? radius : radius / 2.0f + 0.5f;
    const float log2r = float(std::log(r)) / float(std::log(2.0f));
    const float b = log2r + 1.0f;
    // Any stride beyond every image dimension halves down to the dimension with full weight.
    if (!(b < 31.0f)) {
        *topStride = 1 << 30;
        *topWeight = 65536;
        return true;
    }
    const int32_t level = int32_t(b);
    *topStride = 1 << level;
    *topWeight = int32_t(std::floor((b - float(level)) * 65536.0f));
    return true;
}

int32_t gBlurImage16(CImageBase* image, float radius, bool highHalf)
{
    CImNav nav(image, nullptr);
    if (!nav.locked || nav.bytesPerPixel != 4) return 0;
    int32_t s = 0, a = 0;
    if (!gBlurLevels(radius, &s, &a)) return 1;
    if (highHalf) {
        BlurRows<kHigh>(nav, s, a);
        BlurColumns<kHigh>(nav, s, a);
    } else {
        BlurRows<kLow>(nav, s, a);
        BlurColumns<kLow>(nav, s, a);
    }
    return 1;
}

namespace {

enum class BlurDirections { kColumns, kRowsAndColumns };

int32_t BlurColour(CImageBase* image, float radius, const gCRect* rect, BlurDirections directions)
{
    CImNav nav(image, rect);
    if (!nav.locked || nav.bytesPerPixel != 4) return 0;
    int32_t s = 0, a = 0;
    if (!gBlurLevels(radius, &s, &a)) return 1;
    if (nav.width == 0 || nav.height == 0) return 1;

    CImage work(nav.width, nav.height, kImageHeap);
    if (!work.allocated) return 0;
    CImNav workNav(&work, nullptr);
    if (!workNav.locked) return 0;

    // Red and blue: each widened to 16 bits in one half of the work word.
    for (int32_t y = 0; y < nav.height; ++y) {
        const uint32_t* src = nav.Row(y);
        uint32_t* dst = workNav.Row(y);
        for (int32_t x = 0; x < nav.width; ++x) dst[x] = (src[x] & 0x00FF00FFu) * 257u;
    }
    if (directions == BlurDirections::kRowsAndColumns) {
        BlurRows<kLow>(workNav, s, a);
        BlurRows<kHigh>(workNav, s, a);
    }
    BlurColumns<kBoth>(workNav, s, a);
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* px = nav.Row(y);
        const uint32_t* w = workNav.Row(y);
        for (int32_t x = 0; x < nav.width; ++x)
            px[x] = (px[x] & 0xFF00FF00u) | ((w[x] >> 24) << 16) | ((w[x] & 0xFFFFu) >> 8);
    }

    // Green: widened into the low half (alpha sits in the high half and is not blurred).
    for (int32_t y = 0; y < nav.height; ++y) {
        const uint32_t* src = nav.Row(y);
        uint32_t* dst = workNav.Row(y);
        for (int32_t x = 0; x < nav.width; ++x) dst[x] = ((src[x] >> 8) & 0x00FF00FFu) * 257u;
    }
    if (directions == BlurDirections::kRowsAndColumns) BlurRows<kLow>(workNav, s, a);
    BlurColumns<kLow>(workNav, s, a);
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* px = nav.Row(y);
        const uint32_t* w = workNav.Row(y);
        for (int32_t x = 0; x < nav.width; ++x) px[x] = (px[x] & 0xFFFF00FFu) | (((w[x] & 0xFFFFu) >> 8) << 8);
    }
    return 1;
}

} // namespace

int32_t gBlurImage(CImageBase* image, float radius, const gCRect* rect)
{
    return BlurColour(image, radius, rect, BlurDirections::kColumns);
}

int32_t gBlurImageSoft(CImageBase* image, float radius, const gCRect* rect)
{
    return BlurColour(image, radius, rect, BlurDirections::kRowsAndColumns);
}
