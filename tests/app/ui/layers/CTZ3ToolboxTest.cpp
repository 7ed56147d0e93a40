#include "app/ui/layers/CTZ3Toolbox.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/imaging/CImage.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

using backdropkit::BackdropStage;

// A neighbouring pane: a plain root of the given width in the backdrop.
class NeighbourDouble : public CTZ2Pane {
public:
    NeighbourDouble(CWidget* parent, int32_t width)
    {
        root = new CWidget;
        root->GetPlacement()->xsiz = float(width);
        root->GetPlacement()->ysiz = 40.0f;
        EXPECT_EQ(parent->InsertChild(root, 0), 0);
        EXPECT_EQ(root->Layout(0), 0);
    }
};

struct ToolboxTest : ::testing::Test {
    ToolboxTest()
    {
        // The menus' rows carry their ids only when the file is read through its index.
        EXPECT_EQ(index.Build(resources), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, resources, &index);
        // The canvas's side of the tracing messages, with the int the commands carry kept.
        s.backbone.onMessage = [this](uint32_t message, int64_t value, int32_t isCommand) {
            if (message == kMsgGetTracingImage && !isCommand)
                *gMessagePointer<CImage*>(value) = hasTracing ? &tracing : nullptr;
            if (message == kMsgTracingPickColour) {
                if (isCommand) colourFlagSent.push_back(*gMessagePointer<int32_t>(value));
                else *gMessagePointer<int32_t>(value) = colourFlag;
            }
            if (message == kMsgShowTracing && !isCommand) *gMessagePointer<int32_t>(value) = shown;
            return 0;
        };
        EXPECT_EQ(s.Build(), kResultSuccess);
        toolbox = dynamic_cast<CTZ3Toolbox*>(s.backdrop->toolbox);
        // The tests place the neighbouring pickers themselves; the real ones wait aside to be deleted.
        realPickers[0] = std::exchange(s.backdrop->toolPicker, nullptr);
        realPickers[1] = std::exchange(s.backdrop->colourPicker, nullptr);
    }
    ~ToolboxTest() override
    {
        s.backdrop->toolPicker = realPickers[0];
        s.backdrop->colourPicker = realPickers[1];
        if (s.backdrop->popupManager) s.backdrop->popupManager->DeleteAllMenus();
        gSetResourceFallback(kResourceFallbackApplication, resources, nullptr);
    }

    CTZ2Control* Control(int32_t id) const
    {
        for (CTZ2Control* c : toolbox->controls)
            if (c->GetControlId() == id) return c;
        return nullptr;
    }
    int32_t Click(int32_t id)
    {
        gCPoint at{1, 1};
        return toolbox->OnMessage(kMsgControlReleased, Control(id), gMessageValue(&at), 1);
    }
    // The row of the open menu that carries the item id.
    CWidget* Row(int64_t item) const
    {
        CTZ2PopupMenu* menu = s.backdrop->popupManager->GetTopMenu();
        for (int32_t i = 0; menu && i < menu->GetItemCount(); ++i) {
            CWidget* row = menu->GetItem(i)->GetWidget();
            if (row->GetUserValue(0) == item) return row;
        }
        return nullptr;
    }
    std::vector<backdropkit::Backbone::Sent> CommandsOf(uint32_t message) const
    {
        std::vector<backdropkit::Backbone::Sent> sent;
        for (const auto& e : s.backbone.log)
            if (e.isCommand && e.message == message) sent.push_back(e);
        return sent;
    }

    BackdropStage s;
    CTZ2Pane* realPickers[2] = {};
    gCStream* resources = gGetResourceFallbackFile(kResourceFallbackApplication);
    gCResIndex index;
    CTZ3Toolbox* toolbox = nullptr;
    CImage tracing{4, 4};
    bool hasTracing = true;
    int32_t colourFlag = 0;
    int32_t shown = 0;
    std::vector<int32_t> colourFlagSent;
};

TEST_F(ToolboxTest, TheSelectedNavigationToolIsTheOnlyPressedButton)
{
    ASSERT_NE(toolbox, nullptr);
    ASSERT_EQ(toolbox->controls.Count(), 5);
    struct Case {
        int32_t tool;
        int32_t pressed; // 0: none
    };
    const Case cases[] = {{4912, 51727}, {4910, 51726}, {4911, 51728}, {4900, 0}, {4912, 51727}, {4914, 0}};
    for (const Case& c : cases) {
        (void)s.backdrop->OnMessage(kMsgToolSelected, &s.backbone, c.tool, 1);
        for (CTZ2Control* control : toolbox->controls) {
            const int32_t expected = control->GetControlId() == c.pressed ? kPressHeldHighlighted : kPressIdle;
            EXPECT_EQ(control->GetState(), expected) << c.tool << " " << control->GetControlId();
        }
    }
}

