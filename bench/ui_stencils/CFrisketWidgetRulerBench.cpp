// The ruler picture and the stencil shadow, as a ruler redraws at every view change and a dragged
// stencil rebuilds its lifted shadow at every step.
// Goals: a 1000-pixel ruler at 45 degrees drawn in under 3 ms, an axis-aligned one under 0.2 ms;
// turned glyphs at about 5 ns a pixel; the shadow of a 750 x 750 stencil built lifted under 0.5 ms
// and resting under 8 ms, and drawn with its picture under 2 ns a pixel.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

// A canvas of 4000 x 4000 whose centre shows at (1000, 1000) of a 2000 x 2000 view, at any zoom.
class ViewOwner : public CFrisketWidget::COwner {
public:
    explicit ViewOwner(float z) : zoom(z) {}
    bool GetCanvasView(CFrisketWidget::CanvasView* out) const override
    {
        *out = {4000, 4000, zoom, 0.0f, {0, 0, 2000, 2000}};
        return true;
    }
    gCFPoint CanvasToView(gCFPoint p) const override { return (p - gCFPoint{2000.0f, 2000.0f}) * zoom + gCFPoint{1000.0f, 1000.0f}; }
    gCFPoint ViewToCanvas(gCFPoint v) const override { return (v - gCFPoint{1000.0f, 1000.0f}) / zoom + gCFPoint{2000.0f, 2000.0f}; }
    int32_t RemoveStencil(CFrisketWidget*) override { return kResultSuccess; }
    int32_t RebuildViewMask(gCRect, gCRect) override { return kResultSuccess; }
    int32_t RebuildCanvasMask(gCRect, gCRect) override { return kResultSuccess; }
    float zoom;
};

// Glyphs of the size the ruler font gives (digits 6 x 13, labels 40 x 16), with soft edges.
CImage8* Glyph(int32_t w, int32_t h)
{
    auto* image = new CImage8(w, h);
    CImNav8 nav(image, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = uint8_t((x * 37 + y * 91) % 256);
    return image;
}

void FillGlyphCache()
{
    CFrisketWidget::ClearGlyphCache();
    for (int32_t i = 0; i < CFrisketWidget::kGlyphCacheSize; ++i)
        (void)gRulerGlyphCache.Add(i < CFrisketWidget::kGlyphFirstLabel ? Glyph(6, 13) : Glyph(40, 16));
}

// A ruler 1000 view pixels long at the zoom (range(1) / 100) and turn (range(0) / 1000).
void DrawRuler(benchmark::State& state)
{
    FillGlyphCache();
    const float zoom = float(state.range(1)) / 100.0f;
    ViewOwner owner(zoom);
    CFrisketWidget ruler;
    ruler.manager = &owner;
    (void)ruler.SetKind(CFrisketWidget::kKindRuler);
    (void)ruler.SetRulerLength(1000.0f / zoom, 0);
    (void)ruler.SetRotation(float(state.range(0)) / 1000.0f, 0, 0);
    (void)ruler.UpdateGeometry(0);
    for (auto _ : state) {
        const int32_t rc = ruler.DrawRuler();
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(ruler.GetWidth()) * ruler.GetHeight();
    ruler.manager = nullptr;
    CFrisketWidget::ClearGlyphCache();
}
BENCHMARK(DrawRuler)
    ->ArgsProduct({{0, 125, 300}, {25, 100, 400}})
    ->ArgNames({"turn_permille", "zoom_percent"})
    ->Unit(benchmark::kMicrosecond);

void DrawRotatedImage(benchmark::State& state)
{
    CImage target(256, 256);
    CImNav(&target, nullptr).Fill(0xFFFF0909u);
    CImNav nav(&target, nullptr);
    const bool grey = state.range(0) == 8;
    CImageBase* source = grey ? static_cast<CImageBase*>(Glyph(64, 64)) : new CImage(64, 64);
    if (!grey) {
        CImNav s(source, nullptr);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) s.Row(y)[x] = uint32_t((x * 4) << 24) | 0x00336699u;
    }
    const gCFPoint centre{128.3f, 127.6f}, direction{std::cos(0.5f), std::sin(0.5f)};
    for (auto _ : state) {
        const int32_t rc = CFrisketWidget::DrawRotatedImage(&nav, source, &centre, &direction);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    // The pixels of the turned source's bounding box that the drawing visits.
    const float ex = std::fabs(direction.x * 32.0f) + std::fabs(direction.y * 32.0f) + 2.0f;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(4.0f * ex * ex));
    delete source;
}
BENCHMARK(DrawRotatedImage)->Arg(8)->Arg(32)->ArgName("bits");

// A 750 x 750 stencil picture: a turned bar, opaque inside, soft at its edges, clear around it.
struct ShadowStage {
    ShadowStage()
    {
        auto* picture = new CImage(750, 750);
        CImNav nav(picture, nullptr);
        for (int32_t y = 0; y < 750; ++y)
            for (int32_t x = 0; x < 750; ++x) {
                const float d = std::fabs(float(x - y)) / 1.41421356f;
                const float a = std::fmin(1.0f, std::fmax(0.0f, 120.0f - d));
                nav.Row(y)[x] = a > 0.0f ? (uint32_t(a * 255.0f) << 24) | 0x00FF0909u : 0u;
            }
        (void)widget.SetImage(picture, 1, 0);
        (void)CWidgetEffectFrisketShadow::AttachTo(&widget);
        shadow = dynamic_cast<CWidgetEffectFrisketShadow*>(widget.GetEffectUnder(0));
    }
    CImWidget widget;
    CWidgetEffectFrisketShadow* shadow = nullptr;
};

void ShadowBounds(benchmark::State& state)
{
    ShadowStage stage;
    stage.shadow->lifted = int32_t(state.range(0));
    for (auto _ : state) {
        const int32_t rc = stage.shadow->ComputeBounds(stage.widget.GetImage());
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(ShadowBounds)->Arg(0)->Arg(1)->ArgName("lifted")->Unit(benchmark::kMicrosecond);

void ShadowRender(benchmark::State& state)
{
    ShadowStage stage;
    (void)stage.shadow->SetLifted(int32_t(state.range(0)), 0);
    CImage target(800, 800);
    CImNav(&target, nullptr).Fill(0xFFE0E0E0u);
    target.origin = gCPoint{20, 20};
    const gCRect clip = stage.shadow->rect;
    for (auto _ : state) {
        const int32_t rc = stage.shadow->Render(&clip, &target, 148);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(clip.right - clip.left) * (clip.bottom - clip.top));
}
BENCHMARK(ShadowRender)->Arg(0)->Arg(1)->ArgName("lifted")->Unit(benchmark::kMicrosecond);

} // namespace
