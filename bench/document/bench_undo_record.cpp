// Recording a paint step: a stroke over 2000 cell blocks saved into the history and flushed.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/document/CEKXUndoManager.h"
#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CStrokeContext.h"

namespace {

constexpr int32_t kWidth = 800;  // 50 block columns
constexpr int32_t kHeight = 640; // 40 block rows: 2000 blocks

// The spill limit is the recorder's own; the benchmark compares the default with a buffer that
// holds the whole stroke.
class SpillLimitUndoManager : public CEKXUndoManager {
public:
    explicit SpillLimitUndoManager(bool whole)
    {
        if (whole) spillLimit = int64_t(1) << 40;
    }
};

void BM_UndoRecordStroke(benchmark::State& state)
{
    CPaintCellMap map;
    if (map.SetSize(kWidth, kHeight) != 0) {
        state.SkipWithError("no cell map");
        return;
    }
    {
        CPaintCellNav fill(&map, nullptr);
        CPaintCell paint;
        paint.colour = 0xFF336699u;
        paint.thickness = 500;
        fill.Fill(&paint);
    }
    CPaintCellNav cells(&map, nullptr);
    CStrokeContext context;
    context.cells = &cells;

    SpillLimitUndoManager undo(state.range(0) != 0);
    if (undo.Initialise(kWidth, kHeight, nullptr) != 0) {
        state.SkipWithError("no block mask");
        return;
    }
    int64_t strokes = 0;
    for (auto _ : state) {
        undo.SetRecordHeader(UndoPaintBlocks, 0);
        // A stroke reports its changes a little at a time.
        for (int32_t y = 0; y < kHeight; y += 8) undo.MarkBlocksInRect(gCRect{0, y, kWidth, y + 8}, &context);
        undo.FlushBlock();
        if (++strokes % 8 == 0) {
            // Keep the disk use of the run small.
            state.PauseTiming();
            undo.Clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    state.SetBytesProcessed(state.iterations() * 2000 * int64_t(CEKXUndoManager::kBlockBytes));
}
// Argument 0: spilling past the default limit; 1: the whole stroke in memory.
BENCHMARK(BM_UndoRecordStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