TEST_F(ToolboxTest, NavigationButtonsSelectTheirTools)
{
    const std::pair<int32_t, int64_t> cases[] = {{51726, 4910}, {51727, 4912}, {51728, 4911}};
    for (const auto& [button, tool] : cases) {
        s.backbone.log.clear();
        EXPECT_EQ(Click(button), kResultSuccess);
        EXPECT_EQ(s.backbone.ToolsSelected(), std::vector<int64_t>{tool});
    }
}

// Presses travel down the widget tree only through widgets that take them: the pane's root and its
// panels pass them on to the buttons and the tab.
TEST_F(ToolboxTest, PressesThroughTheBackdropReachTheButtonsAndTheTab)
{
    ASSERT_NE(toolbox, nullptr);
    auto& app = s.stage.app;
    // A click at the widget's centre, the pointer over it: the button is up again by the time the
    // press is handled.
    const auto click = [&](int32_t id) {
        CWidget* w = toolbox->root->FindById(id);
        EXPECT_NE(w, nullptr) << id;
        if (!w) return static_cast<CWidget*>(nullptr);
        gCPoint at{w->GetWidth() / 2, w->GetHeight() / 2};
        w->LocalToRootPoint(at);
        app.steps = {{at.x, at.y, true}, {at.x, at.y, false}};
        app.index = 0;
        app.onTick = [this, w] { s.backdrop->rolloverWidget = w; };
        CWidget* handledBy = nullptr;
        (void)s.backdrop->DispatchLButtonDown(&handledBy, &at);
        app.onTick = nullptr;
        return handledBy;
    };
    const std::pair<int32_t, int64_t> navigation[] = {{51726, 4910}, {51727, 4912}, {51728, 4911}};
    for (const auto& [button, tool] : navigation) {
        s.backbone.log.clear();
        (void)click(button);
        EXPECT_EQ(s.backbone.ToolsSelected(), std::vector<int64_t>{tool}) << button;
    }
    EXPECT_EQ(click(51701), toolbox->root->FindById(51701));
    (void)click(51774);
    ASSERT_NE(s.backdrop->popupManager->GetTopMenu(), nullptr);
    EXPECT_EQ(s.backdrop->popupManager->GetTopMenu()->GetResourceId(), 51790);
}

// A press on a feature button is a click when the button came up inside its panel, though the
// pointer went on since (after the press loop's last look, or before its first with the release
// queued behind the moves).
TEST_F(ToolboxTest, AFeatureButtonClickCountsWhereTheButtonCameUp)
{
    ASSERT_NE(toolbox, nullptr);
    CWidget* button = toolbox->root->FindById(51774);
    ASSERT_NE(button, nullptr);
    CWidget* panel = button->parent;
    tztest::QueuedPointerWindow window(s.stage.app, s.stage.services);
    ASSERT_TRUE(window.made);
    gCPoint press{button->GetWidth() / 2, button->GetHeight() / 2};
    button->LocalToScreenPoint(press);
    gCPoint out{panel->GetWidth() + 40, 0}; // right of the panel
    panel->LocalToScreenPoint(out);
    out.y = press.y;
    const struct {
        const char* what;
        gCPoint release;
        gCPoint beyond;
        bool click;
    } cases[] = {
        {"released inside, the pointer gone off", press + gCPoint{2, 1}, out, true},
        {"released off, the pointer back inside", out, press, false},
    };
    for (const auto& c : cases) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (queued ? ", all queued" : ", first move taken"));
            s.backdrop->popupManager->DeleteAllMenus();
            tztest::ScriptBusyDrag(s.stage.app, window, {press, press + gCPoint{1, 0}, c.release}, c.beyond, queued);
            EXPECT_EQ(CTZ3Toolbox::OnFeaturePanelPress(gMessageValue(toolbox), button, nullptr, nullptr), 0);
            CTZ2PopupMenu* menu = s.backdrop->popupManager->GetTopMenu();
            EXPECT_EQ(menu != nullptr && menu->GetResourceId() == 51790, c.click);
        }
    }
    s.backdrop->popupManager->DeleteAllMenus();
    window.Drain();
}

