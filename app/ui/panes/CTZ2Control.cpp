/*
 * Binds a control to a widget and an owner, and holds the steps its subclasses share. A press runs
 * synchronously: an optional press message the owner may veto, then a held-button loop, then a
 * release message with a point in widget coordinates. Hover fading goes through the tween kept as
 * the widget's user object 0 and only while the state is idle.
 */
#include "app/ui/panes/CTZ2Control.h"

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/core/CBackdrop.h"

int32_t CTZ2Control::Attach(CWidget* w, gCCmdTarget* target, const void* setup, int32_t controlId)
{
    // Checked before anything is stored, so a failed Attach leaves the control's earlier binding
    // as it was.
    if (!w || !target) return kResultResourceNotFound;
    widget = w;
    owner = target;
    id = controlId == -1 ? w->GetID() : controlId;
    return Setup(setup);
}

int32_t CTZ2Control::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    const int32_t rc = HandleMessage(message, sender, value, isCommand);
    // A HandleMessage answer of 2 becomes 0 toward the sender; any other answer passes through
    // unchanged.
    return rc == kMessageNotMine ? kMessageHandled : rc;
}

CWidget* CTZ2Control::GetLabelWidget() const { return widget ? widget->FindById(kControlLabelId) : nullptr; }

void CTZ2Control::SetLabelNumeric(int32_t numeric, bool integersOnly)
{
    // integersOnly true passes 0 as SetNumeric's second argument, false passes 1.
    if (auto* label = dynamic_cast<CTxEdWidget*>(GetLabelWidget())) label->SetNumeric(numeric, integersOnly ? 0 : 1);
}

int32_t CTZ2Control::SendToOwner(uint32_t message, int64_t value)
{
    return owner ? owner->OnMessage(message, this, value, kMessageCommand) : kMessageHandled;
}

CBackdrop* CTZ2Control::GetBackdrop() const { return widget ? dynamic_cast<CBackdrop*>(widget->GetRoot()) : nullptr; }

CTimeStep* CTZ2Control::GetTween() const
{
    return widget ? dynamic_cast<CTimeStep*>(widget->GetUserObject(0)) : nullptr;
}

bool CTZ2Control::TrackWidgetPress(CWidget* pressed, ePressButton button)
{
    auto* root = dynamic_cast<CBackdrop*>(pressed->GetRoot());
    CAppBase* app = CAppBase::Get();
    // The press is followed here, inside the widget's callback; the ticks keep every animation going.
    const eHeldButton held = button == kPrimaryButton ? eHeldButton::kPrimary : eHeldButton::kSecondary;
    (void)gWhileButtonHeld({.backdrop = root, .capture = pressed, .button = held}, nullptr);
    // Where the button came up counts, though the pointer has gone on since.
    return app && root && gHeldButtonCameUpOver(pressed, held);
}

bool CTZ2Control::TrackPress(ePressButton button, gCPoint* release)
{
    if (!widget || !TrackWidgetPress(widget, button)) return false;
    // The release point comes in screen coordinates and is made local before it is handed out.
    gCPoint p = gHeldButtonReleasePoint(button == kPrimaryButton ? eHeldButton::kPrimary : eHeldButton::kSecondary);
    widget->ScreenToLocalPoint(p);
    if (release) *release = p;
    return true;
}

bool CTZ2Control::RunPress(uint32_t pressMessage, const gCPoint* local, ePressButton button, CWidget** handledBy,
                           gCPoint* release)
{
    if (handledBy) *handledBy = widget;
    if (pressMessage) {
        gCPoint at = local ? *local : gCPoint{};
        // The owner gets the address of this local copy, valid only during the call. Answering 2
        // vetoes, and no tracking starts.
        if (SendToOwner(pressMessage, &at) == kMessageNotMine) return false;
    }
    return TrackPress(button, release);
}

int32_t CTZ2Control::ClickPress(uint32_t pressMessage, uint32_t releaseMessage, ePressButton button,
                                CWidget** handledBy, const gCPoint* local)
{
    gCPoint release{};
    // No release message when the press was vetoed or the button came up elsewhere; the answer is
    // then success.
    if (!RunPress(pressMessage, local, button, handledBy, &release)) return kResultSuccess;
    return SendToOwner(releaseMessage, &release);
}

int32_t CTZ2Control::FollowPointer(CTimeStep* tween, float hover, float rest, bool hoverEnabled)
{
    if (state != kPressIdle) return 0;
    CBackdrop* root = GetBackdrop();
    const bool over = root && root->GetRolloverWidget() == widget;
    // Turns only when the target differs, so the first tick over the widget answers 1 and later
    // ticks answer 0.
    if (hoverEnabled && over && tween->GetTarget() != hover) {
        tween->Retarget(hover);
        return 1;
    }
    // Runs whatever hoverEnabled is; with hover off, a pointer over the widget leaves the tween
    // alone.
    if (!over && tween->GetTarget() != rest) {
        tween->Retarget(rest);
        return -1;
    }
    return 0;
}

// While running, the stepped value; once stopped, where the tween stands.
float CTZ2Control::TweenValue(CTimeStep* tween) { return tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue(); }

bool CTZ2Control::WidgetText(gCString* out) const
{
    CAppBase* app = CAppBase::Get();
    if (!app || !widget) return false;
    gCString text = app->GetString(widget->GetID(), 0);
    if (gIsMissingText(text)) return false;
    *out = text;
    return true;
}
