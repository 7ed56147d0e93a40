#include "app/ui/layers/CTZ3LayerTransformPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerManager.h"
#include "app/tools/brushes/gToolFactory.h"
#include "app/tools/engine/CToolBase.h"
#include "app/ui/layers/CTZ3Toolbox.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gCAnimated.h"
#include "framework/platform/Clock.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/platform/EventTranslation.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/imaging/CImNav.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/CanvasRender.h"
#include "tests/support/WidgetTrees.h"

namespace {

using backdropkit::BackdropStage;

// The panel over a renderer and a canvas of the test's own, in place of the document controller's.
class PanelProbe : public CTZ3LayerTransformPanel {
public:
    CTZ3Renderer* Renderer() const override { return renderer; }
    CCanvas* Canvas() const override { return canvas; }
    CTZ3Renderer* renderer = nullptr;
    CCanvas* canvas = nullptr;
};

// A backdrop target whose hide-all command fails, as one that cannot hide its panes answers.
class RefusingBackdrop : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override
    {
        return message == kMsgHideOrRestorePanes ? kResultCreateFailed : kResultSuccess;
    }
};

struct LayerTransformPanelTest : ::testing::Test {
    LayerTransformPanelTest()
    {
        // The text list's rows carry their ids only when the file is read through its index.
        EXPECT_EQ(index.Build(resources), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, resources, &index);
        s.backbone.onMessage = [this](uint32_t message, int64_t value, int32_t isCommand) {
            if (message == kMsgLayerVisibility) {
                auto* record = gMessagePointer<LayerValueRecord>(value);
                if (isCommand) visibilitySet.push_back(*record);
                else record->floatValue = layerVisible;
            }
            if (message == kMsgToolProperty && isCommand)
                targets.push_back(gMessagePointer<CToolPropertyValue>(value)->value);
            if (message == kMsgEndLayerTransform) ends.push_back(value);
            return 0;
        };
        EXPECT_EQ(s.Build(), kResultSuccess);
        s.backbone.log.clear();
        s.backbone.currentTool = kToolBrush;
        s.backbone.toolSelected = true;
        panel.renderer = &renderer;
        panel.canvas = &canvas;
        EXPECT_EQ(panel.Create(s.backdrop, nullptr), kResultSuccess);
    }
    ~LayerTransformPanelTest() override
    {
        if (panel.IsShown()) (void)panel.Hide(0, 0, 0);
        if (s.backdrop->popupManager) s.backdrop->popupManager->DeleteAllMenus();
        gSetResourceFallback(kResourceFallbackApplication, resources, nullptr);
    }

    CTZ2Control* Control(int64_t id) const
    {
        for (CTZ2Control* c : panel.controls)
            if (int64_t(uint32_t(c->GetControlId())) == id) return c;
        return nullptr;
    }
    int32_t Click(int64_t id)
    {
        gCPoint at{1, 1};
        return panel.OnMessage(kMsgControlReleased, Control(id), gMessageValue(&at), 1);
    }
    int32_t Key(int32_t key)
    {
        CWidget* handled = nullptr;
        return CTZ3LayerTransformPanel::OnKeyDown(gMessageValue(&panel), panel.root, &handled, key);
    }
    // A drag's result as the canvas leaves it in the renderer, then recorded as after a press.
    void Drag(float dx)
    {
        renderer.transform.x += dx;
        panel.PushHistory(0);
    }
    bool Captured() const
    {
        for (int32_t i = 0; i < s.backdrop->captureStack.Count(); ++i)
            if (s.backdrop->captureStack.GetAt(i) == panel.root) return true;
        return false;
    }

    static constexpr int32_t kToolBrush = 4901;
    BackdropStage s;
    gCStream* resources = gGetResourceFallbackFile(kResourceFallbackApplication);
    gCResIndex index;
    CTZ3Renderer renderer;
    CCanvas canvas;
    PanelProbe panel;
    float layerVisible = 1.0f;
    std::vector<LayerValueRecord> visibilitySet;
    std::vector<float> targets;
    std::vector<int64_t> ends;
};

