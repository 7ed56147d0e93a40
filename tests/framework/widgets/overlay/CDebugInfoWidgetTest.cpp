// The developer overlay: its field texts and warnings, the hierarchy list, the find-next searches,
// the double selection, the scroll thumb and closing from inside its own events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gFourCC.h"
#include "framework/platform/Clock.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/overlay/CDebugInfoWidget.h"
#include "framework/widgets/tables/CTableWidget.h"
#include "framework/widgets/tables/gTableMessages.h"
#include "framework/platform/EventTranslation.h"
#include "framework/platform/InputState.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/WidgetTrees.h"

namespace {

// Fonts directory under the source tree, loaded by the fixture so that field and row texts can be
// measured.
const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

// Converts a framework string to UTF-8 so that gtest can compare and print it as a std::string.
std::string Utf8(const gCString& s) { return s.ToUtf8(); }

// root (800 x 600) > MainPanel (id 10) > Child (id 11) > Leaf (id 12); root > SidePanel (id 20).
class OverlayTest : public testing::Test {
protected:
    OverlayTest()
    {
        // Every widget gets the full event mask, so no warning appears unless a case clears a bit
        // on purpose.
        root.eventMask = 0xFF;
        side = Named(AddWidget<CWidget>(&root, {400, 0, 500, 100}), "SidePanel", 20);
        panel = Named(AddWidget<CWidget>(&root, {0, 0, 300, 200}), "MainPanel", 10);
        child = Named(AddWidget<CWidget>(panel, {10, 10, 110, 60}), "Child", 11);
        leaf = Named(AddWidget<CWidget>(child, {5, 5, 20, 20}), "Leaf", 12);
        for (CWidget* w : {side, panel, child, leaf}) w->eventMask = 0xFF;
    }
    // Closed overlays are only queued for deletion, so each test frees whatever it closed without
    // deleting it itself.
    ~OverlayTest() override { CDebugInfoWidget::DeleteClosedOverlays(); }

    // Names a new widget and gives it an ID, then returns it so that construction and setup fit in
    // one line.
    static CWidget* Named(CWidget* w, const char* name, int32_t id)
    {
        EXPECT_EQ(w->SetName(gCString::FromNarrow(name)), 0);
        w->SetID(id);
        return w;
    }

    // Opens the overlay as the root's debug operation does.
    void Open(CWidget* target)
    {
        // The overlay is 600 x 450 and centred through xcnt and ycnt. On the 800 x 600 root this
        // gives the frame {100, 75, 700, 525}.
        overlay = new CDebugInfoWidget();
        ASSERT_EQ(overlay->SetFillColour(kDebugInfoFill, 1, 0), 0);
        ASSERT_EQ(overlay->SetSize(600, 450, 0), 0);
        overlay->GetPlacement()->xcnt = 1;
        overlay->GetPlacement()->ycnt = 1;
        overlay->SetShown(1, 0);
        overlay->SetOpaque(1);
        // Inserting at index 0 is what later lets the tests find the overlay at child index 0 of
        // the root.
        ASSERT_EQ(root.InsertChild(overlay, 0), 0);
        ASSERT_EQ(overlay->BuildLayout(target), 0);
        // Capture comes last, so that key and mouse events sent later go to the fully built
        // overlay.
        ASSERT_EQ(root.CaptureWidget(overlay), 0);
    }

    std::string Field(const char* id) const
    {
        // Looks up a field by its four-character ID. An absent field, or one that is not a text
        // widget, gives "<missing>", so the comparison fails with a readable value instead of
        // crashing.
        auto* f = dynamic_cast<CTxWidget*>(overlay->FindById(int32_t(gFourCC(id[0], id[1], id[2], id[3]))));
        if (!f) return "<missing>";
        gCString s;
        EXPECT_EQ(f->GetTextString(s), 0);
        return Utf8(s);
    }
    CTableWidget* Table() const { return dynamic_cast<CTableWidget*>(overlay->FindById(int32_t(gFourCC("tabl")))); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        // Reads column 0 of each row, which holds the indented hierarchy text.
        for (int32_t r = 0; r < Table()->GetRowCount(); ++r) out.push_back(Utf8(gCString(Table()->GetCellText(r, 0))));
        return out;
    }
    int32_t RowOf(const CWidget* w) const
    {
        for (int32_t r = 0; r < Table()->GetRowCount(); ++r)
            if (Table()->GetCellData(r, 0) == int64_t(reinterpret_cast<intptr_t>(w))) return r;
        return -1;
    }
    int32_t SelectRowOf(const CWidget* w)
    {
        EXPECT_EQ(Table()->SelectOnlyRow(RowOf(w), 0), 0);
        // After selecting the row, sends the same selection-clicked command the table would send,
        // with the table pointer as the parameter. The overlay's result is returned unchanged.
        return overlay->OnCommand(kMsgTableSelectionClicked, int64_t(reinterpret_cast<intptr_t>(Table())), 0);
    }

