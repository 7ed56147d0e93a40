#include "app/ui/colour/CTZ2FloatingColour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/app/ui/panes/PromptKit.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace {

constexpr uint32_t kStart = 0xFF405060u;
constexpr gCPoint kAt{100, 100}; // where the well lies in the window

// What the owner was told, in order.
std::vector<uint32_t> Colours(const prompttest::Recorder& owner)
{
    std::vector<uint32_t> colours;
    for (const prompttest::Sent& s : owner.log)
        if (s.message == kMsgFloatingColourChosen) colours.push_back(uint32_t(s.value));
    return colours;
}

// One pointer step in the window's coordinates, with the widget the pointer is then over.
struct Move {
    gCPoint at;
    CWidget* over = nullptr;
    bool held = true;
};

// The shipped well in a 1024 x 768 window, shown without fades at kAt with kStart for the owner.
struct WellStage {
    WellStage()
    {
        gClearImageResourceCache();
        stage().backdrop->animations = 0;
        if (!stage().backdrop->backBuffer) (void)stage().backdrop->SetSize(1024, 768, 0);
    }
    ~WellStage()
    {
        stage().app.onTick = nullptr;
        stage().backdrop->rolloverWidget = nullptr;
        pane.reset();
        gClearImageResourceCache();
    }
    tztest::PaneStage& stage() { return prompts.stage; }
    CWidget* W(int32_t id) const { return pane->root->FindById(id); }
    // A point of widget id (fraction of its size) in the window.
    gCPoint In(int32_t id, int32_t fx = 50, int32_t fy = 50) const
    {
        CWidget* w = W(id);
        gCPoint p{w->GetWidth() * fx / 100, w->GetHeight() * fy / 100};
        w->LocalToRootPoint(p);
        return p;
    }
    int32_t Create()
    {
        const int32_t rc = pane->Create(nullptr, nullptr);
        if (rc == 0) (void)pane->root->SetPosition(kAt.x, kAt.y, 0);
        return rc;
    }
    void Show() { ASSERT_EQ(pane->Show(0, 1, kStart, &owner), 0); }
    // Plays the moves: the pointer and the widget under it follow one move per heartbeat tick.
    void Script(const std::vector<Move>& moves)
    {
        std::vector<tztest::PanePointerStep> steps;
        for (const Move& m : moves) steps.push_back({m.at.x, m.at.y, m.held});
        stage().app.steps = steps;
        stage().app.index = 0;
        stage().backdrop->rolloverWidget = moves.front().over;
        stage().app.onTick = [this, moves] {
            const size_t next = std::min(stage().app.index + 1, moves.size() - 1);
            stage().backdrop->rolloverWidget = moves[next].over;
        };
    }
    // The opening press, as the backdrop hands it over right after showing.
    void Open(const std::vector<Move>& moves)
    {
        Script(moves);
        ASSERT_EQ(pane->TrackPress(), 0);
    }
    // A click that leaves the well open.
    void OpenByClick() { Open({{In(100601, 5, 95), W(100601), true}, {In(100601, 5, 95), W(100601), false}}); }
    // A press that starts on the first move's widget.
    void Press(const std::vector<Move>& moves)
    {
        Script(moves);
        CWidget* handledBy = nullptr;
        const gCPoint at = moves.front().at;
        EXPECT_EQ(stage().backdrop->DispatchLButtonDown(&handledBy, &at), 0);
        stage().app.onTick = nullptr;
    }
    // Paints a rectangle of the window's own picture (what the well samples).
    void PaintWindow(int32_t id, uint32_t colour)
    {
        CWidget* w = W(id);
        gCRect r{0, 0, w->GetWidth(), w->GetHeight()};
        w->LocalToRootRect(r);
        CImNav nav(stage().backdrop->backBuffer, nullptr);
        ASSERT_NE(nav.Row(0), nullptr);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) nav.Row(y)[x] = colour;
    }

    prompttest::PromptStage prompts;
    prompttest::Recorder owner;
    std::unique_ptr<tztest::StagedPane<CTZ2FloatingColour>> pane =
        std::make_unique<tztest::StagedPane<CTZ2FloatingColour>>();
};

