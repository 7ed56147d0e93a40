/*
 * Checks how the swatch floater builds its widgets from the document's swatch list, and how
 * clicks, renames, menus and backdrop messages change that list and those widgets. In each test
 * the FloaterStage's swatches vector is the list the floater reads and stores into. Fill, Show,
 * Click and direct handler calls drive the floater, while the stage's colour, echoes, refuseStore
 * and Sent count show what reached the rest of the program. The helpers read a row's shown name
 * and its opacity, whether each item of the open menu is enabled, and the centre pixel of a chip's
 * image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/colour/CTZ3SwatchFloater.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/platform/EventTranslation.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/colour/SwatchFloaterKit.h"

namespace {

using swatchkit::FloaterStage;
using F = CTZ3SwatchFloater;

// Gives an empty string when the row has no text widget under kRowNameId.
std::string NameShown(CWidget* row)
{
    gCString text;
    if (auto* name = dynamic_cast<CTxWidget*>(row->FindById(F::kRowNameId))) (void)name->GetTextString(text);
    return text.ToUtf8();
}

// The tests expect 50 for the faint default name and 180 for a real name.
int32_t NameOpacity(CWidget* row) { return row->FindById(F::kRowNameId)->GetOpacity(); }

// Whether each item of the open menu can be chosen, in order.
std::vector<bool> ItemsEnabled(CTZ2PopupManager* manager)
{
    std::vector<bool> enabled;
    CTZ2PopupMenu* menu = manager->GetTopMenu();
    // With no menu open the loop does not run and the vector is empty.
    for (int32_t i = 0; menu && i < menu->GetItemCount(); ++i) enabled.push_back(menu->GetItem(i)->GetWidget()->IsActive());
    return enabled;
}

uint32_t CentrePixel(CWidget* chip)
{
    auto* image = dynamic_cast<CImWidget*>(chip);
    CImNav nav(image->GetImage(), nullptr);
    // Reads the middle pixel through a row pointer of the chip's image. The caller must pass an
    // image widget.
    return nav.Row(nav.height / 2)[nav.width / 2];
}

// Grid chips stand 8 px from the left and 5 px from the top, with a 10 px gap. Swatch i goes to
// column i%4 and row i/4, so swatch 5 sits at (8+w+10, 5+h+10). Fill gives swatch i the colour
// 0xFF000000+i, and each control's id is its index.
TEST(CTZ3SwatchFloater, CreatesInListModeAndShowsTheGridFourToARow)
{
    FloaterStage s;
    ASSERT_EQ(s.created, kResultSuccess);
    EXPECT_EQ(s.floater->viewMode, kSwatchList);
    EXPECT_EQ(s.floater->root->GetUserValue(F::kPlacedValue), 0);
    EXPECT_EQ(s.floater->trackLength, s.Find(F::kTrackId)->GetHeight() - 10);

    s.Fill(6);
    ASSERT_EQ(s.floater->SetViewMode(kSwatchGrid, 0), kResultSuccess);
    ASSERT_EQ(s.Show(), kResultSuccess);
    ASSERT_EQ(s.floater->swatchControls.Count(), 6);
    const int32_t w = s.SwatchWidget(0)->GetWidth();
    const int32_t h = s.SwatchWidget(0)->GetHeight();
    for (int32_t i = 0; i < 6; ++i) {
        const gCPoint at = s.SwatchWidget(i)->GetPosition();
        EXPECT_EQ(at.x, 8 + (w + 10) * (i % 4)) << i;
        EXPECT_EQ(at.y, 5 + (h + 10) * (i / 4)) << i;
        EXPECT_EQ(s.floater->swatchControls.GetAt(i)->GetControlId(), i);
        EXPECT_EQ(s.SwatchWidget(i)->GetUserValue(F::kChipColourValue), int64_t(0xFF000000u + uint32_t(i)));
    }
    // The chip takes the swatch's colour and keeps the shape of its picture.
    EXPECT_EQ(CentrePixel(s.SwatchWidget(5)), 0xFF000005u);
    EXPECT_EQ(s.floater->list->GetHeight(), 2 * (h + 10));

    // Growing keeps the widgets there; a rebuild that adds nothing changes nothing.
    CWidget* first = s.SwatchWidget(0);
    // Rebuilding without changes keeps the height. An appended seventh swatch keeps the first
    // widget's identity and lands at column 2, row 1.
    ASSERT_EQ(s.floater->RebuildSwatches(0), kResultSuccess);
    EXPECT_EQ(s.floater->list->GetHeight(), 2 * (h + 10));
    s.swatches.push_back({0xFF00FF00u, u"%%"});
    ASSERT_EQ(s.floater->RebuildSwatches(0), kResultSuccess);
    ASSERT_EQ(s.floater->swatchControls.Count(), 7);
    EXPECT_EQ(s.SwatchWidget(0), first);
    EXPECT_EQ(s.SwatchWidget(6)->GetPosition(), (gCPoint{8 + (w + 10) * 2, 5 + h + 10}));

    // Shrinking throws the widgets away and builds them again from the top.
    s.swatches.resize(3);
    ASSERT_EQ(s.floater->RebuildSwatches(0), kResultSuccess);
    ASSERT_EQ(s.floater->swatchControls.Count(), 3);
    EXPECT_EQ(s.floater->list->GetChildCount(), 3);
    EXPECT_EQ(s.SwatchWidget(2)->GetPosition(), (gCPoint{8 + (w + 10) * 2, 5}));
    EXPECT_EQ(s.floater->list->GetHeight(), h + 10);

    s.swatches.clear();
    ASSERT_EQ(s.floater->RebuildSwatches(0), kResultSuccess);
    EXPECT_EQ(s.floater->list->GetHeight(), 0);
    EXPECT_FALSE(s.floater->thumb->IsShown());
}

// Rows stack h apart with 5 px below the last one. The stored name %% shows as the faint default
// name.
TEST(CTZ3SwatchFloater, ListRowsStackAndShowNamesOrTheFaintDefaultName)
{
    FloaterStage s;
    s.Fill(3);
    s.swatches[1].name = u"Sky";
    ASSERT_EQ(s.Show(), kResultSuccess);
    ASSERT_EQ(s.floater->swatchControls.Count(), 3);
    const int32_t h = s.SwatchWidget(0)->GetHeight();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(s.SwatchWidget(i)->frameRect.top, i * h);
    EXPECT_EQ(s.floater->list->GetHeight(), 3 * h + 5);
    EXPECT_EQ(NameShown(s.SwatchWidget(0)), "Unnamed swatch");
    EXPECT_EQ(NameOpacity(s.SwatchWidget(0)), 50);
    EXPECT_EQ(NameShown(s.SwatchWidget(1)), "Sky");
    EXPECT_EQ(NameOpacity(s.SwatchWidget(1)), 180);
    EXPECT_EQ(s.SwatchWidget(2)->FindById(F::kChipId)->GetUserValue(F::kChipColourValue), 0xFF000002);

    // The view buttons switch the form; each change builds every widget anew.
    ASSERT_EQ(s.Click(s.ControlOf(F::kGridButtonId)), kResultSuccess);
    EXPECT_EQ(s.floater->viewMode, kSwatchGrid);
    EXPECT_EQ(s.SwatchWidget(0)->GetID(), F::kChipId);
    ASSERT_EQ(s.Click(s.ControlOf(F::kListButtonId)), kResultSuccess);
    EXPECT_EQ(s.SwatchWidget(0)->GetID(), F::kRowId);
    EXPECT_EQ(s.floater->list->GetChildCount(), 3);
}

// ShowAnimated builds no widgets. A later Show after HideAnimated builds both.
TEST(CTZ3SwatchFloater, ShownThroughShowAnimatedItIsNotRebuilt)
{
    FloaterStage s;
    s.Fill(2);
    ASSERT_EQ(s.floater->ShowAnimated(0, 0, 0, nullptr), kResultSuccess);
    EXPECT_EQ(s.floater->swatchControls.Count(), 0);
    ASSERT_EQ(s.floater->HideAnimated(0, 0, 0), kResultSuccess);
    ASSERT_EQ(s.Show(), kResultSuccess);
    EXPECT_EQ(s.floater->swatchControls.Count(), 2);
}

// The current colour starts at 0xFF102030. An empty slot leaves it unchanged, while an Alt-click
// (kVkMenu held) deletes the swatch even when the slot is empty.
TEST(CTZ3SwatchFloater, ClicksPickDeleteOrLeaveEmptySlots)
{
    struct Case {
        const char* what;
        uint32_t colour;
        bool alt;
        uint32_t current; // the current colour afterwards
        size_t left;      // swatches afterwards
    };
    const Case cases[] = {
        {"click picks", 0xFF336699u, false, 0xFF336699u, 2},
        {"empty slot changes nothing", CSwatchInfo::kEmptyColour, false, 0xFF102030u, 2},
        {"Alt-click deletes", 0xFF336699u, true, 0xFF102030u, 1},
        {"Alt-click deletes an empty slot", CSwatchInfo::kEmptyColour, true, 0xFF102030u, 1},
    };
    for (const Case& c : cases) {
        FloaterStage s;
        s.Fill(2);
        s.swatches[1].colour = c.colour;
        ASSERT_EQ(s.Show(), kResultSuccess);
        s.Input().keys[platform::kVkMenu] = c.alt;
        EXPECT_EQ(s.Click(s.floater->swatchControls.GetAt(1)), kResultSuccess) << c.what;
        EXPECT_EQ(s.colour, c.current) << c.what;
        ASSERT_EQ(s.swatches.size(), c.left) << c.what;
        // A delete comes back and the floater shows what is left.
        EXPECT_EQ(s.floater->swatchControls.Count(), int32_t(c.left)) << c.what;
    }
}

// Add appends the current colour as a thirteenth swatch and opens the rename field for index 12.
// The field is on top of the capture stack and shows the default name.
TEST(CTZ3SwatchFloater, AddingInListViewOpensTheRenameOnTheNewLastRow)
{
    FloaterStage s;
    s.Fill(12);
    ASSERT_EQ(s.Show(), kResultSuccess);
    s.colour = 0xFFAA5500u;
    ASSERT_EQ(s.Click(s.ControlOf(F::kAddId)), kResultSuccess);
    ASSERT_EQ(s.swatches.size(), 13u);
    EXPECT_EQ(s.swatches.back().colour, 0xFFAA5500u);
    ASSERT_EQ(s.floater->swatchControls.Count(), 13);

    CWidget* field = s.Find(F::kRenameId);
    EXPECT_TRUE(field->IsShown());
    EXPECT_EQ(field->GetUserValue(F::kRenameIndexValue), 12);
    EXPECT_EQ(s.b.backdrop->captureStack.GetAt(s.b.backdrop->captureStack.Count() - 1), field);
    auto* text = dynamic_cast<CTxEdWidget*>(field->FindById(kControlLabelId));
    ASSERT_NE(text, nullptr);
    gCString shown;
    ASSERT_EQ(text->GetTextString(shown), kResultSuccess);
    EXPECT_EQ(shown.ToUtf8(), "Unnamed swatch");
    // The last row was scrolled into view and the field sits over its middle.
    CWidget* row = s.SwatchWidget(12);
    gCRect r = row->frameRect;
    s.floater->list->LocalToParentRect(r);
    EXPECT_LE(r.bottom, s.floater->list->parent->GetHeight());
    gCPoint middle{0, (r.top + r.bottom) / 2};
    s.floater->list->parent->LocalToRootPoint(middle);
    gCPoint fieldMiddle{0, (field->frameRect.top + field->frameRect.bottom) / 2};
    field->parent->LocalToRootPoint(fieldMiddle);
    EXPECT_LE(std::abs(fieldMiddle.y - middle.y), 1);

    // Esc leaves the name as it was.
    CWidget* handled = nullptr;
    // 27 is the Esc key. The field hides, its capture is released, and the stored %% stays.
    ASSERT_EQ(F::RenameKeyDown(gMessageValue(s.floater.get()), text, &handled, 27), kResultSuccess);
    EXPECT_FALSE(field->IsShown());
    EXPECT_EQ(s.b.backdrop->captureStack.Count(), 0);
    EXPECT_EQ(s.swatches.back().name, u"%%");
}

// Empty text and the default text are both stored as %%; other text is stored as typed. Key 13 is
// Enter, which commits.
TEST(CTZ3SwatchFloater, RenameStoresUnnamedForEmptyOrDefaultText)
{
    struct Case {
        const char16_t* typed;
        const char16_t* stored;
        const char* shown;
        int32_t opacity;
    };
    const Case cases[] = {
        {u"", u"%%", "Unnamed swatch", 50},
        {u"Unnamed swatch", u"%%", "Unnamed swatch", 50},
        {u"Sea", u"Sea", "Sea", 180},
    };
    for (const Case& c : cases) {
        FloaterStage s;
        s.Fill(2);
        s.swatches[1].name = u"Old";
        ASSERT_EQ(s.Show(), kResultSuccess);
        ASSERT_EQ(s.floater->BeginRename(1, 0), kResultSuccess);
        auto* text = dynamic_cast<CTxEdWidget*>(s.Find(F::kRenameId)->FindById(kControlLabelId));
        ASSERT_EQ(text->SetText(gCString(c.typed), 1, 0), kResultSuccess);
        CWidget* row = s.SwatchWidget(1);
        const int32_t echoes = s.echoes;
        CWidget* handled = nullptr;
        ASSERT_EQ(F::RenameKeyDown(gMessageValue(s.floater.get()), text, &handled, 13), kResultSuccess);
        EXPECT_EQ(s.swatches[1].name, std::u16string(c.stored));
        // The echo of its own store does not rebuild: the row is the same widget, updated in place.
        EXPECT_EQ(s.echoes, echoes + 1);
        EXPECT_EQ(s.SwatchWidget(1), row);
        EXPECT_EQ(NameShown(row), c.shown);
        EXPECT_EQ(NameOpacity(row), c.opacity);
    }
}

// A nonzero refuseStore makes the store fail. The row is shown with its old name again, and
// ownChange returns to 0.
TEST(CTZ3SwatchFloater, RefusedRenameKeepsTheRowsText)
{
    FloaterStage s;
    s.Fill(1);
    s.swatches[0].name = u"Old";
    ASSERT_EQ(s.Show(), kResultSuccess);
    ASSERT_EQ(s.floater->BeginRename(0, 0), kResultSuccess);
    auto* text = dynamic_cast<CTxEdWidget*>(s.Find(F::kRenameId)->FindById(kControlLabelId));
    ASSERT_EQ(text->SetText(gCString(u"New"), 1, 0), kResultSuccess);
    s.refuseStore = 7;
    ASSERT_EQ(s.floater->EndRename(1, 0), kResultSuccess);
    EXPECT_EQ(s.swatches[0].name, u"Old");
    EXPECT_EQ(NameShown(s.SwatchWidget(0)), "Old");
    EXPECT_EQ(s.floater->ownChange, 0);
}

// The press goes through the window's own handler, with the rollover widget and cursor set on the
// grid button. It commits "Moss", closes the field and still switches to grid view.
TEST(CTZ3SwatchFloater, PressOutsideTheRenameCommitsAndStillReachesItsTarget)
{
    FloaterStage s;
    s.Fill(2);
    ASSERT_EQ(s.Show(), kResultSuccess);
    ASSERT_EQ(s.floater->BeginRename(0, 0), kResultSuccess);
    auto* text = dynamic_cast<CTxEdWidget*>(s.Find(F::kRenameId)->FindById(kControlLabelId));
    ASSERT_EQ(text->SetText(gCString(u"Moss"), 1, 0), kResultSuccess);

    // A press on the grid button, released there.
    CWidget* grid = s.Find(F::kGridButtonId);
    gCPoint at{grid->GetWidth() / 2, grid->GetHeight() / 2};
    grid->LocalToRootPoint(at);
    s.Walk({at});
    s.b.backdrop->rolloverWidget = grid;
    s.Input().cursorX = s.Screen(at).x;
    s.Input().cursorY = s.Screen(at).y;
    s.b.stage.window.OnLButtonDown(s.Screen(at));
    EXPECT_EQ(s.swatches[0].name, u"Moss");
    EXPECT_FALSE(s.Find(F::kRenameId)->IsShown());
    EXPECT_EQ(s.floater->viewMode, kSwatchGrid);
    EXPECT_EQ(s.b.backdrop->captureStack.Count(), 0);
}

// Show without Fill leaves no swatch with a colour.
TEST(CTZ3SwatchFloater, MenusOpenWithTheirDisabledItemsAndTheirChoicesAreNotCarriedOut)
{
    FloaterStage s;
    auto* manager = new CTZ2PopupManager();
    s.b.backdrop->popupManager = manager;
    ASSERT_EQ(manager->Init(s.b.backdrop), kResultSuccess);
    ASSERT_EQ(s.Show(), kResultSuccess);

    // No swatch with a colour: saving and clearing are disabled.
    ASSERT_EQ(s.Click(s.ControlOf(F::kMenuButtonId)), kResultSuccess);
    ASSERT_TRUE(manager->IsOpen());
    CTZ2PopupMenu* menu = manager->GetTopMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(manager->MenuIdOf(menu), F::kFloaterMenuId);
    // Load; save; the separator; delete all.
    EXPECT_EQ(ItemsEnabled(manager), (std::vector<bool>{true, false, true, false}));
    const size_t sentBefore = s.b.backbone.log.size();
    // Choosing delete-all is answered with kPaneVeto, and a dismissed menu (-1) with success. The
    // backbone log does not grow, so the choice sends nothing.
    EXPECT_EQ(s.floater->OnMessage(kMsgPopupItemChosen, menu, kTextDeleteAllSwatches, 1), kPaneVeto);
    EXPECT_EQ(s.floater->OnMessage(kMsgPopupItemChosen, nullptr, -1, 1), kResultSuccess);
    EXPECT_EQ(s.b.backbone.log.size(), sentBefore);
    EXPECT_EQ(s.Sent(kMsgUsedSwatchCount), 1);
    (void)manager->Finish(nullptr, -1);

    // A right click on a swatch opens the swatch menu, where the grid cannot rename; on another
    // control it does nothing.
    s.Fill(1);
    ASSERT_EQ(s.floater->SetViewMode(kSwatchGrid, 0), kResultSuccess);
    // A right release on the add control opens no menu. On a grid chip it opens the swatch menu
    // with rename disabled, and dismissing that menu keeps the swatch.
    EXPECT_EQ(s.floater->OnMessage(kMsgControlRightReleased, s.ControlOf(F::kAddId), 0, 1), kResultSuccess);
    EXPECT_FALSE(manager->IsOpen());
    EXPECT_EQ(s.floater->OnMessage(kMsgControlRightReleased, s.floater->swatchControls.GetAt(0), 0, 1),
              kResultSuccess);
    ASSERT_TRUE(manager->IsOpen());
    EXPECT_EQ(manager->MenuIdOf(manager->GetTopMenu()), F::kSwatchMenuId);
    EXPECT_EQ(ItemsEnabled(manager), (std::vector<bool>{false, true})); // rename; delete
    (void)manager->Finish(nullptr, -1);
    EXPECT_EQ(s.swatches.size(), 1u);
}

TEST(CTZ3SwatchFloater, ASwatchWidgetThatCannotBeMadeEndsTheRebuild)
{
    // No chip resource: neither grid chips can be made nor rows (whose chip is that resource).
    FloaterStage s(swatchkit::ChangedResources("imwg 51016 \"SwatchChip\"", "imwg 51099 \"SwatchChip\""));
    ASSERT_EQ(s.created, kResultSuccess);
    s.Fill(5);
    ASSERT_EQ(s.floater->SetViewMode(kSwatchGrid, 0), kResultSuccess);
    EXPECT_EQ(s.Show(), kResultSuccess);
    EXPECT_EQ(s.floater->swatchControls.Count(), 0);
    EXPECT_EQ(s.floater->list->GetHeight(), 0);
}

// The document's list changes reach the floater the way they reach every pane: passed on by the
// backdrop. Each rebuilds the widgets from the list as it now is; a swatch query does not.
TEST(CTZ3SwatchFloater, TheDocumentsListChangesReachItThroughTheBackdrop)
{
    struct Case {
        uint32_t message;
        int32_t isCommand;
        int32_t shown; // swatch widgets afterwards
    };
    // Every case is a command except one swatch query (isCommand 0), which keeps the two old
    // widgets. kMsgRemoveSwatch carries 0, and the others carry a pointer to an empty CSwatchInfo.
    const Case cases[] = {
        {kMsgOpenDocument, 1, 5}, {kMsgSwatchesChanged, 1, 5}, {kMsgSwatch, 1, 5},
        {kMsgSwatch, 0, 2},       {kMsgRemoveSwatch, 1, 5},
    };
    for (const Case& c : cases) {
        FloaterStage s;
        s.Fill(2);
        ASSERT_EQ(s.Show(), kResultSuccess);
        ASSERT_EQ(s.floater->swatchControls.Count(), 2);
        s.Fill(5);
        CSwatchInfo info;
        const int64_t value = c.message == kMsgRemoveSwatch ? 0 : gMessageValue(&info);
        EXPECT_EQ(s.b.backdrop->OnMessage(c.message, &s.b.backbone, value, c.isCommand), kResultSuccess);
        EXPECT_EQ(s.floater->swatchControls.Count(), c.shown) << std::hex << c.message << " " << c.isCommand;
    }
}

} // namespace
