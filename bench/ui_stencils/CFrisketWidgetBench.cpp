// The canvas mask of a ruler: a 1000 by 65 pixel ruler turned by 30 degrees written into the canvas
// mask, as the stencil manager does for every paint-mask rebuild in a zoomed or turned view.
#include <benchmark/benchmark.h>

#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"

namespace {

class BenchOwner : public CFrisketWidget::COwner {
public:
    bool GetCanvasView(CFrisketWidget::CanvasView* out) const override
    {
        *out = {2000, 1500, 1.0f, 0.0f, {0, 0, 2000, 1500}};
        return true;
    }
    gCFPoint CanvasToView(gCFPoint p) const override { return p; }
    gCFPoint ViewToCanvas(gCFPoint v) const override { return v; }
    int32_t RemoveStencil(CFrisketWidget*) override { return kResultSuccess; }
    int32_t RebuildViewMask(gCRect, gCRect) override { return kResultSuccess; }
    int32_t RebuildCanvasMask(gCRect, gCRect) override { return kResultSuccess; }
};

void RasterizeRulerMask(benchmark::State& state)
{
    BenchOwner owner;
    CFrisketWidget ruler;
    ruler.manager = &owner;
    (void)ruler.SetKind(CFrisketWidget::kKindRuler);
    (void)ruler.SetRulerLength(1000.0f, 0);
    (void)ruler.SetRotation(30.0f / 360.0f, 0, 0);
    CImage8 mask(2000, 1500);
    for (auto _ : state) {
        const int32_t rc = ruler.RasterizeRulerMask(&mask, 0, 0, 2000, 1500);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    ruler.manager = nullptr;
}
BENCHMARK(RasterizeRulerMask)->Unit(benchmark::kMicrosecond);

} // namespace
