/*
 * Drives the stencil picker's add path through one file cell. Each test fills the picker's item
 * list and collection state, replays a scripted pointer path through a press on the cell's button,
 * then checks what the desk's backdrop recorded. A click asks for an add at x and y of -1, a drag
 * asks with -2 and then hands the press on. Every add also enters the recent stencils, which the
 * tests read back through GetStencilNames. The cell's user value 0 must index the item it shows,
 * and ShowItem sets that and the collection before any Press.
 */
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/panes/CTZ2Button.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gMessages.h"
#include "tests/app/ui/stencils/PickerDesk.h"

namespace {

using pickertest::AddCall;
using tztest::PanePointerStep;

struct PickerAdd : pickertest::PickerDesk {
    // The cell goes into the picker's root and the button is attached to it with the picker as its
    // target, so a press on the control reaches picker->HandleMessage as a control message.
    PickerAdd()
    {
        pane = new pickertest::ListedPane(backdrop);
        backdrop->ListPane(pane);
        cell = new CWidget;
        cell->SetID(CTZ3FrisketPicker::kFileCellId);
        cell->SetShown(1, 0);
        EXPECT_EQ(picker->root->InsertChild(cell, 0), 0);
        cell->frameRect = {10, 10, 60, 60};
        EXPECT_EQ(control.Attach(cell, picker, nullptr, -1), 0);
    }
    ~PickerAdd() override { delete pane; }
    // The shown collection: a folder named name holding the file, or the recent stencils (null).
    void ShowItem(const char16_t* folderName, const gCString& item)
    {
        if (folderName) {
            auto* folder = new gCFolderRef;
            EXPECT_EQ(folder->SetPath(gCString::FromUtf8(program.Path().string() + "/") + gCString(folderName)), 0);
            EXPECT_EQ(picker->folders.Add(folder), 0);
            // A null extra folder is added with the folder so folders and extraFolders keep the
            // same count, and each index in both lists describes one collection.
            EXPECT_EQ(picker->extraFolders.Add(nullptr), 0);
            // Collection 0 is this folder only if the folder list was empty before, which the mode
            // test ensures by clearing it first.
            picker->currentCollection = 0;
        } else {
            picker->currentCollection = CTZ3FrisketPicker::kRecentCollection;
        }
        EXPECT_EQ(picker->items.Add(new gCFRef(item)), 0);
        // User value 0 is the cell's item index: 0 points at the item just added.
        cell->SetUserValue(0, 0);
    }
    // The press: the pointer from (x0, y0) through the moves while held, then released.
    void Press(std::vector<gCPoint> path)
    {
        app.steps.clear();
        app.index = 0;
        // Every step is marked held; a one-point path is a press with no movement, which the tests
        // count as a click.
        for (gCPoint p : path) app.steps.push_back(PanePointerStep{p.x, p.y, true});
        EXPECT_EQ(picker->HandleMessage(kMsgControlPressed, &control, 0, 1), kResultHandled);
    }
    template <class T>
    static void Clear(gCArray<T*>& list)
    {
        for (T* entry : list) delete entry;
        list.Release();
    }
    std::vector<std::string> Recent()
    {
        std::vector<gCString> names;
        (void)picker->GetStencilNames(&names);
        std::vector<std::string> text;
        for (const gCString& n : names) text.push_back(n.ToUtf8());
        return text;
    }

