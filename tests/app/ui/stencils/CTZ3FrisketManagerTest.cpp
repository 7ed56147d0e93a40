// The stencil manager on a real canvas: the notices of new stencils, the default ruler, a new ruler's
// length and unit, where it places a new stencil, the rotation command, stencils kept in place over a
// canvas resize, nested hides, removal, the queries of the undo history and stencils made from stencil
// blocks, within the limits of what blocks may bring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/canvas/CCanvasHost.h"
#include "app/document/CUndoStencil.h"
#include "app/document/StreamBlockRecord.h"
#include "app/ui/stencils/StencilRecords.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/app/ui/backdrop/BackdropReportKit.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/support/ImageFiles.h"

namespace {

using frisket::Desk;

TEST(FrisketManager, NoStencilWithoutACanvasView)
{
    Desk desk(400, 300, 1000, 800);
    (void)desk.manager.OnMessage(kMsgCanvasCreated, nullptr, 0, 1);
    EXPECT_EQ(desk.manager.AddStencil(new CImage8(20, 20), CTZ3FrisketManager::eStencilKind::kImage, 0, 10, 10),
              nullptr);
    EXPECT_EQ(desk.manager.GetStencilCount(), 0);
}

TEST(FrisketManager, EveryNewStencilIsAnnouncedWithItsIndex)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* first = desk.Ruler(1, 100, 100);
    CFrisketWidget* second = desk.Ruler(2, 300, 200);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(desk.manager.GetStencilCount(), 2);
    EXPECT_EQ(first->manager, &desk.manager);
    EXPECT_EQ(first->parent, desk.hostLayer);
    const std::vector<StencilAddedNotice>& notices = desk.backbone.added;
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].index, 0);
    EXPECT_EQ(notices[0].stencil, first);
    EXPECT_EQ(notices[1].index, 1);
    EXPECT_EQ(notices[1].stencil, second);
    EXPECT_EQ(desk.backbone.Count(kMsgMarkModified), 2);
    EXPECT_EQ(desk.manager.IndexOf(second), 1);
    EXPECT_EQ(desk.manager.IndexOf(nullptr), -1);
    // Placed where asked: the ruler's centre lies under the host point.
    const gCFPoint centre = desk.manager.CanvasToView(
        second->position + gCFPoint{float(desk.Canvas().width) / 2.0f, float(desk.Canvas().height) / 2.0f});
    EXPECT_NEAR(centre.x, 300.0f, 0.01f);
    EXPECT_NEAR(centre.y, 200.0f, 0.01f);
}

TEST(FrisketManager, AnImageStencilKeepsItsImage)
{
    Desk desk(400, 300, 1000, 800);
    auto* image = new CImage8(60, 30);
    auto* stencil = dynamic_cast<CFrisketWidget*>(
        desk.manager.AddStencil(image, CTZ3FrisketManager::eStencilKind::kImage, 0, 200, 150));
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->kind, CFrisketWidget::kKindImage);
    EXPECT_NE(stencil->GetSourceImage(), nullptr);
    // (1800 / 6) / 60: the larger side takes a sixth of the view's sides.
    EXPECT_FLOAT_EQ(stencil->scale, 5.0f);
}

TEST(FrisketManager, TheDefaultRulerComesOnlyToAnEmptyList)
{
    Desk desk(400, 300, 1000, 800);
    ASSERT_EQ(desk.manager.OnMessage(kMsgAddDefaultRuler, nullptr, 0, 1), 0);
    ASSERT_EQ(desk.manager.GetStencilCount(), 1);
    CFrisketWidget* ruler = desk.manager.GetStencil(0);
    EXPECT_EQ(ruler->kind, CFrisketWidget::kKindRuler);
    EXPECT_EQ(ruler->mode, 1);
    ASSERT_EQ(desk.manager.OnMessage(kMsgAddDefaultRuler, nullptr, 0, 1), 0);
    EXPECT_EQ(desk.manager.GetStencilCount(), 1);
}