TEST_F(LayerTransformPanelTest, BuildsItsButtonsFromTheResource)
{
    std::vector<int64_t> ids;
    for (CTZ2Control* c : panel.controls) ids.push_back(int64_t(uint32_t(c->GetControlId())));
    const std::vector<int64_t> expected{51726, 51727, 51728, 3000000009, 3000000010, 3000000106, 3000000107, 53250};
    EXPECT_EQ(ids, expected);
    ASSERT_NE(panel.moreButton, nullptr);
    EXPECT_EQ(panel.moreButton->GetControlId(), 53250);
    // The labels stop before the shortcut mark.
    auto* undo = Control(3000000106)->GetWidget()->GetChild(0);
    ASSERT_NE(undo, nullptr);
    EXPECT_GE(Control(3000000106)->GetWidget()->GetWidth(), 60);
}

TEST_F(LayerTransformPanelTest, OpeningShowsAHiddenLayerSelectsMoveAndPointsTheToolsAtIt)
{
    layerVisible = 0.0f;
    ASSERT_EQ(panel.Show(0, 0, 2, nullptr), kResultSuccess);
    EXPECT_TRUE(panel.IsShown());
    ASSERT_EQ(visibilitySet.size(), 1u);
    EXPECT_EQ(visibilitySet[0].index, 2);
    EXPECT_EQ(visibilitySet[0].floatValue, 1.0f);
    EXPECT_EQ(s.backbone.ToolsSelected(), std::vector<int64_t>{kToolMove});
    EXPECT_EQ(targets, std::vector<float>{2.0f});
    EXPECT_EQ(panel.previousTool, kToolBrush);
    EXPECT_EQ(panel.history.Count(), 1);
    EXPECT_EQ(panel.historyIndex, 0);
    EXPECT_TRUE(Captured());
    // The controller tells the interface which tool it selected; the move button shows pressed.
    EXPECT_EQ(panel.OnMessage(kMsgToolSelected, &s.backbone, kToolMove, 1), kResultSuccess);
    EXPECT_EQ(Control(51726)->GetState(), kPressHeldHighlighted);
    EXPECT_EQ(Control(51727)->GetState(), kPressIdle);
    // Undo right after opening does nothing and shows unavailable.
    EXPECT_EQ(Control(3000000106)->GetWidget()->GetChild(0)->GetOpacity(), 75);
    EXPECT_EQ(panel.StepHistory(1), kResultSuccess);
    EXPECT_EQ(panel.historyIndex, 0);
}

TEST_F(LayerTransformPanelTest, AVisibleLayerAndEveryLayerAreLeftAsTheyAre)
{
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    (void)panel.Hide(0, 0, 0);
    layerVisible = 0.0f;
    ASSERT_EQ(panel.Show(0, 0, -1, nullptr), kResultSuccess);
    EXPECT_TRUE(visibilitySet.empty());
}

TEST_F(LayerTransformPanelTest, HistoryStepsBackAndForthAndANewChangeDropsTheRedoTail)
{
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    Drag(10.0f);
    Drag(5.0f);
    ASSERT_EQ(panel.history.Count(), 3);
    EXPECT_EQ(Control(3000000106)->GetWidget()->GetChild(0)->GetOpacity(), 150);
    EXPECT_EQ(Control(3000000107)->GetWidget()->GetChild(0)->GetOpacity(), 75);

    EXPECT_EQ(Click(3000000106), kResultSuccess);
    EXPECT_EQ(renderer.transform.x, 10.0f);
    EXPECT_EQ(Key(26), kResultSuccess); // Ctrl+Z
    EXPECT_EQ(renderer.transform.x, 0.0f);
    EXPECT_EQ(panel.historyIndex, 0);
    EXPECT_EQ(Control(3000000107)->GetWidget()->GetChild(0)->GetOpacity(), 150);
    EXPECT_EQ(Click(3000000107), kResultSuccess);
    EXPECT_EQ(renderer.transform.x, 10.0f);
    // A change after an undo: the redo state goes.
    Drag(1.0f);
    EXPECT_EQ(panel.history.Count(), 3);
    EXPECT_EQ(panel.historyIndex, 2);
    EXPECT_EQ(panel.history[2].x, 11.0f);
    EXPECT_EQ(Key(25), kResultSuccess); // Ctrl+Y at the end: nothing
    EXPECT_EQ(renderer.transform.x, 11.0f);
}

TEST_F(LayerTransformPanelTest, HTwiceFlipsBackAndLeavesThreeStates)
{
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    EXPECT_EQ(Key('H'), kResultSuccess);
    EXPECT_EQ(renderer.transform.flag0, 1);
    EXPECT_EQ(Key('h'), kResultSuccess);
    EXPECT_EQ(renderer.transform.flag0, 0);
    EXPECT_EQ(panel.history.Count(), 3);
    EXPECT_EQ(Key('v'), kResultSuccess);
    EXPECT_EQ(renderer.transform.flag1, 1);
    EXPECT_EQ(panel.OnMenuItem(3000000393), kResultSuccess);
    EXPECT_EQ(renderer.transform.flag0, 1);
    EXPECT_EQ(panel.history.Count(), 5);
}

