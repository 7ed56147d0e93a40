// Dragging stencils with the left and right buttons and by touch, on a real canvas with a scripted
// pointer: which presses are taken, one undo record per drag and none for a press that stays put,
// Shift's whole steps, the right button's 4-pixel threshold, the removal an Alt+Shift right drag asks
// for, and the gesture's scale and wrapped turn.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/ui/stencils/FrisketPointerDesk.h"

namespace {

using frisket::Held;
using frisket::HeldRight;
using frisket::PointerDesk;

constexpr float kPi = 3.14159265f;

TEST(FrisketDrag, LeftPressIsTakenOnlyWhenAToolOrAKeyAsksForIt)
{
    const struct {
        int32_t tool;
        int32_t key; // held for the whole press, 0 for none
        bool taken;
    } cases[] = {
        {4900, 0, false},                  // a painting tool: the canvas paints
        {4910, 0, true},                   // move
        {4911, 0, true},                   // rotate
        {4912, 0, true},                   // zoom
        {4900, platform::kVkMenu, true},    // Alt
        {4900, platform::kVkControl, true}, // Control
        {4900, platform::kVkSpace, true},   // Space
        {4900, platform::kVkShift, false},  // Shift alone asks for nothing
    };
    for (const auto& c : cases) {
        PointerDesk d;
        CFrisketWidget* st = d.Image(100, 80, 0, 500, 400);
        ASSERT_NE(st, nullptr);
        d.backbone.toolId = c.tool;
        if (c.key) d.app.keys.insert(c.key);
        const gCFPoint before = st->position;
        CWidget* by = nullptr;
        EXPECT_EQ(d.Left(st, {Held(500, 400), Held(520, 400)}, &by), 0);
        EXPECT_EQ(by == st, c.taken) << c.tool << " key " << c.key;
        if (!c.taken) {
            EXPECT_EQ(st->position, before);
            EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 0);
        }
    }
}

TEST(FrisketDrag, OneRecordPerDragAndNoneForAPressThatStaysPut)
{
    PointerDesk d;
    CFrisketWidget* st = d.Image(100, 80, 1, 500, 400);
    ASSERT_NE(st, nullptr);
    d.backbone.toolId = 4910;
    const gCFPoint start = st->position;
    d.backbone.sent.clear();

    ASSERT_EQ(d.Left(st, {Held(500, 400), Held(500, 400), Held(500, 400)}), 0);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 0);
    EXPECT_EQ(st->position, start);
    EXPECT_EQ(st->IsSuspended(), 0);

    ASSERT_EQ(d.Left(st, {Held(500, 400), Held(510, 400), Held(530, 420), Held(531, 421)}), 0);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 1);
    EXPECT_EQ(st->position, (start + gCFPoint{31.0f, 21.0f}));
    EXPECT_EQ(st->IsSuspended(), 0);

    // With Shift only the larger movement counts.
    d.app.keys.insert(platform::kVkShift);
    const gCFPoint here = st->position;
    ASSERT_EQ(d.Left(st, {Held(500, 400), Held(512, 430)}), 0);
    EXPECT_EQ(st->position, (here + gCFPoint{0.0f, 30.0f}));
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 2);
}

TEST(FrisketDrag, ShiftTurnsLandOnTwentyFourthsOfATurn)
{
    const struct {
        float degrees;
        float turns;
    } cases[] = {{37.0f, 2.0f / 24.0f}, {53.0f, 4.0f / 24.0f}, {-20.0f, 23.0f / 24.0f}, {5.0f, 0.0f}};
    for (const auto& c : cases) {
        PointerDesk d;
        CFrisketWidget* st = d.Image(100, 80, 0, 500, 400);
        ASSERT_NE(st, nullptr);
        d.backbone.toolId = 4911;
        d.app.keys.insert(platform::kVkShift);
        const float a = c.degrees * kPi / 180.0f;
        const int32_t x = 500 + int32_t(std::lround(200.0f * std::cos(a)));
        const int32_t y = 400 + int32_t(std::lround(200.0f * std::sin(a)));
        ASSERT_EQ(d.Left(st, {Held(700, 400), Held(x, y)}), 0);
        EXPECT_NEAR(st->rotation, c.turns, 1e-6f) << c.degrees;
        EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), c.turns == 0.0f ? 0 : 1) << c.degrees;
    }
}

