// The tool picker's preview: one redraw of the sample stroke at the preview's size in the shipped
// pane (90 x 130), per tool, at the sizes the picker shows most (100 %) and at its widest (300 %).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/canvas/CCanvasHost.h"
#include "app/canvas/CProxyCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/tools/brushes/gToolFactory.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/CToolColourSource.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

// The document's share: the renderer, the previewed tool and the colour the preview borrows.
class PreviewHost : public CCanvasHost, public CToolColourSource {
public:
    CTZ3Renderer* GetRenderer() override { return &renderer; }
    CToolBase* GetCurrentTool() override { return tool; }
    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return 0.0f; }
    void SetColour(uint32_t c, float) override { colour = c; }

    CTZ3Renderer renderer;
    CToolBase* tool = nullptr;
    uint32_t colour = 0xFF6060FFu;
};

void PreviewRedraw(benchmark::State& state)
{
    PreviewHost host;
    CToolColourSource* previous = gSetToolColourSource(&host);
    if (host.renderer.SetupLights() != 0) state.SkipWithError("lights");
    std::unique_ptr<CToolBase> tool = gCreateTool(int32_t(state.range(0)));
    host.tool = tool.get();
    tool->SetSize(float(state.range(1)) / 100.0f);
    CImWidget view;
    (void)view.SetSize(90, 130, 0);
    CProxyCanvas preview;
    preview.SetHost(&host);
    if (preview.Init() != 0 || preview.AttachView(&view) != 0) state.SkipWithError("preview");
    (void)preview.OnMessage(0xFF000034u, nullptr, state.range(0), 1);
    for (auto _ : state) benchmark::DoNotOptimize(preview.DrawToolStroke(0));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 90 * 130 * 4);
    (void)gSetToolColourSource(previous);
}

} // namespace

BENCHMARK(PreviewRedraw)
    ->ArgNames({"tool", "percent"})
    ->ArgsProduct({{kToolOilPaint, kToolPencil, kToolChalk, kToolCrayon, kToolPen, kToolPaletteKnife, kToolEraser},
                   {100, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);