TEST_F(LayerTransformPanelTest, ZWithoutControlChoosesZoomAndYWithoutControlDoesNothing)
{
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    Drag(4.0f);
    s.backbone.log.clear();
    EXPECT_EQ(Key('z'), kResultSuccess);
    EXPECT_EQ(s.backbone.ToolsSelected(), std::vector<int64_t>{kToolZoom});
    EXPECT_EQ(renderer.transform.x, 4.0f);
    EXPECT_EQ(Key('R'), kResultSuccess);
    EXPECT_EQ(Key('m'), kResultSuccess);
    EXPECT_EQ(s.backbone.ToolsSelected(), (std::vector<int64_t>{kToolZoom, kToolRotate, kToolMove}));
    s.HoldKey(platform::kVkControl);
    EXPECT_EQ(Key('Z'), kResultSuccess);
    EXPECT_EQ(renderer.transform.x, 0.0f);
    s.HoldKey(platform::kVkControl, false);
    EXPECT_EQ(Key('y'), kResultSuccess);
    EXPECT_EQ(renderer.transform.x, 0.0f);
    s.HoldKey(platform::kVkControl);
    EXPECT_EQ(Key('Y'), kResultSuccess);
    EXPECT_EQ(renderer.transform.x, 4.0f);
    s.HoldKey(platform::kVkControl, false);
}

// Keys change the history without a click that would redraw the panel: a label that changes
// availability is painted at once, not left waiting in the window's pending area.
TEST_F(LayerTransformPanelTest, KeysRedrawTheUndoAndRedoLabelsAtOnce)
{
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    s.backdrop->EnableFlush();
    s.backdrop->Flush();
    ASSERT_EQ(s.backdrop->dirtyRegion.rects.Count(), 0);
    for (const int32_t key : {int32_t('H'), int32_t('V'), 26}) { // H, V, Ctrl+Z
        EXPECT_EQ(Key(key), kResultSuccess);
        EXPECT_EQ(s.backdrop->dirtyRegion.rects.Count(), 0) << key;
    }
    EXPECT_EQ(Control(3000000106)->GetWidget()->GetChild(0)->GetOpacity(), 150);
    EXPECT_EQ(Control(3000000107)->GetWidget()->GetChild(0)->GetOpacity(), 150);
}