TEST(FrisketManager, ANewRulerTakesItsLengthFromTheView)
{
    struct Case {
        int32_t viewW, viewH;
        float zoom;
        float length;
    };
    // 1800 / 6 x 1.219 = 365.7, truncated; zoomed out it is clamped to 1000, in a small view to 100.
    const Case cases[] = {{1000, 800, 1.0f, 365.0f}, {1000, 800, 0.25f, 1000.0f}, {100, 100, 1.0f, 100.0f}};
    for (const Case& c : cases) {
        Desk desk(400, 300, c.viewW, c.viewH);
        desk.Canvas().zoom = c.zoom;
        CFrisketWidget* ruler = desk.Ruler(1, 10, 10);
        ASSERT_NE(ruler, nullptr);
        EXPECT_FLOAT_EQ(ruler->rulerLength, c.length) << c.viewW << " " << c.zoom;
        EXPECT_FLOAT_EQ(ruler->scale, 1.0f / c.zoom);
    }
}

TEST(FrisketManager, ANewStencilLandsOnTheVisibleCanvasClearOfTheOpenPanes)
{
    struct Case {
        const char* name;
        int32_t canvasW, canvasH, viewW, viewH;
        std::vector<gCRect> panes;
        bool pictures; // a picture stencil (a third of the view's size) has room too, not just a ruler
    };
    // The main window's panes at 1024 x 768, and with the stencil picker open in the middle (room
    // for a ruler only); at 1920 x 1080 with the picker on the right; a canvas smaller than the view.
    const std::vector<gCRect> panes1024 = {{0, 0, 157, 157}, {160, 0, 948, 30}, {426, 30, 685, 95},
                                           {0, 213, 81, 595}, {0, 598, 241, 768}, {869, 448, 1024, 567}};
    std::vector<gCRect> withPicker = panes1024;
    withPicker.push_back({302, 194, 722, 574});
    const Case cases[] = {
        {"1024x768", 1600, 1200, 1024, 768, panes1024, true},
        {"1024x768 with the picker", 1600, 1200, 1024, 768, withPicker, false},
        {"1920x1080 with the picker",
         2400,
         1600,
         1920,
         1080,
         {{0, 0, 157, 157}, {160, 0, 948, 30}, {426, 30, 685, 95}, {0, 213, 81, 595}, {0, 598, 241, 1080},
          {1765, 760, 1920, 879}, {1300, 300, 1720, 680}},
         true},
        {"small canvas", 500, 400, 1000, 800, {{0, 0, 157, 157}}, true},
    };
    for (const Case& c : cases) {
        Desk desk(c.canvasW, c.canvasH, c.viewW, c.viewH);
        desk.host.covers = c.panes;
        const gCRect visible{0, 0, std::min(c.canvasW, c.viewW), std::min(c.canvasH, c.viewH)};
        // The pick is random: every one of many stencils lands in the clear.
        for (int32_t i = 0; i < 24; ++i) {
            const bool picture = c.pictures && i % 2 == 0;
            CWidget* made = picture ? desk.manager.AddStencil(new CImage8(120, 90),
                                                              CTZ3FrisketManager::eStencilKind::kImage, 0, -1, -1)
                                    : desk.Ruler(1, -1, -1);
            ASSERT_NE(made, nullptr) << c.name;
            const gCRect f = made->frameRect;
            EXPECT_TRUE(f.left >= visible.left && f.top >= visible.top && f.right <= visible.right &&
                        f.bottom <= visible.bottom)
                << c.name << " " << i << ": " << f.left << "," << f.top << " " << f.right << "," << f.bottom;
            for (const gCRect& pane : c.panes) {
                const gCRect meet = f & pane;
                EXPECT_TRUE(meet.right <= meet.left || meet.bottom <= meet.top)
                    << c.name << " " << i << ": " << f.left << "," << f.top << " under " << pane.left << "," << pane.top;
            }
        }
    }
}

TEST(FrisketManager, ARulerShowsTheDocumentsUnitAndInchesForPixels)
{
    const int32_t units[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& u : units) {
        Desk desk(400, 300, 1000, 800);
        desk.backbone.documentUnit = u[0];
        CFrisketWidget* ruler = desk.Ruler(1, 10, 10);
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->secondEdgeUnit, u[1]) << u[0];
    }
}

