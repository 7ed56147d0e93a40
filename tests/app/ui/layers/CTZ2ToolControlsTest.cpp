#include "app/ui/layers/CTZ2ToolControls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/tools/brushes/CMoveTool.h"
#include "app/tools/brushes/CPaletteKnifeNew.h"
#include "app/tools/brushes/CPencilNew.h"
#include "app/tools/brushes/CSampleTool.h"
#include "app/tools/engine/CToolBase.h"
#include "app/ui/panes/CTZ2Control.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

using backdropkit::BackdropStage;

// A tool that lists the rows it is given and keeps the values it is sent.
class ToolDouble : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgToolListProperties) {
            auto* list = gMessagePointer<gCArray<CToolProperty*>>(value);
            for (const CToolProperty& row : rows) (void)list->Add(new CToolProperty(row));
        } else if (message == kMsgToolProperty) {
            auto* record = gMessagePointer<CToolPropertyValue>(value);
            if (isCommand) values[record->textId] = record->value;
            else record->value = values[record->textId];
        }
        return 0;
    }
    std::vector<CToolProperty> rows;
    std::map<uint32_t, float> values;
};

// A pane standing in for the tool picker: a plain root of the given height in the backdrop.
class PickerDouble : public CTZ2Pane {
public:
    PickerDouble(CWidget* parent, int32_t height)
    {
        root = new CWidget;
        root->GetPlacement()->xsiz = 60.0f;
        root->GetPlacement()->ysiz = float(height);
        EXPECT_EQ(parent->InsertChild(root, 0), 0);
        EXPECT_EQ(root->Layout(0), 0);
    }
};

struct ToolControlsTest : ::testing::Test {
    ToolControlsTest()
    {
        // The document target passes the tool messages on to the current tool.
        s.backbone.onMessage = [this](uint32_t message, int64_t value, int32_t isCommand) {
            const bool toolMessage = message == kMsgToolListProperties || message == kMsgToolProperty ||
                                     message == kMsgToolResetDefaults;
            return toolMessage && tool ? tool->OnMessage(message, nullptr, value, isCommand) : 0;
        };
        EXPECT_EQ(s.Build(), kResultSuccess);
        pane = dynamic_cast<CTZ2ToolControls*>(s.backdrop->toolControls);
        // The tests place the tool picker themselves; the real one waits aside to be deleted.
        realPicker = s.backdrop->toolPicker;
        s.backdrop->toolPicker = nullptr;
    }
    ~ToolControlsTest() override { s.backdrop->toolPicker = realPicker; }

    // The tool becomes the current one and the selection reaches the panes as in the program.
    void Select(gCCmdTarget* selected, int32_t toolId = 4900)
    {
        tool = selected;
        s.backbone.log.clear();
        (void)s.backdrop->OnMessage(kMsgToolSelected, &s.backbone, toolId, 1);
    }
    std::vector<std::pair<uint32_t, int32_t>> Rows() const
    {
        std::vector<std::pair<uint32_t, int32_t>> rows;
        for (CTZ2Control* c : pane->controls) rows.push_back({uint32_t(c->GetControlId()), c->GetKind()});
        return rows;
    }
    float Shown(CTZ2Control* control)
    {
        float value = -1.0f;
        (void)control->OnMessage(kMsgControlValue, pane, gMessageValue(&value), 0);
        return value;
    }
    // The commands the document target was sent, with their ids when they carry a property.
    std::vector<uint32_t> Commands() const
    {
        std::vector<uint32_t> sent;
        for (const auto& e : s.backbone.log)
            if (e.isCommand) sent.push_back(e.message);
        return sent;
    }

    BackdropStage s;
    CTZ2Pane* realPicker = nullptr;
    CTZ2ToolControls* pane = nullptr;
    gCCmdTarget* tool = nullptr;
};

constexpr uint32_t kReset = 3000000174u;

TEST_F(ToolControlsTest, EachToolGetsItsControlsInListOrderAndNavigationHides)
{
    ASSERT_NE(pane, nullptr);
    CPencilNew pencil;
    CPaletteKnifeNew knife;
    CSampleTool sampler;
    CMoveTool move;
    struct Case {
        gCCmdTarget* tool;
        std::vector<std::pair<uint32_t, int32_t>> rows;
    };
    const Case cases[] = {
        {&move, {}},
        {&pencil,
         {{3000000160u, kControlDial}, {3000000163u, kControlDial}, {3000000166u, kControlDial},
          {3000000317u, kControlToggle}, {kReset, kControlFreeButton}}},
        {&knife, {{3000000160u, kControlDial}, {3000000361u, kControlRadialSelector}, {kReset, kControlFreeButton}}},
        {&sampler, {{3000000177u, kControlToggle}, {3000000178u, kControlToggle}, {kReset, kControlFreeButton}}},
        {&move, {}},
    };
    for (const Case& c : cases) {
        Select(c.tool);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(pane->root->IsShown(), c.rows.empty() ? 0 : 1);
        EXPECT_EQ(pane->CanShow(), c.rows.empty() ? 0 : 1);
        // Every control's widget hangs in the pane, and only those of the current tool.
        int32_t widgets = 0;
        for (int32_t i = 0; i < pane->root->GetChildCount(); ++i)
            widgets += pane->root->GetChild(i) != pane->tab ? 1 : 0;
        EXPECT_EQ(widgets, int32_t(c.rows.size()));
    }
}

