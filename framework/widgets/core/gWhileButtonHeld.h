#pragma once
// The loop a press runs inside its widget's handler while a mouse button stays held: the application's
// heartbeat ticks each round (so animations, slides and the widget map keep going), the press's own
// work runs after each tick, and the pointer capture the loop took is given up however it ends.
#include <cstdint>
#include <functional>

#include "framework/core/gCPoint.h"

class CBackdrop;
class CWidget;

// The button whose hold keeps the loop going.
enum class eHeldButton { kPrimary, kSecondary };

// Why the loop ended.
enum class eHeldEnd {
    kReleased,      // the button is no longer held
    kStopped,       // the round asked to stop
    kTickFailed,    // a heartbeat failed and the loop stops on that
    kNoApplication, // there is no application to ask
};

// How the loop holds the pointer and paces itself.
struct CHeldLoop {
    // The window root that holds the capture and the widget that gets every pointer message while
    // the button is held; with either null there is no capture.
    CBackdrop* backdrop = nullptr;
    CWidget* capture = nullptr;
    // The rest of the window keeps its heartbeats while the widget holds the capture.
    bool sharedCapture = false;
    eHeldButton button = eHeldButton::kPrimary;
    // The first round runs before the button is looked at: a click that is over already still has it.
    bool firstRoundUnheld = false;
    // The heartbeat ticks after each round instead of before it.
    bool tickAfterRound = false;
    // A heartbeat that fails ends the loop; otherwise its code is ignored.
    bool stopOnTickFailure = false;
    // gFollowHeldPointer: a round in which the pointer stayed where it was still calls the drag's
    // move, once, with p == last (a loop that reports on every pass).
    bool everyRound = false;
};

// Runs round with each heartbeat tick while the button is held; round answers false to end the loop
// early (a null round just waits for the release). The capture is taken on entry and let go on every
// way out, as long as it is still the top of the capture stack: a capture something else pushed
// meanwhile is not taken away from it.
eHeldEnd gWhileButtonHeld(const CHeldLoop& loop, const std::function<bool()>& round);

// Where a press on widget went down, on the screen: local is the press's point in the widget (null:
// not known, the pointer now).
gCPoint gPressOnScreen(const CWidget* widget, const gCPoint* local);

// Where the held button came up, on the screen: the release's own point while it waits in the queue
// (a quick release, or one that came while the program was busy), else the pointer now.
gCPoint gHeldButtonReleasePoint(eHeldButton button);

// Whether the held button came up over widget (its own hit, not a child's): judged where the release
// happened while it waits in the queue, though the pointer has gone on since, else by the backdrop's
// widget under the pointer now.
bool gHeldButtonCameUpOver(CWidget* widget, eHeldButton button);

// A drag on the held-button loop: from where the button went down (start, on the screen) each new
// pointer position goes to move(p, last) as the loop rounds (false ends the drag there), and once the
// button is up the drag ends where it came up (gHeldButtonReleasePoint), though the pointer got
// there, or beyond, after the last round. The press's point counts as the first position: a press
// handled late keeps the way the pointer went since. Each round takes the moves that wait in the
// queue first, in order, then the pointer now; a round that finds the button up already (the first
// of a loop with firstRoundUnheld) takes the queued moves and the release's point instead.
eHeldEnd gFollowHeldPointer(const CHeldLoop& loop, gCPoint start, const std::function<bool(gCPoint p, gCPoint last)>& move);

// Whether a held press has become a drag: the way from the press, taken point by point as
// gFollowHeldPointer hands it over (the queued moves and the release's point among them), went more
// than slack pixels from the press along the axes looked at. Where it left the slack is the pixel
// just beyond it on the line between the last point seen inside and the first seen beyond, so that a
// drag measured from there does not depend on how often the program looked at the pointer.
class CHeldSlack {
public:
    enum class eAxes { kEither, kHorizontal, kVertical };
    CHeldSlack(gCPoint press, int32_t slack, eAxes axes = eAxes::kEither);
    // Takes the next point of the way; true once the way has left the slack, at p or before.
    bool Take(gCPoint p);
    bool Left() const { return left_; }
    // Where the way left the slack (the press while it has not).
    gCPoint Exit() const { return exit_; }

private:
    // How far beyond the slack p lies on the axes looked at (0 or less: inside).
    int32_t Beyond(gCPoint p) const;

    gCPoint press_;
    int32_t slack_ = 0;
    eAxes axes_ = eAxes::kEither;
    gCPoint last_;
    gCPoint exit_;
    bool left_ = false;
};
