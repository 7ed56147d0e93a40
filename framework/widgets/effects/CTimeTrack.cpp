/*
 * Turns the milliseconds since the timer was stamped into a value between from and to. GetValue
 * divides elapsed time by duration into a fraction t of the pass (once, loop or ping-pong),
 * quantises t by steps, shapes it by the easing curve and interpolates. IsMoving applies the same
 * duration, stretched by 1.25 to match the overshoot clock, plus a grace period.
 */
#include "framework/widgets/effects/CTimeTrack.h"

#include <cmath>

#include "framework/core/gGeometry.h"

CTimeTrack::CTimeTrack(float from_, float to_, float duration_, float steps_, int32_t repeatMode_, int32_t startNow)
    : from(from_), to(to_), duration(duration_), steps(steps_), repeatMode(repeatMode_), running(startNow)
{
    if (startNow) {
        timer.Reset();
        running = 1;
    }
}

CTimeTrack::~CTimeTrack() = default;

namespace {

// Maps t in 0..1 through the curve chosen by shape; p steers bias and gain, and bias(0.5) equals
// p. Smoothstep at t = 0.25 gives 0.0625 * 2.5 = 0.15625; unknown shapes return t.
float Shaped(int32_t shape, float t, float p)
{
    switch (shape) {
    case kEaseSmoothstep: return t * t * (3.0f - 2.0f * t);
    case kEaseOvershoot: return gEaseOvershoot(t, p);
    case kEaseBias: return t / ((1.0f / p - 2.0f) * (1.0f - t) + 1.0f);
    case kEaseGain: {
        const float k = (1.0f / p - 2.0f) * (1.0f - 2.0f * t);
        return t < 0.5f ? t / (k + 1.0f) : (k - t) / (k - 1.0f);
    }
    default: return t;
    }
}

} // namespace

bool CTimeTrack::IsMoving(uint32_t now) const
{
    if (running == 0) return false;
    if (repeatMode != kTrackOnce) return repeatMode == kTrackLoop || repeatMode == kTrackPingPong;
    const float elapsed = float(now - timer.GetStartMilliseconds());
    // The overshoot curve runs its clock at 0.8.
    const float runTime = shape == kEaseOvershoot ? duration * 1.25f : duration;
    // A negative or NaN duration counts as a pass of no length.
    if (!(runTime >= 0.0f)) return elapsed <= float(kEndGraceMs);
    return elapsed <= runTime + float(kEndGraceMs);
}

float CTimeTrack::GetValue()
{
    // Unsigned difference: correct across a wrap of the millisecond tick.
    float e = float(gGetMilliseconds() - timer.GetStartMilliseconds());
    if (shape == kEaseOvershoot && repeatMode == kTrackOnce) e = e * 0.8f;
    const float d = to - from;
    if (d == 0.0f) return to;

    // A pass of no length has nothing to play: it is already over (a division by it would give
    // infinities or NaN to every owner).
    if (!(duration > 0.0f)) {
        if (repeatMode == kTrackOnce) running = 0;
        return to;
    }

    float t = 0.0f;
    bool reverse = false;
    switch (repeatMode) {
    case kTrackOnce:
        t = e / duration;
        if (t >= 0.9999f) {
            running = 0;
            return to;
        }
        break;
    case kTrackLoop: {
        const float q = e / duration;
        t = q - std::trunc(q);
        break;
    }
    case kTrackPingPong: {
        // A ping-pong period spans two durations, rising while f is at most 0.5 and falling after.
        // With duration 100 and e 150: q 0.75, f 0.75, t = 0.5 with reverse set.
        const float q = (e * 0.5f) / duration;
        const float f = q - std::trunc(q);
        if (f <= 0.5f) {
            t = 2.0f * f;
        } else {
            t = 1.0f - 2.0f * (f - 0.5f);
            reverse = true;
        }
        break;
    }
    default: break;
    }

    if (steps > 0.0f) t = std::trunc(t * steps) / steps;
    // Flipping t before shaping and the value after makes the falling half the curve
    // point-mirrored, not the rising half replayed.
    if (reverse) t = 1.0f - t;
    float v = Shaped(shape, t, shapeParameter);
    if (reverse) v = 1.0f - v;
    const float r = from + v * d;

    if (repeatMode == kTrackOnce && shape != kEaseOvershoot) {
        if ((d > 0.0f && r >= to) || (d < 0.0f && r <= to)) {
            running = 0;
            return to;
        }
    }
    return r;
}
