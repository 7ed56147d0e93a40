/*
 * Runs rounds while a mouse button stays held, ticking the application's heartbeat around each
 * round, with an optional pointer capture held for the whole loop.
 */
#include "app/ui/panes/gWhileButtonHeld.h"

#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Lets the loop's capture go when the loop is left, whichever way.
class HeldCapture {
public:
    explicit HeldCapture(const CHeldLoop& loop)
        : backdrop_(loop.capture ? loop.backdrop : nullptr), widget_(loop.capture)
    {
        // Nothing is captured unless both a widget and a backdrop are given; a failed capture
        // leaves backdrop_ null, so the destructor releases nothing.
        if (!backdrop_) return;
        const int32_t rc = loop.sharedCapture ? backdrop_->CaptureWidgetShared(widget_) : backdrop_->CaptureWidget(widget_);
        if (rc != kResultSuccess) backdrop_ = nullptr;
    }
    ~HeldCapture()
    {
        if (!backdrop_) return;
        const gCArray<CWidget*>& stack = backdrop_->captureStack;
        // The capture is released only when this widget's capture is still on top, so a capture
        // someone else took since then is left alone.
        if (stack.Count() && stack.GetAt(stack.Count() - 1) == widget_) backdrop_->ReleaseCapture();
    }
    HeldCapture(const HeldCapture&) = delete;
    HeldCapture& operator=(const HeldCapture&) = delete;

private:
    CBackdrop* backdrop_ = nullptr; // null: nothing captured
    CWidget* widget_ = nullptr;
};

} // namespace

eHeldEnd gWhileButtonHeld(const CHeldLoop& loop, const std::function<bool()>& round)
{
    // The capture is taken before the application check, so the early return releases it too.
    const HeldCapture capture(loop);
    CAppBase* app = CAppBase::Get();
    if (!app) return eHeldEnd::kNoApplication;
    auto held = [&] {
        return loop.button == eHeldButton::kPrimary ? app->IsPrimaryButtonHeld() : app->IsSecondaryButtonHeld();
    };
    auto tick = [&] { return app->RunHeartbeatTick() == kResultSuccess || !loop.stopOnTickFailure; };
    // firstRoundUnheld runs one round without checking the button; tickAfterRound moves the tick
    // from before the round to after it.
    for (bool first = loop.firstRoundUnheld; first || held(); first = false) {
        if (!loop.tickAfterRound && !tick()) return eHeldEnd::kTickFailed;
        if (round && !round()) return eHeldEnd::kStopped;
        if (loop.tickAfterRound && !tick()) return eHeldEnd::kTickFailed;
    }
    return eHeldEnd::kReleased;
}
