// Painter's actions that run out of memory for tiles: each fails with the memory code and leaves the
// stack as it was, cell for cell, with nothing recorded for undo.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerManager.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

namespace {

using testsupport::LayerStackRig;

// Tile buffers are granted until the budget of them is spent; every later one fails.
int64_t gTilesLeft = 0;
void* TileBudgetAlloc(size_t bytes)
{
    if (bytes == size_t(CPaintCellMap::kTileBytes) && gTilesLeft-- <= 0) return nullptr;
    return gDefaultAlloc(bytes);
}

// Undo that also logs the transform records.
class TransformRecordingUndo : public testsupport::RecordingUndo {
public:
    using RecordingUndo::RecordingUndo;
    int32_t WriteUndoType10(const CLayerList&, int32_t start, const float*, gCProgress*) override
    {
        log->Add("undo:grouptransform:" + std::to_string(start));
        return 0;
    }
    int32_t WriteUndoType11(const CLayerList&, const float*, gCProgress*) override
    {
        log->Add("undo:transformall");
        return 0;
    }
};

// Every cell of every paint layer, bottom first.
std::vector<CPaintCell> StackCells(CLayerManager& stack)
{
    std::vector<CPaintCell> cells;
    for (int32_t i = 0; i < stack.GetCount(); ++i) {
        CLayer* layer = CLayerManager::AsPaintLayer(stack.GetLayer(i));
        if (!layer) continue;
        for (int32_t y = 0; y < layer->GetHeight(); ++y)
            for (int32_t x = 0; x < layer->GetWidth(); ++x) cells.push_back(testsupport::CellAt(layer->cells, x, y));
    }
    return cells;
}

TEST(LayerActionsOutOfMemory, AFailedActionLeavesTheStackAsItWas)
{
    gInitGammaTable();
    constexpr int32_t kW = 600;
    constexpr int32_t kH = 300;
    CImage picture(kW / 2, kH / 2);
    {
        CImNav nav(&picture, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y);
    }
    float move[6] = {0.0f, 1.0f, 70.0f, 45.0f, 0.0f, 0.0f};
    struct Case {
        const char* name;
        std::function<int32_t(CLayerManager&)> act;
        // Tile buffers granted before they fail: none, a few, or (transforming every layer) enough
        // for the first layer and not the next.
        std::vector<int64_t> grants{0, 3};
    };
    const Case cases[] = {
        {"transform every layer", [&](CLayerManager& s) { return s.ApplyTransform(move, kTransformAllLayers); },
         {0, 3, 20}},
        {"transform a group", [&](CLayerManager& s) { return s.ApplyTransform(move, 3); }},
        {"import a picture", [&](CLayerManager& s) {
             return s.OnMessage(kMsgImportImageIntoLayer, nullptr, gMessageValue(&picture), kMessageCommand);
         }},
        {"flatten", [&](CLayerManager& s) { return s.OnMessage(kMsgFlattenLayers, nullptr, 0, kMessageCommand); }},
    };
    for (const Case& c : cases) {
        for (int64_t granted : c.grants) {
            SCOPED_TRACE(std::string(c.name) + ", tiles granted " + std::to_string(granted));
            LayerStackRig rig(kW, kH);
            TransformRecordingUndo undo(&rig.log);
            rig.canvas.undo = &undo;
            // Bottom to top: paint, group end, paint, group start, paint (current, 0).
            testsupport::Build(rig, {kLayerKindPaint, kLayerKindGroupEnd, kLayerKindPaint, kLayerKindGroupOpen,
                                     kLayerKindPaint});
            std::mt19937 rng(7);
            for (int32_t i : {0, 2, 4})
                testsupport::PaintRandom(CLayerManager::AsPaintLayer(rig.stack.GetLayer(i))->cells, rng, true);
            rig.stack.currentIndex = 0;
            const std::vector<CPaintCell> before = StackCells(rig.stack);
            const int32_t count = rig.stack.GetCount();
            rig.log.events.clear();
            int32_t rc = kResultSuccess;
            {
                gTilesLeft = granted;
                gCScopedAllocHooks hooks(TileBudgetAlloc, gDefaultRealloc, gDefaultFree);
                rc = c.act(rig.stack);
            }
            EXPECT_EQ(rc, kResultNoMemory);
            EXPECT_EQ(rig.stack.GetCount(), count);
            EXPECT_TRUE(testsupport::SameCells(StackCells(rig.stack), before));
            EXPECT_EQ(rig.log.Joined().find("undo:"), std::string::npos) << rig.log.Joined();
        }
    }
}

} // namespace