TEST_F(ToolboxTest, TheTracingMenuOpensAtTheButtonWithTheFlagsChecked)
{
    struct Case {
        int32_t colour, display;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{-1, 1}}) {
        colourFlag = c.colour;
        shown = c.display;
        EXPECT_EQ(Click(51774), kResultSuccess);
        ASSERT_TRUE(s.backdrop->popupManager->IsOpen());
        ASSERT_NE(Row(3000000147), nullptr);
        EXPECT_EQ(Row(3000000147)->FindById(kPopupCheckId)->IsShown(), c.display != 0);
        EXPECT_EQ(Row(3000000148)->FindById(kPopupCheckId)->IsShown(), c.colour != 0);
        for (int64_t item : {3000000145, 3000000146, 3000000147, 3000000148, 3000000261, 3000000263})
            EXPECT_TRUE(Row(item)->IsActive()) << item;
        s.backdrop->popupManager->DeleteAllMenus();
    }
    // The menu hangs at the centre of the button.
    CWidget* button = Control(51774)->GetWidget();
    gCPoint centre = button->frameRect.Centre();
    button->parent->LocalToRootPoint(centre);
    EXPECT_EQ(toolbox->OpenTracingMenu(button), kResultSuccess);
    const CWidget* menuRoot = s.backdrop->popupManager->GetTopMenu()->GetRoot();
    EXPECT_LE(menuRoot->frameRect.left, centre.x + 1);
    EXPECT_GE(menuRoot->frameRect.right, centre.x - 1);
}

TEST_F(ToolboxTest, WithoutATracingImageItsItemsAreUnavailable)
{
    EXPECT_EQ(toolbox->OpenTracingMenu(Control(51774)->GetWidget()), kResultSuccess);
    hasTracing = false;
    s.backdrop->popupManager->DeleteAllMenus();
    EXPECT_EQ(toolbox->OpenTracingMenu(Control(51774)->GetWidget()), kResultSuccess);
    EXPECT_TRUE(Row(3000000145)->IsActive());
    for (int64_t item : {3000000146, 3000000147, 3000000148, 3000000261, 3000000263})
        EXPECT_FALSE(Row(item)->IsActive()) << item;
}

TEST_F(ToolboxTest, TheColourFlagItemFlipsTheFlagWhateverTrueValueItHolds)
{
    struct Case {
        int32_t held, sent;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{-1, 0}, Case{7, 0}}) {
        colourFlag = c.held;
        colourFlagSent.clear();
        ASSERT_EQ(Click(51774), kResultSuccess);
        CTZ2PopupMenu* menu = s.backdrop->popupManager->GetTopMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(toolbox->OnMessage(kMsgPopupItemChosen, menu, 3000000148, 1), kResultSuccess);
        EXPECT_EQ(colourFlagSent, std::vector<int32_t>{c.sent}) << c.held;
        s.backdrop->popupManager->DeleteAllMenus();
    }
}

TEST_F(ToolboxTest, TracingMenuItemsSendTheirCommands)
{
    ASSERT_EQ(Click(51774), kResultSuccess);
    CTZ2PopupMenu* menu = s.backdrop->popupManager->GetTopMenu();
    ASSERT_NE(menu, nullptr);
    const std::pair<int64_t, uint32_t> cases[] = {
        {3000000146, kMsgClearTracingImage}, {3000000147, kMsgShowTracing}, {3000000263, kMsgApplyTracingToLayer}};
    for (const auto& [item, message] : cases) {
        s.backbone.log.clear();
        EXPECT_EQ(toolbox->OnMessage(kMsgPopupItemChosen, menu, item, 1), kResultSuccess);
        ASSERT_EQ(CommandsOf(message).size(), 1u) << item;
    }
    s.backbone.log.clear();
    EXPECT_EQ(toolbox->OnMessage(kMsgPopupItemChosen, menu, 3000000147, 1), kResultSuccess);
    EXPECT_EQ(CommandsOf(kMsgShowTracing).at(0).value, 2);
    // Closed without a choice: nothing, and 0.
    EXPECT_EQ(toolbox->OnMessage(kMsgPopupItemChosen, nullptr, -1, 1), 0);
}

