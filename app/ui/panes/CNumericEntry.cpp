/*
 * Implements the dial prompt. OnCreate hooks the root's keys, sets up the OK and Cancel buttons
 * and attaches a radial control to the dial widget with live updates off, so it must run before
 * OnShowing, which needs the dial. OnShowing reads the set-up record, captions, places and sizes
 * the root, draws the frame and glows, then pushes the start value into the dial and notes what
 * the dial kept. While shown, HandleMessage passes dial changes on only when live. OnHiding
 * reports the value on OK, or the start value after a cancelled change.
 */
#include "app/ui/panes/CNumericEntry.h"

#include <algorithm>

#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CWidget.h"

namespace {
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kPromptSound = 2;

// Divides in double, then narrows: 1250 hundredths gives 12.5f.
float FromHundredths(int32_t hundredths) { return float(double(hundredths) / 100.0); }

// The caption of a text id: empty for -1 and for an id the string table does not know (its answer
// begins with "%").
gCString Caption(int32_t textId)
{
    CAppBase* app = CAppBase::Get();
    if (textId == -1 || !app) return gCString();
    gCString text = app->GetString(textId, 0);
    return text.View().starts_with(u"%") ? gCString() : text;
}
} // namespace

CNumericEntry::CNumericEntry()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

CNumericEntry::~CNumericEntry() { delete dial; }

int32_t CNumericEntry::OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    if (handledBy) *handledBy = widget;
    auto* entry = gMessagePointer<CNumericEntry>(user);
    // Enter passes kOkId so OnHiding reports the dial's value; Escape passes 0, which OnHiding
    // treats as a cancel.
    if (key == kEnter) return entry->Hide(1, 1, kOkId);
    if (key == kEscape) return entry->Hide(1, 1, 0);
    return kResultSuccess;
}

int32_t CNumericEntry::OnCreate()
{
    (void)root->SetKeyDownHandler(&CNumericEntry::OnKey, gMessageValue(this));
    // Effect numbers 1 and 2 are the glows of OK and Cancel; a click on either fades the prompt
    // out.
    if (int32_t rc = buttons.Setup({{kOkId, 1, kPromptHideFading}, {kCancelId, 2, kPromptHideFading}})) return rc;
    dial = new CTZ2RadialControl();
    if (!dial) return kResultCreateFailed;
    CWidget* dialWidget = root->FindById(kDialId);
    if (!dialWidget) return kResultResourceNotFound;
    CTZ2DialSetup setup;
    setup.nameTextId = kDialNameTextId;
    if (int32_t rc = dial->Attach(dialWidget, this, &setup, -1)) return rc;
    // Live updates stay off until a Show asks for them.
    dial->liveUpdates = 0;
    return kResultSuccess;
}

float CNumericEntry::DialValue() const
{
    float value = 0.0f;
    (void)dial->OnMessage(kMsgControlValue, nullptr, gMessageValue(&value), kMessageQuery);
    return value;
}

void CNumericEntry::Report(float value)
{
    if (owner) (void)owner->OnMessage(kMsgNumericEntryValue, this, gMessageValue(&value), kMessageCommand);
}

int32_t CNumericEntry::HandleMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t)
{
    if (message == kMsgControlValueChanged && live && dial) Report(DialValue());
    return kResultSuccess;
}

int32_t CNumericEntry::OnShowing(int32_t, int32_t, int64_t param)
{
    const auto* setup = gMessagePointer<const CNumericEntrySetup>(param);
    if (!setup) return kResultBadParameter;
    if (!dial || !dial->GetWidget()) return kResultCreateFailed;

    buttons.ResetGlow();
    (void)dial->SetLabel(Caption(setup->textId), 0);
    live = setup->live;
    // Only a live value of exactly 1 turns on the dial's live updates.
    dial->liveUpdates = live == 1 ? 1 : 0;
    // Both coordinates must be given: {-1, 40} leaves the root where it is.
    if (setup->position.x != -1 && setup->position.y != -1) (void)root->SetPositionPoint(setup->position, 0);
    // A dial 50 wide gives a root 70 wide (kMinWidth).
    if (int32_t rc = root->SetWidth(std::max(dial->GetWidget()->GetWidth(), kMinWidth), 0)) return rc;
    gKeepPromptInside(root);

    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;
    if (int32_t rc = gShapeButtonPairGlow(buttons, root, kOkId, kCancelId, 0)) return rc;

    float start = FromHundredths(setup->value);
    (void)dial->OnMessage(kMsgControlValue, this, gMessageValue(&start), kMessageCommand);
    // Read back after setting: a start of 15000 hundredths is 150.0f, and a dial whose range ends
    // lower keeps less, which shownValue records.
    startValue = setup->value;
    shownValue = DialValue();
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kPromptSound);
    return kResultSuccess;
}

int32_t CNumericEntry::OnHiding(int64_t param)
{
    if (!dial) return kResultSuccess;
    const float current = DialValue();
    // OK reports even an unchanged value, and even after live reports.
    if (param == kOkId) {
        Report(current);
        return kResultSuccess;
    }
    // Cancelled: a value that moved goes back to where it started, so the asker can undo a live
    // change; an untouched dial reports nothing.
    if (current != shownValue) Report(FromHundredths(startValue));
    return kResultSuccess;
}