TEST(FrisketManager, RotationWrapsIntoOneTurnAndRecordsOnlyAChange)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* ruler = desk.Ruler(2, 200, 150);
    ASSERT_NE(ruler, nullptr);
    const struct {
        float turns, stored;
        int32_t records;
    } steps[] = {{-0.25f, 0.75f, 1}, {1.25f, 0.25f, 2}, {0.25f, 0.25f, 2}, {2.0f, 0.0f, 3}};
    for (const auto& step : steps) {
        CFrisketWidget::RotationRecord record{ruler, step.turns};
        ASSERT_EQ(desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&record), 1), 0);
        EXPECT_FLOAT_EQ(ruler->rotation, step.stored) << step.turns;
        EXPECT_EQ(desk.backbone.Count(kMsgRecordStencils), step.records) << step.turns;
    }
    CFrisketWidget::RotationRecord query{ruler, 9.0f};
    (void)desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&query), 0);
    EXPECT_FLOAT_EQ(query.turns, 0.0f);
}

TEST(FrisketManager, TheModeCommandRecordsFirstAndMovesTheStencilBetweenTheMasks)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* a = desk.Ruler(2, 200, 150);
    CFrisketWidget* b = desk.Ruler(2, 300, 150);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(desk.Canvas().stencilsActive, 1);
    ASSERT_EQ(desk.Canvas().workingLayerActive, 0);
    StencilModeRecord one{a, 0};
    ASSERT_EQ(desk.manager.OnMessage(kMsgStencilMode, nullptr, gMessageValue(&one), 1), 0);
    EXPECT_EQ(a->mode, 0);
    EXPECT_EQ(b->mode, 2);
    EXPECT_EQ(desk.backbone.Count(kMsgRecordStencils), 1);
    EXPECT_EQ(desk.Canvas().workingLayerActive, 1);
    // Every stencil: the null stencil stands for all.
    StencilModeRecord all{nullptr, 0};
    ASSERT_EQ(desk.manager.OnMessage(kMsgStencilMode, nullptr, gMessageValue(&all), 1), 0);
    EXPECT_EQ(b->mode, 0);
    EXPECT_EQ(desk.Canvas().stencilsActive, 0);
    StencilModeRecord query{b, 7};
    ASSERT_EQ(desk.manager.OnMessage(kMsgStencilMode, nullptr, gMessageValue(&query), 0), 0);
    EXPECT_EQ(query.mode, 0);
    EXPECT_EQ(desk.backbone.Count(kMsgRecordStencils), 2);
}

TEST(FrisketManager, ACanvasResizeKeepsTheStencilsInPlace)
{
    for (int32_t scaled = 0; scaled <= 1; ++scaled) {
        Desk desk(800, 600, 1000, 800);
        CFrisketWidget* ruler = desk.Ruler(2, 200, 150);
        ASSERT_NE(ruler, nullptr);
        const gCFPoint at{40.0f, -30.0f};
        const gCFPoint pivot{8.0f, 4.0f};
        ASSERT_EQ(ruler->SetPosition(&at, 0), 0);
        ASSERT_EQ(ruler->SetPivotOffset(&pivot, 0), 0);
        const float scale = ruler->scale;
        CanvasResizeNotice notice;
        notice.width = 1000;
        notice.height = 900;
        notice.scale = scaled;
        ASSERT_EQ(desk.manager.OnMessage(kMsgCanvasResizing, nullptr, gMessageValue(&notice), 1), 0);
        if (scaled) {
            EXPECT_FLOAT_EQ(ruler->scale, scale * 1.25f);
            EXPECT_FLOAT_EQ(ruler->pivotOffset.x, 10.0f);
            EXPECT_FLOAT_EQ(ruler->pivotOffset.y, 5.0f);
            EXPECT_FLOAT_EQ(ruler->position.x, 50.0f);
            EXPECT_FLOAT_EQ(ruler->position.y, -45.0f);
        } else {
            EXPECT_FLOAT_EQ(ruler->scale, scale);
            EXPECT_FLOAT_EQ(ruler->position.x, -60.0f);
            EXPECT_FLOAT_EQ(ruler->position.y, -180.0f);
        }
    }
}

