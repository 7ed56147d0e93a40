/*
 * Runs a press's held-button loop and builds drag tracking on it. gWhileButtonHeld takes the
 * capture through a scoped HeldCapture, then pairs heartbeat ticks with the caller's round until
 * the release, a failed tick or a refusing round. gFollowHeldPointer supplies a round that feeds
 * queued moves, then the cursor or release point, to move, and catches up once more after the
 * loop. The release helpers prefer the tablet's queued release to the cursor now, and CHeldSlack
 * takes those points to fix where the way left the slack.
 */
#include "framework/widgets/core/gWhileButtonHeld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
        // A refused capture clears backdrop_, so the destructor never releases a capture this
        // object did not take.
        if (rc != kResultSuccess) backdrop_ = nullptr;
    }
    ~HeldCapture()
    {
        if (!backdrop_) return;
        const gCArray<CWidget*>& stack = backdrop_->captureStack;
        // Only while the widget is still the top of the capture stack, so a capture pushed
        // meanwhile survives.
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
    // Taken before the application check, so the capture is let go on every return, kNoApplication
    // included.
    const HeldCapture capture(loop);
    CAppBase* app = CAppBase::Get();
    if (!app) return eHeldEnd::kNoApplication;
    auto held = [&] {
        return loop.button == eHeldButton::kPrimary ? app->IsPrimaryButtonHeld() : app->IsSecondaryButtonHeld();
    };
    auto tick = [&] { return app->RunHeartbeatTick() == kResultSuccess || !loop.stopOnTickFailure; };
    // With firstRoundUnheld the first round runs without asking held(); each later round needs the
    // button still held.
    for (bool first = loop.firstRoundUnheld; first || held(); first = false) {
        if (!loop.tickAfterRound && !tick()) return eHeldEnd::kTickFailed;
        if (round && !round()) return eHeldEnd::kStopped;
        if (loop.tickAfterRound && !tick()) return eHeldEnd::kTickFailed;
    }
    return eHeldEnd::kReleased;
}

// Without a widget or a local point it uses the cursor now, and without an application the zero
// point.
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
    // A release still waiting in the tablet queue wins over the cursor, which may have moved on
    // since.
    if (const std::optional<gCPoint> at = gCTablet::QueuedReleasePoint(button == eHeldButton::kSecondary)) return *at;
    app->GetCursorPosition(&p);
    return p;
}

bool gHeldButtonCameUpOver(CWidget* widget, eHeldButton button)
{
    auto* root = widget ? dynamic_cast<CBackdrop*>(widget->GetRoot()) : nullptr;
    if (!root || !CAppBase::Get()) return false;
    if (const std::optional<gCPoint> at = gCTablet::QueuedReleasePoint(button == eHeldButton::kSecondary)) {
        gCPoint local = *at;
        widget->ScreenToLocalPoint(local);
        // A hit on a child returns the child, so that counts as false.
        return widget->FindWidgetAt(&local) == widget;
    }
    return root->GetRolloverWidget() == widget;
}

namespace {

bool ButtonHeld(CAppBase* app, eHeldButton button)
{
    return button == eHeldButton::kPrimary ? app->IsPrimaryButtonHeld() : app->IsSecondaryButtonHeld();
}

} // namespace

