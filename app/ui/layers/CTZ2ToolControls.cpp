/*
 * Shows the current tool's properties as a column of controls in a side pane with a tab. A tool
 * selection or reset rebuilds the column: old controls are deleted, the property list is asked
 * from the backbone, and one widget and control is made for each kind it knows. These are stacked
 * and widened to one width, the pane is sized round them, and its background is painted from a top
 * and a bottom image. A value changed on a control is sent on as a tool property, followed by a
 * settings-changed notice. Property values set elsewhere are passed back into the matching
 * controls. The controls list is the shared state that every step walks.
 */
#include "app/ui/layers/CTZ2ToolControls.h"

#include <algorithm>
#include <cmath>

#include "app/tools/engine/CToolBase.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/gSidePanes.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/CTZ2ToggleControl.h"
#include "app/ui/panes/CTZ3RadSelectorControl.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Where the controls stand: the first 4 px from the top, 5 px apart; buttons 5 px further down,
// 10 px narrower and 5 px further in from the right edge than the other controls.
constexpr int32_t kFirstTop = 4;
constexpr int32_t kGap = 5;
constexpr int32_t kButtonGap = 5;
constexpr int32_t kButtonInset = 10;
constexpr int32_t kButtonStartWidth = 10;
constexpr int32_t kControlMargin = 19;
constexpr int32_t kButtonMargin = 24;
// The pane reaches this far right of its last control, and this far below it.
constexpr int32_t kRightPadding = 25;
constexpr int32_t kBottomPadding = 8;
// The widget's user value that keeps the property kind it was made for.
constexpr uint32_t kKindValue = 0;

// Turns a press handler's user value back into the pane that OnCreate registered with the tab.
CTZ2ToolControls* PaneOf(int64_t user) { return gMessagePointer<CTZ2ToolControls>(user); }

// Reads the property kind that CreateControl stores on each widget. FitToControls and the widening
// step use it to tell buttons apart.
int32_t KindOf(const CWidget* widget) { return int32_t(widget->GetUserValue(kKindValue)); }

// Property ids are text ids above the int32 range; controls and widgets keep their 32 bits.
int32_t IdOf(uint32_t textId) { return int32_t(textId); }

// Reports the code to the user. Callers carry on building after it.
void ShowRebuildFailure(int32_t code)
{
    CTZ2PanelHost::ShowFatalMessage(code, kTextToolControlsFailed);
}

} // namespace

CTZ2ToolControls::CTZ2ToolControls()
{
    // Offsets for the pane's open and folded states, handed to the side pane setup together with
    // the controls list.
    const float expanded[2] = {-6.0f, 0.0f};
    const float collapsed[2] = {-29.0f, 0.0f};
    gSetUpSidePane(this, kResourceId, kTabWidgetId, expanded, collapsed, &controls);
}

// The widgets belong to the root's tree and go with it.
CTZ2ToolControls::~CTZ2ToolControls() { gDeleteControls(&controls); }

// ---- Creation and layout ----

int32_t CTZ2ToolControls::OnCreate()
{
    if (!topImage) topImage = gGetCachedImageResource<CImage>(kTopImageId, nullptr, nullptr);
    if (!bottomImage) bottomImage = gGetCachedImageResource<CImage>(kBottomImageId, nullptr, nullptr);
    // Both images are needed by BuildBackground, so creation fails without either.
    if (!topImage || !bottomImage) return kResultCreateFailed;
    if (tab) (void)tab->SetLButtonDownHandler(&CTZ2ToolControls::OnToolTabPress, gMessageValue(this));
    if (root && root->parent) {
        // The pane starts centred in its parent's height, never above its top.
        const int32_t y = root->parent->GetHeight() / 2 - root->GetHeight() / 2;
        (void)root->SetY(std::max(y, 0), 0);
    }
    return kResultSuccess;
}