TEST(FrisketManager, NestedHidesRestoreOnlyWhatWasShown)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* shown = desk.Ruler(2, 200, 150);
    CFrisketWidget* hidden = desk.Ruler(2, 300, 250);
    ASSERT_NE(hidden, nullptr);
    hidden->CWidget::SetShown(0, 0);
    ASSERT_TRUE(shown->CWidget::IsShown());
    // A zoom inside a hide: the canvas and the "actual size" command both bracket it.
    (void)desk.manager.OnMessage(kMsgViewChange, nullptr, 0, 1);
    (void)desk.manager.OnMessage(kMsgViewChange, nullptr, 0, 1);
    EXPECT_FALSE(shown->CWidget::IsShown());
    (void)desk.manager.OnMessage(kMsgViewChange, nullptr, 1, 1);
    EXPECT_FALSE(shown->CWidget::IsShown());
    (void)desk.manager.OnMessage(kMsgViewChange, nullptr, 1, 1);
    EXPECT_TRUE(shown->CWidget::IsShown());
    EXPECT_FALSE(hidden->CWidget::IsShown());
    // A restore without its hide brings back nothing.
    (void)desk.manager.OnMessage(kMsgViewChange, nullptr, 1, 1);
    EXPECT_FALSE(hidden->CWidget::IsShown());
}

TEST(FrisketManager, RemovalRecordsForUndoOnlyWhenThereIsSomethingToRemove)
{
    Desk desk(400, 300, 1000, 800);
    (void)desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
    EXPECT_EQ(desk.backbone.Count(kMsgRecordStencilsRemoved), 0);
    EXPECT_EQ(desk.backbone.Count(kMsgMarkModified), 0);

    CFrisketWidget* a = desk.Ruler(1, 100, 100);
    CFrisketWidget* b = desk.Ruler(1, 200, 200);
    CFrisketWidget* c = desk.Ruler(1, 300, 300);
    ASSERT_NE(c, nullptr);
    desk.backbone.sent.clear();
    // One stencil, named as the undo history names it.
    (void)desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, gMessageValue(static_cast<CUndoStencil*>(b)), 1);
    ASSERT_EQ(desk.manager.GetStencilCount(), 2);
    EXPECT_EQ(desk.manager.GetStencil(0), a);
    EXPECT_EQ(desk.manager.GetStencil(1), c);
    EXPECT_EQ(desk.backbone.Count(kMsgRecordStencilsRemoved), 1);
    (void)desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
    EXPECT_EQ(desk.manager.GetStencilCount(), 0);
    EXPECT_EQ(desk.backbone.Count(kMsgRecordStencilsRemoved), 2);
    EXPECT_EQ(desk.backbone.Count(kMsgMarkModified), 2);
    EXPECT_EQ(desk.hostLayer->GetChildCount(), 0);
}

TEST(FrisketManager, TakenOffTheViewWithoutUndo)
{
    Desk desk(400, 300, 1000, 800);
    (void)desk.Ruler(1, 100, 100);
    (void)desk.Ruler(2, 200, 100);
    desk.backbone.sent.clear();
    (void)desk.manager.OnMessage(kMsgRemoveStencilsFromView, nullptr, 0, 1);
    EXPECT_EQ(desk.manager.GetStencilCount(), 0);
    EXPECT_TRUE(desk.backbone.sent.empty());
}

