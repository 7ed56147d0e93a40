// Reference figures from the pixel library of the build machine (when installed) for the same
// amounts of work as the imaging benchmarks beside it: over on 1M-pixel spans, a bilinear reduction
// of 4096 x 4096 to 1920 x 1080, and a reduction to exactly half, where bilinear sampling averages
// 2 x 2 blocks. Its pixels are premultiplied, so only the speeds compare, not the results.
#ifdef TINTORA_BENCH_PIXMAN

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "bench/PixmanPicture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using benchpixman::Picture;

void BM_ReferenceOver(benchmark::State& state)
{
    const int w = 1024, h = 1024;
    Picture src(w, h, 4), dst(w, h, 3);
    const std::vector<uint32_t> original = dst.bits;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(dst.bits.data(), original.data(), original.size() * sizeof(uint32_t));
        state.ResumeTiming();
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(dst.bits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_ReferenceOver);

void Reduce(benchmark::State& state, int W, int H, int w, int h, int64_t itemsPerPass)
{
    Picture src(W, H, 5), dst(w, h, 6);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(W) / w), pixman_double_to_fixed(double(H) / h));
    pixman_image_set_transform(src.image, &t);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(dst.bits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * itemsPerPass);
}

// Items are output pixels, as in the bilinear benchmark of the imaging code.
void BM_ReferenceBilinear4096To1080p(benchmark::State& state) { Reduce(state, 4096, 4096, 1920, 1080, 1920 * 1080); }
BENCHMARK(BM_ReferenceBilinear4096To1080p)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Items are source pixels, as in the box-halving benchmark.
void BM_ReferenceHalving4096(benchmark::State& state) { Reduce(state, 4096, 4096, 2048, 2048, 4096 * 4096); }
BENCHMARK(BM_ReferenceHalving4096)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

#endif