int32_t CTZ2ToolControls::ToolPickerHeight() const
{
    CTZ2PanelHost* backdrop = PanelHost();
    CTZ2Pane* picker = backdrop ? backdrop->FindPanel(CTZ2PanelHost::ePanel::kToolPicker) : nullptr;
    // Gives 0 when there is no host, no tool picker panel or no picker root.
    return picker && picker->root ? picker->root->GetHeight() : 0;
}

int32_t CTZ2ToolControls::RoomAbove() const
{
    const int32_t parentHeight = root && root->parent ? root->parent->GetHeight() : 0;
    // Gives the height left above the tool picker. The pane's bottom is kept within it.
    return parentHeight - ToolPickerHeight();
}

int32_t CTZ2ToolControls::OnLayout(gCPoint oldSize, int32_t flush)
{
    CBackdrop* backdrop = GetBackdrop();
    // A zero old height would divide by zero below, so the pane is left where it is.
    if (!root || !backdrop || oldSize.y <= 0) return kResultSuccess;
    const int32_t height = backdrop->GetHeight();
    const int32_t limit = height - ToolPickerHeight() - root->GetHeight();
    // The pane keeps its centre at the same fraction of the height. For example, an old height of
    // 600 and a centre of 300 become 450 in a new height of 900. The y is then capped so the pane
    // ends above the tool picker, and raised to 0 last, so 0 wins when the room is too small.
    const float fraction = float(root->frameRect.Centre().y) / float(oldSize.y);
    const int32_t centre = int32_t(std::nearbyint(float(height) * fraction));
    int32_t y = centre - root->GetHeight() / 2;
    y = std::max(std::min(y, limit), 0);
    return root->SetY(y, flush);
}

// ---- Messages ----

int32_t CTZ2ToolControls::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgToolSelected:
    case kMsgToolResetDefaults:
        // A tool selection or reset answered here must not stop the message's way to the others.
        (void)RebuildControls();
        return kResultSuccess;
    case kMsgControlValueChanged: {
        // Only this pane's own controls count. The value arrives as a pointer to a float.
        CTZ2Control* control = OwnControl(sender);
        const float* number = gMessagePointer<const float>(value);
        if (!control || !number) return kResultSuccess;
        CToolPropertyValue record{uint32_t(control->GetControlId()), *number};
        // The settings-changed notice goes out only if the property itself was accepted.
        if (int32_t rc = SendToBackbone(kMsgToolProperty, this, gMessageValue(&record))) return rc;
        return SendToBackbone(kMsgToolSettingsChanged, this, 0);
    }
    case kMsgControlReleased: {
        CTZ2Control* control = OwnControl(sender);
        if (!control) return kResultSuccess;
        (void)OnControlClicked(control);
        (void)SendToBackbone(kMsgToolSettingsChanged, this, 0);
        return kResultSuccess;
    }
    case kMsgToolProperty: {
        // Only what others set: the pane's own changes come back to it as well.
        const auto* record = gMessagePointer<const CToolPropertyValue>(value);
        // Echoes of this pane's own sends and messages that are not commands are skipped, which
        // keeps a control from being set back by its own change.
        if (sender == this || !isCommand || !record) return kResultSuccess;
        return UpdateControlValue(*record);
    }
    default:
        return kResultSuccess;
    }
}

CTZ2Control* CTZ2ToolControls::OwnControl(gCCmdTarget* sender) const
{
    auto* control = dynamic_cast<CTZ2Control*>(sender);
    // A sender that is no control, or a control of another pane, gives null.
    return control && std::find(controls.begin(), controls.end(), control) != controls.end() ? control : nullptr;
}

int32_t CTZ2ToolControls::OnControlClicked(CTZ2Control* control)
{
    // The reset button is the only control with a click action. It asks for the tool's defaults,
    // which come back as kMsgToolResetDefaults and rebuild the column.
    if (uint32_t(control->GetControlId()) != kPropertyResetButton) return kResultSuccess;
    return SendToBackbone(kMsgToolResetDefaults, this, 0);
}

