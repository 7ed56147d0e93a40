/*
 * Times pixel-level imaging routines on synthetic data: per-pixel and span compositing over a
 * million words, bilinear, box and masked scaling, RLE encoding and row-by-row decoding of a
 * mostly flat plane, building a Gaussian pyramid, and a transformed draw. Pictures come from
 * FillPattern or FillFlat, and compositing words from Words or HalfTransparent. All of them are
 * seeded linear congruential sequences, so runs repeat. The compositing benchmarks share
 * Composite, which owns the buffers and calls a lambda for one pass. The others build fresh CImNav
 * views each iteration over images allocated before the loop.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/imaging/CGaussianPyramid.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gPixelSpan.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSliceDraw.h"

namespace {

// A reproducible busy picture: gradients with some transparency.
void FillPattern(CImage& image, bool transparentBits)
{
    CImNav nav(&image, nullptr);
    uint32_t seed = 12345;
    for (int y = 0; y < nav.height; ++y)
        for (int x = 0; x < nav.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t a = 255;
            // When asked, 64 x 64 blocks whose index sum is a multiple of 3 are fully clear, and
            // the rest get alpha 128 to 255 from the generator's top byte with its high bit
            // forced. For example, block (0,0) is clear and block (1,0) is not.
            if (transparentBits) a = (x / 64 + y / 64) % 3 == 0 ? 0 : ((seed >> 24) | 0x80);
            // Red and green repeat every 256 pixels along x and y, and blue comes from generator
            // bits 16 to 23.
            nav.Row(y)[x] = a << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | (seed >> 16 & 0xFF);
        }
}

// Mostly flat: a uniform plane with a few horizontal bars of detail.
void FillFlat(CImage& image)
{
    CImNav nav(&image, nullptr);
    nav.Fill(0xFF808080);
    // Every 64th row is overwritten with varying opaque values, so a 2048-row image has 32
    // detailed rows between long uniform runs.
    for (int y = 0; y < nav.height; y += 64)
        for (int x = 0; x < nav.width; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 2654435761u >> 8);
}

std::vector<uint32_t> Words(size_t n, uint32_t seed)
{
    std::vector<uint32_t> v(n);
    // Each word is the next generator state, so all four bytes, alpha included, vary.
    for (auto& w : v) w = (seed = seed * 1664525u + 1013904223u);
    return v;
}

// Destination and source alphas both in 1..254, so every pixel takes the general over rule.
std::vector<uint32_t> HalfTransparent(size_t n, uint32_t seed)
{
    std::vector<uint32_t> v = Words(n, seed);
    // Keeps the colour bits and maps the top byte into 1 to 254: 0 becomes 1, 253 becomes 254, and
    // 255 becomes 1 + 255 % 254 = 2.
    for (auto& w : v) w = (w & 0x00FFFFFFu) | ((1 + (w >> 24) % 254) << 24);
    return v;
}

enum class eData { Random, HalfTransparent };

// One pass of a compositing loop over 1M pixels. Over restores the destination before each pass
// (untimed), or after a few passes it would be opaque and take the short path.
template <class Pass>
void Composite(benchmark::State& state, eData data, Pass pass)
{
    const size_t n = 1 << 20;
    const bool half = data == eData::HalfTransparent;
    // Destination and source use different seeds (1 and 2, or 3 and 4), so the two buffers differ.
    const std::vector<uint32_t> original = half ? HalfTransparent(n, 3) : Words(n, 1);
    const std::vector<uint32_t> src = half ? HalfTransparent(n, 4) : Words(n, 2);
    std::vector<uint32_t> dst = original;
    for (auto _ : state) {
        if (half) {
            state.PauseTiming();
            // The restore is untimed. Random data is never restored, so those passes run on
            // whatever the previous pass left in dst.
            std::memcpy(dst.data(), original.data(), n * sizeof(uint32_t));
            state.ResumeTiming();
        }
        pass(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    // Items are pixels per pass: 1,048,576 for each iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_MixPixelAlpha(benchmark::State& state)
{
    Composite(state, eData::Random, [](uint32_t* d, const uint32_t* s, size_t n) {
        // The alpha argument is the source word's own top byte.
        for (size_t i = 0; i < n; ++i) gMixPixelAlpha(&d[i], s[i] >> 24, s[i]);
    });
}
BENCHMARK(BM_MixPixelAlpha);

void BM_OverPixel(benchmark::State& state)
{
    Composite(state, eData::HalfTransparent, [](uint32_t* d, const uint32_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i) gOverPixel(&d[i], s[i]);
    });
}
BENCHMARK(BM_OverPixel);

void BM_PixelProcPointer(benchmark::State& state)
{
    Composite(state, eData::Random, [](uint32_t* d, const uint32_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i) gPixelProcAlpha(&d[i], s[i] >> 24, s[i]);
    });
}
BENCHMARK(BM_PixelProcPointer);

// The span forms on the same data as the per-pixel loops above.
void BM_MixSpan(benchmark::State& state)
{
    Composite(state, eData::Random, [](uint32_t* d, const uint32_t* s, size_t n) { gMixSpan(d, s, int32_t(n)); });
}
BENCHMARK(BM_MixSpan);

void BM_MixSpanAlpha(benchmark::State& state)
{
    Composite(state, eData::Random,
              [](uint32_t* d, const uint32_t* s, size_t n) { gMixSpanAlpha(d, s, 160, int32_t(n)); });
}
BENCHMARK(BM_MixSpanAlpha);

void BM_OverSpan(benchmark::State& state)
{
    Composite(state, eData::HalfTransparent,
              [](uint32_t* d, const uint32_t* s, size_t n) { gOverSpan(d, s, int32_t(n)); });
}
BENCHMARK(BM_OverSpan);

void BM_BilinearScale4096To1080p(benchmark::State& state)
{
    CImage src(4096, 4096), dst(1920, 1080);
    FillPattern(src, false);
    for (auto _ : state) {
        CImNav d(&dst, nullptr), s(&src, nullptr);
        benchmark::DoNotOptimize(gScaleNav(&d, &s, false));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
BENCHMARK(BM_BilinearScale4096To1080p)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BoxHalving4096(benchmark::State& state)
{
    CImage src(4096, 4096), dst(2048, 2048);
    FillPattern(src, false);
    for (auto _ : state) {
        CImNav d(&dst, nullptr), s(&src, nullptr);
        benchmark::DoNotOptimize(gBoxScaleNav(&d, &s));
    }
    // Items count source pixels (4096 x 4096), not the 2048 x 2048 output.
    state.SetItemsProcessed(int64_t(state.iterations()) * 4096 * 4096);
}
BENCHMARK(BM_BoxHalving4096)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A box reduction by a ratio that is not a whole number: blocks of 2 or 3 pixels a side.
void BM_BoxScale4096To1600(benchmark::State& state)
{
    CImage src(4096, 4096), dst(1600, 1600);
    FillPattern(src, false);
    for (auto _ : state) {
        CImNav d(&dst, nullptr), s(&src, nullptr);
        benchmark::DoNotOptimize(gBoxScaleNav(&d, &s));
    }
    // Items again count source pixels, so the figure compares directly with the halving benchmark.
    state.SetItemsProcessed(int64_t(state.iterations()) * 4096 * 4096);
}
BENCHMARK(BM_BoxScale4096To1600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MaskedScale(benchmark::State& state)
{
    // The argument sets the square output side, 1536 or 512, from a 2048 source with transparent
    // blocks. Items are output pixels, so 512 counts 262,144 per pass.
    const int to = int(state.range(0));
    CImage src(2048, 2048), dst(to, to);
    FillPattern(src, true);
    for (auto _ : state) {
        CImNav d(&dst, nullptr), s(&src, nullptr);
        benchmark::DoNotOptimize(gScaleNavMasked(&d, &s));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * to * to);
}
BENCHMARK(BM_MaskedScale)->Arg(1536)->Arg(512)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RLEEncodeFlat2048(benchmark::State& state)
{
    CImage src(2048, 2048);
    FillFlat(src);
    for (auto _ : state) {
        // A new CRLE on each iteration, so every encode starts from an unused plane.
        CRLE plane;
        benchmark::DoNotOptimize(plane.Encode(&src));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK(BM_RLEEncodeFlat2048)->Unit(benchmark::kMillisecond);

void BM_RLEDecodeFlat2048(benchmark::State& state)
{
    CImage src(2048, 2048);
    FillFlat(src);
    CRLE plane;
    // Decoding is measured only when Encode returned 0 and set compressed.
    if (plane.Encode(&src) != 0 || !plane.compressed) state.SkipWithError("not encoded");
    std::vector<CPixel> row(2048);
    for (auto _ : state) {
        for (int y = 0; y < 2048; ++y) {
            // Each of the 2048 rows is reached by Seek and then read into one row buffer that is
            // reused.
            plane.Seek(0, y);
            plane.ReadRow(row.data(), 2048);
        }
        benchmark::DoNotOptimize(row.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK(BM_RLEDecodeFlat2048)->Unit(benchmark::kMillisecond);

void BM_Pyramid2048(benchmark::State& state)
{
    CImage src(2048, 2048);
    FillPattern(src, true);
    CGaussianPyramid pyramid;
    // The same pyramid object is reused for every Build.
    for (auto _ : state) benchmark::DoNotOptimize(pyramid.Build(&src));
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}
BENCHMARK(BM_Pyramid2048)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RotatedDraw1024Into1080p(benchmark::State& state)
{
    CImage src(1024, 1024), dst(1920, 1080);
    FillPattern(src, true);
    // bounds is filled in by gDrawImageTransformed. After the loop it holds the last call's
    // covered area, which is used as the item count.
    gCRect bounds;
    for (auto _ : state)
        benchmark::DoNotOptimize(gDrawImageTransformed(&dst, &src, 0.5f, 0.9f, 0.5f, 0.5f, &bounds, state.range(0) != 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bounds.right - bounds.left) *
                            int64_t(bounds.bottom - bounds.top));
}
BENCHMARK(BM_RotatedDraw1024Into1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
