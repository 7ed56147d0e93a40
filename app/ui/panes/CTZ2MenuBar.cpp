/*
 * Builds and runs the menu bar pane. OnCreate makes one title per row of a text list, sizes the
 * bar to twice its titled side plus a centre image, places the window, zoom and undo/redo groups,
 * and paints the background from three cached images. Each title and control is wrapped in a
 * CTZ2Button kept in titles or buttons, and the destructor deletes the wrappers. Pressed messages
 * open drop-downs, popup choices and outside commands go to the executor set by
 * gSetMenuCommandExecutor, and released buttons act directly. The bar also runs an in-place zoom
 * edit field and can be dragged sideways by its tab.
 */
#include "app/ui/panes/CTZ2MenuBar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/document/CEKXBackbone.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PaneHost.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {

// Widgets and images of the bar's resource tree.
constexpr int32_t kBarId = 8000;
constexpr int32_t kTabId = 8010;
constexpr int32_t kLeftImageId = 8001;
constexpr int32_t kRightImageId = 8002;
constexpr int32_t kCentreImageId = 8003;
constexpr int32_t kTitleListId = 8020;
constexpr int32_t kTitleId = 8022;
constexpr int32_t kTitleLabelId = 8023;
constexpr int32_t kDividerId = 8024;
// Each group holds its window button as its first child; the groups are laid out right to left in
// this order.
constexpr int32_t kWindowGroupIds[] = {8047, 8048, 8049};
constexpr int32_t kQuitId = 8051;
constexpr int32_t kFullScreenId = 8052;
constexpr int32_t kMinimiseId = 8053;
constexpr int32_t kZoomGroupId = 8060;
constexpr int32_t kZoomOutId = 8062;
constexpr int32_t kZoomInId = 8063;
constexpr int32_t kZoomReadoutId = 8070;
constexpr int32_t kZoomEditId = 8072;
constexpr int32_t kUndoGroupId = 8080;
constexpr int32_t kUndoHolderId = 8081;
constexpr int32_t kRedoHolderId = 8082;
constexpr int32_t kUndoId = 8083;
constexpr int32_t kRedoId = 8084;
constexpr int32_t kRecentListId = 9034;

// Text ids are unsigned 32-bit numbers that lists and the string table keep as int32 bit patterns.
constexpr int32_t TextId(int64_t id) { return int32_t(uint32_t(id)); }
// Recent row i gets id kFirstRecentItem + i, stored through TextId because these ids exceed
// INT32_MAX.
constexpr int64_t kFirstRecentItem = 3000000289;
// Only the ids 3000000289 to 3000000298 open a painting; the next ids belong to other items.
constexpr int32_t kMaxRecentRows = 10;

// Asking with this zoom makes the read-out ask the document for the zoom.
constexpr float kAskZoom = 99999.0f;
// Typed zooms are clamped to between 5% and 800%.
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 8.0f;

// This is both the first title's x and the inset of the bar's right-hand divider.
constexpr int32_t kTitleLeft = 12;
constexpr int32_t kLeftDivider = 10;
constexpr int32_t kTitleGap = 2;
constexpr int32_t kTitlePadding = 10;
constexpr int32_t kMinTitleWidth = 56;
// What a title keeps beside its label when the window is too narrow for the full padding.
constexpr int32_t kTitleLabelMargin = 2;
constexpr int32_t kWindowGroupMargin = 12;
// Given as hoverOpacity to the title buttons and the zoom in and out buttons.
constexpr float kHoverOpacity = 64.0f;
// An undo or redo button that cannot act is set to this opacity after being disabled.
constexpr int32_t kDisabledOpacity = 48;
constexpr int32_t kUndoRedoSplit = 20; // the divider between undo and redo, from the group's left
// The zoom field's text is moved down this far when the interface language is Japanese.
constexpr float kJapaneseTextDrop = 8.0f;
// How far the pointer may move sideways before a press on the tab becomes a drag.
constexpr int32_t kDragSlack = 4;

// The pressure-free keys of the edit field.
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
// A press that no widget of the captured field took.
constexpr uint32_t kMsgPressOutsideFirst = 0xF0000005u;
constexpr uint32_t kMsgPressOutsideLast = 0xF0000007u;

// Null until gSetMenuCommandExecutor sets it; until then, commands are dropped and report success.
CMenuCommandExecutor gMenuCommandExecutor = nullptr;

// user is the value this bar registered with its handlers.
CTZ2MenuBar* BarOf(int64_t user) { return gMessagePointer<CTZ2MenuBar>(user); }