    tztest::BundledFonts fonts{kFonts};
    platform::FakeClock clock{1000};
    // The fake clock and the recording message boxes are installed as services only for this
    // fixture's lifetime. They are declared before root, so they are built before it and destroyed
    // after it.
    platform::ScopedService<platform::Clock> useClock{clock};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> useBoxes{boxes};
    RecordingRoot root{800, 600};
    CWidget* side = nullptr;
    CWidget* panel = nullptr;
    CWidget* child = nullptr;
    CWidget* leaf = nullptr;
    CDebugInfoWidget* overlay = nullptr;
};

TEST(DebugOverlayColours, LighterAndDarkerChannelsKeepAlpha)
{
    // In every pair the alpha byte passes through unchanged; only the colour channels move.
    EXPECT_EQ(gDebugLighter(0xFFA0A0B8u), 0xFFBEBECEu);
    EXPECT_EQ(gDebugDarker(0xFFA0A0B8u), 0xFF6E6E7Eu);
    EXPECT_EQ(gDebugLighter(0x40FF0000u), 0x40FF5050u);
    EXPECT_EQ(gDebugDarker(0x4000FF01u), 0x4000AF01u); // the floor keeps 0 and 1 where they are
}

TEST_F(OverlayTest, FieldTextsDescribeTheWidget)
{
    // Only the key and left-button bits are set, and a key handler is installed. The key and
    // button fields report True and the others False.
    child->eventMask = eKeyEvent | eLButtonEvent;
    child->SetKeyDownHandler([](int64_t, CWidget*, CWidget**, int32_t) { return 0; }, 0);
    child->opacity = 77;
    child->opaqueThreshold = 3;
    child->directBlit = 1;
    child->frameRect = {250, 10, 350, 60}; // sticks out of its parent on the right
    Open(child);
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"name", " Child"},
        {"rsid", " 11,  (0x0B)"},
        {"wgty", " wdgt"},
        {"evky", " True +o"},
        {"evtm", " False o"},
        {"evbl", " True oo"},
        {"evms", " False o"},
        {"rend", "   o"},
        {"flvs", " True"},
        {"flip", " False"},
        {"inop", " 77"},
        {"inot", " 3"},
        {"fldb", " True"},
        {"crpr", " ( 250, 10 ),  ( 350, 60)   ***"},
        {"crbk", " ( 250, 10 ),  ( 350, 60)"},
    };
    // Each field's text begins with a space, and the expectations include that space.
    for (const auto& c : cases) EXPECT_EQ(Field(c.id), c.text) << c.id;
    // Open leaves the target as the overlay's current widget.
    EXPECT_EQ(overlay->currentWidget, child);
}

TEST_F(OverlayTest, DirectBlitMarksAnAncestorWithAnOverlayEffect)
{
    leaf->directBlit = 1;
    // The effect sits in an overlay slot of an ancestor, not of the leaf. The ancestor's effect is
    // enough to add the " ***" mark to the leaf's direct-blit field.
    panel->effectsOverlay[2] = new TestEffect(gCRect{0, 0, 1, 1}, 0xFF000000u);
    panel->effectsOverlay[2]->owner = panel;
    Open(leaf);
    EXPECT_EQ(Field("fldb"), " True  ***");
}