    pickertest::ListedPane* pane = nullptr;
    CWidget* cell = nullptr; // owned by the backdrop
    CTZ2Button control;
    const std::string file = program.Put("leaf.png", tztest::Bytes{'x'});
};

TEST_F(PickerAdd, MovesUpToFourPixelsAreAClickAndFiveStartADrag)
{
    ShowItem(nullptr, gCString::FromUtf8(file));
    struct Case {
        gCPoint end;
        bool drag;
    };
    // The threshold is per axis. From (200, 200), the end (204, 204) moves 4 on each axis and is
    // still a click, although the straight-line distance is about 5.7. The ends (205, 200) and
    // (200, 195) move 5 on one axis and start a drag.
    const Case cases[] = {{{200, 200}, false}, {{204, 204}, false}, {{196, 196}, false},
                          {{205, 200}, true},  {{200, 195}, true}};
    for (const Case& c : cases) {
        backdrop->calls.clear();
        backdrop->presses.clear();
        // The end point is given twice, so the pointer is still held for one more tick after it
        // arrives there.
        Press({{200, 200}, c.end, c.end});
        const std::string label = std::to_string(c.end.x) + "," + std::to_string(c.end.y);
        ASSERT_EQ(backdrop->calls.size(), 1u) << label;
        const AddCall& made = backdrop->calls[0];
        EXPECT_EQ(made.file, file) << label;
        EXPECT_EQ(made.x, c.drag ? -2 : -1) << label;
        EXPECT_EQ(made.y, c.drag ? -2 : -1) << label;
        // A drag hands the press to the new stencil once the pointer moves on.
        EXPECT_EQ(backdrop->presses.size(), c.drag ? 1u : 0u) << label;
        // However the press ends, no widget is left capturing the pointer.
        EXPECT_TRUE(backdrop->captureStack.Count() == 0) << label;
    }
    // Five adds of one file leave it once among the recent stencils.
    EXPECT_EQ(Recent(), std::vector<std::string>{file});
}

TEST_F(PickerAdd, DragPutsThePanesAwayAndRaisesThePlacingFlagUntilTheDropEnds)
{
    ShowItem(nullptr, gCString::FromUtf8(file));
    Press({{200, 200}, {220, 200}, {230, 210}});
    ASSERT_EQ(backdrop->calls.size(), 1u);
    // The flags in each call are the states seen when the add was asked for. placingAtPress shows
    // the flag still raised when the press went to the new stencil. By the end, the manager's flag
    // is down and the pane is shown again.
    EXPECT_EQ(backdrop->calls[0].placingNew, 1);
    EXPECT_EQ(backdrop->calls[0].panesHidden, 1);
    EXPECT_EQ(backdrop->placingAtPress, std::vector<int32_t>{1});
    EXPECT_EQ(backdrop->stencilManager.placingNew, 0);
    EXPECT_TRUE(pane->IsShown());
    EXPECT_EQ(backdrop->hiddenPanes.Count(), 0);

    // A click leaves the panes where they are.
    backdrop->calls.clear();
    Press({{200, 200}, {200, 200}});
    ASSERT_EQ(backdrop->calls.size(), 1u);
    EXPECT_EQ(backdrop->calls[0].placingNew, 0);
    EXPECT_EQ(backdrop->calls[0].panesHidden, 0);
    EXPECT_TRUE(pane->IsShown());
}

TEST_F(PickerAdd, DragOfAnUnreadableFileBringsThePanesBackAndStillRemembersIt)
{
    ShowItem(nullptr, gCString::FromUtf8(file));
    // makeNone makes the backdrop create no stencil, so the drag has nothing to hand the press to.
    backdrop->makeNone = true;
    Press({{200, 200}, {220, 200}, {230, 200}, {240, 200}});
    EXPECT_EQ(backdrop->calls.size(), 1u);
    EXPECT_TRUE(backdrop->presses.empty());
    EXPECT_TRUE(pane->IsShown());
    EXPECT_EQ(backdrop->stencilManager.placingNew, 0);
    // The file is still remembered even though no stencil was made from it.
    EXPECT_EQ(Recent(), std::vector<std::string>{file});
}

// One picture arrives in one mode whichever way it is taken out of the picker, a click or a drag: mode
// 1 from the default collection (as the ruler), mode 0 from any other and from the recent stencils.
TEST_F(PickerAdd, DefaultCollectionGivesModeOneAndTheRulerItemMakesARuler)
{
    struct Case {
        const char16_t* folder; // null: the recent stencils
        const char16_t* item;   // null: the file
        bool ruler;
        int32_t mode;
    };
    const Case cases[] = {
        {pickertest::kDefaultName, nullptr, false, 1},
        {u"Animals", nullptr, false, 0},
        {u"basic shapes", nullptr, false, 0},
        {nullptr, nullptr, false, 0},
        {pickertest::kDefaultName, pickertest::kRulerMarker, true, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from empty lists so ShowItem's folder becomes collection 0, and Clear
        // deletes the previous case's entries.
        Clear(picker->items);
        Clear(picker->folders);
        Clear(picker->extraFolders);
        backdrop->calls.clear();
        ShowItem(c.folder, c.item ? gCString(c.item) : gCString::FromUtf8(file));
        // The one-point press is the click and the three-point path is the drag, so calls holds
        // the click first and the drag second.
        Press({{200, 200}});
        Press({{200, 200}, {220, 200}, {230, 210}});
        const std::string label = c.folder ? gCString(c.folder).ToUtf8() : "recent";
        ASSERT_EQ(backdrop->calls.size(), 2u) << label;
        for (const AddCall& made : backdrop->calls) {
            const std::string way = label + (made.x == -2 ? " dragged" : " clicked");
            EXPECT_EQ(made.ruler, c.ruler) << way;
            EXPECT_EQ(made.mode, c.mode) << way;
        }
        EXPECT_EQ(backdrop->calls[0].x, -1) << label;
        EXPECT_EQ(backdrop->calls[1].x, -2) << label;
    }
}

TEST_F(PickerAdd, CellWithoutAnItemDoesNothing)
{
    ShowItem(nullptr, gCString::FromUtf8(file));
    // With one item at index 0, the indexes -1, 1 and 7 are all out of range, even with a
    // drag-length move.
    for (int64_t index : {int64_t(-1), int64_t(1), int64_t(7)}) {
        cell->SetUserValue(0, index);
        Press({{200, 200}, {230, 230}});
    }
    // Index 1 now exists but holds null, which is the other way a cell can have no item.
    EXPECT_EQ(picker->items.Add(nullptr), 0);
    cell->SetUserValue(0, 1);
    Press({{200, 200}});
    EXPECT_TRUE(backdrop->calls.empty());
    EXPECT_TRUE(Recent().empty());
}

} // namespace