// zoom x 100 as a whole percentage ("%d"), ties to even; saturated for zooms no view has.
gCString PercentText(float zoom, bool withSign)
{
    const double percent = double(zoom) * 100.0;
    int32_t value = 0;
    // Out-of-range values saturate, and NaN fails the self-comparison below and stays 0. Example:
    // zoom 0.125 gives 12.5, rounded to even as 12.
    if (percent >= double(INT32_MAX)) value = INT32_MAX;
    else if (percent <= double(INT32_MIN)) value = INT32_MIN;
    else if (percent == percent) value = int32_t(std::nearbyint(percent));
    std::string text = std::to_string(value);
    if (withSign) text += '%';
    return gCString::FromUtf8(text);
}

// frameRect is in the parent's coordinates, so this is the right edge within the parent.
int32_t RightEdge(const CWidget* w) { return w->frameRect.right; }

// The id of the list a popup answer comes from: the menu tells; an answer from elsewhere stands for
// the title whose drop-down is open.
int32_t MenuListId(gCCmdTarget* menu, int32_t openTitle)
{
    if (auto* popup = dynamic_cast<CTZ2PopupMenu*>(menu)) return popup->GetResourceId();
    return openTitle;
}

} // namespace

void gSetMenuCommandExecutor(CMenuCommandExecutor executor) { gMenuCommandExecutor = executor; }

CTZ2MenuBar::CTZ2MenuBar()
{
    // The expanded and collapsed offsets differ only in y; OnCreate and OnLayout overwrite both x
    // values.
    resourceId = kBarId;
    tabId = kTabId;
    widgetKind = kPaneImWidget;
    expandedX = 0.0f;
    expandedY = -6.0f;
    collapsedX = 0.0f;
    collapsedY = -29.0f;
}

CTZ2MenuBar::~CTZ2MenuBar()
{
    // The bar owns the title text list and every button wrapper; the wrapped widgets are not
    // deleted here.
    delete titleList;
    for (int32_t i = 0; i < titles.Count(); ++i) delete titles[i];
    for (int32_t i = 0; i < buttons.Count(); ++i) delete buttons[i];
}

// ---- Creation ----

int32_t CTZ2MenuBar::OnCreate()
{
    // The three background images are taken from the cache once; if any is missing, creation
    // stops.
    CImage** images[] = {&leftImage, &rightImage, &centreImage};
    const int32_t imageIds[] = {kLeftImageId, kRightImageId, kCentreImageId};
    for (int32_t i = 0; i < 3; ++i) {
        if (!*images[i]) *images[i] = gGetCachedImageResource<CImage>(imageIds[i], nullptr, nullptr);
        if (!*images[i]) return kResultCreateFailed;
    }
    // The order matters: FitWidth needs the title widths, the right divider and BuildControls need
    // the final bar width, and PaintBackground paints at that width.
    if (int32_t rc = BuildTitles()) return rc;
    if (int32_t rc = FitWidth()) return rc;
    if (int32_t rc = AddDivider(kLeftDivider)) return rc;
    if (int32_t rc = AddDivider(root->GetWidth() - kTitleLeft)) return rc;
    if (int32_t rc = BuildControls()) return rc;
    (void)UpdateZoomReadout(0, kAskZoom);
    if (int32_t rc = PaintBackground()) return rc;

    (void)tab->SetLButtonDownHandler(&CTZ2MenuBar::OnTabPress, gMessageValue(this));

    // Example: a 1000-wide parent and a 600-wide bar give x = 200, moved right when the corner
    // pane's bound is larger.
    const int32_t parentWidth = root->parent ? root->parent->GetWidth() : 0;
    const int32_t x = KeptClear(parentWidth / 2 - root->GetWidth() / 2, parentWidth);
    (void)root->SetX(x, 0);
    // Both stored positions take the same x.
    expandedX = collapsedX = float(x);
    return kResultSuccess;
}

int32_t CTZ2MenuBar::AddButton(CWidget* widget, int32_t id, float hoverOpacity, gCArray<CTZ2Control*>& list)
{
    // If Attach fails or the list refuses the wrapper, the wrapper is deleted and the widget stays
    // in the tree.
    auto* button = new CTZ2Button();
    if (!button) return kResultCreateFailed;
    if (button->Attach(widget, this, nullptr, id) != kResultSuccess || list.Add(button) != kResultSuccess) {
        delete button;
        return kResultCreateFailed;
    }
    // Zero or less keeps the button's own hover opacity.
    if (hoverOpacity > 0.0f) button->hoverOpacity = hoverOpacity;
    return kResultSuccess;
}