TEST(FrisketDrag, RightClickWithinFourPixelsOpensTheMenuAndFiveDrag)
{
    const struct {
        int32_t dx;
        bool menu;
    } cases[] = {{4, true}, {-4, true}, {5, false}, {-5, false}};
    for (const auto& c : cases) {
        PointerDesk d;
        CFrisketWidget* st = d.desk.Ruler(1, 500, 400);
        ASSERT_NE(st, nullptr);
        const gCFPoint start = st->position;
        d.backbone.sent.clear();
        std::vector<testsupport::PointerStep> steps{HeldRight(500, 400), HeldRight(500 + c.dx, 400 - c.dx)};
        if (!c.menu) steps.push_back(HeldRight(500 + c.dx + 10, 400 - c.dx));
        ASSERT_EQ(d.Right(st, steps), 0);
        if (c.menu) {
            EXPECT_EQ(d.menuHost.menus.opened.size(), 1u) << c.dx;
            EXPECT_EQ(st->position, start) << c.dx;
            EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 0) << c.dx;
            continue;
        }
        EXPECT_TRUE(d.menuHost.menus.opened.empty()) << c.dx;
        // The movement counts from where it passed the threshold.
        EXPECT_EQ(st->position, (start + gCFPoint{10.0f, 0.0f})) << c.dx;
        EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 1) << c.dx;
    }
}

TEST(FrisketDrag, RightClickOnAModeOneRulerOpensItsMenu)
{
    PointerDesk d;
    CFrisketWidget* st = d.desk.Ruler(1, 500, 400);
    ASSERT_NE(st, nullptr);
    d.backbone.sent.clear();
    ASSERT_EQ(d.Right(st, {HeldRight(500, 400), HeldRight(503, 404)}), 0);
    ASSERT_EQ(d.menuHost.menus.opened.size(), 1u);
    const frisket::MenusDouble::Opened& menu = d.menuHost.menus.opened[0];
    EXPECT_EQ(menu.owner, static_cast<gCCmdTarget*>(st));
    EXPECT_EQ(menu.resourceId, 51200);
    EXPECT_EQ(menu.at, (gCPoint{503, 404}));
    EXPECT_EQ(menu.disabled, (std::vector<int64_t>{3000000343}));
    EXPECT_EQ(menu.checked, (std::vector<int64_t>{3000000337}));
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 0);
    // A hidden image stencil in mode 2: nothing disabled, hidden and its mode checked.
    CFrisketWidget* image = d.Image(60, 60, 2, 300, 300);
    ASSERT_NE(image, nullptr);
    image->CWidget::SetShown(0, 0);
    ASSERT_EQ(d.Right(image, {HeldRight(300, 300)}), 0);
    ASSERT_EQ(d.menuHost.menus.opened.size(), 2u);
    EXPECT_TRUE(d.menuHost.menus.opened[1].disabled.empty());
    EXPECT_EQ(d.menuHost.menus.opened[1].checked, (std::vector<int64_t>{3000000350, 3000000339}));
}

TEST(FrisketDrag, AltShiftRightDragRemovesTheStencilOnceTheHandlerHasReturned)
{
    PointerDesk d;
    CFrisketWidget* st = d.desk.Ruler(1, 500, 400);
    ASSERT_NE(st, nullptr);
    (void)d.desk.Ruler(0, 200, 200);
    d.app.keys = {platform::kVkMenu, platform::kVkShift};
    d.backbone.sent.clear();
    ASSERT_EQ(d.Right(st, {HeldRight(500, 400), HeldRight(506, 400), HeldRight(540, 400)}), 0);
    // Still there while the handler's caller may look at it.
    EXPECT_EQ(d.desk.manager.IndexOf(st), 0);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencilsRemoved), 0);
    ASSERT_EQ(d.RunPosted(), 1);
    EXPECT_EQ(d.desk.manager.GetStencilCount(), 1);
    EXPECT_EQ(d.desk.manager.IndexOf(st), -1);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencilsRemoved), 1);
    // The removal is the drag's only record.
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 0);
    // A removal posted for a stencil that has gone meanwhile does nothing.
    d.desk.manager.RemoveStencilLater(d.desk.manager.GetStencil(0));
    (void)d.desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
    EXPECT_EQ(d.RunPosted(), 1);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencilsRemoved), 2);
}