int32_t CTZ2ToolControls::UpdateControlValue(const CToolPropertyValue& record)
{
    // The value is copied, so each control is handed a pointer to a float it may change without
    // touching the record.
    float shown = record.value;
    // Every control whose id matches is updated, not only the first.
    for (CTZ2Control* control : controls) {
        if (uint32_t(control->GetControlId()) == record.textId)
            (void)control->OnMessage(kMsgControlValue, this, gMessageValue(&shown), 1);
    }
    return kResultSuccess;
}

// ---- Building the controls ----

int32_t CTZ2ToolControls::ClearControls()
{
    int32_t result = kResultSuccess;
    for (CTZ2Control* control : controls) {
        CWidget* widget = control->GetWidget();
        if (widget && widget->parent) {
            // The widget is removed from its parent. Only the first failing code is kept, and the
            // loop goes on so that every control is deleted.
            const int32_t rc = widget->parent->DeleteChild(widget, 0);
            if (result == kResultSuccess) result = rc;
        }
        delete control;
    }
    // The list is emptied after the controls are deleted, so no deleted pointer stays in it.
    controls.Release();
    return result;
}

int32_t CTZ2ToolControls::RebuildControls()
{
    // A failure to clear or to list is reported, and the build goes on with whatever came back.
    if (int32_t rc = ClearControls()) ShowRebuildFailure(rc);
    gCArray<CToolProperty*> properties;
    properties.SetGrowBy(-1);
    if (int32_t rc = QueryBackbone(kMsgToolListProperties, this, gMessageValue(&properties))) ShowRebuildFailure(rc);
    if (!root) {
        // The property records belong to this method and are deleted on every return after the
        // query. An empty list has none to delete.
        for (CToolProperty* property : properties) delete property;
        return kResultResourceNotFound;
    }
    // A tool with no properties hides the pane.
    if (properties.Count() == 0) {
        root->SetShown(0, 0);
        return kResultSuccess;
    }
    CTZ2PanelHost* backdrop = PanelHost();
    // While the interface is hidden, the pane is registered with the hidden panes instead of being
    // shown.
    if (backdrop && backdrop->IsInterfaceHidden()) (void)backdrop->AddHiddenPane(this);
    else root->SetShown(1, 0);

    // Controls stack from the top, and each button gets an extra gap above it. For example, a dial
    // 40 high at y 4 puts the next control at 49, and a button after it at 54. The width of a
    // button counts with its 10 px inset when the widest is found.
    int32_t y = kFirstTop;
    int32_t widest = 0;
    for (const CToolProperty* property : properties) {
        CWidget* widget = property ? CreateControl(*property) : nullptr;
        if (!widget) continue;
        const bool button = property->kind == kPropertyPushButton;
        if (button) y += kButtonGap;
        (void)widget->SetY(y, 0);
        y += widget->GetHeight() + kGap;
        widest = std::max(widest, widget->GetWidth() + (button ? kButtonInset : 0));
    }
    // Narrower controls are widened to the widest and laid out again. Buttons get the widest less
    // their inset.
    for (CTZ2Control* control : controls) {
        CWidget* widget = control->GetWidget();
        if (!widget || widget->GetWidth() >= widest) continue;
        const int32_t width = widest - (KindOf(widget) == kPropertyPushButton ? kButtonInset : 0);
        (void)widget->SetWidth(width, 0);
        (void)control->Relayout(0);
    }
    for (CToolProperty* property : properties) delete property;
    properties.Release();

    // The pane is sized after the widths are final. The background comes last because it fills the
    // pane's final size.
    FitToControls();
    return BuildBackground();
}

