/*
 * Drives the picker's menus and message handling against two fakes installed as the global
 * backdrop and backbone targets. FakeManager answers stencil count and index queries from its own
 * list and counts the count queries. Backbone logs every message it receives. Buttons are built on
 * the fly inside the picker's root and clicked by sending their release to the picker. Menu
 * choices arrive as kMsgPopupItemChosen from a menu carrying a resource id. The tests then check
 * the menus the desk's popups recorded, the backbone log, the backdrop's add calls and whether the
 * canvas cells were rebuilt.
 */
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CUndoStencil.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/stencils/PickerDesk.h"

namespace {

namespace fs = std::filesystem;
using pickertest::RecordingPopups;

// The stencil manager as the user-interface target: answers the count and index queries from its list
// and counts the queries it is asked.
class FakeManager : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        // The value carries a pointer to an int32_t that receives the count. Each such query bumps
        // countQueries, which the tests read as the sign that the canvas cells were rebuilt.
        if (message == kMsgStencilCount) {
            ++countQueries;
            *gMessagePointer<int32_t>(value) = int32_t(stencils.size());
        }
        if (message == kMsgStencilAtIndex) {
            auto* q = gMessagePointer<StencilQuery>(value);
            // Any key outside 0 to size-1, negatives included, answers null, just as for a missing
            // stencil.
            q->stencil = q->key >= 0 && size_t(q->key) < stencils.size() ? stencils[size_t(q->key)].get() : nullptr;
        }
        return 0;
    }
    std::vector<std::unique_ptr<CFrisketWidget>> stencils;
    int32_t countQueries = 0;
};

// The document target: records what it is sent.
class Backbone : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        // Every message is logged with its value and answered 0, whatever it is.
        sent.emplace_back(message, value);
        return 0;
    }
    std::vector<std::pair<uint32_t, int64_t>> sent;
};

struct PickerCommands : pickertest::PickerDesk {
    PickerCommands()
    {
        // Both targets are globals pointing at members of this fixture, so the destructor sets
        // them back to null before those members are destroyed.
        gSetBackdropTarget(&manager);
        gSetBackboneTarget(&backbone);
        // The item grid: rebuilding it for the canvas asks the stencil manager for the count.
        picker->itemStrip = new CWidget;
        EXPECT_EQ(picker->root->InsertChild(picker->itemStrip, 0), 0);
    }
    ~PickerCommands() override
    {
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
    }
    // A button of the pane: widget id at (x, y) in the pane's root, 20 x 10, its user value 0 set.
    CTZ2Button& Button(int32_t id, int32_t x, int32_t y, int64_t user = 0)
    {
        auto* w = new CWidget;
        w->SetID(id);
        w->SetShown(1, 0);
        // User value 0 is the index the picker reads to find the stencil that a per-stencil button
        // acts on.
        w->SetUserValue(0, user);
        EXPECT_EQ(picker->root->InsertChild(w, 0), 0);
        w->frameRect = {x, y, x + 20, y + 10};
        // The vector owns the buttons, so they outlive this call and stay attached while the test
        // clicks them.
        buttons.push_back(std::make_unique<CTZ2Button>());
        EXPECT_EQ(buttons.back()->Attach(w, picker, nullptr, -1), 0);
        return *buttons.back();
    }
    CFrisketWidget* AddStencil(int32_t kind, int32_t mode, bool shown)
    {
        manager.stencils.push_back(std::make_unique<CFrisketWidget>());
        CFrisketWidget* s = manager.stencils.back().get();
        // Only a ruler gets SetKind; every other kind is left as a new CFrisketWidget starts.
        if (kind == CFrisketWidget::kKindRuler) (void)s->SetKind(kind);
        (void)s->SetMode(mode, 0);
        // The qualified call runs CImWidget's SetShown directly and bypasses any override in
        // CFrisketWidget.
        s->CImWidget::SetShown(shown ? 1 : 0, 0);
        return s;
    }
    // Buttons act on release, so a click is sent as kMsgControlReleased with the button as sender.
    int32_t Click(CTZ2Button& button) { return picker->HandleMessage(kMsgControlReleased, &button, 0, 1); }
    // A menu of that resource id choosing item.
    int32_t Choose(int32_t menuId, int64_t item)
    {
        CTZ2PopupMenu menu;
        menu.SetResourceId(menuId);
        // The chosen item travels as the message value, and the menu's resource id tells the
        // picker which menu it came from.
        return picker->HandleMessage(kMsgPopupItemChosen, &menu, item, 1);
    }

