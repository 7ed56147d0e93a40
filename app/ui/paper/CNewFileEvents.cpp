// What the dialog's controls, its menus, the floating colour well and the grain picker report to it.
#include <cstdint>

#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/paper/CNewFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// The frame of a control's widget in root coordinates.
gCRect RootFrame(const CTZ2Control* control)
{
    // The widget's frame is kept in its parent's coordinates, so it is converted through the
    // parent into root coordinates; a widget without a parent keeps its frame unchanged.
    CWidget* widget = control->GetWidget();
    gCRect frame = widget->frameRect;
    if (widget->parent) widget->parent->LocalToRootRect(frame);
    return frame;
}

} // namespace

int32_t CNewFile::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // Senders that are not controls cast to null, and the control handlers then receive null;
    // popup and paper choices report success whatever their handlers answer.
    auto* control = dynamic_cast<CTZ2Control*>(sender);
    switch (message) {
    case kMsgControlPressed: return OnControlPress(control);
    case kMsgControlReleased: return OnControlClick(control);
    case kMsgControlRightReleased: return OnControlRightClick(control);
    case kMsgControlValueChanged: {
        // The value carries a pointer to the dial's new value, and a null pointer leaves the
        // message unanswered.
        const float* changed = gMessagePointer<const float>(value);
        return changed ? OnDialChanged(control, *changed) : kResultSuccess;
    }
    case kMsgPopupItemChosen: (void)OnPopupItem(sender, value); return kResultSuccess;
    case kMsgFloatingColourChosen:
    case kMsgGrainChosen: (void)OnPaperChoice(message, value); return kResultSuccess;
    default: (void)isCommand; return kResultSuccess;
    }
}

int32_t CNewFile::OpenMenu(int32_t menuId, gCPoint at, const gCArray<int64_t>* ticked)
{
    // The dialog's own menus take precedence, then the backdrop's popup manager; with neither, no
    // menu opens and kResultCreateFailed is returned. The point is in root coordinates, and the
    // ticked ids are shown checked.
    CTZ3ChoiceMenus* manager = menus;
    if (!manager) {
        if (auto* backdrop = PanelHost()) manager = backdrop->GetPopupManager();
    }
    if (!manager) return kResultCreateFailed;
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = menuId;
    request.x = at.x;
    request.y = at.y;
    request.checkedIds = ticked;
    return manager->OpenMenu(request);
}

int32_t CNewFile::OnControlClick(CTZ2Control* control)
{
    if (!control || !paper) return kResultSuccess;
    int32_t handled = 0;
    // The paper half gets the click first, and when it takes it, its answer is the result.
    const int32_t answer = OnPaperControlClick(control, &handled);
    if (handled) return answer;
    switch (control->GetControlId()) {
    case kWindowSizeButtonId:
        if (!root) return kResultSuccess;
        // The root's size is copied as pixels and is not held to 50..32000 here; that happens when
        // a field is committed or the painting is created.
        width = float(root->GetWidth());
        height = float(root->GetHeight());
        return ShowSize(1);
    case kTracingSizeButtonId: return UseTracingImageSize();
    case kSizeMenuButtonId: {
        // The size menu is rebuilt before each opening; if building fails, nothing opens and the
        // click still reports success. The menu opens at the button's top right corner.
        if (BuildSizeMenu() != kResultSuccess) return kResultSuccess;
        const gCRect frame = RootFrame(control);
        return OpenMenu(kSizeMenuId, {frame.right, frame.top}, nullptr);
    }
    case kUnitButtonId: {
        const gCRect frame = RootFrame(control);
        gCArray<int64_t> ticked;
        // Only the current unit's id is ticked, and an unknown unit (id 0) ticks nothing. This
        // menu opens centred on the button.
        if (const int64_t id = UnitTextId(unit)) (void)ticked.Add(id);
        return OpenMenu(kUnitMenuId, {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}, &ticked);
    }
    // One button toggles: with a tracing image it drops it, and without one it asks for one.
    case kTracingButtonId: return tracingImageFile ? DropTracingImage() : ChooseTracingImage();
    default: return kResultSuccess;
    }
}

int32_t CNewFile::OnPopupItem(gCCmdTarget* menu, int64_t itemId)
{
    if (!menu) return kResultSuccess;
    CTZ3ChoiceMenus* manager = menus;
    if (!manager) {
        if (auto* backdrop = PanelHost()) manager = backdrop->GetPopupManager();
    }
    // The same lookup as OpenMenu names the menu; with no manager the id is -1 and the choice
    // falls to default.
    const int32_t menuId = manager ? manager->MenuIdOf(menu) : -1;
    switch (menuId) {
    case kUnitMenuId: return ChooseUnit(itemId);
    case kSizeMenuId:
        // Built-in sizes are recognised as one range of text ids, from kTextWindowSize to
        // kText1024x768.
        if (itemId >= kTextWindowSize && itemId <= kText1024x768) {
            (void)ApplyBuiltInSize(itemId);
        } else if (itemId == kTextSaveSizePreset) {
            (void)SavePreset();
        } else {
            // Preset rows carry their index; the heading's text id is no index.
            (void)ApplyPreset(itemId >= 0 && itemId <= INT32_MAX ? int32_t(itemId) : -1);
        }
        // Presets are cleared after every size menu choice, once it has been applied or saved, so
        // the next opening reloads them through BuildSizeMenu.
        ClearPresets();
        return kResultSuccess;
    // Choices from the cell menu belong to the paper half.
    case kCellMenuId: return OnPaperMenuItem(menuId, itemId);
    default: return kResultSuccess;
    }
}
