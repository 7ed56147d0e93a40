/*
 * Builds and runs a labelled on/off switch. Setup writes the label text, widens the control to fit
 * it, then wraps the button child in an owned CTZ2FreeButton whose label takes a two-row state
 * text list. The state lives only in which row that label shows: GetRow reads it and ShowRow sets
 * it. HandleMessage flips the state when the inner button is released and reports the new value to
 * the owner as a float. Failures after the inner button is made unhook and delete it, and the
 * other methods treat a null innerButton as a toggle that is not set up.
 */
#include "app/ui/panes/CTZ2ToggleControl.h"

#include <algorithm>

#include "app/ui/panes/CTZ2FreeButton.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CTxWidget.h"

namespace {
constexpr int32_t kLabelMargin = 10;
constexpr int32_t kMinimumWidth = 54;
} // namespace

CTZ2ToggleControl::~CTZ2ToggleControl() { DropInnerButton(); }

void CTZ2ToggleControl::UnhookInnerButton()
{
    // The button widget outlives a failed set-up; it must not call into the button deleted below.
    CWidget* button = innerButton ? innerButton->GetWidget() : nullptr;
    if (!button) return;
    (void)button->SetLButtonDownHandler(nullptr, 0);
    (void)button->SetHeartbeatHandler(nullptr, 0);
}

void CTZ2ToggleControl::DropInnerButton()
{
    delete innerButton;
    innerButton = nullptr;
}

int32_t CTZ2ToggleControl::Setup(const void* setup)
{
    auto* label = dynamic_cast<CTxWidget*>(widget->FindById(kToggleLabelId));
    if (!label) return kResultResourceNotFound;
    const auto* record = static_cast<const CTZ2ToggleSetup*>(setup);
    if (CAppBase* app = CAppBase::Get(); app && record) {
        const gCString text = app->GetString(record->textId, 0);
        if (!gIsMissingText(text)) (void)label->SetText(text, 1, 0);
    }

    // Example: a 30-wide label gives max(40, 54) = 54, and a 60-wide label gives 70. The control
    // only ever grows here, and the button is kept 10 narrower than that width.
    const int32_t width = std::max(label->GetWidth() + kLabelMargin, kMinimumWidth);
    if (widget->GetWidth() < width) (void)widget->SetWidth(width, 0);
    CWidget* button = widget->FindById(kToggleButtonId);
    if (!button) return kResultResourceNotFound;
    (void)button->SetWidth(width - kLabelMargin, 0);

    // A button from an earlier Setup is deleted first, so Setup can run again.
    DropInnerButton();
    innerButton = new CTZ2FreeButton();
    if (!innerButton) return kResultCreateFailed;
    if (innerButton->Attach(button, this, nullptr, -1) != kResultSuccess) {
        UnhookInnerButton();
        DropInnerButton();
        return kResultCreateFailed;
    }
    CTextList* texts = CTextList::CreateByID(kToggleStateTextsId, nullptr, nullptr);
    CTxWidget* state = StateLabel();
    if (!texts || !state || state->SetTextList(texts) != kResultSuccess) {
        // The text list is deleted here only when there was no state label to hand it to.
        if (!state) delete texts;
        UnhookInnerButton();
        DropInnerButton();
        return kResultCreateFailed;
    }
    return kResultSuccess;
}

CTxWidget* CTZ2ToggleControl::StateLabel() const
{
    CWidget* button = innerButton ? innerButton->GetWidget() : nullptr;
    return button ? dynamic_cast<CTxWidget*>(button->FindById(kFreeButtonLabelId)) : nullptr;
}

int32_t CTZ2ToggleControl::GetRow() const
{
    CTxWidget* state = StateLabel();
    return state ? state->GetTextListIndex() : -1;
}

void CTZ2ToggleControl::ShowRow(int32_t row)
{
    if (CTxWidget* state = StateLabel()) (void)state->SelectTextListEntry(row, 0, 0);
}

int32_t CTZ2ToggleControl::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    if (!innerButton) return kMessageNotMine;
    if (message == kMsgControlValue) {
        auto* f = gMessagePointer<float>(value);
        if (!f) return kResultBadParameter;
        // A command sets the state, with any nonzero float meaning on. A query writes the shown
        // row back, which is -1.0 when there is no state label.
        if (isCommand) ShowRow(*f != 0.0f ? 1 : 0);
        else *f = float(GetRow());
        return kMessageHandled;
    }
    // From here on, only messages from the inner button are handled.
    if (sender != innerButton) return kMessageNotMine;
    // Its press is never vetoed and its hover means nothing here.
    if (message != kMsgControlReleased) return kMessageHandled;
    // Any row other than 0 counts as on and flips to 0. Row 0 flips to 1, and a missing label (-1)
    // flips to 0.
    float flipped = GetRow() != 0 ? 0.0f : 1.0f;
    ShowRow(flipped != 0.0f ? 1 : 0);
    // The owner gets the address of the local float; the widget is flushed after the owner has
    // answered.
    const int32_t rc = SendToOwner(kMsgControlValueChanged, &flipped);
    widget->Flush();
    return rc;
}

int32_t CTZ2ToggleControl::Relayout(int32_t flush)
{
    if (!innerButton) return kResultSuccess;
    (void)innerButton->GetWidget()->SetWidth(widget->GetWidth() - kLabelMargin, 0);
    const int32_t rc = innerButton->BuildImages(0);
    if (flush) widget->Flush();
    return rc;
}

int32_t CTZ2ToggleControl::IsEnabled() const { return widget ? widget->IsActive() : 0; }

int32_t CTZ2ToggleControl::SetEnabled(int32_t enabled, int32_t apply, int32_t flush)
{
    // Asking for the state the control already has changes nothing and does not flush.
    if (!widget || (enabled != 0) == (IsEnabled() != 0)) return kResultSuccess;
    widget->SetActive(enabled ? 1 : 0);
    if (flush) widget->Flush();
    return kResultSuccess;
}