    FakeManager manager;
    Backbone backbone;
    std::vector<std::unique_ptr<CTZ2Button>> buttons;
};

TEST_F(PickerCommands, PickerMenuDisablesTheCanvasCommandsWithoutStencils)
{
    CTZ2Button& menu = Button(CTZ3FrisketPicker::kMenuButtonId, 250, 5);
    EXPECT_EQ(Click(menu), 0);
    // The first click sees no stencils and the second sees one ruler, so only the first menu
    // should carry disabled items.
    AddStencil(CFrisketWidget::kKindRuler, 1, true);
    EXPECT_EQ(Click(menu), 0);
    ASSERT_EQ(popups->opened.size(), 2u);
    for (const RecordingPopups::Opened& o : popups->opened) {
        EXPECT_EQ(o.owner, picker);
        EXPECT_EQ(o.menu, 50295);
        // The button's bottom-left corner in the window.
        EXPECT_EQ(o.at.x, 550);
        EXPECT_EQ(o.at.y, 115);
        EXPECT_TRUE(o.ticked.empty());
    }
    // These three item ids are disabled with no stencils present; with one stencil, nothing is
    // disabled.
    EXPECT_EQ(popups->opened[0].disabled, (std::vector<int64_t>{3000000347, 3000000348, 3000000352}));
    EXPECT_TRUE(popups->opened[1].disabled.empty());
}