TEST(CTZ2FloatingColourTest, ShippedWellHoldsWhatItLooksUp)
{
    WellStage s;
    ASSERT_EQ(s.Create(), 0);
    for (int32_t id : {100515, 100517, 100622, 100623, 100624, 100625, 100626, 100630, 100640, 100641})
        EXPECT_NE(s.W(id), nullptr) << id;
    EXPECT_NE(s.pane->buttonControl, nullptr);
    EXPECT_EQ(s.W(100622)->GetTypeCode(), gFourCC("mkwg"));
    EXPECT_EQ(s.W(100624)->GetTypeCode(), gFourCC("imwg"));
    EXPECT_FALSE(s.W(100630)->IsShown());
    s.Show();
    // Each source is what the pointer finds there.
    for (int32_t id = 100622; id <= 100626; ++id) {
        const gCPoint p = s.In(id);
        EXPECT_EQ(s.prompts.stage.backdrop->FindWidgetAt(&p), s.W(id)) << id;
    }
}

TEST(CTZ2FloatingColourTest, TheJapaneseInterfaceMovesTheCaptionsDown)
{
    struct Case {
        int64_t language;
        int32_t shift;
    };
    for (const Case& c : {Case{kTextLanguageEnglish, 0}, Case{kTextLanguageJapanese, 7}}) {
        static int64_t current = 0;
        current = c.language;
        gSetInterfaceLanguageSource([] { return current; });
        WellStage s;
        ASSERT_EQ(s.Create(), 0);
        EXPECT_EQ(s.W(100515)->GetPosition().y, 5 + c.shift);
        EXPECT_EQ(s.W(100517)->GetPosition().y, 5 + c.shift);
        gSetInterfaceLanguageSource(nullptr);
    }
}