TEST_F(ToolControlsTest, ControlsStackWithButtonsSetApartAndThePaneFitsThem)
{
    CPencilNew pencil;
    Select(&pencil);
    ASSERT_EQ(pane->controls.Count(), 5);
    const int32_t w = pane->root->GetWidth();
    int32_t nextTop = 4;
    int32_t widest = 0;
    for (CTZ2Control* c : pane->controls) widest = std::max(widest, c->GetWidget()->GetWidth());
    for (CTZ2Control* c : pane->controls) {
        const CWidget* widget = c->GetWidget();
        const bool button = c->GetKind() == kControlFreeButton;
        EXPECT_EQ(widget->frameRect.top, nextTop + (button ? 5 : 0));
        EXPECT_EQ(widget->GetWidth(), button ? widest - 10 : widest);
        EXPECT_EQ(widget->frameRect.right, w - (button ? 24 : 19));
        nextTop = widget->frameRect.bottom + 5;
        // A toggle's label and button stand clear of both its edges: the pane's left edge lies
        // beyond the window's.
        if (c->GetKind() == kControlToggle) {
            for (int32_t id : {4161, 4162}) {
                const CWidget* part = const_cast<CWidget*>(widget)->FindById(id);
                ASSERT_NE(part, nullptr) << id;
                EXPECT_GE(part->frameRect.left, 5) << id;
                EXPECT_LE(part->frameRect.right, widget->GetWidth() - 5) << id;
            }
        }
    }
    const CWidget* last = pane->controls[4]->GetWidget();
    EXPECT_EQ(w, std::max(last->GetWidth() + 35, 82));
    EXPECT_EQ(pane->root->GetHeight(), last->frameRect.bottom + 8);
    EXPECT_EQ(pane->collapsedX, -float(w - 12));
}

TEST_F(ToolControlsTest, OneShortControlStillMakesTheSmallestPane)
{
    ToolDouble one;
    one.rows = {CToolProperty(3000000317u, kPropertyToggle), CToolProperty(7u, 1), CToolProperty(8u, 99)};
    Select(&one);
    ASSERT_EQ(pane->controls.Count(), 1); // kind 1 and unknown kinds make nothing
    EXPECT_EQ(pane->root->GetWidth(), 82);
    EXPECT_EQ(pane->root->GetHeight(), 92);
}

TEST_F(ToolControlsTest, ControlsShowTheToolsValuesAndFollowOtherSendersOnly)
{
    ToolDouble two;
    two.rows = {CToolProperty(3000000160u, kPropertyDial), CToolProperty(3000000163u, kPropertyDial)};
    two.values = {{3000000160u, 0.25f}, {3000000163u, 0.75f}};
    Select(&two);
    ASSERT_EQ(pane->controls.Count(), 2);
    CTZ2Control* first = pane->controls[0];
    CTZ2Control* second = pane->controls[1];
    EXPECT_FLOAT_EQ(Shown(first), 0.25f);
    EXPECT_FLOAT_EQ(Shown(second), 0.75f);

    // The user turns the first dial: one property command, one settings notice.
    s.backbone.log.clear();
    float turned = 0.5f;
    EXPECT_EQ(pane->OnMessage(kMsgControlValueChanged, first, gMessageValue(&turned), 1), 0);
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{kMsgToolProperty, kMsgToolSettingsChanged}));
    EXPECT_FLOAT_EQ(two.values[3000000160u], 0.5f);

    // The change comes back through the backdrop: the pane's own echo moves nothing.
    CToolPropertyValue echo{3000000160u, 0.9f};
    (void)s.backdrop->OnMessage(kMsgToolProperty, pane, gMessageValue(&echo), 1);
    EXPECT_FLOAT_EQ(Shown(first), 0.25f);
    // A shortcut sets the second property: only its control moves.
    CToolPropertyValue shortcut{3000000163u, 0.1f};
    (void)s.backdrop->OnMessage(kMsgToolProperty, &s.backbone, gMessageValue(&shortcut), 1);
    EXPECT_FLOAT_EQ(Shown(first), 0.25f);
    EXPECT_FLOAT_EQ(Shown(second), 0.1f);
}

TEST_F(ToolControlsTest, TheResetButtonResetsTheTool)
{
    CPencilNew pencil;
    Select(&pencil);
    CTZ2Control* reset = pane->controls[pane->controls.Count() - 1];
    ASSERT_EQ(uint32_t(reset->GetControlId()), kReset);
    gCPoint at{2, 2};
    EXPECT_EQ(pane->OnMessage(kMsgControlReleased, reset, gMessageValue(&at), 1), 0);
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{kMsgToolResetDefaults, kMsgToolSettingsChanged}));
}