TEST_F(LayerTransformPanelTest, ClosingAppliesOnlyWithOkAndGivesTheCanvasBack)
{
    struct Case {
        int32_t key;      // 0: the button
        int64_t button;
        int64_t signal;
    };
    const Case cases[] = {{13, 0, 1}, {27, 0, 0}, {0, 3000000009, 0}, {0, 3000000010, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(panel.Show(0, 0, 1, nullptr), kResultSuccess);
        Drag(3.0f);
        s.backbone.log.clear();
        targets.clear();
        ends.clear();
        if (c.key) EXPECT_EQ(Key(c.key), kResultSuccess);
        else EXPECT_EQ(Click(c.button), kResultSuccess);
        EXPECT_FALSE(panel.IsShown()) << c.key << " " << c.button;
        EXPECT_EQ(ends, std::vector<int64_t>{c.signal});
        EXPECT_EQ(targets, std::vector<float>{-2.0f});
        EXPECT_EQ(s.backbone.ToolsSelected(), std::vector<int64_t>{kToolBrush});
        EXPECT_EQ(panel.history.Count(), 0);
        EXPECT_FALSE(Captured());
        renderer.ResetTransform();
    }
}

TEST_F(LayerTransformPanelTest, ClosingBringsTheHiddenPanesBack)
{
    CTZ2Pane* toolbox = s.backdrop->toolbox;
    ASSERT_NE(toolbox, nullptr);
    ASSERT_TRUE(toolbox->IsShown());
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    EXPECT_FALSE(toolbox->IsShown());
    EXPECT_GT(s.backdrop->hiddenPanes.Count(), 0);
    EXPECT_EQ(Key(27), kResultSuccess);
    // They come back with their fade; none is left waiting.
    EXPECT_EQ(s.backdrop->hiddenPanes.Count(), 0);
}

TEST_F(LayerTransformPanelTest, APanelThatCannotHideThePanesLeavesToolAndTargetAsTheyWere)
{
    RefusingBackdrop refusing;
    gSetBackdropTarget(&refusing);
    EXPECT_EQ(panel.Show(0, 0, 3, nullptr), kResultCreateFailed);
    gSetBackdropTarget(s.backdrop);
    EXPECT_FALSE(panel.IsShown());
    EXPECT_FALSE(Captured());
    EXPECT_EQ(s.backbone.ToolsSelected(), (std::vector<int64_t>{kToolMove, kToolBrush}));
    EXPECT_EQ(targets, (std::vector<float>{3.0f, -2.0f}));
    EXPECT_EQ(panel.history.Count(), 0);
}

TEST_F(LayerTransformPanelTest, TheTabDragAndAResizeKeepThePanelInsideTheWindow)
{
    const int32_t w = s.backdrop->GetWidth();
    const int32_t h = s.backdrop->GetHeight();
    const int32_t tabWidth = panel.tab->GetWidth();
    const int32_t height = panel.root->GetHeight();
    struct Case {
        gCPoint at;
        gCPoint expected;
    };
    const Case cases[] = {
        {{-40, -7}, {0, 0}},
        {{w, h}, {w - (tabWidth + 3), h - height}},
        {{w - tabWidth - 3, 10}, {w - tabWidth - 3, 10}},
        {{w - tabWidth - 2, h - height + 1}, {w - tabWidth - 3, h - height}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel.ClampPosition(c.at, w, h), c.expected) << c.at.x << "," << c.at.y;
        ASSERT_EQ(panel.root->SetPositionPoint(c.at, 0), kResultSuccess);
        ASSERT_EQ(panel.OnLayout({w, h}, 0), kResultSuccess);
        EXPECT_EQ(panel.root->GetPosition(), c.expected);
    }
}

// The tab drags of the panel and of the toolbox beside it run from where the press went down on the
// tab, though the pointer's large first move came before the press was handled, to where the button
// came up after the drag's last look at the pointer.
TEST_F(LayerTransformPanelTest, TabDragsRunFromThePressToTheRelease)
{
    auto* toolbox = dynamic_cast<CTZ3Toolbox*>(s.backdrop->toolbox);
    ASSERT_NE(toolbox, nullptr);
    struct Case {
        const char* what;
        CTZ2Pane* pane;
        CWidgetPointProc press;
        gCPoint from; // where the pane's root starts
        gCPoint by;   // the way of the pointer, and of the pane (the toolbox goes sideways only)
    };
    const Case cases[] = {
        {"transform panel", &panel, &CTZ3LayerTransformPanel::OnTabPress, {300, 300}, {-60, -30}},
        {"toolbox", toolbox, &CTZ3Toolbox::OnToolboxTabPress, {400, toolbox->root->GetPosition().y}, {60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.pane->root->SetPositionPoint(c.from, 0), kResultSuccess);
        CWidget* tab = c.pane->tab;
        const gCPoint local{tab->GetWidth() / 2, tab->GetHeight() / 2};
        gCPoint press = local;
        tab->LocalToScreenPoint(press);
        auto at = [&](int32_t sixths) { return press + gCPoint{c.by.x * sixths / 6, c.by.y * sixths / 6}; };
        tztest::PaneApp& app = s.stage.app;
        app.index = 0;
        app.steps = {{at(4).x, at(4).y, true}, {at(5).x, at(5).y, true}, {at(6).x, at(6).y, false}};
        CWidget* handled = nullptr;
        EXPECT_EQ(c.press(gMessageValue(c.pane), tab, &handled, &local), kResultSuccess);
        EXPECT_EQ(c.pane->root->GetPosition().x, c.from.x + c.by.x);
        if (c.by.y != 0) {
            EXPECT_EQ(c.pane->root->GetPosition().y, c.from.y + c.by.y);
        }
    }
}

TEST_F(LayerTransformPanelTest, ActualSizeBracketsTheZoomAndLeavesTheTransform)
{
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    Drag(2.0f);
    s.backbone.log.clear();
    EXPECT_EQ(panel.OnMenuItem(3000000392), kResultSuccess);
    EXPECT_EQ(s.backbone.Messages(), (std::vector<uint32_t>{kMsgViewChange, kMsgZoom, kMsgViewChange}));
    EXPECT_EQ(s.backbone.log[0].value, 0);
    EXPECT_EQ(s.backbone.log[2].value, 1);
    EXPECT_EQ(renderer.transform.x, 2.0f);
    EXPECT_EQ(panel.history.Count(), 2);
}

TEST_F(LayerTransformPanelTest, TheBackdropMakesThePanelOnFirstUseAndShowsIt)
{
    ASSERT_EQ(s.backdrop->layerTransformPanel, nullptr);
    EXPECT_EQ(s.backdrop->ShowLayerTransformPanel(0), kResultSuccess);
    CTZ2Pane* made = s.backdrop->layerTransformPanel;
    ASSERT_NE(dynamic_cast<CTZ3LayerTransformPanel*>(made), nullptr);
    EXPECT_EQ(made->root->parent, s.backdrop);
    // Shown once its fade has run.
    for (int32_t tick = 0; tick < 100 && !made->IsShown(); ++tick) {
        s.stage.clock.Advance(20);
        (void)s.backdrop->DispatchHeartbeat();
    }
    EXPECT_TRUE(made->IsShown());
    EXPECT_EQ(made->root->GetPosition().y, s.backdrop->GetHeight() - (made->root->GetHeight() + 20));
    EXPECT_EQ(made->Hide(0, 0, 0), kResultSuccess);
    // Made once: the second request shows the same panel.
    EXPECT_EQ(s.backdrop->ShowLayerTransformPanel(0), kResultSuccess);
    EXPECT_EQ(s.backdrop->layerTransformPanel, made);
    EXPECT_EQ(made->Hide(0, 0, 0), kResultSuccess);
}

// A step through the history redraws the painting's whole place in the view, wherever it lies.
TEST_F(LayerTransformPanelTest, AHistoryStepRedrawsThePaintingsPlaceInTheView)
{
    RecordingRoot viewRoot{800, 600};
    canvas.view = AddWidget(&viewRoot, gCRect{0, 0, 800, 600});
    canvas.width = 200;
    canvas.height = 100;
    canvas.canvasRect = {150, 120, 550, 320};
    canvas.zoom = 2.0f;
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    Drag(6.0f);
    viewRoot.dirty.clear();
    ASSERT_EQ(panel.StepHistory(1), kResultSuccess);
    ASSERT_FALSE(viewRoot.dirty.empty());
    EXPECT_EQ(viewRoot.dirty.back(), canvas.canvasRect);
    viewRoot.dirty.clear();
    ASSERT_EQ(panel.ToggleFlip(0, 0), kResultSuccess);
    ASSERT_FALSE(viewRoot.dirty.empty());
    EXPECT_EQ(viewRoot.dirty.back(), canvas.canvasRect);
    (void)panel.Hide(0, 0, 0);
    canvas.view = nullptr;
}

// What the view shows of the painting: the canvas's drawing of the view over the painting's place.
std::vector<uint32_t> ViewPixels(CCanvas& canvas)
{
    const gCRect area = canvas.canvasRect;
    CImage target(area.right, area.bottom);
    (void)CCanvas::OnDraw(gMessageValue(&canvas), canvas.view, &area, &target, 255);
    CImNav nav(&target, nullptr);
    std::vector<uint32_t> pixels;
    for (int32_t y = area.top; y < area.bottom; ++y)
        pixels.insert(pixels.end(), nav.Row(y) + area.left, nav.Row(y) + area.right);
    return pixels;
}

std::vector<uint32_t> ImagePixels(CImage* image)
{
    CImNav nav(image, nullptr);
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < nav.height; ++y) pixels.insert(pixels.end(), nav.Row(y), nav.Row(y) + nav.width);
    return pixels;
}

// The pen of a held drag: its button follows the pointer script, which moves on with each heartbeat
// tick. A drag that reads it many times without a tick would wait for ever for the script: it sees
// the button let go instead, and the stage notes the stall.
class BoundedPen : public gCTablet {
public:
    bool IsButtonDown() override
    {
        if (++readsSinceTick > kMostReadsPerTick) {
            stalled = true;
            return false;
        }
        return gCTablet::IsButtonDown();
    }
    void Ticked() { readsSinceTick = 0; }

    static constexpr int32_t kMostReadsPerTick = 1000;
    int32_t readsSinceTick = 0;
    bool stalled = false;
};

// A painting shown at a quarter of its size in a view of the window, the move tool on the layer the
// panel opened on and the panel shown on it, for held drags run as the program runs them: a press
// outside the panel goes through the backdrop's capture to the canvas, whose move drag captures the
// view and follows the pointer. Whichever way a test ends, the panel closes on this painting and gets
// the fixture's back.
struct HeldDragStage {
    static constexpr int32_t kW = 240;
    static constexpr int32_t kH = 180;
    static void Paint(testsupport::RenderCanvas& r)
    {
        CLayer* bottom = static_cast<CLayer*>(r.Add(kLayerKindPaint));
        CLayer* top = static_cast<CLayer*>(r.Add(kLayerKindPaint));
        testsupport::RenderCanvas::Fill(bottom, {10, 20, 200, 90}, 0xFF2050A0u, 800, 30);
        testsupport::RenderCanvas::Fill(top, {40, 50, 90, 170}, 0xFF10A040u, 1500, 200);
        testsupport::RenderCanvas::Fill(top, {120, 30, 230, 60}, 0xC0E02060u, 300);
    }

    explicit HeldDragStage(LayerTransformPanelTest& test) : t(test), c(painting.canvas)
    {
        Paint(painting);
        c.image = new CImage(kW, kH); // the canvas's own, as the program's
        CWidget* view = AddWidget(t.s.backdrop, gCRect{0, 0, 600, 400});
        EXPECT_NE(view, nullptr);
        if (!view) return;
        c.view = view;
        c.zoom = 0.25f;
        c.canvasRect = {100, 100, 160, 145};
        host.renderer = &painting.renderer;
        host.tablet = &pen;
        c.SetHost(&host);
        EXPECT_EQ(move->SetProperty(kTextTransformTarget, 1.0f), 0); // the layer the panel opened on
        c.currentTool = move.get();
        t.panel.canvas = &c;
        t.panel.renderer = &painting.renderer;
        EXPECT_EQ(painting.renderer.RenderCanvas(c.image, &c, 1, kRenderAllChecker, nullptr, 0), 0);
        ready = t.panel.Show(0, 0, 1, nullptr) == kResultSuccess;
        EXPECT_TRUE(ready);
    }
    ~HeldDragStage()
    {
        EXPECT_FALSE(pen.stalled) << "the drag read the button " << BoundedPen::kMostReadsPerTick
                                  << " times without ticking the heartbeat";
        if (t.panel.IsShown()) (void)t.panel.Hide(0, 0, 0);
        t.panel.canvas = &t.canvas;
        t.panel.renderer = &t.renderer;
        c.view = nullptr;
    }

    LayerTransformPanelTest& t;
    testsupport::RenderCanvas painting{kW, kH};
    CCanvas& c;
    testsupport::CanvasHostDouble host;
    BoundedPen pen;
    std::unique_ptr<CToolBase> move = gCreateTool(kToolMove);
    bool ready = false;
};

// A held drag: the pointer rests with the button held after three moves while the drag loop ticks
// the heartbeat (the clock moving on). Some 300 ms into the rest the view shows the exact preview:
// the painting with the move applied to the layer, rendered whole.
TEST_F(LayerTransformPanelTest, APointerAtRestGetsTheWholePreview)
{
    constexpr int32_t kW = HeldDragStage::kW;
    constexpr int32_t kH = HeldDragStage::kH;
    HeldDragStage stage(*this);
    ASSERT_TRUE(stage.ready);
    testsupport::RenderCanvas& painting = stage.painting;
    CCanvas& c = stage.c;
    const auto paint = HeldDragStage::Paint;

    // Screen points (the window at the screen's origin): the press, three moves, then a rest.
    tztest::PaneApp& app = s.stage.app;
    app.steps = {{120, 110, true}, {124, 111, true}, {131, 113, true}, {140, 118, true}};
    const size_t rested = app.steps.size();
    const tztest::PanePointerStep resting = app.steps.back();
    app.steps.resize(rested + 200, resting);
    std::vector<uint32_t> shownAtRest;
    std::vector<uint32_t> imageAtRest;
    uint32_t restStart = 0;
    app.onTick = [&] {
        stage.pen.Ticked();
        // A pass of the drag loop takes time; the window's heartbeat goes through the capture stack.
        s.stage.clock.Advance(5);
        EXPECT_EQ(s.backdrop->DispatchHeartbeat(), 0);
        if (app.index == rested) restStart = s.stage.clock.Milliseconds();
        if (shownAtRest.empty() && restStart != 0 && s.stage.clock.Milliseconds() - restStart >= 300) {
            shownAtRest = ViewPixels(c);
            imageAtRest = ImagePixels(c.image);
        }
    };
    CWidget* handled = nullptr;
    const gCPoint press{120, 110};
    const int32_t pressed = s.backdrop->DispatchLButtonDown(&handled, &press);
    app.onTick = nullptr;
    ASSERT_EQ(pressed, kResultSuccess);
    ASSERT_FALSE(shownAtRest.empty()) << "the drag ended before the pointer had rested 300 ms";

    // The same painting with the move applied to the layer, rendered whole, and the view drawing it.
    float record[6];
    painting.renderer.GetLayerRecord(record);
    EXPECT_NE(record[2], 0.0f);
    testsupport::RenderCanvas applied(kW, kH);
    paint(applied);
    ASSERT_EQ(applied.Paint(1)->Transform(record, kW, kH), 0);
    ASSERT_EQ(applied.Render(kRenderAllChecker), 0);
    const std::vector<uint32_t> exact = ImagePixels(&applied.output);
    int32_t differing = 0;
    for (size_t i = 0; i < exact.size(); ++i) differing += imageAtRest[i] != exact[i];
    EXPECT_EQ(differing, 0) << "pixels of the canvas image";
    CImage* own = c.image;
    c.image = &applied.output;
    painting.renderer.ClearTransformPreview();
    const std::vector<uint32_t> expected = ViewPixels(c);
    c.image = own;
    EXPECT_TRUE(expected != std::vector<uint32_t>(expected.size(), 0u)) << "the view drew nothing";
    EXPECT_TRUE(shownAtRest == expected) << "the view did not show the exact preview";
}

// A pointer held still costs no processor time: the drag sleeps until the rest is long enough for the
// exact preview, ticks once for it, and then sleeps until input comes. With less than the whole
// painting in view, that tick shows the part in view exact (the coarse picture gone, the preview still rough)
// and the very next one makes the rest of the cells, before the drag sleeps again.
TEST_F(LayerTransformPanelTest, AHeldPointerAtRestSleepsUntilThePreviewIsDue)
{
    struct Case {
        const char* name;
        gCRect canvasRect; // where the painting lies in the view, at a quarter
        bool viewFirst;
    };
    const Case cases[] = {
        {"the whole painting in view", {100, 100, 160, 145}, false},
        {"the lower right of the painting in view", {-30, -20, 30, 25}, true},
        {"all but the painting's top left corner in view", {-8, -6, 52, 39}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldDragStage stage(*this);
        ASSERT_TRUE(stage.ready);
        stage.c.canvasRect = c.canvasRect;
        tztest::PaneApp& app = s.stage.app;
        app.index = 0;
        app.steps = {{120, 110, true}, {124, 111, true}, {131, 113, true}, {140, 118, true}};
        const size_t rested = app.steps.size();
        app.steps.resize(rested + 20, app.steps.back());
        platform::FakeClock& clock = s.stage.clock;
        // The panes' own animations (the panel's showing among them) have come to rest.
        clock.Advance(60000);
        ASSERT_FALSE(gCAnimated::AnyMoving(clock.Milliseconds()));
        CTZ3Renderer& renderer = stage.painting.renderer;
        uint32_t restStart = 0;
        uint32_t viewExactAt = 0;
        uint32_t wholeAt = 0;
        bool roughWithTheViewExact = false;
        int32_t ticksInFirstSecond = 0;
        app.onTick = [&] {
            stage.pen.Ticked();
            EXPECT_EQ(s.backdrop->DispatchHeartbeat(), 0);
            if (app.index == rested) restStart = clock.Milliseconds();
            if (restStart == 0) return;
            if (clock.Milliseconds() - restStart < 1000) ++ticksInFirstSecond;
            int32_t factor = 0;
            if (viewExactAt == 0 && renderer.CoarsePicture(&factor) == nullptr) {
                viewExactAt = clock.Milliseconds();
                roughWithTheViewExact = renderer.IsTransformPreviewRough();
            }
            if (wholeAt == 0 && !renderer.IsTransformPreviewRough()) wholeAt = clock.Milliseconds();
        };
        CWidget* handled = nullptr;
        const gCPoint press{120, 110};
        ASSERT_EQ(s.backdrop->DispatchLButtonDown(&handled, &press), kResultSuccess);
        app.onTick = nullptr;
        ASSERT_NE(restStart, 0u);
        ASSERT_NE(viewExactAt, 0u) << "the view never showed the exact preview";
        ASSERT_NE(wholeAt, 0u) << "the preview never became whole";
        // The steps before the rest were rough (coarse, at a quarter).
        EXPECT_GE(viewExactAt - restStart, CTZ3LayerTransformPanel::kRestMilliseconds);
        EXPECT_LE(viewExactAt - restStart, CTZ3LayerTransformPanel::kRestMilliseconds + 20);
        EXPECT_EQ(roughWithTheViewExact, c.viewFirst) << "the part in view and the rest";
        EXPECT_LE(wholeAt - viewExactAt, 20u) << "the rest waited for another rest";
        // The tick that starts the rest, the ones for the exact preview, and none while nothing is due.
        EXPECT_LE(ticksInFirstSecond, c.viewFirst ? 4 : 3);
    }
}

// A press the program takes only once the pointer has moved on (a busy moment): the layer follows
// the pointer from where the button went down, not from where the pointer was when the press was
// handled. A move keeps the whole way; a turn of 10 degrees and then two of 10 keeps all 30.
TEST_F(LayerTransformPanelTest, ADragCountsFromWhereTheButtonWentDown)
{
    // The turn goes about the painting's centre in the view, (130, 122.5), 200 pixels out.
    const gCFPoint pivot{130.0f, 122.5f};
    auto at = [&](double degrees) {
        return gCPoint{int32_t(std::lround(pivot.x + 200.0 * std::cos(degrees * M_PI / 180.0))),
                       int32_t(std::lround(pivot.y + 200.0 * std::sin(degrees * M_PI / 180.0)))};
    };
    auto angle = [&](gCPoint p) { return std::atan2(float(p.y) - pivot.y, float(p.x) - pivot.x); };
    struct Case {
        const char* what;
        int32_t tool;
        std::vector<gCPoint> way; // the press, then the pointer as the drag finds it
        int32_t field;            // of the layer record
        float want;
    };
    const std::vector<gCPoint> turn{at(0), at(10), at(20), at(30)};
    const Case cases[] = {
        {"move", kToolMove, {{120, 110}, {132, 110}, {150, 110}, {180, 110}}, 2, 240.0f}, // 60 view pixels at a quarter
        {"turn", kToolRotate, turn, 0, (angle(turn.back()) - angle(turn.front())) / 6.2831855f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldDragStage stage(*this);
        ASSERT_TRUE(stage.ready);
        std::unique_ptr<CToolBase> tool = gCreateTool(c.tool);
        ASSERT_EQ(tool->SetProperty(kTextTransformTarget, 1.0f), 0);
        stage.c.currentTool = tool.get();
        tztest::PaneApp& app = s.stage.app;
        app.index = 0;
        app.steps.clear();
        for (size_t i = 1; i < c.way.size(); ++i) app.steps.push_back({c.way[i].x, c.way[i].y, true});
        app.steps.push_back({c.way.back().x, c.way.back().y, false});
        CWidget* handled = nullptr;
        const gCPoint press = c.way.front();
        ASSERT_EQ(s.backdrop->DispatchLButtonDown(&handled, &press), kResultSuccess);
        stage.c.currentTool = stage.move.get();
        float record[6];
        stage.painting.renderer.GetLayerRecord(record);
        EXPECT_NEAR(record[c.field], c.want, 1e-5f);
        EXPECT_NEAR(c.want, c.tool == kToolRotate ? 1.0f / 12.0f : 240.0f, 1e-3f); // the way is what it says
        if (c.tool == kToolMove) {
            EXPECT_EQ(record[3], 0.0f);
        }
    }
}

// Every row of the more button's menu is a handled choice: the popup manager passes the panel's
// answer on, and a non-zero one reads as a failed command.
TEST_F(LayerTransformPanelTest, EveryRowOfTheMoreMenuAnswersHandled)
{
    const struct {
        const char* name;
        int64_t item;
    } rows[] = {{"zoom in", 3000000390},
                {"zoom out", 3000000391},
                {"actual size", 3000000392},
                {"flip horizontally", 3000000393},
                {"flip vertically", 3000000394}};
    ASSERT_EQ(panel.Show(0, 0, 0, nullptr), kResultSuccess);
    CTZ2PopupManager* popups = s.backdrop->popupManager;
    ASSERT_NE(popups, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Click(53250), kResultSuccess);
        ASSERT_EQ(popups->GetOpenCount(), 1);
        EXPECT_EQ(popups->OnMessage(kMsgPopupItemChosen, popups->GetOpenMenu(0), row.item, 1), kResultSuccess);
        EXPECT_FALSE(popups->IsOpen());
    }
    EXPECT_EQ(renderer.transform.flag0, 1);
    EXPECT_EQ(renderer.transform.flag1, 1);
}

} // namespace
