/*
 * Helpers for the disc widget and the presses of the dial and the radial selector. PlaceDisc and
 * DressDisc set a disc up once: they size it, insert it behind its siblings, give it a tween as
 * user object 0 and a black cut-out overlay. FitToName sizes the control and FollowTween gives the
 * tween's rounded value. HoldUntilReleased and FollowPointer wrap the framework's held-button
 * loops, and TrackVerticalDrag builds on FollowPointer with a 4-pixel vertical slack that tells a
 * click from a drag.
 */
#include "app/ui/panes/gDialLayout.h"

#include <algorithm>
#include <cmath>

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectCutout.h"

namespace diallayout {

int32_t PlaceDisc(CWidget* parent, CWidget* disc, int32_t side, int32_t top)
{
    (void)disc->SetSize(side, side, 0);
    disc->GetPlacement()->xcnt = 1;
    disc->SetShown(1, 0);
    // On failure the disc is deleted here, so the caller must drop its pointer; its top and its
    // stacking order are set only once it is in parent.
    if (int32_t rc = parent->InsertChild(disc, 0)) {
        delete disc;
        return rc;
    }
    (void)disc->SetY(top, 0);
    disc->SendToBack(0);
    return kResultSuccess;
}

int32_t DressDisc(CWidget* disc)
{
    auto* tween = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 0);
    if (!tween) return kResultCreateFailed;
    (void)disc->SetUserObject(0, tween);
    auto* cutout = new CWidgetEffectCutout;
    if (!cutout) return kResultCreateFailed;
    (void)cutout->SetColour(0xFF000000u, 0);
    cutout->offset = gCPoint{1, 1};
    cutout->radius = 2.0f;
    cutout->SetOpacityForward(128, 0);
    // The widget owns the effect from here, also when preparing it fails.
    return disc->AttachEffectOverlay(cutout, 0, 0);
}

void FitToName(CWidget* widget, const gCString* text, int32_t minimum)
{
    auto* label = dynamic_cast<CTxWidget*>(widget->FindById(4143));
    if (!label) return;
    if (text) (void)label->SetText(*text, 1, 0);
    (void)widget->SetWidth(std::max(label->GetWidth(), minimum), 0);
}

int32_t FollowTween(CTimeStep* tween, float target)
{
    // Comparing first means repeated calls with one target don't retarget again; a tween that has
    // stopped answers its current value, and rounding turns 12.6 into 13.
    if (tween->GetTarget() != target) tween->Retarget(target);
    const float v = tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue();
    return int32_t(std::nearbyint(v));
}

void HoldUntilReleased(CWidget* widget)
{
    // Held here, inside the widget's callback; the ticks keep every animation going.
    (void)gWhileButtonHeld({.backdrop = dynamic_cast<CBackdrop*>(widget->GetRoot()), .capture = widget}, nullptr);
}

void FollowPointer(CWidget* widget, gCPoint start, bool shared, bool atLeastOnce,
                   const std::function<void(const gCPoint&)>& sample)
{
    const CHeldLoop loop{.backdrop = dynamic_cast<CBackdrop*>(widget->GetRoot()),
                         .capture = widget,
                         .sharedCapture = shared,
                         .firstRoundUnheld = atLeastOnce,
                         .everyRound = atLeastOnce};
    (void)gFollowHeldPointer(loop, start, [&](gCPoint p, gCPoint) {
        sample(p);
        // Answering true never ends the loop early, so it ends as the held loop does; the previous
        // point passed alongside is ignored.
        return true;
    });
}

bool TrackVerticalDrag(CWidget* pressed, const gCPoint* local, const std::function<void(int32_t up)>& drag)
{
    constexpr int32_t kSlack = 4;
    // The drag counts from where the pointer left the slack, however late the program saw the way.
    const gCPoint press = gPressOnScreen(pressed, local);
    CHeldSlack slack(press, kSlack, CHeldSlack::eAxes::kVertical);
    FollowPointer(pressed, press, true, false, [&](const gCPoint& p) {
        // Screen y grows downwards, so the amount is positive upwards: with the exit at y 200 and
        // the pointer at 190, drag gets 10.
        if (slack.Take(p)) drag(slack.Exit().y - p.y);
    });
    return slack.Left();
}

} // namespace diallayout
