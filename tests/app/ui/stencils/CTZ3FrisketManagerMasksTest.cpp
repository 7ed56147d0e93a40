// The stencil masks on a real canvas: the max rule, hidden stencils cleared, the canvas flags only
// for stencils over the canvas, turned rulers that mask alike, the working layer committed onto empty
// layer areas and the canvas edge, and a mirrored view that blocks strokes where the stencil shows.
#include <gtest/gtest.h>

#include <vector>

#include "app/paint/CLayer.h"
#include "framework/imaging/CImNav.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/support/PaintCells.h"

namespace {

using frisket::Desk;

// Every pixel of a stencil's picture gets the alpha a (colour kept).
void SetPictureAlpha(CFrisketWidget* stencil, uint8_t a)
{
    CImNav nav(stencil->GetImage(), nullptr);
    ASSERT_NE(nav.pixels, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = (nav.Row(y)[x] & 0xFFFFFFu) | (uint32_t(a) << 24);
}

gCRect Union(gCRect a, const gCRect& b)
{
    (void)a.Union(&a, b);
    return a;
}

TEST(FrisketMasks, OverlapsHoldTheLargerAlphaAndHiddenStencilsLeaveNothing)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* a = desk.Ruler(2, 200, 150);
    CFrisketWidget* b = desk.Ruler(2, 260, 170);
    ASSERT_NE(b, nullptr);
    SetPictureAlpha(a, 80);
    SetPictureAlpha(b, 200);
    const gCRect both = Union(a->frameRect, b->frameRect);
    ASSERT_EQ(desk.manager.RebuildViewMask(both, both), 0);
    const gCRect fa = a->frameRect, fb = b->frameRect;
    const gCPoint onlyA{fa.left + 1, fa.top + 1};
    const gCPoint overlap{fb.left + 1, fb.top + 1};
    const gCPoint onlyB{fb.right - 2, fb.bottom - 2};
    ASSERT_LT(onlyA.x, fb.left);
    ASSERT_GE(onlyB.x, fa.right);
    EXPECT_EQ(desk.StrokeMaskAt(onlyA.x, onlyA.y), 80);
    EXPECT_EQ(desk.StrokeMaskAt(overlap.x, overlap.y), 200);
    EXPECT_EQ(desk.StrokeMaskAt(onlyB.x, onlyB.y), 200);
    EXPECT_EQ(desk.StrokeMaskAt(fb.right + 3, fb.bottom + 3), 0);

    b->CWidget::SetShown(0, 0);
    ASSERT_EQ(desk.manager.RefreshStencilArea(b), 0);
    EXPECT_EQ(desk.StrokeMaskAt(overlap.x, overlap.y), 80);
    EXPECT_EQ(desk.StrokeMaskAt(onlyB.x, onlyB.y), 0);
    EXPECT_EQ(desk.manager.RefreshStencilArea(nullptr), kResultBadParameter);
}

TEST(FrisketMasks, TheCanvasFlagsFollowOnlyStencilsOverTheCanvas)
{
    // A 200 x 150 canvas in the top-left corner of a 1000 x 800 window.
    Desk desk(200, 150, 1000, 800);
    CFrisketWidget* guide = desk.Ruler(2, 800, 600);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(desk.Canvas().stencilsActive, 0);
    CFrisketWidget* mask = desk.Ruler(0, 800, 600);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(desk.Canvas().workingLayerActive, 0);

    CFrisketWidget* over = desk.Ruler(2, 100, 75);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(desk.Canvas().stencilsActive, 1);
    CFrisketWidget* painting = desk.Ruler(0, 100, 75);
    ASSERT_NE(painting, nullptr);
    EXPECT_EQ(desk.Canvas().workingLayerActive, 1);
    EXPECT_EQ(desk.PaintMaskAt(100, 75), 255);

    // Hidden, they count no more.
    over->CWidget::SetShown(0, 0);
    ASSERT_EQ(desk.manager.RefreshStencilArea(over), 0);
    EXPECT_EQ(desk.Canvas().stencilsActive, 0);
    painting->CWidget::SetShown(0, 0);
    ASSERT_EQ(desk.manager.RefreshStencilArea(painting), 0);
    EXPECT_EQ(desk.Canvas().workingLayerActive, 0);
    EXPECT_EQ(desk.PaintMaskAt(100, 75), 0);
}

// The paint mask of one mode-0 ruler turned by turns, in a view zoomed to a half.
std::vector<uint8_t> TurnedRulerMask(float turns)
{
    Desk desk(400, 300, 1000, 800);
    desk.Canvas().zoom = 0.5f;
    desk.Canvas().canvasRect = {0, 0, 200, 150};
    CFrisketWidget* ruler = desk.Ruler(0, 100, 75);
    EXPECT_NE(ruler, nullptr);
    if (!ruler) return {};
    CFrisketWidget::RotationRecord record{ruler, turns};
    EXPECT_EQ(desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&record), 1), 0);
    CImNav8 nav(desk.Canvas().workMask, nullptr);
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < nav.height; ++y) bytes.insert(bytes.end(), nav.Row(y), nav.Row(y) + nav.width);
    return bytes;
}

