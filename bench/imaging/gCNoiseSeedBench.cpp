/*
 * Times single value-noise and fractal-noise lookups at coordinates stepped by fixed increments,
 * and building a 1920 x 1080 16-bit mask from three value-noise samples per pixel.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/imaging/gCNoiseSeed.h"

namespace {

void BM_ValueNoise(benchmark::State& state)
{
    const gCNoiseSeed noise{12345};
    int32_t x = 0x12345, y = -0x54321;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.ValueNoise(x, y));
        // x and y step by different amounts, so successive calls land on different coordinates.
        x += 0x3B17;
        y += 0x1F3;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ValueNoise);

void BM_FractalNoise(benchmark::State& state)
{
    const gCNoiseSeed noise{12345};
    int32_t x = 0x12345, y = -0x54321;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.FractalNoise(x, y));
        x += 0x3B17;
        y += 0x1F3;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FractalNoise);

// A 1920 x 1080 16-bit dissolve mask from three octaves of value noise.
void BM_NoiseDissolveMask(benchmark::State& state)
{
    const gCNoiseSeed noise{777};
    std::vector<uint16_t> mask(1920 * 1080);
    for (auto _ : state) {
        uint16_t* out = mask.data();
        for (int32_t y = 0; y < 1080; ++y) {
            // Pixel indices are shifted left by 12 bits. For x = 3, fx is 12288, and the three
            // samples below use 3072, 6144 and 12288.
            const int32_t fy = y << 12;
            for (int32_t x = 0; x < 1920; ++x) {
                const int32_t fx = x << 12;
                // The weights 4, 2 and 1 sum to 7, so dividing by 7 gives a weighted mean of the
                // three samples, leaning toward the most shifted one.
                const uint32_t v = 4 * noise.ValueNoise(fx >> 2, fy >> 2) + 2 * noise.ValueNoise(fx >> 1, fy >> 1) +
                                   noise.ValueNoise(fx, fy);
                *out++ = uint16_t(v / 7);
            }
        }
        benchmark::DoNotOptimize(mask.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mask.size()));
}
BENCHMARK(BM_NoiseDissolveMask)->Unit(benchmark::kMillisecond);

} // namespace
