/*
 * Builds the control test pane and records what its controls report. The constructor sets the
 * pane's resource id and widget kind; OnCreate binds each of the seven controls to a widget that
 * is either found in its slot or loaded into it, then sends the three value controls their
 * starting values. HandleMessage fills values_ and clicks_, both indexed by eControl, and Report
 * turns them into report lines. Build creates the pane and shows it only if creation succeeded.
 */
#include "devtools/paneview/CControlTestPane.h"

#include <cstdio>

#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Slots of the pane's tree (paneview.res.txt) and the widgets in them.
constexpr int32_t kPushSlot = 61001;
constexpr int32_t kPushWidget = 61010;
constexpr int32_t kFreeButtonSlot = 61002;
constexpr int32_t kFreeButtonWidget = 4120;
constexpr int32_t kToggleSlot = 61003;
constexpr int32_t kToggleWidget = 4160;
constexpr int32_t kCheckBoxSlot = 61004;
constexpr int32_t kCheckBoxWidget = 4100;
constexpr int32_t kTextFieldSlot = 61005;
constexpr int32_t kTextFieldWidget = 4130;
constexpr int32_t kDialSlot = 61006;
constexpr int32_t kSelectorSlot = 61007;
// The dial and the selector load the same widget; only the selector gets a setup, which sets its
// segment count.
constexpr int32_t kDialWidget = 4140;

// Report names, by control.
constexpr const char* kNames[CControlTestPane::kControlCount] = {
    "push-button", "free-button", "toggle", "check-box", "text-field", "dial", "selector",
};

} // namespace

CControlTestPane::CControlTestPane()
{
    resourceId = kPaneId;
    widgetKind = kPaneRoRectWidget;
}

int32_t CControlTestPane::AttachIn(CTZ2Control* control, int32_t slotId, eSubTree tree, int32_t widgetId,
                                   const void* setup, eControl which)
{
    // root is null until the pane's tree exists, so an attach made earlier fails with
    // kResultResourceNotFound instead of dereferencing null.
    CWidget* slot = root ? root->FindById(slotId) : nullptr;
    if (!slot) return kResultResourceNotFound;
    CWidget* widget = nullptr;
    // kInSlot uses a widget already inside the slot; the other two kinds create a fresh widget of
    // that id from the chosen tree and insert it as the slot's first child (index 0).
    if (tree == kInSlot) {
        widget = slot->FindById(widgetId);
    } else {
        widget = tree == kImWidgetTree ? CImWidget::CreateByID(widgetId, nullptr, nullptr)
                                       : CWidget::CreateByID(widgetId, nullptr, nullptr);
        // A widget the slot refused has no owner, so it is deleted here; a null widget then gives
        // the same not-found result as a missing slot.
        if (widget && slot->InsertChild(widget, 0) != kResultSuccess) {
            delete widget;
            widget = nullptr;
        }
    }
    if (!widget) return kResultResourceNotFound;
    // which becomes the id the control later reports through GetControlId, and HandleMessage uses
    // that id to index its arrays.
    return control->Attach(widget, this, setup, which);
}

int32_t CControlTestPane::OnCreate()
{
    CTZ2DialSetup selectorSetup;
    selectorSetup.segmentCount = kSelectorSegments;
    // Slot and widget of each control, in the order of eControl.
    const struct {
        int32_t slot;
        eSubTree tree;
        int32_t widget;
        const void* setup;
    } bindings[kControlCount] = {
        {kPushSlot, kInSlot, kPushWidget, nullptr},
        {kFreeButtonSlot, kImWidgetTree, kFreeButtonWidget, nullptr},
        {kToggleSlot, kWidgetTree, kToggleWidget, nullptr},
        {kCheckBoxSlot, kWidgetTree, kCheckBoxWidget, nullptr},
        {kTextFieldSlot, kImWidgetTree, kTextFieldWidget, nullptr},
        {kDialSlot, kWidgetTree, kDialWidget, nullptr},
        {kSelectorSlot, kWidgetTree, kDialWidget, &selectorSetup},
    };
    // i is both the bindings row and the eControl, so the rows must stay in enum order; the first
    // nonzero code ends creation and leaves the later controls unattached.
    for (int32_t i = 0; i < kControlCount; ++i) {
        const auto which = eControl(i);
        const auto& b = bindings[i];
        if (int32_t rc = AttachIn(Control(which), b.slot, b.tree, b.widget, b.setup, which)) return rc;
    }
    // The owner gives the value controls their first values, as every panel does.
    for (eControl which : {kToggle, kDial, kSelector}) {
        // Each value control is sent a pointer to its values_ entry.
        if (int32_t rc = Control(which)->OnMessage(kMsgControlValue, this, gMessageValue(&values_[which]),
                                                   kMessageCommand))
            return rc;
    }
    return kResultSuccess;
}

int32_t CControlTestPane::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    // A sender that is not a control, or whose id falls outside 0 to kControlCount - 1, is left to
    // others, which also keeps both array indexes in range.
    auto* control = dynamic_cast<CTZ2Control*>(sender);
    const int32_t which = control ? control->GetControlId() : -1;
    if (which < 0 || which >= kControlCount) return kMessageNotMine;
    switch (message) {
    case kMsgControlReleased:
        ++clicks_[which];
        return kMessageHandled;
    case kMsgControlValueChanged:
        // The value carries a pointer to a float; a null pointer leaves the stored value
        // unchanged, but the message still counts as handled.
        if (const float* number = gMessagePointer<float>(value)) values_[which] = *number;
        return kMessageHandled;
    case kMsgCheckBoxClicked: {
        // The owner sets the mark the box asks for.
        values_[which] = float(value);
        auto* mark = dynamic_cast<CImWidget*>(control->GetWidget()->FindById(kCheckBoxMarkId));
        if (mark) (void)mark->SelectListImage(int32_t(value), 0, 1);
        return kMessageHandled;
    }
    // These are acknowledged but nothing is recorded.
    case kMsgControlPressed:
    case kMsgControlHoverBegin:
    case kMsgControlHoverEnd:
        return kMessageHandled;
    default:
        return kMessageNotMine;
    }
}

int32_t CControlTestPane::Build(CBackdrop* backdrop)
{
    if (int32_t rc = Create(nullptr, backdrop)) return rc;
    return Show(1, 1, 0, nullptr);
}

void CControlTestPane::Report(std::string* out) const
{
    char line[160];
    std::snprintf(line, sizeof line, "pane-shown %d\n", int(IsShown()));
    out->append(line);
    // Only the two buttons report clicks. The other controls report values_ through %g, so a dial
    // at 0.5 gives the line "dial 0.5".
    for (eControl which : {kPushButton, kFreeButton}) {
        std::snprintf(line, sizeof line, "%s-clicks %d\n", kNames[which], int(clicks_[which]));
        out->append(line);
    }
    for (eControl which : {kToggle, kCheckBox, kDial, kSelector}) {
        std::snprintf(line, sizeof line, "%s %g\n", kNames[which], double(values_[which]));
        out->append(line);
    }
    gCString text;
    // If the label widget is not a CTxEdWidget, text stays empty and the line is just the name
    // with a trailing space.
    auto* field = dynamic_cast<CTxEdWidget*>(textField_.GetLabelWidget());
    if (field) (void)field->GetTextString(text);
    out->append(std::string(kNames[kTextField]) + " " + text.ToUtf8() + "\n");
}