TEST(FrisketMasks, HalfTurnsApartMaskAlike)
{
    const std::vector<uint8_t> level = TurnedRulerMask(0.0f);
    ASSERT_FALSE(level.empty());
    EXPECT_GT(std::count(level.begin(), level.end(), uint8_t(255)), 1000);
    EXPECT_EQ(level, TurnedRulerMask(0.5f));
    const std::vector<uint8_t> quarter = TurnedRulerMask(0.25f);
    EXPECT_NE(quarter, level);
    EXPECT_EQ(quarter, TurnedRulerMask(-0.25f));
}

TEST(FrisketMasks, TheCommitReachesEmptyLayerAreasAndTheCanvasEdge)
{
    // 200 x 150: the second tile column and row lie partly outside the canvas.
    Desk desk(200, 150, 1000, 800);
    CCanvas& canvas = desk.Canvas();
    CPaintCellMap* layer = desk.paintable.PaintLayer(0)->GetCells();
    CPaintCellMap* working = canvas.layers.workingLayer->GetCells();
    ASSERT_EQ(testsupport::PresentTiles(*layer), 0);
    const CPaintCell paint = testsupport::MakeCell(0xFF2040C0u, 300, 65535, 10, 200);
    const gCPoint spots[] = {{10, 10}, {190, 140}, {150, 20}, {60, 100}};
    for (const gCPoint& p : spots) ASSERT_TRUE(testsupport::PutCell(*working, p.x, p.y, paint));
    {
        CImNav8 mask(canvas.workMask, nullptr);
        mask.Fill(0);
        mask.Row(10)[10] = 255;
        mask.Row(140)[190] = 255;
        mask.Row(100)[60] = 128;
        // (150, 20) lies under no stencil.
    }
    canvas.workingLayerActive = 1;
    ASSERT_EQ(desk.manager.OnMessage(kMsgCommitStencilWork, nullptr, 0, 1), 0);

    EXPECT_TRUE(testsupport::SameCell(testsupport::CellAt(*layer, 10, 10), paint));
    EXPECT_TRUE(testsupport::SameCell(testsupport::CellAt(*layer, 190, 140), paint));
    const CPaintCell half = testsupport::CellAt(*layer, 60, 100);
    EXPECT_NE(half.Alpha(), 0);
    EXPECT_LT(half.Alpha(), 0xFF);
    EXPECT_EQ(testsupport::CellAt(*layer, 150, 20).Alpha(), 0);
    // The tile under no stencil is not made.
    EXPECT_EQ(layer->GetTile(1, true), nullptr);
    EXPECT_EQ(testsupport::PresentTiles(*working), 0);
}

TEST(FrisketMasks, NoCommitWithoutTheWorkingFlag)
{
    Desk desk(200, 150, 1000, 800);
    CPaintCellMap* working = desk.Canvas().layers.workingLayer->GetCells();
    ASSERT_TRUE(testsupport::PutCell(*working, 5, 5, testsupport::MakeCell(0xFF000000u)));
    ASSERT_EQ(desk.manager.CommitWorkingLayer(), 0);
    EXPECT_EQ(testsupport::PresentTiles(*working), 1);
    EXPECT_EQ(testsupport::PresentTiles(*desk.paintable.PaintLayer(0)->GetCells()), 0);
}

TEST(FrisketMasks, AMirroredViewBlocksStrokesWhereTheStencilShows)
{
    for (int32_t flip = 0; flip <= 1; ++flip) {
        Desk desk(400, 300, 1000, 800);
        desk.Canvas().flipX = flip;
        CFrisketWidget* ruler = desk.Ruler(2, 100, 150);
        ASSERT_NE(ruler, nullptr);
        ASSERT_EQ(desk.Canvas().stencilsActive, 1);
        // The ruler shows around window x 100, and the stroke mask blocks there.
        EXPECT_GE(desk.StrokeMaskAt(100, 150), 128) << flip;
        EXPECT_LT(ruler->frameRect.left, 100);
        EXPECT_GT(ruler->frameRect.right, 100);
        // The canvas point under window (100, 150) starts off the ruler; its mirror image is free.
        gCFPoint under = desk.manager.ViewToCanvas({100.5f, 150.5f});
        const gCFPoint before = under;
        desk.manager.SnapPointOutOfStencil(under);
        const gCFPoint moved = desk.manager.CanvasToView(under);
        EXPECT_NE(under, before) << flip;
        EXPECT_LT(desk.StrokeMaskAt(int32_t(moved.x), int32_t(moved.y)), 128) << flip;
        gCFPoint mirror{float(desk.Canvas().width) - before.x, before.y};
        const gCFPoint mirrorBefore = mirror;
        desk.manager.SnapPointOutOfStencil(mirror);
        EXPECT_EQ(mirror, mirrorBefore) << flip;
    }
}

} // namespace