CWidget* CTZ2ToolControls::CreateControl(const CToolProperty& property)
{
    if (!root) return nullptr;
    const int32_t id = IdOf(property.textId);
    // The dial, the toggle and the selector read their label from the first field of the record.
    CTZ2DialSetup dial;
    dial.nameTextId = id;
    dial.segmentCount = property.values[0];
    dial.menuId = property.values[1];
    dial.iconListId = property.values[2];
    CTZ2ToggleSetup toggle;
    toggle.textId = id;

    CWidget* widget = nullptr;
    CTZ2Control* control = nullptr;
    const void* setup = nullptr;
    int32_t margin = kControlMargin;
    switch (property.kind) {
    case kPropertyDial:
        widget = CWidget::CreateByID(kDialWidgetId, nullptr, nullptr);
        if (widget) control = new CTZ2RadialControl();
        setup = &dial;
        break;
    case kPropertyToggle:
        widget = CWidget::CreateByID(kToggleWidgetId, nullptr, nullptr);
        if (widget) control = new CTZ2ToggleControl();
        setup = &toggle;
        break;
    case kPropertyPushButton:
        // A button starts 10 px wide and takes its final width in the widening step. It gets no
        // setup record, and its widget carries the property id.
        widget = CImWidget::CreateByID(kButtonWidgetId, nullptr, nullptr);
        if (widget) {
            (void)widget->SetWidth(kButtonStartWidth, 0);
            widget->SetID(id);
            control = new CTZ2FreeButton();
        }
        margin = kButtonMargin;
        break;
    case kPropertyChoiceDial:
        widget = CWidget::CreateByID(kDialWidgetId, nullptr, nullptr);
        if (widget) control = new CTZ3RadSelectorControl();
        setup = &dial;
        break;
    // An unknown kind makes no control, and the caller skips it.
    default:
        return nullptr;
    }
    if (!widget) return nullptr;
    // A widget whose control could not be made is deleted here, so nothing leaks.
    if (!control) {
        delete widget;
        return nullptr;
    }
    CWidgetPlacement* placement = widget->GetPlacement();
    placement->xpos = float(margin);
    placement->xpsd = 1;
    placement->xgrd = 1;
    (void)widget->SetUserValue(kKindValue, property.kind);

    // The dials ask the string prompt for typed values, the selector opens its menu through the
    // popup manager.
    if (CTZ2PanelHost* backdrop = PanelHost()) {
        if (auto* dialControl = dynamic_cast<CTZ2RadialControl*>(control)) dialControl->SetPrompt(backdrop->GetStringPrompt());
        if (auto* selector = dynamic_cast<CTZ3RadSelectorControl*>(control)) selector->SetMenus(backdrop->GetPopupManager());
    }
    // If attaching, inserting or listing fails, the widget leaves the tree or is deleted, the
    // control is deleted, and nothing of it stays in the controls list.
    if (control->Attach(widget, this, setup, id) != kResultSuccess || root->InsertChild(widget, 0) != kResultSuccess ||
        controls.Add(control) != kResultSuccess) {
        if (widget->parent) (void)widget->parent->DeleteChild(widget, 0);
        else delete widget;
        delete control;
        return nullptr;
    }
    // The control hooked its presses before the widget had a parent: the pane's root and the
    // backdrop must pass those presses down to it.
    (void)widget->EnableEvents(widget->GetEventMask(), 1);

    // Each control but a button starts with the tool's current value from the backbone. A failed
    // query leaves the control's own default.
    if (property.kind != kPropertyPushButton) {
        CToolPropertyValue record{property.textId, 0.0f};
        if (QueryBackbone(kMsgToolProperty, this, gMessageValue(&record)) == kResultSuccess)
            (void)control->OnMessage(kMsgControlValue, this, gMessageValue(&record.value), 1);
    }
    return widget;
}

