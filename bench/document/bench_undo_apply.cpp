#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CCanvasHost.h"
#include "app/document/CEKXUndoManager.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CStrokeContext.h"

namespace {

class ForwardingHost : public CCanvasHost {
public:
    explicit ForwardingHost(CEKXUndoManager* history) : undo(history) {}
    CLayerUndoRecorder* GetLayerUndo() override { return undo; }
    CEKXUndoManager* undo;
};

// A painted canvas whose history holds one paint step over rect: the step's undo and redo are what
// is measured (both exchange the same blocks, so they cost the same).
struct PaintedDocument {
    PaintedDocument(int32_t w, int32_t h, const gCRect& rect) : host(&undo), record(w, h, u"bench", u"", nullptr)
    {
        canvas.SetHost(&host);
        ok = canvas.Init() == 0 && canvas.InitialiseFromInfo(&record) == 0;
        undo.SetDocument(&record);
        ok = ok && undo.Initialise(w, h, &canvas) == 0;
        CLayer* layer = CLayerManager::AsPaintLayer(canvas.GetLayers().GetLayer(0));
        if (!ok || !layer) return;
        // Paint that the step covers, so that both sides of the exchange hold cells.
        CPaintCell under;
        under.colour = 0xFF204060u;
        under.thickness = 300;
        CPaintCellNav whole(&layer->cells, nullptr);
        whole.Fill(&under);
        undo.SetRecordHeader(UndoPaintBlocks, 0);
        CStrokeContext context;
        context.cells = &whole;
        undo.MarkBlocksInRect(rect, &context);
        CPaintCell paint;
        paint.colour = 0xFFC08040u;
        paint.thickness = 900;
        paint.wetness = 40000;
        CPaintCellNav area(&layer->cells, &rect);
        area.Fill(&paint);
        undo.FlushBlock();
        ok = undo.CanUndo() != 0;
    }
    ~PaintedDocument() { undo.Clear(); }

    CEKXUndoManager undo;
    ForwardingHost host;
    CProjectInfo record;
    CCanvas canvas;
    bool ok = false;
};

void UndoAndRedo(benchmark::State& state, int32_t w, int32_t h, const gCRect& rect)
{
    PaintedDocument document(w, h, rect);
    if (!document.ok) {
        state.SkipWithError("the paint step was not recorded");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.undo.Apply(kUndo));
        benchmark::DoNotOptimize(document.undo.Apply(kRedo));
    }
    const int64_t blocks = int64_t((rect.right - rect.left + 15) / 16) * ((rect.bottom - rect.top + 15) / 16);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * blocks);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * blocks * CEKXUndoManager::kBlockBytes);
    state.counters["blocks"] = double(blocks);
}

// A stroke over 50 x 40 blocks of a 2000 x 1500 canvas.
void BM_UndoStroke2000Blocks(benchmark::State& state) { UndoAndRedo(state, 2000, 1500, gCRect{160, 96, 960, 736}); }
BENCHMARK(BM_UndoStroke2000Blocks)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A step over the whole of a 2048 x 2048 canvas (16384 blocks, 42 MB of record).
void BM_UndoFullCanvas(benchmark::State& state) { UndoAndRedo(state, 2048, 2048, gCRect{0, 0, 2048, 2048}); }
BENCHMARK(BM_UndoFullCanvas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
