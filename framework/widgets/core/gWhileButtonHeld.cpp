#include "framework/widgets/core/gWhileButtonHeld.h"

#include <optional>

#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Lets the loop's capture go when the loop is left, whichever way.
class HeldCapture {
public:
    explicit HeldCapture(const CHeldLoop& loop)
        : backdrop_(loop.capture ? loop.backdrop : nullptr), widget_(loop.capture)
    {
        if (!backdrop_) return;
        const int32_t rc = loop.sharedCapture ? backdrop_->CaptureWidgetShared(widget_) : backdrop_->CaptureWidget(widget_);
        if (rc != kResultSuccess) backdrop_ = nullptr;
    }
    ~HeldCapture()
    {
        if (!backdrop_) return;
        const gCArray<CWidget*>& stack = backdrop_->captureStack;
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
    const HeldCapture capture(loop);
    CAppBase* app = CAppBase::Get();
    if (!app) return eHeldEnd::kNoApplication;
    auto held = [&] {
        return loop.button == eHeldButton::kPrimary ? app->IsPrimaryButtonHeld() : app->IsSecondaryButtonHeld();
    };
    auto tick = [&] { return app->RunHeartbeatTick() == kResultSuccess || !loop.stopOnTickFailure; };
    for (bool first = loop.firstRoundUnheld; first || held(); first = false) {
        if (!loop.tickAfterRound && !tick()) return eHeldEnd::kTickFailed;
        if (round && !round()) return eHeldEnd::kStopped;
        if (loop.tickAfterRound && !tick()) return eHeldEnd::kTickFailed;
    }
    return eHeldEnd::kReleased;
}

gCPoint gPressOnScreen(const CWidget* widget, const gCPoint* local)
{
    gCPoint p{};
    if (widget && local) {
        p = *local;
        widget->LocalToScreenPoint(p);
    } else if (CAppBase* app = CAppBase::Get()) {
        app->GetCursorPosition(&p);
    }
    return p;
}

gCPoint gHeldButtonReleasePoint(eHeldButton button)
{
    gCPoint p{};
    CAppBase* app = CAppBase::Get();
    if (!app) return p;
    if (const std::optional<gCPoint> at = gCTablet::QueuedReleasePoint(button == eHeldButton::kSecondary)) return *at;
    app->GetCursorPosition(&p);
    return p;
}

eHeldEnd gFollowHeldPointer(const CHeldLoop& loop, gCPoint start, const std::function<bool(gCPoint, gCPoint)>& move)
{
    gCPoint last = start;
    auto follow = [&](gCPoint p) {
        if (p == last) return true;
        const bool goOn = !move || move(p, last);
        last = p;
        return goOn;
    };
    CAppBase* app = CAppBase::Get();
    const eHeldEnd end = gWhileButtonHeld(loop, [&] {
        gCPoint p{};
        app->GetCursorPosition(&p);
        return follow(p);
    });
    if (end != eHeldEnd::kReleased) return end;
    return follow(gHeldButtonReleasePoint(loop.button)) ? end : eHeldEnd::kStopped;
}