void CTZ2ToolControls::FitToControls()
{
    if (!root) return;
    int32_t width = kMinimumWidth;
    int32_t height = kMinimumHeight;
    // The loop walks from the end to reach the last control with a widget, which is the lowest one
    // since controls are stacked in the order they were added. For example, a last control 150
    // wide whose bottom is 200 gives 175 by 208, never less than the minimum.
    for (int32_t i = controls.Count() - 1; i >= 0; --i) {
        const CWidget* widget = controls[i]->GetWidget();
        if (!widget) continue;
        width = widget->GetWidth() + kRightPadding + (KindOf(widget) == kPropertyPushButton ? kButtonInset : 0);
        height = widget->frameRect.bottom + kBottomPadding;
        break;
    }
    (void)root->SetSize(std::max(width, kMinimumWidth), std::max(height, kMinimumHeight), 0);

    // The collapsed x follows the new width. A collapsed pane's slide animator is reset to stand
    // still at that x, and the pane moves there at once.
    collapsedX = -float(root->GetWidth() - kCollapsedStrip);
    if (collapsed) {
        if (CTimeStep* slide = SlideAnimator(0)) *slide = CTimeStep(collapsedX, collapsedX, kSlideInterval, 1.0f, 0);
        (void)root->SetX(int32_t(std::nearbyint(collapsedX)), 0);
    }
    const int32_t room = RoomAbove();
    // A pane grown past the room above the tool picker moves up, but never above 0.
    if (root->frameRect.bottom > room) (void)root->SetY(std::max(room - root->GetHeight(), 0), 0);
}

int32_t CTZ2ToolControls::BuildBackground()
{
    CImage* a = topImage;
    CImage* b = bottomImage;
    if (!root || !a || !b) return kResultResourceNotFound;
    CImWidget* target = nullptr;
    int32_t code = kResultSuccess;
    CImageBase* image = gClearedRootImage(root, &target, &code);
    if (!image) return code;
    const int32_t w = image->width;
    const int32_t h = image->height;

    // The top image goes in the top-right corner and the bottom image in the bottom-right corner.
    const gCRect topRect{w - a->width, 0, w, a->height};
    const gCRect bottomRect{w - b->width, h - b->height, w, h};
    {
        CImNav to(image, &topRect);
        CImNav from(a, nullptr);
        if (!to.pixels || !from.pixels) return kResultCreateFailed;
        (void)gCopyNav(&to, &from);
    }
    {
        CImNav to(image, &bottomRect);
        CImNav from(b, nullptr);
        if (!to.pixels || !from.pixels) return kResultCreateFailed;
        (void)gCopyNav(&to, &from);
    }
    // The space between the two images is filled by repeating the bottom image's first row.
    if (a->height + b->height < h) {
        const gCRect gap{w - b->width, a->height, w, h - b->height};
        const gCRect firstRow{0, 0, b->width, 1};
        CImNav to(image, &gap);
        CImNav from(b, &firstRow);
        if (!to.pixels || !from.pixels) return kResultCreateFailed;
        (void)gTileNav(&to, &from, 0);
    }
    // The pane's left part is filled by repeating the column at the left edge of the top image,
    // taken from the image already drawn. For example, with w 200 and a 40 wide, columns 0 to 160
    // repeat column 160.
    if (a->width < w) {
        const gCRect column{w - a->width, 0, w - a->width + 1, h};
        const gCRect rest{0, 0, w - a->width, h};
        CImNav to(image, &rest);
        CImNav from(image, &column);
        if (!to.pixels || !from.pixels) return kResultCreateFailed;
        (void)gTileNav(&to, &from, 0);
    }
    (void)target->RefreshEffects(0);
    (void)target->CompressImage();
    return kResultSuccess;
}

// ---- The tab ----

int32_t CTZ2ToolControls::OnToolTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ2ToolControls* pane = PaneOf(user);
    if (handledBy) *handledBy = tabWidget;
    if (!pane || !pane->root) return kResultSuccess;
    CPaneDragLimits limits;
    limits.low = 0;
    // The drag keeps the pane's top between 0 and the room above the tool picker less its height.
    limits.high = pane->RoomAbove() - pane->root->GetHeight();
    limits.growing = ePaneDragClamp::kUpperThenLower;
    // A real drag ends with ReleaseNudge. A press without a drag is finished by EndTabPress.
    if (gTrackPaneTabDrag(pane, tabWidget, ePaneDragAxis::kVertical, limits, local)) return pane->ReleaseNudge();
    return pane->EndTabPress(tabWidget);
}