eHeldEnd gFollowHeldPointer(const CHeldLoop& loop, gCPoint start, const std::function<bool(gCPoint, gCPoint)>& move)
{
    CAppBase* app = CAppBase::Get();
    if (!app) return eHeldEnd::kNoApplication;
    const bool secondary = loop.button == eHeldButton::kSecondary;
    gCPoint last = start;
    bool moved = false;   // in this round
    bool stopped = false; // move asked to end the drag
    bool up = false;      // the release's point was taken
    bool looked = false;  // a round looked at the pointer
    auto follow = [&](gCPoint p) {
        // Unchanged points are skipped, so only the everyRound call below gives move p equal to
        // last.
        if (p == last) return true;
        moved = true;
        stopped = move && !move(p, last);
        last = p;
        return !stopped;
    };
    // The way since the last look: the moves that waited in the queue, then where the button came up
    // (once it is up) or the pointer now.
    auto catchUp = [&](bool ended) {
        moved = false;
        while (const std::optional<gCPoint> m = gCTablet::TakeQueuedMove(secondary))
            if (!follow(*m)) return false;
        if (ended || !ButtonHeld(app, loop.button)) {
            up = true;
            // A press found over with no release waiting and never looked at again (its release
            // taken elsewhere) ended where it went down, wherever the pointer is now.
            const std::optional<gCPoint> queued = gCTablet::QueuedReleasePoint(secondary);
            if ((queued || looked) && !follow(queued ? *queued : gHeldButtonReleasePoint(loop.button))) return false;
        } else {
            gCPoint p{};
            app->GetCursorPosition(&p);
            if (!follow(p)) return false;
        }
        // The everyRound call fires only in a held round where nothing moved and move exists.
        if (ended || moved || !loop.everyRound || !move) return true;
        stopped = !move(last, last);
        return !stopped;
    };
    const eHeldEnd end = gWhileButtonHeld(loop, [&] {
        looked = true;
        return catchUp(false) && !up;
    });
    // kStopped with stopped false can only mean a round found the button up, so it is reported as
    // kReleased.
    if (end == eHeldEnd::kStopped) return stopped ? end : eHeldEnd::kReleased;
    if (end != eHeldEnd::kReleased) return end;
    // The loop saw the release itself, so the queued moves and release point are taken now; a
    // refusal turns this into kStopped.
    return catchUp(true) ? end : eHeldEnd::kStopped;
}

CHeldSlack::CHeldSlack(gCPoint press, int32_t slack, eAxes axes)
    : press_(press), slack_(slack), axes_(axes), last_(press), exit_(press)
{
}

int32_t CHeldSlack::Beyond(gCPoint p) const
{
    const int32_t dx = axes_ == eAxes::kVertical ? 0 : std::abs(p.x - press_.x);
    const int32_t dy = axes_ == eAxes::kHorizontal ? 0 : std::abs(p.y - press_.y);
    // Largest axis distance minus slack: press (10,10), slack 3, p (15,11) gives max(5,1) - 3 = 2,
    // beyond.
    return std::max(dx, dy) - slack_;
}

bool CHeldSlack::Take(gCPoint p)
{
    // Once left, exit_ stays fixed and every later point answers true.
    if (left_) return true;
    if (Beyond(p) <= 0) {
        last_ = p;
        return false;
    }
    left_ = true;
    // The first pixel beyond the slack on the line from the last point inside: the axis that crosses
    // first (the smaller fraction of the step) sets it, the other follows the line.
    const gCPoint d = p - last_;
    float t = 1.0f;
    int32_t along = -1; // 0: x, 1: y
    for (int32_t axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && axes_ == eAxes::kVertical) || (axis == 1 && axes_ == eAxes::kHorizontal)) continue;
        const int32_t from = axis == 0 ? last_.x : last_.y;
        const int32_t to = axis == 0 ? p.x : p.y;
        const int32_t centre = axis == 0 ? press_.x : press_.y;
        if (std::abs(to - centre) <= slack_) continue;
        const int32_t edge = centre + (to > centre ? slack_ + 1 : -(slack_ + 1));
        // The fraction of the step at which this axis reaches the edge. For press (0,0), slack 3,
        // last (2,0) and p (8,4), x gives 2/6 = 0.33 and y gives 4/4 = 1, so x crosses first.
        const float f = to == from ? 0.0f : float(edge - from) / float(to - from);
        if (along < 0 || f < t) {
            t = std::clamp(f, 0.0f, 1.0f);
            along = axis;
        }
    }
    // In the example, (2 + round(6 * 0.33), 0 + round(4 * 0.33)) = (4, 1).
    exit_ = {last_.x + int32_t(std::lround(float(d.x) * t)), last_.y + int32_t(std::lround(float(d.y) * t))};
    // The crossing axis is set to exactly slack + 1 from the press, so rounding cannot leave it
    // inside; x stays 4 here.
    if (along == 0) exit_.x = press_.x + (p.x > press_.x ? slack_ + 1 : -(slack_ + 1));
    if (along == 1) exit_.y = press_.y + (p.y > press_.y ? slack_ + 1 : -(slack_ + 1));
    return true;
}