int32_t CTZ2MenuBar::TitleWidth(int32_t widestLabel) { return std::max(widestLabel + kTitlePadding, kMinTitleWidth); }

int32_t CTZ2MenuBar::TitleWidthWithin(int32_t widestLabel, int32_t titleCount, int32_t centreWidth, int32_t room)
{
    // Example: widest label 60, five titles, centre 200, room 800: natural is 70, side = 300 - 12
    // - 10 = 278, fitting is 55, clamped up to 62.
    const int32_t natural = TitleWidth(widestLabel);
    // With no room known or no titles, the natural width is used.
    if (room <= 0 || titleCount <= 0) return natural;
    // The bar is twice the title side (left margin, the titles and their gaps) plus the centre image.
    const int64_t side = (int64_t(room) - centreWidth) / 2 - kTitleLeft - int64_t(kTitleGap) * titleCount;
    const int64_t fitting = side / titleCount;
    // The label plus 2 stays a floor even when the bar still does not fit.
    return int32_t(std::clamp<int64_t>(fitting, int64_t(widestLabel) + kTitleLabelMargin, natural));
}

int32_t CTZ2MenuBar::BuildTitles()
{
    // The caller owns the list made here; the destructor deletes it.
    titleList = CTextList::CreateByID(kTitleListId, nullptr, nullptr);
    if (!titleList) return kResultResourceNotFound;

    int32_t widest = 0;
    for (int32_t row = 0; row < titleList->Count(); ++row) {
        CWidget* title = CCoWidget::CreateByID(kTitleId, nullptr, nullptr);
        if (!title) return kResultCreateFailed;
        if (root->InsertChild(title, 0) != kResultSuccess) {
            delete title;
            return kResultCreateFailed;
        }
        // User value 0 of each title holds its list id, and the same id becomes its button's
        // control id.
        const int32_t id = titleList->GetID(row);
        (void)title->SetUserValue(0, id);
        if (auto* label = dynamic_cast<CTxWidget*>(title->FindById(kTitleLabelId))) {
            (void)label->SetText(titleList->GetText(row), 1, 0);
            // The width is measured after the text is set.
            widest = std::max(widest, label->GetWidth());
        }
        if (int32_t rc = AddButton(title, id, kHoverOpacity, titles)) return rc;
    }

    // Where the window right of the corner pane is too narrow for the bar (long titles in a small
    // window), the titles give up padding rather than let the bar run under that pane.
    const int32_t width = TitleWidthWithin(widest, titles.Count(), centreImage ? centreImage->width : 0, RoomForBar());
    // Titles run from x 12, each 2 pixels after the last, with a divider at each right edge.
    // Example: width 62 puts them at 12, 76, 140.
    int32_t x = kTitleLeft;
    for (int32_t i = 0; i < titles.Count(); ++i) {
        CWidget* title = titles[i]->GetWidget();
        (void)title->SetWidth(width, 0);
        (void)title->SetX(x, 0);
        x += title->GetWidth() + kTitleGap;
        if (int32_t rc = AddDivider(RightEdge(title))) return rc;
    }
    return kResultSuccess;
}

int32_t CTZ2MenuBar::FitWidth()
{
    const int32_t n = titles.Count();
    int32_t v = kTitleLeft;
    // Every title has the same width, set above. Example: five titles 62 wide give v = 12 + 310 +
    // 10 = 332, so the bar is 664 plus the centre image.
    if (n > 0) v += n * titles[0]->GetWidget()->GetWidth() + kTitleGap * n;
    return root->SetWidth(2 * v + centreImage->width, 0);
}

int32_t CTZ2MenuBar::AddDivider(int32_t x)
{
    CWidget* divider = CWidget::CreateByID(kDividerId, nullptr, nullptr);
    if (!divider) return kResultCreateFailed;
    if (root->InsertChild(divider, 0) != kResultSuccess) {
        delete divider;
        return kResultCreateFailed;
    }
    // Dividers sit behind every other child of the bar.
    divider->SendToBack(0);
    return divider->SetX(x, 0);
}