TEST_F(OverlayTest, WarningsNameTheWidgetAndEachAncestorWithAProblem)
{
    struct Case {
        const char* what;
        void (*setup)(CWidget* panel, CWidget* child);
        const char* note;
    };
    const Case cases[] = {
        {"event mask 0: only ancestor lines",
         [](CWidget* p, CWidget* c) {
             c->eventMask = 0;
             c->shown = 0;
             p->shown = 0;
         },
         "Warning: \"MainPanel\"  - ID =  10,  (0x0A) : Not visible.     "},
        {"plain widget with threshold 0",
         [](CWidget*, CWidget* c) { c->opaqueThreshold = 0; },
         "Warning: CWidget may need OpaqueThreshold > 0   "
         "Warning: \"MainPanel\"  - ID =  10,  (0x0A) : CWidget may need OpaqueThreshold > 0     "},
        {"hidden ancestor without the key bit",
         [](CWidget* p, CWidget* c) {
             c->opaqueThreshold = 5;
             p->shown = 0;
             p->eventMask &= ~uint32_t(eKeyEvent);
         },
         "Warning: \"MainPanel\"  - ID =  10,  (0x0A) : Not visible.  eKeyEvent False.      "},
        {"own state",
         [](CWidget*, CWidget* c) {
             c->opaqueThreshold = 201;
             c->active = 0;
             c->takesFocus = 0;
             c->opacity = 39;
         },
         "Warning: Not Active.   Warning: Can't get focus.   Warning: Opacity < 40   "
         "Warning: OpaqueThreshold > 200   "},
    };
    // The overlay is opened once and then reused, so every case first resets both widgets to a
    // state that raises no warning before applying its own changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->shown = 1;
        panel->eventMask = 0xFF;
        panel->opaqueThreshold = 1;
        child->eventMask = 0xFF;
        child->shown = 1;
        child->active = 1;
        child->takesFocus = 1;
        child->opacity = 255;
        child->opaqueThreshold = 5;
        c.setup(panel, child);
        // Only the first case opens the overlay. Later cases rely on ShowWidgetInfo to rebuild the
        // note for the changed state.
        if (!overlay) Open(child);
        ASSERT_EQ(overlay->ShowWidgetInfo(child), 0);
        EXPECT_EQ(Field("note"), c.note);
    }
}

TEST_F(OverlayTest, HierarchyListIndentsAncestorsAndDescendantsAndSkipsItself)
{
    Open(child);
    const std::vector<std::string> expected = {
        "\"\"  - ID =  0,  (0x00)",
        "   \"MainPanel\"  - ID =  10,  (0x0A)",
        "      \"Child\"  - ID =  11,  (0x0B)",
        "       : \"Leaf\"  - ID =  12,  (0x0C)",
    };
    EXPECT_EQ(Rows(), expected);
    // Row 2 is Child, the overlay's target, and it comes up selected.
    EXPECT_EQ(Table()->NextSelectedRow(0), 2);

    // Around the root: its children, never the overlay.
    ASSERT_EQ(overlay->FillHierarchyList(Table(), &root), 0);
    const std::vector<std::string> fromRoot = {
        "\"\"  - ID =  0,  (0x00)",
        " : \"MainPanel\"  - ID =  10,  (0x0A)",
        " :  : \"Child\"  - ID =  11,  (0x0B)",
        " :  :  : \"Leaf\"  - ID =  12,  (0x0C)",
        " : \"SidePanel\"  - ID =  20,  (0x014)",
    };
    EXPECT_EQ(Rows(), fromRoot);
}