TEST(FrisketManager, TheUndoHistoryFindsStencilsByIndexAndSerial)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* a = desk.Ruler(1, 100, 100);
    CFrisketWidget* b = desk.Ruler(2, 200, 100);
    int32_t count = 0;
    (void)desk.manager.OnMessage(kMsgStencilCount, nullptr, gMessageValue(&count), 0);
    EXPECT_EQ(count, 2);
    StencilQuery query;
    query.key = 1;
    (void)desk.manager.OnMessage(kMsgStencilAtIndex, nullptr, gMessageValue(&query), 0);
    EXPECT_EQ(query.stencil, static_cast<CUndoStencil*>(b));
    query.key = 2;
    (void)desk.manager.OnMessage(kMsgStencilAtIndex, nullptr, gMessageValue(&query), 0);
    EXPECT_EQ(query.stencil, nullptr);
    query.key = a->serial;
    (void)desk.manager.OnMessage(kMsgStencilWithId, nullptr, gMessageValue(&query), 0);
    EXPECT_EQ(query.stencil, static_cast<CUndoStencil*>(a));
    // A command is no query.
    query.stencil = nullptr;
    (void)desk.manager.OnMessage(kMsgStencilWithId, nullptr, gMessageValue(&query), 1);
    EXPECT_EQ(query.stencil, nullptr);
}

// The inner chunks of a stencil block, as the undo history hands them over.
std::vector<uint8_t> BlockOf(CFrisketWidget* stencil)
{
    gCMemFile file;
    EXPECT_EQ(stencil->Write(&file, 1), 0);
    std::vector<uint8_t> bytes(size_t(file.GetLength()));
    (void)file.Seek(0);
    EXPECT_EQ(file.ReadBytes(bytes.data(), uint32_t(bytes.size())), 0);
    return std::vector<uint8_t>(bytes.begin() + 12, bytes.end());
}

int32_t SendBlock(Desk& desk, const std::vector<uint8_t>& bytes, uint64_t length)
{
    gCMemFile file;
    if (!bytes.empty()) EXPECT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
    (void)file.Seek(0);
    StreamBlockRecord block;
    block.stream = &file;
    block.length = length;
    return desk.manager.OnMessage(kMsgStencilBlock, nullptr, gMessageValue(&block), 1);
}

TEST(FrisketManager, AStencilBlockMakesAStencil)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* ruler = desk.Ruler(2, 200, 150);
    CFrisketWidget::RotationRecord turn{ruler, 0.125f};
    (void)desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&turn), 1);
    const std::vector<uint8_t> block = BlockOf(ruler);
    ASSERT_EQ(SendBlock(desk, block, block.size()), 0);
    ASSERT_EQ(desk.manager.GetStencilCount(), 2);
    CFrisketWidget* copy = desk.manager.GetStencil(1);
    EXPECT_EQ(copy->kind, CFrisketWidget::kKindRuler);
    EXPECT_EQ(copy->mode, 2);
    EXPECT_EQ(copy->rotation, 0.125f);
    EXPECT_EQ(copy->position, ruler->position);
    EXPECT_EQ(copy->rulerLength, ruler->rulerLength);
    EXPECT_TRUE(copy->CWidget::IsShown());
    EXPECT_EQ(copy->parent, desk.hostLayer);
}

TEST(FrisketManager, ABadStencilBlockIsAnErrorAndMakesNoStencil)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* ruler = desk.Ruler(2, 200, 150);
    const std::vector<uint8_t> block = BlockOf(ruler);
    // Cut in the middle of a chunk, claiming more than the stream holds, empty, and with no kind.
    std::vector<uint8_t> cut(block.begin(), block.begin() + 30);
    EXPECT_NE(SendBlock(desk, cut, block.size()), 0);
    std::vector<uint8_t> huge = block;
    const uint64_t giant = 1ull << 40;
    std::memcpy(huge.data() + 4, &giant, 8);
    EXPECT_NE(SendBlock(desk, huge, huge.size()), 0);
    EXPECT_EQ(SendBlock(desk, {}, 0), kResultInvalidFile);
    const std::vector<uint8_t> noKind(block.begin(), block.begin() + 16); // the scale chunk alone
    EXPECT_EQ(SendBlock(desk, noKind, noKind.size()), kResultInvalidFile);
    EXPECT_EQ(desk.manager.GetStencilCount(), 1);
    EXPECT_EQ(desk.hostLayer->GetChildCount(), 1);
}