TEST(CTZ2FloatingColourTest, AMoveOfTenPixelsIsAClickAndElevenADrag)
{
    struct Case {
        int32_t dx, dy;
        bool drag;
    };
    const Case cases[] = {{10, 0, false}, {0, -10, false}, {10, 10, false}, {11, 0, true}, {0, -11, true}};
    for (const Case& c : cases) {
        WellStage s;
        ASSERT_EQ(s.Create(), 0);
        s.Show();
        CWidget* panel = s.W(100601);
        const gCPoint start = s.In(100601, 50, 90);
        const gCPoint moved{start.x + c.dx, start.y + c.dy};
        s.Open({{start, panel}, {moved, panel}, {moved, panel, false}});
        EXPECT_EQ(s.pane->IsShown(), c.drag ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(s.pane->stayOpen, c.drag ? 0 : 1);
        EXPECT_EQ(s.W(100630)->IsShown(), c.drag ? 0 : 1);
        // Once a drag, the pointer off the sources reports the starting colour.
        EXPECT_EQ(Colours(s.owner), c.drag ? std::vector<uint32_t>{kStart} : std::vector<uint32_t>{});
    }
}

TEST(CTZ2FloatingColourTest, DraggingReportsTheWindowPixelOverEachSourceAndTheStartElsewhere)
{
    for (int32_t id = 100622; id <= 100626; ++id) {
        SCOPED_TRACE(id);
        WellStage s;
        ASSERT_EQ(s.Create(), 0);
        s.Show();
        const uint32_t painted = 0x80102030u + uint32_t(id - 100622);
        s.PaintWindow(id, painted);
        CWidget* panel = s.W(100601);
        const gCPoint start = s.In(100601, 2, 97);
        s.Open({{start, panel},
                {s.In(id, 40, 40), s.W(id)},
                {s.In(id, 60, 60), s.W(id)},
                {start, panel},
                {start, panel, false}});
        // The first step only makes it a drag; the pixel's alpha is made opaque.
        EXPECT_EQ(Colours(s.owner), (std::vector<uint32_t>{painted | 0xFF000000u, kStart}));
        EXPECT_EQ(s.pane->currentColour, kStart);
        EXPECT_EQ(s.pane->IsShown(), 0);
    }
}

TEST(CTZ2FloatingColourTest, ReleasingADragOnTheCloseCornerHidesAtOnce)
{
    WellStage s;
    ASSERT_EQ(s.Create(), 0);
    s.Show();
    s.PaintWindow(100624, 0xFF00FF00u);
    const gCPoint start = s.In(100601, 2, 97);
    s.Open({{start, s.W(100601)},
            {s.In(100624, 30, 30), s.W(100624)},
            {s.In(100624, 40, 40), s.W(100624)},
            {s.In(100641), s.W(100641)},
            {s.In(100641), s.W(100641), false}});
    EXPECT_EQ(s.pane->IsShown(), 0);
    // Over the corner the starting colour was reported back; nothing cancels on top of it.
    EXPECT_EQ(Colours(s.owner), (std::vector<uint32_t>{0xFF00FF00u, kStart}));
}

TEST(CTZ2FloatingColourTest, APressOnASourceTakesItsColourThenFollowsThePointer)
{
    WellStage s;
    ASSERT_EQ(s.Create(), 0);
    s.Show();
    s.OpenByClick();
    ASSERT_EQ(s.pane->stayOpen, 1);

    // A colour widget gives its colour.
    s.Press({{s.In(100623), s.W(100623)}, {s.In(100623), s.W(100623), false}});
    EXPECT_EQ(Colours(s.owner), std::vector<uint32_t>{0xFFFFFFFFu});

    // A picture gives its pixel under the press; moving on samples the window as read, and off the
    // sources the starting colour comes back.
    s.owner.log.clear();
    auto* hues = static_cast<CImWidget*>(s.W(100624));
    const gCPoint local{hues->GetWidth() / 2, hues->GetHeight() / 2};
    CImNav nav(hues->GetImage(), nullptr);
    ASSERT_NE(nav.Row(0), nullptr);
    const uint32_t under = nav.Row(local.y)[local.x] | 0xFF000000u;
    s.PaintWindow(100625, 0x7F0A0B0Cu);
    s.Press({{s.In(100624), s.W(100624)},
             {s.In(100625), s.W(100625)},
             {s.In(100601, 5, 95), s.W(100601)},
             {s.In(100601, 5, 95), s.W(100601), false}});
    EXPECT_EQ(Colours(s.owner), (std::vector<uint32_t>{under, 0x7F0A0B0Cu, kStart}));
    EXPECT_EQ(s.pane->IsShown(), 1);
}

TEST(CTZ2FloatingColourTest, WithoutAnOwnerASourcePressReportsNothing)
{
    WellStage s;
    ASSERT_EQ(s.Create(), 0);
    ASSERT_EQ(s.pane->Show(0, 1, kStart, nullptr), 0);
    s.OpenByClick();
    s.Press({{s.In(100622), s.W(100622)}, {s.In(100622), s.W(100622), false}});
    EXPECT_EQ(s.pane->currentColour, kStart);
}

TEST(CTZ2FloatingColourTest, KeysAcceptOrCancelAndCancelGivesTheStartBack)
{
    struct Case {
        int32_t key;
        bool closes;
        bool cancels;
    };
    const Case cases[] = {
        {13, true, false},  {'O', true, false}, {'Y', true, false}, {'o', true, false}, {'y', true, false},
        {27, true, true},   {'C', true, true},  {'N', true, true},  {'c', true, true},  {'n', true, true},
        {'A', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WellStage s;
        ASSERT_EQ(s.Create(), 0);
        s.Show();
        s.OpenByClick();
        s.Press({{s.In(100622), s.W(100622)}, {s.In(100622), s.W(100622), false}});
        (void)s.prompts.Key(c.key);
        EXPECT_EQ(s.pane->IsShown(), c.closes ? 0 : 1);
        std::vector<uint32_t> told{0xFF000000u};
        if (c.cancels) told.push_back(kStart);
        EXPECT_EQ(Colours(s.owner), told);
        if (c.closes) {
            EXPECT_EQ(s.pane->stayOpen, 0);
            EXPECT_FALSE(s.W(100630)->IsShown());
        }
    }
}

TEST(CTZ2FloatingColourTest, TheStripsRightHalfAcceptsAndItsLeftHalfCancels)
{
    struct Case {
        int32_t fx; // where the press ends, in hundredths of the strip's width
        bool releasedOnStrip;
        int32_t shown;
        bool cancels;
    };
    const Case cases[] = {{75, true, 0, false}, {25, true, 0, true}, {50, true, 0, true}, {75, false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx);
        WellStage s;
        ASSERT_EQ(s.Create(), 0);
        s.Show();
        s.OpenByClick();
        s.Press({{s.In(100622), s.W(100622)}, {s.In(100622), s.W(100622), false}});
        CWidget* strip = s.W(100630);
        CWidget* over = c.releasedOnStrip ? strip : s.W(100601);
        s.Press({{s.In(100630, 10, 50), strip}, {s.In(100630, c.fx, 50), over}, {s.In(100630, c.fx, 50), over, false}});
        EXPECT_EQ(s.pane->IsShown(), c.shown);
        std::vector<uint32_t> told{0xFF000000u};
        if (c.cancels) told.push_back(kStart);
        EXPECT_EQ(Colours(s.owner), told);
    }
}

TEST(CTZ2FloatingColourTest, HoveringAHalfOfTheStripLightsItAndLeavingDimsBoth)
{
    WellStage s;
    ASSERT_EQ(s.Create(), 0);
    s.Show();
    s.OpenByClick();
    CWidget* strip = s.W(100630);
    CWidgetEffectBase* e1 = strip->GetEffectOverlay(1);
    CWidgetEffectBase* e2 = strip->GetEffectOverlay(2);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e2, nullptr);
    struct Case {
        CWidget* over;
        int32_t fx;
        int32_t e1, e2;
    };
    const Case cases[] = {{strip, 75, 80, 0}, {strip, 25, 0, 80}, {s.W(100601), 25, 0, 0}};
    for (const Case& c : cases) {
        const gCPoint at = s.In(100630, c.fx, 50);
        s.stage().app.steps = {{at.x, at.y, false}};
        s.stage().app.index = 0;
        s.stage().backdrop->rolloverWidget = c.over;
        s.stage().Run(400);
        EXPECT_EQ(e1->GetOpacity(), c.e1) << c.fx;
        EXPECT_EQ(e2->GetOpacity(), c.e2) << c.fx;
    }
    // Showing again puts the strip at rest.
    EXPECT_EQ(s.pane->Hide(0, 0, kFloatingColourAccept), 0);
    s.stage().backdrop->rolloverWidget = strip;
    s.stage().Run(400);
    s.stage().backdrop->rolloverWidget = nullptr;
    s.Show();
    EXPECT_EQ(e1->GetOpacity(), 0);
    EXPECT_EQ(e2->GetOpacity(), 0);
}

TEST(CTZ2FloatingColourTest, TheWellPassesAColourMessageOnToItsOwner)
{
    WellStage s;
    ASSERT_EQ(s.Create(), 0);
    s.Show();
    EXPECT_EQ(s.pane->OnMessage(kMsgFloatingColourChosen, nullptr, 0xFF123456, kMessageCommand), 0);
    EXPECT_EQ(Colours(s.owner), std::vector<uint32_t>{0xFF123456u});
    EXPECT_EQ(s.owner.log.back().sender, s.pane.get());
    EXPECT_EQ(s.pane->currentColour, 0xFF123456u);
}

// ---- The backdrop opens it ----

// A pane that opens the well and records what it is told.
class OwnerPane : public CTZ2Pane {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgFloatingColourChosen && isCommand == kMessageCommand) colours.push_back(uint32_t(value));
        return 0;
    }
    std::vector<uint32_t> colours;
};

