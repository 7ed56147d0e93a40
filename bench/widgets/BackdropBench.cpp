// Background drawing of a full-HD root: the gradient paths that run per pixel.
#include <benchmark/benchmark.h>

#include "framework/imaging/CGradient.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Draws the whole root into the same full-HD target with opacity 255 on each iteration.
void DrawBackground(benchmark::State& state, bool radial)
{
    CBackdrop root;
    root.frameRect = gCRect{0, 0, kWidth, kHeight};
    root.gradient = new CGradient(0xFF203040u, 0xC0F0E0D0u);
    root.gradientOpacity = 200;
    root.radialGradient = radial ? 1 : 0;
    // The radial run uses angle 0 and the linear run 0.15; both use the same centre.
    root.gradientAngle = radial ? 0.0f : 0.15f;
    root.gradientCentreX = 0.3f;
    root.gradientCentreY = 0.6f;
    CImage target(kWidth, kHeight);
    const gCRect all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        benchmark::DoNotOptimize(root.Draw(&all, &target, 255));
        benchmark::ClobberMemory();
    }
    // One item per pixel: 1920 × 1080 = 2,073,600 per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_BackdropRadialGradient(benchmark::State& state) { DrawBackground(state, true); }
void BM_BackdropLinearGradient(benchmark::State& state) { DrawBackground(state, false); }

} // namespace

BENCHMARK(BM_BackdropRadialGradient)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BackdropLinearGradient)->Unit(benchmark::kMillisecond)->MinTime(1.0);