// A stencil block sent as the painting reader and the undo history send it; the record tells whether
// the stencil was left out.
int32_t SendBlock(Desk& desk, const std::vector<uint8_t>& bytes, int32_t* leftOut)
{
    gCMemFile file;
    if (!bytes.empty()) EXPECT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
    (void)file.Seek(0);
    StreamBlockRecord block;
    block.stream = &file;
    block.length = bytes.size();
    const int32_t rc = desk.manager.OnMessage(kMsgStencilBlock, nullptr, gMessageValue(&block), 1);
    *leftOut = block.leftOut;
    return rc;
}

TEST(FrisketManager, StencilBlocksPastTheStencilLimitAreLeftOut)
{
    Desk desk(400, 300, 1000, 800);
    CFrisketWidget* ruler = desk.Ruler(1, 200, 150);
    const std::vector<uint8_t> block = BlockOf(ruler);
    ruler->RemoveFromParent(0);
    for (int32_t i = 0; i < CTZ3FrisketManager::kMaxStencils + 3; ++i) {
        const bool past = i >= CTZ3FrisketManager::kMaxStencils;
        int32_t leftOut = -1;
        EXPECT_EQ(SendBlock(desk, block, &leftOut), past ? kResultOutOfRange : kResultSuccess) << i;
        EXPECT_EQ(leftOut, past ? 1 : 0) << i;
    }
    EXPECT_EQ(desk.manager.GetStencilCount(), CTZ3FrisketManager::kMaxStencils);
    // A damaged block is left out as well: the reader tells of it with the rest.
    desk.manager.GetStencil(0)->RemoveFromParent(0);
    int32_t leftOut = -1;
    EXPECT_EQ(SendBlock(desk, std::vector<uint8_t>(block.begin(), block.begin() + 16), &leftOut), kResultInvalidFile);
    EXPECT_EQ(leftOut, 1);
}

TEST(FrisketManager, AMaskPastThePixelLimitIsLeftOutBeforeItIsDecoded)
{
    testsupport::ScopedCodecTables codecs{imagefiles::Listed(true), imagefiles::Listed(false)};
    Desk desk(400, 300, 1000, 800);
    // Two stencils of the largest side hold all the mask pixels the canvas may have.
    CWidget* big[2] = {};
    for (CWidget*& made : big) {
        made = desk.manager.AddStencil(new CImage8(CFrisketWidget::kMaxImageSide, CFrisketWidget::kMaxImageSide),
                                       CTZ3FrisketManager::eStencilKind::kImage, 0, 300, 300);
        ASSERT_NE(made, nullptr);
    }
    ASSERT_EQ(desk.manager.MaskPixelsHeld(), CTZ3FrisketManager::kMaxMaskPixels);
    // Nor can the painter make one past the limit: refused with a message, nothing else changes.
    {
        platform::RecordingMessageBoxes boxes;
        platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
        const int32_t children = desk.hostLayer->GetChildCount();
        EXPECT_EQ(desk.manager.AddStencil(new CImage8(1, 1), CTZ3FrisketManager::eStencilKind::kImage, 0, 300, 300),
                  nullptr);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(desk.manager.GetStencilCount(), 2);
        EXPECT_EQ(desk.manager.MaskPixelsHeld(), CTZ3FrisketManager::kMaxMaskPixels);
        EXPECT_EQ(desk.hostLayer->GetChildCount(), children);
    }

    // The block of a small image stencil, and the same block whose mask's header claims the largest
    // side over bytes that are no image.
    CFrisketWidget small;
    auto* source = new CImage8(3, 2);
    ASSERT_EQ(small.SetImage(source), 0);
    const std::vector<uint8_t> smallBlock = BlockOf(&small);
    std::vector<uint8_t> claimsLarge = smallBlock;
    const uint8_t signature[4] = {0x89, 'P', 'N', 'G'};
    const auto png = std::search(claimsLarge.begin(), claimsLarge.end(), signature, signature + 4);
    ASSERT_NE(png, claimsLarge.end());
    for (std::ptrdiff_t at : {16, 20}) png[at] = 0, png[at + 1] = 0, png[at + 2] = 0x20, png[at + 3] = 0;

    int32_t leftOut = -1;
    EXPECT_EQ(SendBlock(desk, smallBlock, &leftOut), kResultOutOfRange);
    EXPECT_EQ(leftOut, 1);
    EXPECT_EQ(desk.manager.GetStencilCount(), 2);
    // A ruler has no mask: it still comes in.
    CFrisketWidget* ruler = desk.Ruler(1, 200, 150);
    const std::vector<uint8_t> rulerBlock = BlockOf(ruler);
    ruler->RemoveFromParent(0);
    EXPECT_EQ(SendBlock(desk, rulerBlock, &leftOut), kResultSuccess);
    EXPECT_EQ(leftOut, 0);

    // With one large stencil gone the small mask fits; the large claim does not, and is left out
    // unread (decoded, its bytes would fail and the block would be damaged instead).
    dynamic_cast<CFrisketWidget*>(big[0])->RemoveFromParent(0);
    EXPECT_EQ(SendBlock(desk, smallBlock, &leftOut), kResultSuccess);
    EXPECT_EQ(leftOut, 0);
    EXPECT_EQ(SendBlock(desk, claimsLarge, &leftOut), kResultOutOfRange);
    EXPECT_EQ(leftOut, 1);
    EXPECT_EQ(desk.manager.GetStencilCount(), 3);
    EXPECT_EQ(desk.manager.MaskPixelsHeld(), CTZ3FrisketManager::kMaxMaskPixels / 2 + 6);
}

