/*
 * Tests the paper controls pane against the real document controller. PaperStage compiles a few
 * shipped resource sections into a temporary resource file, installs that file as the application
 * resource fallback, and makes a backdrop the main window. ThreeLayerBackbone builds a three-layer
 * painting on the real controller and can refuse the paper exchange command. Each fixture test
 * creates the pane, opens it on a layer with a recording owner, and drives it with Enter, Escape
 * or direct messages. The tests check the layout arithmetic, that edits reach only the opened
 * layer and only after confirming, the report on a refusal, and the grain sign toggle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/paper/CTZ2PaperControls.h"
#include "tests/app/ui/paper/PaperPaneRouting.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageResourceCache.h"
#include "tests/app/ui/panes/PromptKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/WidgetTrees.h"

namespace {

// Error boxes are recorded as "code text".
class RecordingApp : public tztest::PaneApp {
public:
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        // Code and text are joined by one space, giving entries such as "5 The paper could not be
        // applied to the layer.".
        errors.push_back(std::to_string(code) + " " + detail.ToUtf8());
        return 0;
    }
    std::vector<std::string> errors;
};

// The pane stage of the pane tests, with an application that records its error boxes.
class PaperStage {
public:
    PaperStage(int32_t w, int32_t h)
    {
        // Only these sections are compiled, so the pane sees just the controls, dial, paper panes
        // and settings pane resources.
        const std::string source = tztest::ShippedResourceSections(
            {"Controls", "Dial and radial selector", "Paper panes", "Paper settings pane"});
        const tzres::CompileResult compiled = tzres::CompileResourceSource(source, "panes.res.txt", ".");
        EXPECT_TRUE(compiled.ok) << compiled.error;
        // The compiled bytes are written into the temporary folder, and the file stays open as the
        // resource fallback until the destructor detaches it.
        const gCFRef ref(gCString::FromUtf8(folder_.Put("panes.grf", compiled.bytes)));
        EXPECT_EQ(file_.Open(&ref, gCFile::kAccessRead), 0);
        gSetResourceFallback(kResourceFallbackApplication, &file_, nullptr);
        EXPECT_EQ(gBuildImageFileTypes(), 0);
        gClearImageResourceCache();
        tztest::LoadShippedTexts(app, {"Paper panes", "Paper settings pane"});

        // The window takes ownership of the backdrop, which is why the destructor only detaches
        // it.
        backdrop = new tztest::PaneBackdrop(w, h);
        backdrop->animations = 0;
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
    }
    ~PaperStage()
    {
        // Teardown runs in roughly the reverse order of set-up. It detaches the window and
        // resource fallback, then clears the image cache and file type tables the constructor
        // built.
        backdrop->rolloverWidget = nullptr;
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        gClearImageResourceCache();
        gFreeFileTypeTables();
    }
    PaperStage(const PaperStage&) = delete;
    PaperStage& operator=(const PaperStage&) = delete;

    int32_t Key(int32_t key)
    {
        CWidget* handledBy = nullptr;
        // Which widget handled the key is discarded; only the result is returned.
        return backdrop->DispatchKeyDown(&handledBy, key);
    }

    tztest::ShellServices services;
    // Time comes from a fake clock starting at 1000, installed as the clock service for the
    // stage's lifetime; the codecs are installed the same way. Each scope is declared after the
    // object it installs.
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    RecordingApp app;
    tztest::PresentingWindow window;
    tztest::PaneBackdrop* backdrop = nullptr; // owned by the window

private:
    tztest::TempDir folder_{"paper"};
    gCFile file_;
};

// The real document controller with a painting of three layers, layer 0 current; refuses the paper
// command with `refusePaper` when set.
class ThreeLayerBackbone : public CEKXBackbone {
public:
    explicit ThreeLayerBackbone(CWidget* view)
    {
        // Registered as the backbone target before any message is sent to it.
        gSetBackboneTarget(this);
        EXPECT_EQ(OnMessage(kMsgInitialiseBackbone, nullptr, 0, kMessageCommand), 0);
        // The canvas draws into the given view, the widget laid under the pane.
        if (CCanvas* canvas = GetCanvas()) canvas->view = view;
        CProjectInfo record(64, 48, gCString(u"paper"), gCString(), nullptr);
        EXPECT_EQ(OnMessage(kMsgNewPainting, nullptr, gMessageValue(&record), kMessageCommand), 0);
        // Two added layers, on top of the one the new painting has, make three.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(OnMessage(kMsgAddLayer, nullptr, 0, kMessageCommand), 0);
        int32_t first = 0;
        // Layer 0 is made current explicitly, so the confirm test can see the confirm move it.
        EXPECT_EQ(OnMessage(kMsgCurrentLayer, nullptr, gMessageValue(&first), kMessageCommand), 0);
        int32_t clean = 0;
        // The modified flag is cleared so that set-up does not count as an edit; the tests expect
        // 0 before a confirm and 1 after.
        EXPECT_EQ(OnMessage(kMsgDocumentModified, nullptr, gMessageValue(&clean), kMessageCommand), 0);
    }
    ~ThreeLayerBackbone() override { gSetBackboneTarget(nullptr); }

    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        // Only the command is refused; a query of the same message still passes through, which the
        // invert test relies on to read a layer's paper.
        if (message == kMsgExchangePaper && isCommand && refusePaper) return refusePaper;
        return CEKXBackbone::OnMessage(message, sender, value, isCommand);
    }

    uint32_t PaperColour(int32_t index)
    {
        // A layer that is missing or not a paint layer gives 0.
        CLayer* layer = CLayerManager::AsPaintLayer(GetCanvas()->GetLayers().GetLayer(index));
        return layer ? layer->GetPaperColour() : 0;
    }
    int32_t Current() { return GetCanvas()->GetCurrentLayerIndex(); }
    int32_t Modified()
    {
        // Stays -1 if the query does not write the flag.
        int32_t modified = -1;
        (void)OnMessage(kMsgDocumentModified, nullptr, gMessageValue(&modified), kMessageQuery);
        return modified;
    }

    int32_t refusePaper = 0;
};

class PaperControlsTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the stage, then the view on its backdrop, then the
    // document on that view, then the owner. The pane is created only after all of them exist.
    explicit PaperControlsTest(int32_t h = 900) : stage(1024, h)
    {
        pane = std::make_unique<tztest::StagedPane<CTZ2PaperControls>>();
        EXPECT_EQ(pane->Create(nullptr, nullptr), kResultSuccess);
    }

    // Opens the pane on a layer with the layer panel's stand-in as owner.
    void Open(int32_t layer)
    {
        // The layer index goes as the value itself, and the owner is the one that later receives
        // kMsgLayerPreviewReady.
        ASSERT_EQ(pane->Show(1, 1, layer, &owner), kResultSuccess);
        ASSERT_TRUE(pane->root->IsShown());
    }
    std::vector<int64_t> OwnerRedraws() const
    {
        std::vector<int64_t> layers;
        // Collects the layer index of each preview-ready message sent to the owner.
        for (const prompttest::Sent& s : owner.log)
            if (s.message == kMsgLayerPreviewReady) layers.push_back(s.value);
        return layers;
    }

    PaperStage stage;
    // The painting's view under the pane.
    CWidget* view = AddWidget<CWidget>(stage.backdrop, gCRect{0, 0, 1024, 900});
    ThreeLayerBackbone document{view};
    prompttest::Recorder owner;
    std::unique_ptr<tztest::StagedPane<CTZ2PaperControls>> pane;
};

TEST(PaperControlsRows, RowsFollowTheWindowHeight)
{
    struct Case {
        int32_t window, settings, bar, rows;
    };
    // (900 - 280 - 263) / 108 = 3; anything short of one row still shows one.
    for (const Case c : {Case{900, 200, 60, 3}, Case{600, 200, 60, 1}, Case{100, 200, 60, 1}, Case{975, 200, 60, 4},
                         Case{974, 200, 60, 3}, Case{975, 260, 0, 4}}) {
        EXPECT_EQ(CTZ2PaperControls::RowsForWindow(c.window, c.settings, c.bar), c.rows) << c.window;
    }
    // 477 is the paper box height the show test expects for three rows.
    EXPECT_EQ(CTZ2PaperControls::PaperBoxHeight(3), 477);
}

TEST_F(PaperControlsTest, PressesAndHoversReachEveryControl)
{
    Open(1);
    // No control may be missed by presses or by heartbeat events.
    EXPECT_EQ(papertest::UnreachableControls(*pane, eLButtonEvent | eHeartbeatEvent), std::vector<int32_t>{});
}

TEST_F(PaperControlsTest, ShowingCoversTheWindowAndStacksThePanels)
{
    // The settings box and the bar at the heights the rule is written for.
    ASSERT_EQ(pane->paperSettingsBox->SetHeight(200, 0), 0);
    ASSERT_EQ(pane->confirmBar->SetHeight(60, 0), 0);
    Open(1);
    EXPECT_EQ(pane->layerIndex, 1);
    EXPECT_EQ(pane->root->GetWidth(), 1024);
    EXPECT_EQ(pane->root->GetHeight(), 900);
    EXPECT_EQ(pane->paperBox->GetHeight(), 477);
    EXPECT_EQ(pane->paperRows, 3);
    // Three rows hold nine cells.
    EXPECT_EQ(pane->paperCells.Count(), 9);
    // Stack 477 + 200 + 60 + 30 = 767, centred: the box at 450 - 383.
    EXPECT_EQ(pane->paperBox->frameRect.top, 450 - 383);
    // Each panel starts 10 below the one above it.
    EXPECT_EQ(pane->paperSettingsBox->frameRect.top, pane->paperBox->frameRect.bottom + 10);
    EXPECT_EQ(pane->confirmBar->frameRect.top, pane->paperSettingsBox->frameRect.bottom + 10);
    // While shown, the pane holds the backdrop's top capture.
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), pane->root);

    // Hiding gives the capture and the large image up.
    ASSERT_EQ(stage.Key(27), kResultSuccess);
    EXPECT_FALSE(pane->root->IsShown());
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), nullptr);
    // The hidden root shrinks to width 1, and the preview canvas is released.
    EXPECT_EQ(pane->root->GetWidth(), 1);
    EXPECT_EQ(pane->previewCanvas, nullptr);
}

TEST_F(PaperControlsTest, ShowingReadsTheLayersPaper)
{
    CCanvasInfo paper;
    paper.colour = int32_t(0xFF112233u);
    // The paper record travels in the sender slot and the layer index in the value, so this writes
    // the colour onto layer 2.
    ASSERT_EQ(document.OnMessage(kMsgExchangePaper, reinterpret_cast<gCCmdTarget*>(&paper), 2, kMessageCommand), 0);
    Open(2);
    EXPECT_EQ(uint32_t(pane->paper->colour), 0xFF112233u);
    ASSERT_EQ(stage.Key(27), kResultSuccess);
    Open(0);
    // Reopening on layer 0 loads that layer's own paper, not what layer 2 showed.
    EXPECT_NE(uint32_t(pane->paper->colour), 0xFF112233u);
}

TEST_F(PaperControlsTest, ConfirmingAppliesToTheLayerItWasOpenedOn)
{
    Open(2);
    pane->paper->colour = int32_t(0xFFC08040u);
    ASSERT_EQ(stage.Key(13), kResultSuccess);

    EXPECT_FALSE(pane->root->IsShown());
    // Confirming makes the opened layer current, moving it from 0 to 2.
    EXPECT_EQ(document.Current(), 2);
    EXPECT_EQ(document.PaperColour(2), 0xFFC08040u);
    EXPECT_NE(document.PaperColour(0), 0xFFC08040u);
    EXPECT_EQ(document.Modified(), 1);
    // The owner is told exactly once to redraw the preview of layer 2.
    EXPECT_EQ(OwnerRedraws(), (std::vector<int64_t>{2}));
    EXPECT_TRUE(stage.app.errors.empty());
}

TEST_F(PaperControlsTest, CancellingChangesNothing)
{
    const uint32_t before = document.PaperColour(1);
    // Escape, then a release on the bar's left half.
    for (int pass = 0; pass < 2; ++pass) {
        Open(1);
        pane->paper->colour = int32_t(0xFF0000FFu);
        pane->paper->grainAmount = -0.75f;
        if (pass == 0) ASSERT_EQ(stage.Key(27), kResultSuccess);
        else ASSERT_EQ(pane->Hide(1, 1, 0), kResultSuccess); // what the bar's left half runs
        EXPECT_FALSE(pane->root->IsShown()) << pass;
    }
    EXPECT_EQ(document.PaperColour(1), before);
    EXPECT_EQ(document.Current(), 0);
    EXPECT_EQ(document.Modified(), 0);
    EXPECT_TRUE(OwnerRedraws().empty());
}

TEST_F(PaperControlsTest, ARefusedPaperIsReportedAndThePaneStaysOpen)
{
    Open(1);
    pane->paper->colour = int32_t(0xFF00FF00u);
    document.refusePaper = kResultNoMemory;
    // Enter returns the refusal code, and that code appears as the 5 in the recorded error text.
    ASSERT_EQ(stage.Key(13), kResultNoMemory);

    EXPECT_TRUE(pane->root->IsShown());
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), pane->root);
    EXPECT_EQ(uint32_t(pane->paper->colour), 0xFF00FF00u); // the edits are kept
    EXPECT_EQ(document.Modified(), 0);
    EXPECT_TRUE(OwnerRedraws().empty());
    EXPECT_EQ(stage.app.errors, (std::vector<std::string>{"5 The paper could not be applied to the layer."}));

    // Once the layer takes it, the same confirm goes through.
    document.refusePaper = 0;
    ASSERT_EQ(stage.Key(13), kResultSuccess);
    EXPECT_FALSE(pane->root->IsShown());
    EXPECT_EQ(document.PaperColour(1), 0xFF00FF00u);
    EXPECT_EQ(OwnerRedraws(), (std::vector<int64_t>{1}));
}

TEST_F(PaperControlsTest, TheInvertMarkDecidesTheGrainsSign)
{
    Open(0);
    CTZ2Control* invert = nullptr;
    CTZ2Control* amount = nullptr;
    for (CTZ2Control* c : pane->controls) {
        if (c->GetControlId() == CTZ2PaperPane::kInvertButtonId) invert = c;
        if (c->GetControlId() == CTZ2PaperPane::kGrainAmountDialId) amount = c;
    }
    ASSERT_NE(invert, nullptr);
    ASSERT_NE(amount, nullptr);
    // A release on the invert button toggles the sign of the grain amount.
    auto click = [&] { ASSERT_EQ(pane->OnMessage(kMsgControlReleased, invert, 0, kMessageCommand), 0); };
    // The dial's new value is passed as a pointer to the float.
    auto turn = [&](float v) { ASSERT_EQ(pane->OnMessage(kMsgControlValueChanged, amount, gMessageValue(&v), kMessageCommand), 0); };

    pane->paper->grainAmount = 0.5f;
    click();
    // A click keeps the magnitude and flips the sign, so 0.5 becomes -0.5.
    EXPECT_EQ(pane->paper->grainAmount, -0.5f);
    turn(0.25f);
    // Turning the dial to 0.25 keeps the current negative sign, giving -0.25; a second click then
    // gives 0.25.
    EXPECT_EQ(pane->paper->grainAmount, -0.25f);
    click();
    EXPECT_EQ(pane->paper->grainAmount, 0.25f);
    // Nothing reaches the layer until confirmed.
    CCanvasInfo layerPaper;
    // A query reads layer 0's paper without changing it, so the pane's unconfirmed 0.25 must not
    // appear there.
    ASSERT_EQ(document.OnMessage(kMsgExchangePaper, reinterpret_cast<gCCmdTarget*>(&layerPaper), 0, kMessageQuery), 0);
    EXPECT_NE(layerPaper.grainAmount, 0.25f);
}

} // namespace