int32_t CTZ2MenuBar::BuildControls()
{
    const int32_t width = root->GetWidth();
    // The centre image is centred; left and right are its edges in bar coordinates.
    const int32_t left = (width - centreImage->width) / 2;
    const int32_t right = left + centreImage->width;
    if (int32_t rc = AddDivider(right)) return rc;

    // The window buttons, from the right end leftwards.
    int32_t margin = kWindowGroupMargin;
    int32_t limit = width;
    for (int32_t id : kWindowGroupIds) {
        CWidget* group = root->FindById(id);
        if (!group || group->GetChildCount() < 1) return kResultCreateFailed;
        // Example: bar 864 wide, first group 30 wide: x = 864 - 30 - 12 = 822, and the margin
        // becomes 12 + 30 + 2 = 44 for the next group.
        const int32_t x = width - group->GetWidth() - margin;
        (void)group->SetX(x, 0);
        margin += group->GetWidth() + kTitleGap;
        if (int32_t rc = AddButton(group->GetChild(0), -1, 0.0f, buttons)) return rc;
        if (int32_t rc = AddDivider(x - 2)) return rc;
        // After the loop, limit is just left of the leftmost window group, which bounds the undo
        // group's space.
        limit = x - 2;
    }

    // The zoom group starts at the centre image's right end.
    CWidget* zoom = root->FindById(kZoomGroupId);
    if (!zoom) return kResultCreateFailed;
    (void)zoom->SetX(right, 0);
    for (int32_t id : {kZoomOutId, kZoomInId}) {
        CWidget* button = zoom->FindById(id);
        if (!button) return kResultCreateFailed;
        if (int32_t rc = AddButton(button, -1, kHoverOpacity, buttons)) return rc;
    }
    if (int32_t rc = AddDivider(RightEdge(zoom))) return rc;

    CWidget* readout = zoom->FindById(kZoomReadoutId);
    if (!readout || readout->GetChildCount() < 1) return kResultCreateFailed;
    if (int32_t rc = AddButton(readout, -1, 0.0f, buttons)) return rc;
    // The readout widget is the clickable button, and its first child is the text that
    // UpdateZoomReadout writes.
    zoomReadout = readout->GetChild(0);

    auto* field = dynamic_cast<CTxEdWidget*>(zoom->FindById(kZoomEditId));
    if (!field) return kResultCreateFailed;
    // Both handlers get this bar back from the message value.
    zoomEditField = field;
    (void)field->SetMessageHandler(&CTZ2MenuBar::OnZoomEditMessage, gMessageValue(this));
    (void)field->SetKeyDownHandler(&CTZ2MenuBar::OnZoomEditKey, gMessageValue(this));
    (void)field->SetAlignment(kEditAlignCentre, 0, 0);
    if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
        CTextRenderer* renderer = field->GetTextRenderer();
        renderer->offsetX = 0.0f;
        renderer->offsetY = kJapaneseTextDrop;
    }

    // Undo and redo, centred between the zoom group and the window buttons.
    CWidget* history = root->FindById(kUndoGroupId);
    if (!history) return kResultCreateFailed;
    // Example: zoom group ends at 500, limit 760: a = 502, the midpoint is 631, and a 60-wide
    // group starts at 601.
    const int32_t a = RightEdge(zoom) + 2;
    const int32_t x = a + (limit - a) / 2 - history->GetWidth() / 2;
    (void)history->SetX(x, 0);
    for (int32_t id : {kUndoHolderId, kRedoHolderId}) {
        CWidget* holder = history->FindById(id);
        if (!holder || holder->GetChildCount() < 1) return kResultCreateFailed;
        if (int32_t rc = AddButton(holder->GetChild(0), -1, 0.0f, buttons)) return rc;
    }
    // Dividers go left of the group, at its right edge, and between undo and redo.
    for (int32_t at : {x - 2, RightEdge(history), x + kUndoRedoSplit}) {
        if (int32_t rc = AddDivider(at)) return rc;
    }
    // Undo and redo start enabled only as far as the document allows.
    return UpdateUndoRedo(0);
}

