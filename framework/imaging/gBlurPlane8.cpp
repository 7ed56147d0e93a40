#include "framework/imaging/gBlurPlane8.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/imaging/CRLE.h"

namespace {

// Columns are blurred this many neighbours at a time, so every pass reads whole row segments.
constexpr int32_t kLanes = 64;
// Steps beyond any plane side halve down to it; this keeps the shift defined for huge radii.
constexpr int32_t kMaxLevel = 30;

// The top pass: side x (previous + next) + centre x itself, in 16.16.
struct WeightedPass {
    uint32_t side;
    uint32_t centre;
    uint32_t operator()(uint32_t p, uint32_t x, uint32_t n) const { return (side * (p + n) + centre * x) >> 16; }
};

struct BinomialPass {
    uint32_t operator()(uint32_t p, uint32_t x, uint32_t n) const { return (p + 2 * x + n + 2) >> 2; }
};

// One pass at step t over n samples of `lanes` neighbouring lines (sample i of lane l at
// base[i * step + l]); each sample reads its neighbours' values from before this walk.
template <class Pass>
void RunPass(uint8_t* base, int32_t n, int64_t step, int32_t lanes, int32_t t, const uint8_t* first,
             const uint8_t* last, const Pass& pass)
{
    uint8_t previous[kLanes];
    for (int32_t k = 0; k < t && k < n; ++k) {
        for (int32_t l = 0; l < lanes; ++l) previous[l] = first[l];
        for (int32_t i = k; i < n; i += t) {
            uint8_t* row = base + int64_t(i) * step;
            const uint8_t* next = i + t < n ? base + int64_t(i + t) * step : last;
            for (int32_t l = 0; l < lanes; ++l) {
                const uint8_t x = row[l];
                row[l] = uint8_t(pass(previous[l], x, next[l]));
                previous[l] = x;
            }
        }
    }
}

void BlurLanes(uint8_t* base, int32_t n, int64_t step, int32_t lanes, int32_t topStep, int32_t topWeight)
{
    if (n <= 0 || lanes <= 0) return;
    int32_t s = topStep, w = topWeight;
    while (s > n) {
        s /= 2;
        w = 65536;
    }
    uint8_t first[kLanes], last[kLanes];
    for (int32_t l = 0; l < lanes; ++l) {
        first[l] = base[l];
        last[l] = base[int64_t(n - 1) * step + l];
    }
    // A top weight of 0 leaves every sample as it is.
    const uint32_t side = uint32_t(w) / 4u;
    if (side != 0) RunPass(base, n, step, lanes, s, first, last, WeightedPass{side, 65536u - 2u * side});
    for (int32_t t = s / 2; t >= 1; t /= 2) RunPass(base, n, step, lanes, t, first, last, BinomialPass{});
}

// One pass over a row held in a buffer: each output sample from the input's neighbours at step t,
// the row's first and last values standing in beyond its ends (the same values as the in-place walk).
template <class Pass>
void RowPass(const uint8_t* in, uint8_t* out, int32_t n, int32_t t, uint8_t first, uint8_t last, const Pass& pass)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = i >= t ? in[i - t] : first;
        const uint32_t x = in[i];
        const uint32_t q = i + t < n ? in[i + t] : last;
        out[i] = uint8_t(pass(p, x, q));
    }
}

void BlurRow(uint8_t* row, int32_t n, int32_t topStep, int32_t topWeight, std::vector<uint8_t>& buffer)
{
    if (n <= 0) return;
    int32_t s = topStep, w = topWeight;
    while (s > n) {
        s /= 2;
        w = 65536;
    }
    buffer.resize(size_t(n));
    uint8_t* in = row;
    uint8_t* out = buffer.data();
    const uint8_t first = row[0], last = row[n - 1];
    const uint32_t side = uint32_t(w) / 4u;
    if (side != 0) {
        RowPass(in, out, n, s, first, last, WeightedPass{side, 65536u - 2u * side});
        std::swap(in, out);
    }
    for (int32_t t = s / 2; t >= 1; t /= 2) {
        RowPass(in, out, n, t, first, last, BinomialPass{});
        std::swap(in, out);
    }
    if (in != row) std::memcpy(row, in, size_t(n));
}

} // namespace

int32_t gBlurPlane8(CRLE8* plane, float radius)
{
    if (!plane || plane->compressed) return 0;
    if (!(radius >= 1e-6f)) return 1; // NaN too
    float r = radius;
    if (r < 1.0f) r = r * 0.5f + 0.5f;
    const float c = float(std::log(r)) / 0.6931472f + 1.0f;
    const int32_t level = c < float(kMaxLevel) ? int32_t(c) : kMaxLevel;
    const int32_t topStep = 1 << level;
    const int32_t topWeight = c < float(kMaxLevel) ? int32_t((c - float(level)) * 65536.0f) : 65536;
    const int32_t w = plane->width, h = plane->height;
    if (w <= 0 || h <= 0 || !plane->data || int64_t(w) * h > plane->count) return 1;
    uint8_t* data = plane->data;
    std::vector<uint8_t> buffer;
    for (int32_t y = 0; y < h; ++y) BlurRow(data + int64_t(y) * w, w, topStep, topWeight, buffer);
    for (int32_t x = 0; x < w; x += kLanes)
        BlurLanes(data + x, h, w, w - x < kLanes ? w - x : kLanes, topStep, topWeight);
    return 1;
}
