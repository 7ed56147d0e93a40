// Dragging stencils with the left and right buttons and by touch, on a real canvas with a scripted
// pointer: which presses are taken, one undo record per drag and none for a press that stays put,
// Shift's whole steps, the right button's 4-pixel threshold, the removal an Alt+Shift right drag asks
// for, and the gesture's scale and wrapped turn; and every held control of the stencils, the
// picker's among them, from its press to its release however busy the program was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/gCFolderRef.h"
#include "framework/widgets/classes/CImWidget.h"
#include "tests/app/ui/stencils/FrisketPointerDesk.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace {

using frisket::Held;
using frisket::HeldRight;
using frisket::PointerDesk;

constexpr float kPi = 3.14159265f;

// The main window's part for the picker: the stencils it asks for are made on the desk's manager (a
// blank picture for a file), the placing flag is that manager's, and the panes put away are counted.
class PickerHost : public CEKXBackdrop {
public:
    explicit PickerHost(CTZ3FrisketManager& stencils) : manager(stencils) {}
    int32_t HideOrRestorePanes(int32_t restore, int32_t, int32_t) override
    {
        hidden += restore ? -1 : 1;
        return 0;
    }
    CWidget* AddStencilFromFile(const gCFRef*, int32_t mode, int32_t x, int32_t y) override
    {
        CWidget* made = manager.AddStencil(new CImage8(40, 40), CTZ3FrisketManager::eStencilKind::kImage, mode, x, y);
        if (whileMade) whileMade();
        return made;
    }
    void SetPlacingNewStencil(int32_t placing) override { manager.placingNew = placing; }

    CTZ3FrisketManager& manager;
    int32_t hidden = 0;
    // Runs once a stencil is made: the window system's pointer goes on while its picture is read.
    std::function<void()> whileMade;
};