int32_t CTZ2MenuBar::PaintBackground()
{
    // The cast relies on widgetKind being set to kPaneImWidget in the constructor.
    auto* bar = static_cast<CImWidget*>(root);
    (void)bar->DecompressImage();
    CImageBase* image = bar->GetImage();
    if (!image) return kResultCreateFailed;

    const int32_t W = root->GetWidth();
    const int32_t w1 = leftImage->width, h1 = leftImage->height;
    const int32_t w2 = rightImage->width, h2 = rightImage->height;
    const int32_t w3 = centreImage->width, h3 = centreImage->height;
    // Example: W 864 with a 200-wide centre gives x0 = 332 and x1 = 532.
    const int32_t x0 = W / 2 - w3 / 2;
    const int32_t x1 = w3 / 2 + W / 2;

    struct Piece {
        CImage* from;
        gCRect source;
        gCRect target;
        bool tile;
    };
    // Each end's outer half is copied once, and its inner half is tiled inward up to the centre
    // image.
    const Piece pieces[] = {
        {centreImage, {0, 0, w3, h3}, {x0, 0, x1, h3}, false},
        {leftImage, {0, 0, w1 / 2, h1}, {0, 0, w1 / 2, h1}, false},
        {leftImage, {w1 / 2, 0, w1, h1}, {w1 / 2, 0, x0, h1}, true},
        {rightImage, {w2 / 2, 0, w2, h2}, {W - w2 / 2, 0, W, h2}, false},
        {rightImage, {0, 0, w2 / 2, h2}, {x1, 0, W - w2 / 2, h2}, true},
    };
    {
        CImNav all(image, nullptr);
        if (!all.Row(0)) return kResultCreateFailed;
        // The whole image is filled with 0 first, so any area no piece covers stays 0.
        all.Fill(0);
    }
    for (const Piece& piece : pieces) {
        // A bar narrower than its end pieces leaves the middle pieces out.
        if (piece.target.right <= piece.target.left || piece.source.right <= piece.source.left) continue;
        CImNav to(image, &piece.target);
        CImNav from(piece.from, &piece.source);
        if (!to.Row(0) || !from.Row(0)) return kResultCreateFailed;
        if (int32_t rc = piece.tile ? gTileNav(&to, &from, 0) : gCopyNav(&to, &from)) return rc;
    }
    (void)bar->RefreshEffects(0);
    (void)bar->CompressImage();
    return kResultSuccess;
}

// ---- Messages ----

int32_t CTZ2MenuBar::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    switch (message) {
    case kMsgPopupItemChosen:
        // A null sender: the popup closed without a choice.
        if (!sender) {
            ClearTitlePresses();
            return kResultSuccess;
        }
        // openTitle is the title whose drop-down opened, recorded when BuildDropDown vetoed its
        // press.
        return ExecuteCommand(MenuListId(sender, openTitle), value);
    case kMsgNewPainting:
        (void)UpdateZoomReadout(0, kAskZoom);
        return kResultSuccess;
    case kMsgControlPressed: {
        auto* pressed = dynamic_cast<CTZ2Control*>(sender);
        // A kPaneVeto result means a drop-down opened for that title; it is kept for popup answers
        // that do not name their list.
        const int32_t rc = BuildDropDown(pressed);
        if (rc == kPaneVeto && pressed) openTitle = pressed->GetControlId();
        return rc;
    }
    case kMsgControlReleased:
        return OnButtonClick(dynamic_cast<CTZ2Control*>(sender));
    case kMsgExecuteMenuCommand:
        if (const auto* command = gMessagePointer<const CMenuCommand>(value))
            return ExecuteCommand(command->listId, command->itemId);
        return kResultSuccess;
    case kMsgZoom:
        if (const float* zoom = gMessagePointer<const float>(value)) (void)UpdateZoomReadout(1, *zoom);
        return kResultSuccess;
    case kMsgHistoryChanged:
        (void)UpdateUndoRedo(1);
        return kResultSuccess;
    default:
        return kResultSuccess;
    }
}

void CTZ2MenuBar::ClearTitlePresses()
{
    for (int32_t i = 0; i < titles.Count(); ++i)
        if (titles[i]) (void)titles[i]->ClearPress();
}

int32_t CTZ2MenuBar::ExecuteCommand(int32_t listId, int64_t itemId)
{
    // Every title's press is cleared before the command runs, whether or not an executor is set.
    ClearTitlePresses();
    return gMenuCommandExecutor ? gMenuCommandExecutor(this, listId, itemId) : kResultSuccess;
}

int32_t CTZ2MenuBar::OnButtonClick(CTZ2Control* controller)
{
    if (!controller || !controller->GetWidget()) return kResultSuccess;
    CAppBase* app = CAppBase::Get();
    switch (controller->GetWidget()->GetID()) {
    // The cases are the widget ids of the released control; unknown ids are ignored.
    case kQuitId: return app ? app->Quit() : kResultSuccess;
    case kMinimiseId: return app ? app->Minimise() : kResultSuccess;
    case kFullScreenId: {
        CTZ2PaneHost* host = CTZ2PaneHost::Of(GetBackdrop());
        return host ? host->ToggleFullScreen() : kResultSuccess;
    }
    case kZoomOutId: return SendToBackbone(kMsgZoomOut, this, 0);
    case kZoomInId: return SendToBackbone(kMsgZoomIn, this, 0);
    case kZoomReadoutId: return BeginZoomEdit();
    case kUndoId: return SendToBackbone(kMsgUndo, this, 0);
    case kRedoId: return SendToBackbone(kMsgRedo, this, 0);
    default: return kResultSuccess;
    }
}

