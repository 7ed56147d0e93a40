// CTZ3FrisketPicker: the message handler, the buttons, the two popup menus and following the
// stencils on the canvas.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CStringPromptSetup.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// A stencil's three on/off options changed; the value is a record that starts with the stencil.
constexpr uint32_t kMsgStencilOptionFirst = 0xFF001080;
// The range is inclusive, so First through Last covers the three option messages, which the
// default branch of HandleMessage treats as one case.
constexpr uint32_t kMsgStencilOptionLast = 0xFF001082;

// The bottom-left corner of a control's widget in the backdrop's coordinates.
gCPoint MenuAnchor(const CTZ2Control* button)
{
    // The frame is in the parent's coordinates, so its left and bottom are converted to root
    // coordinates; a widget with no parent is taken to be at root level already.
    const CWidget* w = button->GetWidget();
    gCPoint at{w->frameRect.left, w->frameRect.bottom};
    if (w->parent) w->parent->LocalToRootPoint(at);
    return at;
}

int32_t OpenMenuAt(CTZ2PanelHost* host, gCCmdTarget* owner, int32_t menuId, gCPoint at, const CMenuIdList* disabled,
                   const CMenuIdList* ticked)
{
    // The result is 0 whether or not a menu opened, so callers cannot tell a missing popup manager
    // from a shown menu.
    if (!host || !host->GetPopupManager()) return 0;
    COpenMenuRequest request;
    request.owner = owner;
    request.resourceId = menuId;
    request.x = at.x;
    request.y = at.y;
    // Empty lists are passed as null, so the manager gets either a list with entries or no list at
    // all.
    request.disabledIds = disabled && disabled->Count() ? disabled : nullptr;
    request.checkedIds = ticked && ticked->Count() ? ticked : nullptr;
    (void)host->GetPopupManager()->OpenMenu(request);
    return 0;
}

} // namespace

// Presses on file cells and popup choices answer kResultHandled; other presses return what
// OnResizeGrip returns, and every other message returns 0 or the click handler's result.
int32_t CTZ3FrisketPicker::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgControlPressed: {
        auto* control = dynamic_cast<CTZ2Control*>(sender);
        const auto* press = gMessagePointer<const gCPoint>(value);
        // A sender that is not a CTZ2Control gives a null control here and falls through to the
        // resize grip, which must accept null.
        if (control && control->GetControlId() == kFileCellId) {
            (void)OnItemPress(control, press);
            return kResultHandled;
        }
        return OnResizeGrip(control, press);
    }
    case kMsgControlReleased:
        return OnButtonClick(dynamic_cast<CTZ2Control*>(sender));
    case kMsgPopupItemChosen:
        (void)OnMenuItem(dynamic_cast<CTZ2PopupMenu*>(sender), value);
        return kResultHandled;
    case kMsgPromptTextEntered: {
        const auto* typed = gMessagePointer<const gCString>(value);
        (void)CreateCollectionFolder(typed ? *typed : gCString());
        return 0;
    }
    case kMsgNewPainting:
    case kMsgStencilAdded:
    case kMsgAddDefaultRuler:
    case kMsgRemoveAllStencils:
    case kMsgCreateStencil:
        (void)RefreshCanvasStencils(nullptr, 1);
        return 0;
    case CFrisketWidget::kMsgStencilPictureRebuilt: {
        // An index of -1 makes RefreshCanvasStencils look the stencil up by pointer.
        const StencilRef ref{-1, gMessagePointer<CFrisketWidget>(value)};
        (void)RefreshCanvasStencils(&ref, 0);
        return 0;
    }
    case kMsgStencilRotation: {
        // A query only reads the turn.
        const auto* record = gMessagePointer<const CFrisketWidget::RotationRecord>(value);
        // Only a command can change the turn, so only a command redraws the thumbnail.
        if (record && isCommand) {
            const StencilRef ref{-1, record->stencil};
            (void)RefreshCanvasStencils(&ref, 0);
        }
        return 0;
    }
    case CFrisketWidget::kMsgStencilShownChanged:
        (void)UpdateShowHideLabel(gMessagePointer<CFrisketWidget>(value), -1, nullptr, 0);
        return 0;
    default:
        if (message >= kMsgStencilOptionFirst && message <= kMsgStencilOptionLast) {
            // A message without a record is ignored.
            if (const auto* stencil = gMessagePointer<CFrisketWidget* const>(value)) {
                const StencilRef ref{-1, *stencil};
                (void)RefreshCanvasStencils(&ref, 0);
            }
        }
        return 0;
    }
}

