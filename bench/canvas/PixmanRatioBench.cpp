// Our renderer and view drawing against the pixel library of the build machine, timed side by side
// in one run: each iteration times the reference and ours back to back on the same number of pixels,
// and the counter "ratio" is the reference's time over ours (1.0: as fast; above: faster). The
// reference's pixels are premultiplied and ours straight, so only the speeds compare. The library is
// a test-only dependency of the benchmarks; the program never links it.
#ifdef TINTORA_BENCH_PIXMAN

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <ctime>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CRenderBandPool.h"
#include "bench/PixmanPicture.h"
#include "bench/canvas/PaintedCanvas.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

using benchpixman::Picture;
using benchpixman::Words;

// Processor time, so that other work on a busy machine does not count (both sides run on this
// thread alone).
double Seconds(const std::function<void()>& work)
{
    const std::clock_t start = std::clock();
    work();
    return double(std::clock() - start) / double(CLOCKS_PER_SEC);
}

// Times reference and ours in turn; our time is the benchmark's time.
void Race(benchmark::State& state, const std::function<void()>& reference, const std::function<void()>& ours,
          int64_t pixels)
{
    double referenceTotal = 0.0, oursTotal = 0.0;
    for (auto _ : state) {
        referenceTotal += Seconds(reference);
        const double t = Seconds(ours);
        oursTotal += t;
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["ref_ms"] = referenceTotal / n * 1000.0;
    state.counters["ours_ms"] = oursTotal / n * 1000.0;
    state.counters["ratio"] = oursTotal > 0.0 ? referenceTotal / oursTotal : 0.0;
    state.SetItemsProcessed(state.iterations() * pixels);
}

// One paint layer with grain and relief, 1920 x 1080 on one thread, against OVER of as many pixels.
void BM_RatioRendererVsOver(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    benchcanvas::PaintedCanvas canvas(1);
    Picture src(w, h, 4), dst(w, h, 3);
    CRenderBandPool::Shared().SetThreads(1);
    Race(
        state,
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, w, h); },
        [&] { (void)canvas.Render(kRenderAllChecker); }, int64_t(w) * h);
}
BENCHMARK(BM_RatioRendererVsOver)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The view drawn at a zoom over a full-HD area that the canvas covers, against the library scaling
// the same image by the same factor (bilinear; at exactly half it averages 2 x 2 blocks, the box).
void ViewRace(benchmark::State& state, float zoom)
{
    const int32_t viewW = 1920, viewH = 1080;
    const int32_t w = int32_t(float(viewW) / zoom), h = int32_t(float(viewH) / zoom);
    CImage image(w, h);
    {
        CImNav nav(&image, nullptr);
        const std::vector<uint32_t> words = Words(size_t(w) * size_t(h), 9);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = words[size_t(y) * size_t(w) + size_t(x)] | 0xFF000000u;
    }
    CImage target(viewW, viewH);
    CCanvas canvas;
    canvas.image = &image;
    canvas.width = w;
    canvas.height = h;
    canvas.zoom = zoom;
    canvas.canvasRect = {0, 0, viewW, viewH};
    const gCRect area{0, 0, viewW, viewH};

    Picture src(w, h, 5), dst(viewW, viewH, 6);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / zoom), pixman_double_to_fixed(1.0 / zoom));
    pixman_image_set_transform(src.image, &t);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    Race(
        state,
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, viewW, viewH); },
        [&] { (void)canvas.DrawUnrotated(area, &target); }, int64_t(viewW) * viewH);
    canvas.image = nullptr;
}

void BM_RatioViewHalfVsBox(benchmark::State& state) { ViewRace(state, 0.5f); }
void BM_RatioViewDoubleVsBilinear(benchmark::State& state) { ViewRace(state, 2.0f); }
BENCHMARK(BM_RatioViewHalfVsBox)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RatioViewDoubleVsBilinear)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

#endif