// ---- Zoom and undo state ----

int32_t CTZ2MenuBar::QueryZoom(float* zoom)
{
    *zoom = 1.0f;
    // zoom is preset to 1, so a query that does not write leaves 100%.
    return QueryBackbone(kMsgZoom, this, gMessageValue(zoom));
}

int32_t CTZ2MenuBar::UpdateZoomReadout(int32_t flush, float zoom)
{
    // kAskZoom replaces the given value with the document's zoom; a failed query leaves the
    // readout as it was.
    if (zoom == kAskZoom) {
        if (int32_t rc = QueryZoom(&zoom)) return rc;
    }
    auto* readout = dynamic_cast<CTxWidget*>(zoomReadout);
    if (!readout) return kResultSuccess;
    // Example: a zoom of 1.5 shows as 150%.
    if (int32_t rc = readout->SetText(PercentText(zoom, true), 0, 0)) return rc;
    readout->Redraw(0);
    return readout->RefreshEffects(flush);
}

int32_t CTZ2MenuBar::UpdateUndoRedo(int32_t flush)
{
    for (int32_t i = 0; i < buttons.Count(); ++i) {
        CTZ2Control* button = buttons[i];
        const int32_t id = button->GetControlId();
        if (id != kUndoId && id != kRedoId) continue;
        int32_t can = 0;
        // A failed query stops the loop and leaves the later buttons as they were.
        if (int32_t rc = QueryBackbone(id == kUndoId ? kMsgCanUndo : kMsgCanRedo, this, gMessageValue(&can)))
            return rc;
        (void)button->SetEnabled(can, 0, 0);
        // A disabled undo or redo is set to opacity 48 after SetEnabled.
        if (!can) button->GetWidget()->SetOpacity(kDisabledOpacity, 0);
    }
    if (flush && root) root->Flush();
    return kResultSuccess;
}

// ---- Zoom edit ----

bool CTZ2MenuBar::ParseZoomText(const gCString& text, float* zoom)
{
    // Text that is neither an integer nor a float is refused, and zoom is left untouched.
    if (!text.IsInteger() && !text.IsFloat()) return false;
    // Only digits, one '.' and a leading '-' are left: read in the "C" locale whatever the process's.
    std::string narrow = text.ToUtf8();
    double percent = 0.0;
    const char* first = narrow.data();
    const char* last = first + narrow.size();
    const auto [end, ec] = std::from_chars(first, last, percent);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits: beyond either end of the range, or too small to matter.
        const bool negative = narrow[0] == '-';
        // Example: a long number whose first nonzero digit comes after the '.' reads as 0; one
        // with no '.' compares against npos and counts as big if it has any nonzero digit.
        const bool big = narrow.find_first_of("123456789") < narrow.find('.');
        percent = big ? (negative ? -1e9 : 1e9) : 0.0;
    } else if (ec != std::errc()) {
        percent = 0.0; // "-" alone
    }
    (void)end;
    *zoom = std::clamp(float(percent) / 100.0f, kMinZoom, kMaxZoom);
    return true;
}

int32_t CTZ2MenuBar::BeginZoomEdit()
{
    auto* field = dynamic_cast<CTxEdWidget*>(zoomEditField);
    if (!field) return kResultSuccess;
    // The field shows the current zoom without the '%', fully selected, so typing replaces it.
    float zoom = 1.0f;
    if (int32_t rc = QueryZoom(&zoom)) return rc;
    if (int32_t rc = field->SetText(PercentText(zoom, false), 1, 0)) return rc;
    field->SetShown(1, 0);
    field->BringToFront(0);
    // Capturing the field turns presses outside it into the messages OnZoomEditMessage uses to
    // cancel.
    if (CBackdrop* backdrop = GetBackdrop()) (void)backdrop->CaptureWidgetShared(field);
    field->ClaimFocus(1);
    return field->SelectAll(1);
}