TEST_F(PickerCommands, StencilMenuMarksRulersHiddenStencilsAndTheMode)
{
    struct Case {
        int32_t kind;
        int32_t mode;
        bool shown;
        std::vector<int64_t> disabled;
        std::vector<int64_t> ticked;
    };
    const std::vector<Case> cases = {
        {CFrisketWidget::kKindRuler, 1, true, {3000000343}, {3000000337}},
        {CFrisketWidget::kKindImage, 0, false, {}, {3000000350, 3000000338}},
        {CFrisketWidget::kKindImage, 2, true, {}, {3000000339}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Stencils accumulate: case i adds the stencil at index i, and a button with user value i
        // points at it, so the menu's owner must be that stencil.
        CFrisketWidget* stencil = AddStencil(c.kind, c.mode, c.shown);
        popups->opened.clear();
        EXPECT_EQ(Click(Button(CTZ3FrisketPicker::kStencilMenuButtonId, 10, 30, int64_t(i))), 0);
        ASSERT_EQ(popups->opened.size(), 1u) << i;
        EXPECT_EQ(popups->opened[0].owner, stencil) << i;
        EXPECT_EQ(popups->opened[0].menu, 51200) << i;
        EXPECT_EQ(popups->opened[0].disabled, c.disabled) << i;
        EXPECT_EQ(popups->opened[0].ticked, c.ticked) << i;
    }
    // A stencil that is gone opens nothing.
    popups->opened.clear();
    // Only three stencils exist at this point, so index 9 finds none.
    EXPECT_EQ(Click(Button(CTZ3FrisketPicker::kStencilMenuButtonId, 10, 30, 9)), 0);
    EXPECT_TRUE(popups->opened.empty());
}

TEST_F(PickerCommands, SetChangesRebuildTheCanvasCellsOnlyWhileTheyAreShown)
{
    AddStencil(CFrisketWidget::kKindImage, 0, true);
    const CFrisketWidget::RotationRecord turn{manager.stencils[0].get(), 0.25f};
    // A two-entry array holding the stencil and then null; its address is sent as the message
    // value.
    CFrisketWidget* const optionRecord[2] = {manager.stencils[0].get(), nullptr};
    struct Case {
        uint32_t message;
        int64_t value;
        bool rebuilds;
    };
    const Case cases[] = {
        {kMsgNewPainting, 0, true},
        {kMsgStencilAdded, 0, true},
        {kMsgAddDefaultRuler, 0, true},
        {kMsgRemoveAllStencils, 0, true},
        {kMsgCreateStencil, 0, true},
        // One stencil's change redraws its own cell (an unlisted stencil has none).
        {0xFF001080u, gMessageValue(optionRecord), false},
        {kMsgStencilRotation, gMessageValue(&turn), false},
        {kMsgStencilRotation, 0, false},
        {kMsgRecordStencils, 0, false},
    };
    for (const Case& c : cases) {
        // Each message is tried with the canvas collection shown and with the recent one, because
        // only a shown canvas collection should be rebuilt.
        for (int32_t shownCollection : {CTZ3FrisketPicker::kCanvasCollection, CTZ3FrisketPicker::kRecentCollection}) {
            picker->currentCollection = shownCollection;
            manager.countQueries = 0;
            EXPECT_EQ(picker->HandleMessage(c.message, nullptr, c.value, 1), 0);
            // Rebuilding the canvas cells asks the manager for the count, so any count query means
            // a rebuild happened.
            const bool rebuilt = manager.countQueries > 0;
            EXPECT_EQ(rebuilt, c.rebuilds && shownCollection == CTZ3FrisketPicker::kCanvasCollection)
                << std::hex << c.message << " collection " << shownCollection;
        }
    }
    // A hidden pane follows nothing.
    picker->root->SetShown(0, 0);
    picker->currentCollection = CTZ3FrisketPicker::kCanvasCollection;
    manager.countQueries = 0;
    // With the root hidden, even a rebuilding message on the canvas collection asks for no count.
    EXPECT_EQ(picker->HandleMessage(kMsgStencilAdded, nullptr, 0, 1), 0);
    EXPECT_EQ(manager.countQueries, 0);
}

TEST_F(PickerCommands, MenuItemsActOnTheCanvasAndTheCollections)
{
    EXPECT_EQ(Choose(50295, 3000000347), kResultHandled);
    EXPECT_EQ(Choose(50295, 3000000352), kResultHandled);
    ASSERT_EQ(backbone.sent.size(), 2u);
    EXPECT_EQ(backbone.sent[0].first, kMsgRecordStencils);
    // The record message is checked to arrive before kMsgRemoveAllStencils, which goes out with
    // value 0.
    EXPECT_EQ(backbone.sent[1], std::make_pair(kMsgRemoveAllStencils, int64_t(0)));

    EXPECT_EQ(Choose(50295, 3000000349), kResultHandled);
    ASSERT_EQ(backdrop->calls.size(), 1u);
    // This item asks for an add with an empty file name in mode 0 and x of -1, the placement the
    // add tests read as a click.
    EXPECT_EQ(backdrop->calls[0].file, "");
    EXPECT_EQ(backdrop->calls[0].mode, 0);
    EXPECT_EQ(backdrop->calls[0].x, -1);

    EXPECT_EQ(Choose(50295, 3000000445), kResultHandled);
    // This item opens something through the shell, and only the number of opens is checked.
    EXPECT_EQ(shell.opened.size(), 1u);

    // Another menu's item, and an unknown item, do nothing.
    backbone.sent.clear();
    // kResultHandled comes back even when the item does nothing, as with another menu's item or an
    // unknown one.
    EXPECT_EQ(Choose(51200, 3000000352), kResultHandled);
    EXPECT_EQ(Choose(50295, 3000000999), kResultHandled);
    EXPECT_TRUE(backbone.sent.empty());
    EXPECT_EQ(backdrop->calls.size(), 1u);

    // The name prompt's answer makes the collection in the user's folder.
    const gCString typed(u"Leaves");
    // The entered text arrives as a pointer to a gCString in the value, and the picker makes a
    // folder of that name under the user's collection folder.
    EXPECT_EQ(picker->HandleMessage(kMsgPromptTextEntered, nullptr, gMessageValue(&typed), 1), 0);
    EXPECT_TRUE(fs::is_directory(UserCollections() + "/Leaves"));
}

} // namespace