TEST(CTZ2FloatingColourTest, TheBackdropMakesTheWellOnceCentresItAndItsOwnerHearsTheChoice)
{
    backdropkit::BackdropStage s;
    ASSERT_EQ(s.loaded, kResultSuccess);
    CEKXBackdrop* b = s.backdrop;
    b->paneFadesOn = 0;
    OwnerPane owner;
    auto click = [&s](gCPoint at) {
        s.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, false}};
        s.stage.app.index = 0;
    };

    // No anchor: the centre of the window.
    click({512, 384});
    ASSERT_EQ(b->ShowFloatingColour(nullptr, int32_t(kStart), &owner), 0);
    auto* well = dynamic_cast<CTZ2FloatingColour*>(b->floatingColour);
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->root->GetPosition(), (gCPoint{512 - 125, 384 - 75}));
    EXPECT_EQ(well->startColour, kStart);
    EXPECT_EQ(well->stayOpen, 1);
    EXPECT_EQ(well->owner, &owner);
    (void)well->Hide(0, 0, kFloatingColourCancel);
    EXPECT_EQ(owner.colours, std::vector<uint32_t>{kStart});

    // An anchor: centred on it, the same well again.
    auto* anchor = new CWidget();
    ASSERT_EQ(b->InsertChild(anchor, 0), 0);
    ASSERT_EQ(anchor->SetPosition(300, 200, 0), 0);
    ASSERT_EQ(anchor->SetSize(40, 20, 0), 0);
    owner.colours.clear();
    click({320, 210});
    ASSERT_EQ(b->ShowFloatingColour(anchor, int32_t(0xFF00FF00u), &owner), 0);
    EXPECT_EQ(b->floatingColour, well);
    EXPECT_EQ(well->root->GetPosition(), (gCPoint{320 - 125, 210 - 75}));

    // The white chip chosen, then accepted: the owner keeps white.
    CWidget* white = well->root->FindById(100623);
    gCPoint at{5, 5};
    white->LocalToRootPoint(at);
    click(at);
    CWidget* handledBy = nullptr;
    EXPECT_EQ(b->DispatchLButtonDown(&handledBy, &at), 0);
    CWidget* keyTaker = nullptr;
    (void)b->DispatchKeyDown(&keyTaker, 13);
    EXPECT_EQ(owner.colours, std::vector<uint32_t>{0xFFFFFFFFu});
    EXPECT_EQ(well->IsShown(), 0);
}