int32_t CTZ2MenuBar::EndZoomEdit(int32_t apply)
{
    auto* field = dynamic_cast<CTxEdWidget*>(zoomEditField);
    if (!field) return kResultSuccess;
    gCString text;
    float zoom = 0.0f;
    // Validity is read before anything changes, so a failed parse still closes the field.
    const bool valid = field->GetTextString(text) == kResultSuccess && ParseZoomText(text, &zoom);

    CBackdrop* backdrop = GetBackdrop();
    // The guard value is set to 1 while closing and restored at the end; no path between returns
    // early.
    const int32_t guard = backdrop ? backdrop->GetGuardValue() : 0;
    if (backdrop) backdrop->SetGuardValue(1);
    // Only the field's own capture goes; a stray Enter must not free someone else's.
    const int32_t depth = backdrop ? backdrop->captureStack.Count() : 0;
    if (depth > 0 && backdrop->captureStack.GetAt(depth - 1) == field) backdrop->ReleaseCapture();
    field->SetShown(0, 0);
    if (backdrop) backdrop->ClaimFocus(1);
    int32_t rc = kResultSuccess;
    // The zoom is sent between view-change messages 0 and 1; only the zoom message's result is
    // returned.
    if (apply && valid) {
        (void)SendToBackbone(kMsgViewChange, this, 0);
        rc = SendToBackbone(kMsgZoom, this, gMessageValue(&zoom));
        (void)SendToBackbone(kMsgViewChange, this, 1);
    }
    if (backdrop) backdrop->SetGuardValue(guard);
    if (root) root->Flush();
    return rc;
}

int32_t CTZ2MenuBar::OnZoomEditKey(int64_t user, CWidget* w, CWidget** handledBy, int32_t key)
{
    // Tab and Enter apply the typed zoom and Escape discards it; all three are marked handled by
    // the field.
    if (key == kKeyTab || key == kKeyEnter || key == kKeyEscape) {
        if (handledBy) *handledBy = w;
        return BarOf(user)->EndZoomEdit(key == kKeyEscape ? 0 : 1);
    }
    // Any other key goes to the field's own editing.
    return static_cast<CTxEdWidget*>(w)->OnKeyDown(handledBy, key);
}

int32_t CTZ2MenuBar::OnZoomEditMessage(int64_t user, CWidget* w, uint32_t message, int64_t, int64_t)
{
    CTZ2MenuBar* bar = BarOf(user);
    // Only press-outside messages for this bar's own field end the edit, and they never apply it.
    if (message < kMsgPressOutsideFirst || message > kMsgPressOutsideLast || w != bar->zoomEditField)
        return kResultSuccess;
    return bar->EndZoomEdit(0);
}

// ---- Placement ----

int32_t CTZ2MenuBar::TitleAt(gCPoint point) const
{
    // Title frames are turned into root coordinates, so point must be in root coordinates too; the
    // edges count as inside.
    for (int32_t i = 0; i < titles.Count(); ++i) {
        const CWidget* title = titles[i]->GetWidget();
        gCRect frame = title->frameRect;
        if (title->parent) title->parent->LocalToRootRect(frame);
        if (frame.left <= point.x && point.x <= frame.right && frame.top <= point.y && point.y <= frame.bottom)
            return titles[i]->GetControlId();
    }
    // -1 when no title contains the point.
    return -1;
}

int32_t CTZ2MenuBar::RoomForBar() const
{
    // The room is the window width minus the corner pane's bound; with no parent window it is 0,
    // which TitleWidthWithin reads as no limit.
    CWidget* window = root ? root->parent : nullptr;
    if (!window) return 0;
    const CTZ2PaneHost* host = CTZ2PaneHost::Of(window);
    return window->GetWidth() - (host ? host->MenuBarLeftBound() : 0);
}

int32_t CTZ2MenuBar::KeptClear(int32_t x, int32_t windowWidth) const
{
    const CTZ2PaneHost* host = root ? CTZ2PaneHost::Of(root->parent) : nullptr;
    const int32_t bound = host ? host->MenuBarLeftBound() : 0;
    // Example: bound 150, window 1000, bar 900: x 50 moves to min(150, 100) = 100; a bar wider
    // than its window keeps its x.
    if (x >= bound) return x;
    // Moved right of the corner pane as far as the window lets the bar's right end stay in it.
    return std::max(x, std::min(bound, windowWidth - root->GetWidth()));
}