// Every held control of the stencils runs from where its button went down to where it came up,
// whatever the program saw of the pointer meanwhile: when its first, large move came before the
// press was handled (the loop's first look is after it, and the button comes up, its release still
// queued, after the last look, the pointer gone on beyond), and when the whole drag, moves and
// release, was queued by then (the first look finds the button up and the pointer beyond). A
// stencil moves the whole way (the right button's from where the pointer left its 4-pixel square),
// turns to the release's angle, scales by its x; the pivot handle, the picker's grip and thumb
// follow the whole way; a stencil dragged out of the picker is a drag, never a click, and lands
// centred where the button came up.
TEST(FrisketDrag, EveryHeldControlRunsFromItsPressToItsRelease)
{
    PointerDesk d;
    tztest::ShellServices services; // the window's queue holds what the busy program has not taken
    tztest::QueuedPointerWindow window(d.app, services);
    ASSERT_TRUE(window.made);
    CBackdrop& root = d.desk.paintable.root;
    CTZ3FrisketManager& manager = d.desk.manager;

    // The picker, on the right of the window: an item cell, the bottom grip and the items' thumb.
    PickerHost host(manager);
    // The pointer the program reads has gone on by a step once the stencil is made: the drag that
    // takes the stencil over starts where the stencil was put, not where the pointer went since.
    host.whileMade = [&] { ++d.app.index; };
    CTZ3FrisketPicker picker;
    picker.SetPanelHost(&host);
    picker.root = new CWidget;
    picker.root->SetShown(1, 0);
    ASSERT_EQ(root.InsertChild(picker.root, 0), 0);
    // The parts and their places, put back before each run (a resize of the pane lays them out).
    std::vector<std::pair<CWidget*, gCRect>> places{{picker.root, {600, 100, 900, 400}}};
    auto part = [&](CWidget* parent, int32_t id, gCRect frame) {
        auto* w = new CWidget;
        w->SetID(id);
        w->SetShown(1, 0);
        EXPECT_EQ(parent->InsertChild(w, 0), 0);
        places.emplace_back(w, frame);
        return w;
    };
    CWidget* cell = part(picker.root, CTZ3FrisketPicker::kFileCellId, {10, 10, 60, 60});
    cell->SetUserValue(0, 0);
    ASSERT_EQ(picker.items.Add(new gCFRef(gCString(u"/stencils/leaf.png"))), 0);
    CTZ2Button cellControl, gripControl;
    ASSERT_EQ(cellControl.Attach(cell, &picker, nullptr, -1), 0);
    CWidget* grip = part(picker.root, CTZ3FrisketPicker::kGripBottomId, {0, 290, 300, 300});
    ASSERT_EQ(gripControl.Attach(grip, &picker, nullptr, -1), 0);
    CWidget* track = part(picker.root, CTZ3FrisketPicker::kItemTrackId, {280, 20, 295, 250});
    CWidget* thumb = part(track, 0, {0, 5, 15, 45});
    CWidget* viewport = part(picker.root, 0, {70, 10, 270, 210});
    picker.itemStrip = part(viewport, 0, {0, 0, 200, 1000});
    const int32_t thumbRange = (250 - 20) - 5 - (45 - 5);

    enum class Control { kLeft, kRight, kPivot, kDragOut, kGrip, kThumb };
    enum class Measure { kMoved, kTurned, kScaled, kHandle, kLanded, kHeight, kThumbTop };
    struct Case {
        const char* what;
        Control control;
        int32_t tool;
        std::set<int32_t> keys;
        std::vector<gCPoint> way; // the press, a large first move, small ones, the release
        Measure measure;
        float want;
    };
    // A way along x from the press: a first move of 60, then seven of 10.
    auto along = [](gCPoint press, int32_t dy = 0) {
        std::vector<gCPoint> way{press, {press.x + 60, press.y + dy * 60}};
        for (int32_t i = 1; i <= 7; ++i) way.push_back({press.x + 60 + 10 * i, press.y + dy * (60 + 10 * i)});
        return way;
    };
    // A turn about the stencil's centre (500, 400), 200 out: 0 degrees, then 10, then one at a time to 30.
    std::vector<gCPoint> turn;
    for (int32_t degrees : {0, 10, 11, 12, 14, 17, 20, 23, 26, 28, 30})
        turn.push_back({500 + int32_t(std::lround(200.0 * std::cos(degrees * M_PI / 180.0))),
                        400 + int32_t(std::lround(200.0 * std::sin(degrees * M_PI / 180.0)))});
    const float twelfth = 1.0f / 12.0f; // 30 degrees in turns
    // Out of the picker's cell (630, 130 on the screen) onto the canvas at (250, 120), away from the
    // canvas's centre (where a click might put it).
    std::vector<gCPoint> out{{630, 130}, {560, 140}};
    for (int32_t i = 1; i <= 6; ++i) out.push_back({560 - (310 * i) / 6, 140 - (20 * i) / 6});
    const Case cases[] = {
        {"stencil moved with Space", Control::kLeft, 4900, {platform::kVkSpace}, along({500, 400}), Measure::kMoved, 130},
        {"stencil moved with the move tool", Control::kLeft, 4910, {}, along({500, 400}), Measure::kMoved, 130},
        {"stencil turned with Control", Control::kLeft, 4900, {platform::kVkControl}, turn, Measure::kTurned, twelfth},
        {"stencil scaled with Alt", Control::kLeft, 4900, {platform::kVkMenu}, along({500, 400}), Measure::kScaled, 0.13f},
        {"stencil moved with the right button", Control::kRight, 4900, {}, along({500, 400}), Measure::kMoved, 125},
        {"pivot handle", Control::kPivot, 4900, {}, along({500, 400}), Measure::kHandle, 130},
        {"stencil dragged out of the picker", Control::kDragOut, 4900, {}, out, Measure::kLanded, 0},
        {"picker's grip", Control::kGrip, 4900, {}, along({650, 395}, 1), Measure::kHeight, 130},
        {"picker's thumb", Control::kThumb, 4900, {}, {{887, 150}, {887, 180}, {887, 195}, {887, 210}, {887, 225}}, Measure::kThumbTop, 75},
    };
    for (const Case& c : cases) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (queued ? ", all queued" : ", first move taken"));
            // A fresh stencil at (500, 400) for each run, the picker back as it was.
            (void)manager.OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
            CFrisketWidget* st = d.Image(100, 80, 0, 500, 400);
            ASSERT_NE(st, nullptr);
            auto* handle = new CImWidget;
            handle->SetShown(1, 0);
            ASSERT_EQ(d.desk.hostLayer->InsertChild(handle, 0), 0);
            handle->frameRect = {490, 390, 510, 410};
            st->SetPivotHandle(handle);
            for (auto& [w, frame] : places) w->frameRect = frame;
            d.backbone.toolId = c.tool;
            const gCFPoint position = st->position;
            const float scale = st->scale;
            const gCPoint handleAt = handle->GetPosition();
            const int32_t stencils = manager.GetStencilCount();

            const bool right = c.control == Control::kRight;
            const gCPoint release = c.way.back();
            window.Drain();
            std::vector<testsupport::PointerStep> steps;
            if (queued) {
                for (size_t i = 1; i < c.way.size(); ++i) window.Post(platform::kMsgMouseMove, c.way[i]);
            } else {
                for (size_t i = 1; i + 1 < c.way.size(); ++i) steps.push_back({c.way[i].x, c.way[i].y, !right, right});
            }
            window.Post(right ? platform::kMsgRButtonUp : platform::kMsgLButtonUp, release);
            steps.push_back({release.x + 30, release.y + 30}); // the pointer has gone on, the button up
            d.Script(steps);
            d.app.keys = c.keys;

            CWidget* by = nullptr;
            auto localOf = [&](const CWidget* w) {
                gCPoint p = c.way.front();
                w->ScreenToLocalPoint(p);
                return p;
            };
            switch (c.control) {
            case Control::kLeft: {
                const gCPoint local = localOf(st);
                EXPECT_EQ(CTZ3FrisketManager::OnWidgetDrag(gMessageValue(&manager), st, &by, &local), 0);
                break;
            }
            case Control::kRight: {
                const gCPoint local = localOf(st);
                EXPECT_EQ(CTZ3FrisketManager::OnWidgetRightButton(gMessageValue(&manager), st, &by, &local), 0);
                break;
            }
            case Control::kPivot: {
                const gCPoint local = localOf(handle);
                EXPECT_EQ(CFrisketWidget::OnPivotHandleDown(gMessageValue(st), handle, &by, &local), 0);
                break;
            }
            case Control::kDragOut: {
                const gCPoint local = localOf(cell);
                EXPECT_EQ(picker.HandleMessage(kMsgControlPressed, &cellControl, gMessageValue(&local), 1), kResultHandled);
                break;
            }
            case Control::kGrip: {
                const gCPoint local = localOf(grip);
                EXPECT_EQ(picker.HandleMessage(kMsgControlPressed, &gripControl, gMessageValue(&local), 1), 2);
                break;
            }
            case Control::kThumb: {
                const gCPoint local = localOf(thumb);
                EXPECT_EQ(CTZ3FrisketPicker::OnThumbDrag(gMessageValue(&picker), thumb, &by, &local), 0);
                break;
            }
            }
            switch (c.measure) {
            case Measure::kMoved: EXPECT_EQ(st->position, (position + gCFPoint{c.want, 0.0f})); break;
            case Measure::kTurned: EXPECT_NEAR(st->rotation, c.want, 1e-3f); break;
            case Measure::kScaled: EXPECT_NEAR(st->scale, scale + c.want, 1e-5f); break;
            case Measure::kHandle: EXPECT_EQ(handle->GetPosition(), (handleAt + gCPoint{int32_t(c.want), 0})); break;
            case Measure::kLanded: {
                // One more stencil, dropped (not clicked to the manager's own place) where the button
                // came up, and the panes back.
                ASSERT_EQ(manager.GetStencilCount(), stencils + 1);
                const CFrisketWidget* added = manager.GetStencil(stencils);
                const CCanvas& canvas = d.desk.Canvas();
                const gCFPoint centre =
                    manager.CanvasToView(added->position + gCFPoint{float(canvas.width) * 0.5f, float(canvas.height) * 0.5f});
                EXPECT_NEAR(centre.x, float(release.x), 0.01f);
                EXPECT_NEAR(centre.y, float(release.y), 0.01f);
                EXPECT_EQ(manager.placingNew, 0);
                EXPECT_EQ(host.hidden, 0);
                break;
            }
            case Measure::kHeight: EXPECT_EQ(picker.root->GetHeight(), 300 + int32_t(c.want)); break;
            case Measure::kThumbTop:
                EXPECT_EQ(thumb->frameRect.top, 5 + int32_t(c.want));
                EXPECT_EQ(picker.itemStrip->frameRect.top,
                          CTZ3FrisketPicker::StripYForThumb(5 + int32_t(c.want), thumbRange, 1000, 200, 0));
                break;
            }
            EXPECT_EQ(root.captureStack.Count(), 0);
        }
    }
    window.Drain();
    picker.itemStrip = nullptr;
}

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