// The press on a colour well that opens the well is followed from its own point, however late the
// program gets to it: a quick drag onto a colour of the well (its moves taken before the well looked,
// or the whole drag queued before the well was made) takes that colour and closes the well, where the
// well used to stay open as after a click.
TEST(CTZ2FloatingColourTest, ADragOntoAColourTakesItHoweverQuick)
{
    backdropkit::BackdropStage s;
    ASSERT_EQ(s.loaded, kResultSuccess);
    CEKXBackdrop* b = s.backdrop;
    b->paneFadesOn = 0;
    auto* anchor = new CWidget();
    ASSERT_EQ(b->InsertChild(anchor, 0), 0);
    ASSERT_EQ(anchor->SetPosition(300, 200, 0), 0);
    ASSERT_EQ(anchor->SetSize(40, 20, 0), 0);
    // The well, made once at its place over the anchor, paints its picture for the window.
    OwnerPane owner;
    s.stage.app.steps = {{320, 210, false}};
    ASSERT_EQ(b->ShowFloatingColour(anchor, int32_t(kStart), &owner), 0);
    auto* well = dynamic_cast<CTZ2FloatingColour*>(b->floatingColour);
    ASSERT_NE(well, nullptr);
    (void)well->Hide(0, 0, kFloatingColourAccept);
    tztest::QueuedPointerWindow window(s.stage.app, s.stage.services);
    ASSERT_TRUE(window.made);
    const auto onScreen = [&](int32_t id) {
        gCPoint p{5, 5};
        well->root->FindById(id)->LocalToScreenPoint(p);
        return p;
    };
    const gCPoint local{20, 10};
    gCPoint press = local;
    anchor->LocalToScreenPoint(press);
    // The window's picture of the white chip, as the well reads it.
    CWidget* chip = well->root->FindById(100623);
    gCRect area{0, 0, chip->GetWidth(), chip->GetHeight()};
    chip->LocalToRootRect(area);
    {
        CImNav nav(b->backBuffer, nullptr);
        ASSERT_NE(nav.Row(0), nullptr);
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) nav.Row(y)[x] = 0x80123456u;
    }
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "all queued" : "first move taken");
        owner.colours.clear();
        const gCPoint white = onScreen(100623);
        // A first move most of the way, the pointer gone on to the chip's corner.
        tztest::ScriptBusyDrag(s.stage.app, window, {press, white + gCPoint{3, 2}, white}, white - gCPoint{4, 4}, queued);
        ASSERT_EQ(b->ShowFloatingColour(anchor, int32_t(kStart), &owner, &local), 0);
        ASSERT_FALSE(owner.colours.empty());
        EXPECT_EQ(owner.colours.back(), 0xFF123456u);
        EXPECT_EQ(well->stayOpen, 0);
        EXPECT_EQ(well->IsShown(), 0);
        window.Drain();
    }
}

TEST(CTZ2FloatingColourTest, AWellThatCannotBeBuiltLeavesNothingBehind)
{
    // Without the panel frame the well's creation fails.
    std::string source = prompttest::ShippedResources();
    const std::string frame = "imag 4151 ";
    source.replace(source.find(frame), frame.size(), "imag 4159 ");
    backdropkit::BackdropStage s(source);
    ASSERT_EQ(s.loaded, kResultSuccess);
    gClearImageResourceCache();
    OwnerPane owner;
    s.stage.app.steps = {{10, 10, false}};
    EXPECT_EQ(s.backdrop->ShowFloatingColour(nullptr, 0, &owner), kResultCreateFailed);
    EXPECT_EQ(s.backdrop->floatingColour, nullptr);
    EXPECT_EQ(s.backdrop->FindById(CTZ2FloatingColour::kResourceId), nullptr);
    // The tree's heartbeat and keys reach no pane that is gone.
    s.stage.Run(50);
    CWidget* handledBy = nullptr;
    (void)s.backdrop->DispatchKeyDown(&handledBy, 13);
    gClearImageResourceCache();
}

} // namespace