int32_t CTZ2MenuBar::OnLayout(gCPoint previousSize, int32_t flush)
{
    if (!root || !root->parent) return kResultSuccess;
    const int32_t width = root->GetWidth();
    const int32_t windowWidth = root->parent->GetWidth();
    // The bar's centre keeps its fraction of the window width. Example: a centre at 500 in a 1000
    // window that is now 1200 gives 600, minus half the bar's width.
    const double centre = double(root->frameRect.left) + double(width) / 2.0;
    // Without a previous width there is no place to keep: the bar is centred.
    const double ratio = previousSize.x > 0 ? centre / double(previousSize.x) : 0.5;
    const double place = std::nearbyint(double(windowWidth) * ratio);
    // The clamp to half the int range keeps the later subtraction of half the width from
    // overflowing.
    int32_t x = place >= double(INT32_MAX / 2) ? INT32_MAX / 2 : place <= double(INT32_MIN / 2) ? INT32_MIN / 2
                                                                                               : int32_t(place);
    x -= width / 2;
    // The bar is first pulled inside the window, with its left edge at 0 at least, then moved
    // right of the corner pane where that fits.
    x = KeptClear(std::max(std::min(x, windowWidth - width), 0), windowWidth);
    if (int32_t rc = root->SetX(x, flush)) return rc;
    expandedX = collapsedX = float(x);
    return kResultSuccess;
}

int32_t CTZ2MenuBar::OnTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ2MenuBar* bar = BarOf(user);
    // The tab takes the press, so no other widget handles it.
    if (handledBy) *handledBy = tabWidget;
    (void)bar->PressNudge();

    // From where the button went down to where it came up, though the pointer went on before the
    // press was taken or after the last look at it.
    const gCPoint press = gPressOnScreen(tabWidget, local);
    // Moves within 4 pixels of the press are ignored, and the first move beyond them starts the
    // drag.
    const int32_t pressX = press.x;
    int32_t referenceX = 0;
    bool dragging = false;
    // Only the tab's subtree has heartbeats meanwhile; the loop ends with the release.
    const CHeldLoop loop{.backdrop = bar->GetBackdrop(), .capture = tabWidget, .stopOnTickFailure = true};
    (void)gFollowHeldPointer(loop, press, [&](gCPoint p, gCPoint) {
        if (!dragging) {
            if (std::abs(p.x - pressX) <= kDragSlack) return true;
            dragging = true;
            // The drag counts from where the pointer left the slack, so the bar does not jump, however
            // far the first move the program saw went.
            referenceX = pressX + (p.x > pressX ? kDragSlack + 1 : -(kDragSlack + 1));
        }
        // Example: press at 100 with the first move seen at 120: referenceX becomes 105 and the
        // bar moves 15; later moves count from the last position.
        const int32_t dx = p.x - referenceX;
        if (dx == 0) return true;
        referenceX = p.x;
        CWidget* barRoot = bar->root;
        const int32_t x = barRoot->frameRect.left;
        const int32_t rightmost = barRoot->parent ? barRoot->parent->GetWidth() - barRoot->GetWidth() : x;
        // Moving left stops at 0; moving right stops at the window's right and never pulls an
        // overflowing bar left.
        const int32_t moved = dx < 0 ? std::max(x + dx, 0) : std::max(std::min(x + dx, rightmost), x);
        if (moved != x) (void)barRoot->SetX(moved, 1);
        return true;
    });
    // A drag ends with ReleaseNudge; a press without a drag goes to EndTabPress.
    if (dragging) return bar->ReleaseNudge();
    return bar->EndTabPress(tabWidget);
}

// ---- Recent paintings ----

int32_t CTZ2MenuBar::BuildRecentFilesList()
{
    // The backbone's count is returned even when the list cannot be acquired or gets fewer rows.
    int32_t count = 0;
    (void)QueryBackbone(kMsgRecentCount, this, gMessageValue(&count));
    CTextList* list = CTextList::Acquire(kRecentListId, nullptr, nullptr);
    if (!list) return count;
    (void)list->Clear();
    // At most 10 rows are added, which keeps their ids within the range that opens a painting.
    const int32_t rows = std::min(count, kMaxRecentRows);
    for (int32_t i = 0; i < rows; ++i) {
        RecentEntryRecord entry;
        entry.index = i;
        (void)QueryBackbone(kMsgRecentEntry, this, gMessageValue(&entry));
        // Each row shows the trimmed file name; an empty name gets no row, which leaves a gap in
        // the ids.
        const gCString name = gCFRef(entry.path).GetFileName().Trimmed(gCString(u"\t \n\r"));
        if (!name.IsEmpty()) (void)list->Add(name, TextId(kFirstRecentItem + i));
    }
    CAppBase* app = CAppBase::Get();
    // The separator and the clear item always end the list, with empty text when no application
    // object exists.
    const gCString separator = app ? app->GetString(TextId(kTextMenuSeparator), 0) : gCString();
    const gCString clear = app ? app->GetString(TextId(kTextClearRecent), 0) : gCString();
    (void)list->Add(separator, TextId(kTextMenuSeparator));
    (void)list->Add(clear, TextId(kTextClearRecent));
    return count;
}
