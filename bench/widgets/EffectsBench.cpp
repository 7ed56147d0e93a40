// Effect preparation and drawing over a pane-sized widget (600 x 450): items are the pixels of the
// effect's rect drawn per iteration.
#include <benchmark/benchmark.h>

#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "tests/support/EffectCanvas.h"

namespace {

constexpr int32_t kW = 600;
constexpr int32_t kH = 450;

int64_t Pixels(const gCRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

// A rectangle shadow prepared and drawn whole, as after a resize.
void BM_ShadowRectangle(benchmark::State& state)
{
    EffectCanvas canvas(kW, kH, 40, 0xFFE0E0E0u);
    auto* shadow = new CWidgetEffectShadow();
    shadow->radius = float(state.range(0));
    if (canvas.Attach(shadow)) state.SkipWithError("attach");
    for (auto _ : state) {
        if (shadow->Prepare() || shadow->Render(&shadow->rect, &canvas.target, 200)) state.SkipWithError("draw");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(shadow->rect));
}
BENCHMARK(BM_ShadowRectangle)->Arg(7)->Arg(20);

// An image shadow: the blur and the mask at preparation, then one drawing from the mask.
void BM_ShadowImage(benchmark::State& state)
{
    EffectCanvas canvas(kW, kH, 40, 0xFFE0E0E0u);
    auto* shadow = new CWidgetEffectShadow();
    if (canvas.Attach(shadow)) state.SkipWithError("attach");
    CImage image(kW, kH);
    // A rounded blob: opaque inside an ellipse.
    FillImage(image, [](int32_t x, int32_t y) {
        const int64_t dx = 2 * x - kW, dy = 2 * y - kH;
        return dx * dx * kH * kH + dy * dy * kW * kW < int64_t(kW) * kW * kH * kH ? 0xFF000000u : 0u;
    });
    for (auto _ : state) {
        if (shadow->PrepareFromImage(&image) || shadow->Render(&shadow->rect, &canvas.target, 200))
            state.SkipWithError("draw");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(shadow->rect));
}
BENCHMARK(BM_ShadowImage);

// Drawing alone: a prepared rectangle shadow and a radial gradient repainted.
void BM_ShadowRender(benchmark::State& state)
{
    EffectCanvas canvas(kW, kH, 40, 0xFFE0E0E0u);
    auto* shadow = new CWidgetEffectShadow();
    if (canvas.Attach(shadow)) state.SkipWithError("attach");
    for (auto _ : state) {
        if (shadow->Render(&shadow->rect, &canvas.target, 200)) state.SkipWithError("draw");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(shadow->rect));
}
BENCHMARK(BM_ShadowRender);

void BM_GradientRender(benchmark::State& state)
{
    EffectCanvas canvas(kW, kH, 0, 0xFFE0E0E0u);
    auto* gradient = new CWidgetEffectGradient();
    if (canvas.Attach(gradient) || gradient->SetType(int32_t(state.range(0)), 0) || gradient->SetBlend(1, 0))
        state.SkipWithError("attach");
    for (auto _ : state) {
        if (gradient->Render(&gradient->rect, &canvas.target, 255)) state.SkipWithError("draw");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(gradient->rect));
}
BENCHMARK(BM_GradientRender)->Arg(kGradientLinear)->Arg(kGradientRadial)->Arg(kGradientAngular);

} // namespace