// A new stencil's picture is refused from its sides before it is decoded: a side past a stencil's
// limit, the masks on the canvas past theirs together, or a canvas that holds all the stencils it
// takes. The refusal names the sides and the file; the largest sound picture still comes.
TEST(FrisketManager, APictureIsRefusedFromItsSidesWithTheSidesAndTheFileNamed)
{
    tztest::ShellServices services;
    tztest::ReportingApp app;
    tztest::SetAppText(app, kTextTooManyStencils, gCString(u"too many"));
    tztest::SetAppText(app, kTextStencilPicturesTooLarge, gCString(u"together %1 x %2"));
    tztest::SetAppText(app, kTextStencilPictureTooLarge, gCString(u"side %1 x %2"));
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    Desk desk(400, 300, 1000, 800);
    const gCString file(u"/pictures/big.png");
    const int32_t most = CFrisketWidget::kMaxImageSide;
    const auto refused = [&](int32_t w, int32_t h) -> std::string {
        boxes.shown.clear();
        if (!desk.manager.RefusePicture(w, h, file)) return boxes.shown.empty() ? "" : "told but taken";
        return boxes.shown.size() == 1 ? boxes.shown[0].text : "told " + std::to_string(boxes.shown.size()) + " times";
    };
    EXPECT_EQ(refused(most + 1, 10), "side 8193 x 10\n/pictures/big.png");
    EXPECT_EQ(refused(10, most + 1), "side 10 x 8193\n/pictures/big.png");
    EXPECT_EQ(refused(most, most), "");
    EXPECT_TRUE(app.errors.empty()); // a refusal, not the code-captioned error box

    // Two pictures of the largest side hold all the mask pixels: one pixel more is refused.
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_NE(desk.manager.AddStencil(new CImage8(most, most), CTZ3FrisketManager::eStencilKind::kImage, 0, 300, 300),
                  nullptr);
    EXPECT_EQ(refused(1, 1), "together 1 x 1\n/pictures/big.png");
    EXPECT_EQ(refused(0, 0), ""); // a ruler has no mask

    // A canvas that holds all the stencils it takes refuses any picture.
    while (desk.manager.GetStencilCount() < CTZ3FrisketManager::kMaxStencils) ASSERT_NE(desk.Ruler(1, 200, 150), nullptr);
    EXPECT_EQ(refused(1, 1), "too many\n/pictures/big.png");
    EXPECT_EQ(refused(0, 0), "too many\n/pictures/big.png");
}

} // namespace