// Does nothing unless the canvas collection is current and the pane is shown. With a record, only
// the cells whose user value 0 equals the stencil's index get a new thumbnail; for example,
// stencil 2 updates every cell tagged 2. Without a record, the canvas collection is selected
// again.
int32_t CTZ3FrisketPicker::RefreshCanvasStencils(const StencilRef* record, int32_t redraw)
{
    if (currentCollection != kCanvasCollection || !root || !root->IsShown()) return 0;
    if (record) {
        int32_t index = record->index;
        if (index == -1) index = IndexOfStencil(record->stencil);
        // A stencil not found on the canvas updates no cell, but a flush still follows when asked
        // for.
        if (index != -1) {
            for (CTZ2Button* control : itemButtons) {
                const CWidget* cell = control ? control->GetWidget() : nullptr;
                if (cell && cell->GetUserValue(0) == index) (void)ShowStencilThumbnail(control);
            }
        }
    } else {
        (void)SelectCollection(kCanvasCollection, redraw);
    }
    if (redraw) root->Flush();
    return 0;
}

// Reacts on release, not press; user value 0 of the control's widget holds the row index or
// stencil index that the control stands for.
int32_t CTZ3FrisketPicker::OnButtonClick(CTZ2Control* control)
{
    if (!control || !control->GetWidget()) return 0;
    const int32_t userIndex = int32_t(control->GetWidget()->GetUserValue(0));
    switch (control->GetControlId()) {
    case kRowId:
        (void)SelectCollection(userIndex, 1);
        break;
    case kStencilCellId:
        // The index is range-checked first, because a cell can outlive the stencil it showed.
        if (userIndex >= 0 && userIndex < StencilCount())
            if (CFrisketWidget* stencil = StencilAt(userIndex)) stencil->ResetAnimation(1);
        break;
    case kShowHideButtonId:
        (void)ToggleStencilShown(userIndex);
        break;
    case kStencilMenuButtonId:
        (void)OpenStencilMenu(control);
        break;
    case kCloseButtonId:
        (void)Hide(1, 1, 0);
        break;
    case kMenuButtonId:
        (void)OpenPickerMenu(control);
        break;
    default:
        break;
    }
    return 0;
}

int32_t CTZ3FrisketPicker::OpenPickerMenu(CTZ2Control* button)
{
    CMenuIdList disabled;
    // With no stencils on the canvas, the three all-stencil commands are greyed out; the other
    // items stay enabled.
    if (StencilCount() < 1)
        for (int64_t item : {kTextHideAllStencils, kTextShowAllStencils, kTextRemoveAllStencils}) (void)disabled.Add(item);
    return OpenMenuAt(PanelHost(), this, kPickerMenuId, MenuAnchor(button), &disabled, nullptr);
}

int32_t CTZ3FrisketPicker::OpenStencilMenu(CTZ2Control* button)
{
    // User value 0 of the button's widget is the stencil index; an index with no stencil opens no
    // menu.
    CFrisketWidget* stencil = StencilAt(int32_t(button->GetWidget()->GetUserValue(0)));
    if (!stencil) return 0;
    CMenuIdList disabled;
    CMenuIdList ticked;
    // The stencil decides which of its items are greyed out and which are ticked.
    stencil->GetMenuMarks(disabled, ticked);
    // The stencil handles its own menu's items.
    return OpenMenuAt(PanelHost(), stencil, kStencilMenuId, MenuAnchor(button), &disabled, &ticked);
}

int32_t CTZ3FrisketPicker::OnMenuItem(CTZ2PopupMenu* menu, int64_t item)
{
    // Only picker-menu choices are handled here; a stencil menu names the stencil as its owner.
    if (!menu || menu->GetResourceId() != kPickerMenuId) return 0;
    CTZ2PanelHost* host = PanelHost();
    if (!host) return 0;
    switch (item) {
    case kTextNewCollection:
        (void)ShowNamePrompt();
        break;
    case kTextHideAllStencils:
        (void)host->ApplyToAllStencils(0);
        break;
    case kTextShowAllStencils:
        (void)host->ApplyToAllStencils(1);
        break;
    case kTextAddStencil:
        (void)host->AddStencilFromFile(nullptr, 0, -1, -1);
        break;
    case kTextRemoveAllStencils:
        (void)SendToBackbone(kMsgRemoveAllStencils, this, 0);
        break;
    case kTextOpenCollectionsFolder:
        (void)OpenUserCollectionFolder();
        break;
    default:
        break;
    }
    return 0;
}

int32_t CTZ3FrisketPicker::ShowNamePrompt()
{
    CTZ2PanelHost* host = PanelHost();
    CBackdrop* window = GetBackdrop();
    if (!host || !host->GetStringPrompt() || !window) return 0;
    // The prompt opens at the pointer, given in the backdrop's local coordinates; because this
    // picker is the prompt's target, the typed name comes back as kMsgPromptTextEntered and goes
    // on to CreateCollectionFolder.
    gCPoint at = CursorPosition();
    window->ScreenToLocalPoint(at);
    const CStringPromptSetup setup(0, at, Text(kTextNewCollectionName), 0, Text(kTextNewCollectionCaption));
    (void)host->GetStringPrompt()->ShowPrompt(setup, this);
    return 0;
}
