#pragma once
// CTimeTrack: the toolkit's animation clock. It maps the time since its timer was stamped to a value
// between two ends over a duration, played once, looped or back and forth, optionally quantised to
// steps and shaped by an easing curve. Owners poll GetValue while running is 1.
#include <cstdint>

#include "framework/core/CTimeStep.h"
#include "framework/core/CTimer.h"
#include "framework/core/gCAnimated.h"
#include "framework/core/gCResourceObject.h"

// How a track repeats; any other value holds the track at its start value.
enum eTrackRepeat : int32_t {
    kTrackOnce = 0,
    kTrackLoop = 1,
    kTrackPingPong = 2,
};

class CTimeTrack : public gCResourceObject, public gCAnimated {
public:
    // startNow non-zero stamps the timer again and sets running.
    CTimeTrack(float from, float to, float duration, float steps, int32_t repeatMode, int32_t startNow);
    ~CTimeTrack() override;

    // The value at the current time; a once-track that reaches its end clears running.
    float GetValue();
    // Running: a loop or a back-and-forth track always, a once-track while short of its end (a little
    // longer, for the owner to see the end).
    [[nodiscard]] bool IsMoving(uint32_t now) const override;

    float from = 0.0f;
    float to = 0.0f;
    float duration = 0.0f; // milliseconds per pass
    float steps = 0.0f;    // 0 or less: continuous
    int32_t repeatMode = kTrackOnce;
    int32_t running = 0;
    CTimer timer;
    int32_t shape = kEaseSmoothstep; // the curves of tweens (gEaseMode); other values are linear
    float shapeParameter = 0.75f;
};