TEST_F(OverlayTest, SearchByIdFindsNextAndReportsAMiss)
{
    Open(child);
    ASSERT_EQ(overlay->FindWidgetById(gCString::FromNarrow("11")), 0);
    // The ID search starts after the current widget, so finding the same widget takes a full pass
    // around the tree.
    EXPECT_EQ(overlay->currentWidget, child); // only itself: found again on the second pass
    EXPECT_TRUE(boxes.shown.empty());

    ASSERT_EQ(overlay->FindWidgetById(gCString::FromNarrow("99")), 0);
    // A miss shows one message box and leaves the current widget and its fields as they were.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "99 : Cant find that widget in the hierarchy.");
    EXPECT_EQ(boxes.shown[0].caption, "Message");
    EXPECT_EQ(overlay->currentWidget, child);
    EXPECT_EQ(Field("name"), " Child");

    // The overlay's own children are never found.
    ASSERT_EQ(overlay->FindWidgetById(gCString::FromNarrow(std::to_string(int32_t(gFourCC("tabl"))).c_str())), 0);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(OverlayTest, SearchByNameIsCaseBlindAndWrapsAround)
{
    Open(leaf);
    const gCString pan = gCString::FromNarrow("pan");
    // Find-next from Leaf: SidePanel comes after it, then the search wraps to MainPanel.
    ASSERT_EQ(overlay->FindWidgetByName(pan), 0);
    EXPECT_EQ(overlay->currentWidget, side);
    ASSERT_EQ(overlay->FindWidgetByName(pan), 0);
    EXPECT_EQ(overlay->currentWidget, panel);
    EXPECT_EQ(Field("name"), " MainPanel");
    EXPECT_EQ(Table()->GetCellData(Table()->NextSelectedRow(0), 0), int64_t(reinterpret_cast<intptr_t>(panel)));
    ASSERT_EQ(overlay->FindWidgetByName(pan), 0);
    EXPECT_EQ(overlay->currentWidget, side);

    ASSERT_EQ(overlay->FindWidgetByName(gCString::FromNarrow("zz")), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message quotes the search text in upper case.
    EXPECT_EQ(boxes.shown[0].text, "ZZ : Cant find that widget in the hierarchy.");
}

TEST_F(OverlayTest, SecondSelectionWithinHalfASecondRecentresTheList)
{
    Open(panel);
    ASSERT_EQ(SelectRowOf(leaf), 0);
    EXPECT_EQ(Field("name"), " Leaf");
    const std::vector<std::string> aroundPanel = Rows();

    // Exactly 500 ms after the first selection, the second one counts as a fresh selection and the
    // list is not rebuilt.
    clock.Advance(500);
    ASSERT_EQ(SelectRowOf(leaf), 0);
    EXPECT_EQ(Rows(), aroundPanel); // 500 ms is too late

    // Each selection restarts the timing. This one comes 499 ms after the previous selection, not
    // 999 ms after the first, so the list is rebuilt around Leaf.
    clock.Advance(499);
    ASSERT_EQ(SelectRowOf(leaf), 0);
    // The rebuilt list holds root, MainPanel, Child and Leaf, with Leaf last, indented and
    // selected.
    ASSERT_EQ(Table()->GetRowCount(), 4);
    EXPECT_EQ(Rows()[3], "         \"Leaf\"  - ID =  12,  (0x0C)");
    EXPECT_EQ(Table()->NextSelectedRow(0), 3);
}

TEST_F(OverlayTest, ThumbFillsTheBarForFewRowsAndIsAtLeastTenHigh)
{
    Open(child);
    CWidget* bar = overlay->FindById(int32_t(gFourCC("scrl")));
    CWidget* thumb = overlay->FindById(int32_t(gFourCC("grip")));
    ASSERT_TRUE(bar && thumb);
    // With only a few rows, the thumb fills the whole bar, and the bar stays at opacity 80.
    EXPECT_EQ(thumb->GetHeight(), bar->GetHeight());
    EXPECT_EQ(bar->GetOpacity(), 80);

    // With 2000 more rows, the thumb is held at its 10-pixel minimum and the bar becomes fully
    // opaque.
    for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(Table()->AddRow(0), 0);
    EXPECT_EQ(thumb->GetHeight(), 10);
    EXPECT_EQ(bar->GetOpacity(), 255);
}

TEST_F(OverlayTest, ClosingFromItsOwnEventsDefersTheDelete)
{
    struct Case {
        const char* what;
        void (*close)(RecordingRoot& root, CDebugInfoWidget* overlay);
    };
    const Case cases[] = {
        {"escape",
         [](RecordingRoot&, CDebugInfoWidget* o) {
             CWidget* by = nullptr;
             // Key code 27 is Escape.
             EXPECT_EQ(o->DispatchKeyDown(&by, 27), 0);
         }},
        {"press outside",
         [](RecordingRoot& r, CDebugInfoWidget*) {
             CWidget* by = nullptr;
             // Point (2, 2) lies outside the overlay's centred frame, which starts at (100, 75),
             // so the press lands outside it.
             const gCPoint outside{2, 2};
             EXPECT_EQ(r.DispatchLButtonDown(&by, &outside), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(child);
        // Counted after Open, so the expected drop of one is the overlay itself.
        const int32_t before = root.GetChildCount();
        c.close(root, overlay);
        // Out of the tree and the capture, but alive until the event has left it.
        EXPECT_EQ(root.GetChildCount(), before - 1);
        EXPECT_EQ(root.IndexOfChild(overlay), -1);
        EXPECT_EQ(root.captureStack.Count(), 0);
        // The closed overlay is out of the tree but still alive, waiting in the closed queue until
        // DeleteClosedOverlays frees it.
        EXPECT_EQ(CDebugInfoWidget::ClosedOverlayCount(), 1);
        CDebugInfoWidget::DeleteClosedOverlays();
        EXPECT_EQ(CDebugInfoWidget::ClosedOverlayCount(), 0);
        // Clears the pointer so that nothing refers to the freed overlay before the next case
        // opens a new one.
        overlay = nullptr;
    }
}

TEST_F(OverlayTest, OtherKeysAreTakenWithoutClosing)
{
    Open(child);
    CWidget* by = nullptr;
    EXPECT_EQ(overlay->OnKeyDown(&by, 'A'), 0);
    // Any other key is claimed by the overlay, which stays open at child index 0.
    EXPECT_EQ(by, overlay);
    EXPECT_FALSE(overlay->IsClosed());
    EXPECT_EQ(root.IndexOfChild(overlay), 0);
}

} // namespace

namespace {

// The root's debug operation, which needs an application for its keys, heartbeat and boxes.
class OpenOverlayTest : public OverlayTest {
protected:
    OpenOverlayTest()
    {
        // Heartbeat and rollover are switched on, with Child as the rollover widget, and Control
        // and Shift are held. Alt is left released, so each test decides whether to press it.
        app.heartbeatEnabled = 1;
        root.rolloverEnabled = 1;
        root.rolloverWidget = child;
        input.keys[platform::kVkControl] = true;
        input.keys[platform::kVkShift] = true;
    }
    // The opened overlay is looked up by its fixed ID, so null means no overlay was left in the
    // root.
    CDebugInfoWidget* Found() { return dynamic_cast<CDebugInfoWidget*>(root.FindById(kDebugInfoWidgetId)); }

    platform::FakeInputState input;
    platform::ScopedService<platform::InputState> useInput{input};
    tztest::TestApp app;
};

TEST_F(OpenOverlayTest, AsksForItsKeysRolloverAndHeartbeat)
{
    const int32_t children = root.GetChildCount();
    input.keys[platform::kVkShift] = false;
    // Without Shift, the call returns 0 and shows no message.
    EXPECT_EQ(gOpenDebugOverlay(&root), 0);
    EXPECT_TRUE(boxes.shown.empty());

    input.keys[platform::kVkShift] = true;
    root.rolloverEnabled = 0;
    // With the keys held but rollover off, the call returns 2 and explains in a message box what
    // must be enabled.
    EXPECT_EQ(gOpenDebugOverlay(&root), 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "To use this feature, WidgetRollover MUST be enabled in the CBackdrop,and the "
                                   "CAppBase heartbeat must be beating.");

    root.rolloverEnabled = 1;
    EXPECT_EQ(gOpenDebugOverlay(&root), 2); // no Alt: only the flash, which is gone again
    EXPECT_EQ(root.GetChildCount(), children);
    EXPECT_EQ(Found(), nullptr);
}

TEST_F(OpenOverlayTest, OpensOnceOverTheRolloverWidgetAndCapturesIt)
{
    input.keys[platform::kVkMenu] = true;
    // With Alt also held, the overlay opens over the rollover widget. Its 600 x 450 frame is
    // centred in the 800 x 600 root, and it is the only captured widget.
    EXPECT_EQ(root.ShowDebugInfo(), 2); // the root's own entry point opens it
    CDebugInfoWidget* opened = Found();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->currentWidget, child);
    EXPECT_EQ(opened->frameRect, (gCRect{100, 75, 700, 525}));
    ASSERT_EQ(root.captureStack.Count(), 1);
    EXPECT_EQ(root.captureStack.GetAt(0), opened);

    const int32_t children = root.GetChildCount();
    // A second call while the overlay is open returns 0 and adds no child and no message.
    EXPECT_EQ(gOpenDebugOverlay(&root), 0);
    EXPECT_EQ(root.GetChildCount(), children);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
