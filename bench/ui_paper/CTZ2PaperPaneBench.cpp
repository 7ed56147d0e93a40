// The shared paper pane's two costs per showing: the frosted copy of a full-HD window, and one page of
// paper thumbnails (six cells of 120 x 82, each painted on the one cell canvas with its paper).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/canvas/CCanvasHost.h"
#include "app/canvas/CProxyCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CToolColourSource.h"
#include "app/ui/paper/CTZ2PaperPane.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

// The document's share of a preview: its renderer and the colour the stroke borrows.
class PreviewHost : public CCanvasHost, public CToolColourSource {
public:
    // Serves as both the canvas host and the tool colour source; the colour value is always 0 and
    // SetColour ignores its second argument.
    CTZ3Renderer* GetRenderer() override { return &renderer; }
    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return 0.0f; }
    void SetColour(uint32_t c, float) override { colour = c; }

    CTZ3Renderer renderer;
    uint32_t colour = CTZ2PaperPane::kSampleStrokeColour;
};

// The pane's thumbnail steps, reachable from here.
class ThumbnailPainter : public CTZ2PaperPane {
public:
    static bool Paint(CProxyCanvas* canvas, CCanvasInfo* paper, CWidget* cell)
    {
        // The && stops at a failed ApplyToPreview, so PaintSample then does not run and Paint
        // returns false.
        return ApplyToPreview(canvas, paper) && PaintSample(canvas, cell);
    }

protected:
    int32_t TargetPaperRows() override { return 0; }
    int32_t OnConfirmBar(int32_t) override { return 0; }
};

void FrostedBackground(benchmark::State& state)
{
    const int32_t w = 1920, h = 1080;
    CImage window(w, h), target(w, h);
    {
        CImNav nav(&window, nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13) * 0x010203u;
    }
    // Each iteration frosts the whole window image into the same target.
    for (auto _ : state) benchmark::DoNotOptimize(gDrawFrostedImage(&window, &target));
    state.SetItemsProcessed(state.iterations());
    // Bytes count four per pixel: 1920 x 1080 x 4 = 8,294,400 per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 4);
}

void ThumbnailPage(benchmark::State& state)
{
    PreviewHost host;
    // The host becomes the global colour source for the run; the one it replaces is put back after
    // timing.
    CToolColourSource* previous = gSetToolColourSource(&host);
    if (host.renderer.SetupLights() != 0) state.SkipWithError("lights");
    CProxyCanvas canvas;
    canvas.SetHost(&host);
    CProjectInfo record(CTZ2PaperPane::kCellCanvasWidth, CTZ2PaperPane::kCellCanvasHeight, gCString(), gCString(), nullptr);
    // The canvas is set up and then given a new-painting message carrying a record of the cell
    // canvas size.
    if (canvas.Init() != 0 || canvas.OnMessage(kMsgNewPainting, nullptr, gMessageValue(&record), 1) != 0)
        state.SkipWithError("canvas");
    constexpr int32_t kCells = 6;
    // Six cells and six papers share the one canvas, which each Paint call applies a paper to
    // before painting into its cell.
    CImWidget cells[kCells];
    CCanvasInfo papers[kCells];
    for (int32_t i = 0; i < kCells; ++i) {
        (void)cells[i].SetSize(CTZ2PaperPane::kCellCanvasWidth, CTZ2PaperPane::kCellCanvasHeight, 0);
        (void)cells[i].Prepare();
        // Grain rises by 0.1 per cell, from 0.2 to 0.7, and the colour falls by 0x10 per channel,
        // from 0xFFF0E8D0 down to 0xFFA09880 for the sixth cell.
        papers[i].grainAmount = 0.2f + 0.1f * float(i);
        papers[i].colour = int32_t(0xFFF0E8D0u - uint32_t(i) * 0x101010u);
    }
    for (auto _ : state)
        for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(ThumbnailPainter::Paint(&canvas, &papers[i], &cells[i]));
    // One iteration paints the whole page, so items count cells, six per iteration.
    state.SetItemsProcessed(state.iterations() * kCells);
    (void)gSetToolColourSource(previous);
}

} // namespace

BENCHMARK(FrostedBackground)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(ThumbnailPage)->Unit(benchmark::kMillisecond)->MinTime(0.5);