TEST_F(ToolboxTest, ThePaneSitsCentredAndItsPanelsFollowOneAnother)
{
    CWidget* root = toolbox->root;
    // It hangs below the middle of the menu bar, which keeps clear of the colour picker.
    ASSERT_TRUE(s.backdrop->menuBar && s.backdrop->menuBar->root);
    const CWidget* bar = s.backdrop->menuBar->root;
    EXPECT_EQ(root->frameRect.Centre().x, bar->frameRect.Centre().x);
    // Right of the colour picker wherever the window leaves the bar room there (the stage loads no
    // string table, so its titles show their longer text ids).
    if (bar->GetWidth() <= s.backdrop->GetWidth() - realPickers[1]->root->frameRect.right)
        EXPECT_GE(bar->frameRect.left, realPickers[1]->root->frameRect.right);
    EXPECT_EQ(toolbox->expandedX, float(root->GetPosition().x));
    EXPECT_EQ(toolbox->collapsedX, float(root->GetPosition().x));
    // Navigation buttons 5 px apart from x = 5, 8 px above the bottom; the panels after the divider.
    int32_t x = 5;
    for (int32_t i = 0; i < 3; ++i) {
        const CWidget* back = root->FindById(51720 + i);
        const CWidget* button = root->FindById(51726 + i);
        EXPECT_EQ(back->GetPosition(), (gCPoint{x, root->GetHeight() - back->GetHeight() - 8}));
        EXPECT_EQ(button->GetPosition(), back->GetPosition());
        x += 5 + back->GetWidth();
    }
    x += root->FindById(51740)->GetWidth() + 4;
    const CWidget* first = root->FindById(51770);
    const CWidget* second = root->FindById(51771);
    EXPECT_EQ(first->GetPosition().x, x);
    EXPECT_EQ(second->GetPosition().x, x + first->GetWidth());
    EXPECT_EQ(root->GetWidth(), second->frameRect.right + 5);
}

TEST_F(ToolboxTest, AResizeKeepsTheCentresFractionBetweenItsNeighbours)
{
    CWidget* root = toolbox->root;
    const int32_t w = root->GetWidth();
    // The tool picker (100 wide) and the colour picker (200 wide) bound the pane.
    NeighbourDouble* pickers[] = {new NeighbourDouble(s.backdrop, 100), new NeighbourDouble(s.backdrop, 200)};
    s.backdrop->toolPicker = pickers[0];
    s.backdrop->colourPicker = pickers[1];
    // Without a menu bar to hang from, the pane keeps its centre's fraction of the window.
    CTZ2MenuBar* bar = s.backdrop->menuBar;
    s.backdrop->menuBar = nullptr;
    struct Case {
        int32_t left, oldWidth, newWidth, expected;
    };
    const Case cases[] = {
        {400 - w / 2, 800, 1200, 600 - w / 2}, // centre 400 of 800 -> 600 of 1200
        {800 - w, 800, 801, 801 - 200 - w},    // would reach under the colour picker
        {0, 1000, w + 50, 100},                // too narrow: right of the tool picker wins
    };
    for (const Case& c : cases) {
        ASSERT_EQ(s.backdrop->SetSize(c.oldWidth, 768, 0), 0);
        ASSERT_EQ(root->SetX(c.left, 0), 0);
        ASSERT_EQ(s.backdrop->SetSize(c.newWidth, 768, 0), 0);
        EXPECT_EQ(root->GetPosition().x, c.expected) << c.newWidth;
        EXPECT_EQ(toolbox->expandedX, float(c.expected));
    }
    s.backdrop->menuBar = bar;
    s.backdrop->toolPicker = nullptr;
    s.backdrop->colourPicker = nullptr;
    for (NeighbourDouble* picker : pickers) delete picker;
}

TEST_F(ToolboxTest, TheTabDragsThePaneSidewaysOrTogglesItsCollapse)
{
    CWidget* root = toolbox->root;
    const int32_t w = root->GetWidth();
    struct Case {
        int32_t dx, dy; // where the pointer goes while held, from the tab's centre
        int32_t left;   // the pane's x afterwards
        int32_t collapsed;
    };
    // Without neighbours the pane may go 15 px past either window edge.
    const Case cases[] = {
        {30, 0, 330, 0}, {-500, 0, -15, 0}, {2000, 0, 1024 - w + 15, 0}, {3, 0, 300, 1}, {3, 40, 300, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(toolbox->SetCollapsed(0, 0), 0);
        ASSERT_EQ(root->SetX(300, 0), 0);
        gCPoint at = toolbox->tab->frameRect.Centre();
        toolbox->tab->parent->LocalToRootPoint(at);
        s.stage.app.index = 0;
        s.stage.app.steps = {{at.x, at.y, true}, {at.x + c.dx, at.y + c.dy, true}, {at.x + c.dx, at.y + c.dy, true}};
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ3Toolbox::OnToolboxTabPress(gMessageValue(toolbox), toolbox->tab, &handledBy, nullptr), 0);
        EXPECT_EQ(root->GetPosition().x, c.left) << c.dx << " " << c.dy;
        EXPECT_EQ(toolbox->collapsed, c.collapsed) << c.dx << " " << c.dy;
        EXPECT_EQ(toolbox->expandedX, float(root->GetPosition().x));
    }
}

} // namespace
