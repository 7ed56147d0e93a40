// The canvas's whole-layer undo saves hand the history the cells they save.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CStrokeContext.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/WidgetTrees.h"

namespace {

// Remembers which cells each block request came with.
class SourceHost : public testsupport::CanvasHostDouble {
public:
    void MarkBlocksInRect(const gCRect& r, const CStrokeContext* source) override
    {
        rects.push_back(r);
        maps.push_back(source && source->cells ? source->cells->map : nullptr);
    }
    std::vector<gCRect> rects;
    std::vector<CPaintCellMap*> maps;
};

TEST(CCanvasUndoHooks, WholeLayerSavesCarryTheLayersCells)
{
    testsupport::CanvasTargets targets;
    SourceHost host;
    RecordingRoot root{64, 48};
    CWidget* view = AddWidget(&root, gCRect{0, 0, 64, 48});
    view->SetID(kCanvasViewId);
    CCanvas canvas;
    canvas.SetHost(&host);
    ASSERT_EQ(canvas.Init(), 0);
    ASSERT_EQ(canvas.AttachView(view), 0);
    CProjectInfo info(40, 30, gCString(), gCString(), 0);
    ASSERT_EQ(canvas.InitialiseFromInfo(&info), 0);
    ASSERT_EQ(canvas.layers.AddLayer(1, 0, kLayerKindPaint, 1), 0);
    CLayer* bottom = CLayerManager::AsPaintLayer(canvas.layers.GetLayer(0));
    CLayer* top = CLayerManager::AsPaintLayer(canvas.layers.GetLayer(1));
    ASSERT_TRUE(bottom && top);

    // Clearing the bottom layer while the top one is current saves the bottom layer's cells.
    ASSERT_EQ(canvas.layers.ClearLayer(0), 0);
    // A rectangle of the current layer.
    canvas.SaveUndoBlocks(0, gCRect{1, 2, 3, 4});

    ASSERT_EQ(host.maps.size(), 2u);
    EXPECT_EQ(host.maps[0], bottom->GetCells());
    EXPECT_EQ(host.rects[0], (gCRect{0, 0, 40, 30}));
    EXPECT_EQ(host.maps[1], top->GetCells());
}

} // namespace