TEST(FrisketDrag, GestureScalesAndTurnsBackwardsWrappedIntoOneTurn)
{
    const struct {
        float startRotation, scale, rotation, wantRotation;
    } cases[] = {{0.0f, 2.0f, 0.25f, 0.75f}, {0.5f, 2.0f, 0.25f, 0.25f}, {0.1f, 0.5f, -0.25f, 0.35f}};
    for (const auto& c : cases) {
        PointerDesk d;
        CFrisketWidget* st = d.Image(100, 80, 0, 500, 400);
        ASSERT_NE(st, nullptr);
        ASSERT_EQ(st->SetRotation(c.startRotation, 0, 1), 0);
        const float startScale = st->scale;
        const gCFPoint at = st->position;
        d.backbone.sent.clear();
        const auto user = gMessageValue(&d.desk.manager);
        CWidget* by = nullptr;
        const gCPoint local{};
        gCGestureRecord g;
        ASSERT_EQ(CTZ3FrisketManager::OnStencilGesture(user, st, &by, &local, &g, kGestureBegin), 0);
        g.scale = c.scale;
        g.rotation = c.rotation;
        g.panX = 12.0f;
        ASSERT_EQ(CTZ3FrisketManager::OnStencilGesture(user, st, &by, &local, &g, kGestureUpdate), 0);
        ASSERT_EQ(CTZ3FrisketManager::OnStencilGesture(user, st, &by, &local, &g, kGestureEnd), 0);
        EXPECT_EQ(by, st);
        EXPECT_FLOAT_EQ(st->scale, startScale * c.scale);
        EXPECT_NEAR(st->rotation, c.wantRotation, 1e-6f);
        EXPECT_EQ(st->position, (at + gCFPoint{12.0f, 0.0f}));
        EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 1);
        EXPECT_EQ(st->IsSuspended(), 0);
    }
}

TEST(FrisketDrag, HeldRulerEndStretchesWithTheOtherEndInPlace)
{
    PointerDesk d;
    CFrisketWidget* st = d.desk.Ruler(1, 500, 400);
    ASSERT_NE(st, nullptr);
    const float half = st->rulerLength * st->scale * 0.5f;
    const gCFPoint startEnd = st->position - gCFPoint{half, 0.0f};
    // Alt: only the length; the far end follows the pointer to 100 pixels beyond where it was.
    d.app.keys.insert(platform::kVkMenu);
    const int32_t farX = 500 + int32_t(half);
    const gCPoint press{int32_t(st->frameRect.right - st->frameRect.left) - 6,
                        int32_t(st->frameRect.bottom - st->frameRect.top) / 2};
    ASSERT_EQ(st->RulerEndAt(&press), CFrisketWidget::kEndFar);
    d.Script({Held(farX, 400), Held(farX + 100, 400)});
    CWidget* by = nullptr;
    ASSERT_EQ(CTZ3FrisketManager::OnWidgetDrag(gMessageValue(&d.desk.manager), st, &by, &press), 0);
    EXPECT_EQ(by, st);
    // From the fixed end (half a length left of the press's centre, x 500) to the pointer.
    EXPECT_NEAR(st->rulerLength * st->scale, float(farX + 100) - (500.0f - half), 0.01f);
    EXPECT_NEAR((st->position - gCFPoint{st->rulerLength * st->scale * 0.5f, 0.0f}).x, startEnd.x, 0.01f);
    EXPECT_EQ(st->rotation, 0.0f);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 1);
}

} // namespace
