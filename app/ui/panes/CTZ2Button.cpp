/*
 * Wires a push button's widget. Press handlers follow the widget's event mask. A widget below full
 * opacity gets a CTimeStep tween as user object 0 and a heartbeat that fades it toward hover or
 * rest. Every animation method first looks for that tween and does nothing without it.
 * AnimatePress puts the button in a held state, which stops the hover logic, and ResetState or
 * ClearPress return it to idle.
 */
#include "app/ui/panes/CTZ2Button.h"

#include <cmath>

#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"

int32_t CTZ2Button::Setup(const void*)
{
    const int64_t self = gMessageValue(this);
    // A widget that takes no clicks in its resource gets no press handling.
    if (widget->GetEventMask() & eLButtonEvent) widget->SetLButtonDownHandler(OnLeftPress, self);
    if (widget->GetEventMask() & eRButtonEvent) widget->SetRButtonDownHandler(OnRightPress, self);
    // A fully opaque widget gets no tween and no heartbeat.
    if (widget->GetOpacity() >= 255) return kResultSuccess;

    restOpacity = float(widget->GetOpacity());
    // The tween starts at rest and aims at rest. Example: opacity 200 in the resource gives 200
    // toward 200.
    auto* tween = new CTimeStep(restOpacity, restOpacity, stepInterval, 1.0f, 1);
    // Without memory the button just does not animate.
    if (!tween) return kResultSuccess;
    if (!widget->SetUserObject(0, tween)) {
        // The widget did not take the tween, so it is freed here and the button stays static.
        delete tween;
        return kResultSuccess;
    }
    widget->SetHeartbeatHandler(OnHeartbeat, self);
    return kResultSuccess;
}

void CTZ2Button::ApplyOpacity(float value, int32_t flush)
{
    // Rounds to the nearest step (239.6 becomes 240), and skips SetOpacity when nothing changes,
    // unless flush asks for it.
    const int32_t opacity = int32_t(std::lrintf(value));
    if (opacity != widget->GetOpacity() || flush) widget->SetOpacity(opacity, flush);
}

int32_t CTZ2Button::AnimatePress(int32_t highlight, int32_t apply, int32_t flush)
{
    CTimeStep* tween = GetTween();
    if (!tween) return kResultSuccess;
    // Any held state makes FollowPointer return 0 until ResetState or ClearPress sets idle again.
    state = highlight ? kPressHeldHighlighted : kPressHeldAtRest;
    tween->JumpTo(highlight ? hoverOpacity : restOpacity);
    if (apply) ApplyOpacity(tween->GetCurrentValue(), flush);
    return kResultSuccess;
}

int32_t CTZ2Button::ResetState()
{
    CTimeStep* tween = GetTween();
    if (!tween) return kResultSuccess;
    state = kPressIdle;
    tween->JumpTo(restOpacity);
    ApplyOpacity(restOpacity, 0);
    return kResultSuccess;
}

int32_t CTZ2Button::ClearPress()
{
    // Only the state changes; the opacity stays where the press left it, and the next heartbeat
    // moves it.
    if (GetTween()) state = kPressIdle;
    return kResultSuccess;
}

int32_t CTZ2Button::IsEnabled() const { return widget ? widget->IsActive() : 0; }

int32_t CTZ2Button::SetEnabled(int32_t enabled, int32_t apply, int32_t flush)
{
    // Compares truth values only: enabled 5 against an active widget counts as no change.
    if (!widget || (enabled != 0) == (IsEnabled() != 0)) return kResultSuccess;
    widget->SetActive(enabled ? 1 : 0);
    if (enabled) (void)ClearPress();
    else (void)AnimatePress(0, apply, 0);
    if (flush) widget->Flush();
    return kResultSuccess;
}

int32_t CTZ2Button::OnLeftPress(int64_t user, CWidget*, CWidget** handledBy, const gCPoint* local)
{
    return gMessagePointer<CTZ2Button>(user)->ClickPress(kMsgControlPressed, kMsgControlReleased, kPrimaryButton,
                                                    handledBy, local);
}

int32_t CTZ2Button::OnRightPress(int64_t user, CWidget*, CWidget** handledBy, const gCPoint* local)
{
    return gMessagePointer<CTZ2Button>(user)->ClickPress(kMsgControlRightPressed, kMsgControlRightReleased,
                                                    kSecondaryButton, handledBy, local);
}

int32_t CTZ2Button::OnHeartbeat(int64_t user, CWidget*)
{
    auto* self = gMessagePointer<CTZ2Button>(user);
    CTimeStep* tween = self->GetTween();
    if (!tween) return kResultSuccess;
    // Hover messages go out only on the tick where the tween changes direction, not on every tick
    // over the widget.
    const int32_t turned = self->FollowPointer(tween, self->hoverOpacity, self->restOpacity, self->hoverEnabled != 0);
    if (turned > 0) (void)self->SendToOwner(kMsgControlHoverBegin, int64_t(0));
    if (turned < 0) (void)self->SendToOwner(kMsgControlHoverEnd, int64_t(0));
    self->ApplyOpacity(TweenValue(tween), 0);
    return kResultSuccess;
}