TEST_F(ToolControlsTest, APressInTheWindowReachesTheControls)
{
    CPencilNew pencil;
    Select(&pencil);
    CWidget* reset = pane->controls[pane->controls.Count() - 1]->GetWidget();
    gCPoint at = reset->frameRect.Centre();
    reset->parent->LocalToRootPoint(at);
    s.stage.app.index = 0;
    s.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
    s.backdrop->rolloverWidget = reset;
    CWidget* handledBy = nullptr;
    (void)s.backdrop->DispatchLButtonDown(&handledBy, &at);
    s.backdrop->rolloverWidget = nullptr;
    EXPECT_EQ(handledBy, reset);
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{kMsgToolResetDefaults, kMsgToolSettingsChanged}));
}

TEST_F(ToolControlsTest, HiddenInterfaceRemembersThePaneInsteadOfShowingIt)
{
    CPencilNew pencil;
    s.backdrop->hiddenInterface = 1;
    pane->root->SetShown(0, 0);
    Select(&pencil);
    EXPECT_EQ(pane->root->IsShown(), 0);
    ASSERT_EQ(s.backdrop->showLater.Count(), 1);
    EXPECT_EQ(s.backdrop->showLater[0], pane);
}

TEST_F(ToolControlsTest, ACollapsedPaneMovesToItsNewCollapsedPlace)
{
    CPencilNew pencil;
    ToolDouble one;
    one.rows = {CToolProperty(3000000317u, kPropertyToggle)};
    Select(&one);
    ASSERT_EQ(pane->SetCollapsed(1, 0), 0);
    EXPECT_EQ(pane->root->GetPosition().x, -(82 - 12));
    Select(&pencil);
    EXPECT_EQ(pane->root->GetPosition().x, -(pane->root->GetWidth() - 12));
}

TEST_F(ToolControlsTest, AResizeKeepsTheCentresFractionAboveTheToolPicker)
{
    ToolDouble one;
    one.rows = {CToolProperty(3000000317u, kPropertyToggle)};
    Select(&one);
    ASSERT_EQ(pane->root->GetHeight(), 92);
    auto* picker = new PickerDouble(s.backdrop, 100);
    s.backdrop->toolPicker = picker;
    struct Case {
        int32_t top, oldHeight, newHeight, expected;
    };
    const Case cases[] = {
        {154, 600, 900, 254}, // centre 200 of 600 -> 300 of 900
        {454, 600, 601, 409}, // centre 501 would overlap the picker: 601 - 100 - 92
        {54, 600, 150, 0},    // no room above the picker: the top
        {54, 400, 402, 54},   // centre 100.5 rounds to even
    };
    for (const Case& c : cases) {
        ASSERT_EQ(s.backdrop->SetSize(1024, c.oldHeight, 0), 0);
        ASSERT_EQ(pane->root->SetY(c.top, 0), 0);
        ASSERT_EQ(s.backdrop->SetSize(1024, c.newHeight, 0), 0);
        EXPECT_EQ(pane->root->GetPosition().y, c.expected) << c.top << " " << c.newHeight;
    }
    s.backdrop->toolPicker = nullptr;
    delete picker;
}

TEST_F(ToolControlsTest, TheTabDragsThePaneUpAndDownOrTogglesItsCollapse)
{
    ToolDouble one;
    one.rows = {CToolProperty(3000000317u, kPropertyToggle)};
    Select(&one);
    struct Case {
        int32_t dx, dy;   // where the pointer goes while held, from the tab's centre
        int32_t top;      // the pane's top afterwards
        int32_t collapsed;
    };
    const Case cases[] = {
        {0, 30, 230, 0},    // a drag down moves the pane
        {0, -500, 0, 0},    // not above the top
        {0, 900, 768 - 92, 0}, // nor below the window
        {0, 3, 200, 1},     // a small move released on the tab collapses it
        {40, 3, 200, 0},    // sideways does not drag; released away from the tab, nothing
    };
    for (const Case& c : cases) {
        ASSERT_EQ(pane->SetCollapsed(0, 0), 0);
        ASSERT_EQ(pane->root->SetY(200, 0), 0);
        gCPoint at = pane->tab->frameRect.Centre();
        pane->tab->parent->LocalToRootPoint(at);
        s.stage.app.index = 0;
        s.stage.app.steps = {{at.x, at.y, true}, {at.x + c.dx, at.y + c.dy, true}, {at.x + c.dx, at.y + c.dy, true}};
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ2ToolControls::OnToolTabPress(gMessageValue(pane), pane->tab, &handledBy, nullptr), 0);
        EXPECT_EQ(handledBy, pane->tab);
        EXPECT_EQ(pane->root->GetPosition().y, c.top) << c.dx << " " << c.dy;
        EXPECT_EQ(pane->collapsed, c.collapsed) << c.dx << " " << c.dy;
        EXPECT_EQ(s.backdrop->captureStack.Count(), 0);
    }
}

} // namespace
