// The about pane's background: the window's picture reduced, blurred and scaled back over the whole
// window, every time the pane shows.
#include <benchmark/benchmark.h>

#include "app/ui/backdrop/CTZ2About.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

void BM_AboutBackground(benchmark::State& state)
{
    constexpr int32_t kW = 1920, kH = 1080;
    CImage window, target;
    if (window.SetSize(kW, kH) || target.SetSize(kW, kH)) {
        state.SkipWithError("no memory");
        return;
    }
    {
        CImNav nav(&window, nullptr);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 7 ^ y * 13) * 0x010101u;
        CImNav out(&target, nullptr);
        out.Fill(0);
    }
    for (auto _ : state) {
        if (CTZ2About::DrawBackground(&window, kW, kH, &target)) state.SkipWithError("drawing failed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AboutBackground)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
