#pragma once
// CTimeStep: a tween. A float moves from a start value to an end value in whole steps driven by the
// time elapsed since the tween started, optionally shaped by an easing curve. Animations and fades
// read it on every frame with GetValue.
#include <cstdint>

#include "framework/core/CTimer.h"
#include "framework/core/gCAnimated.h"
#include "framework/core/gCResourceObject.h"

// The curve GetValue applies to the stepped fraction; any other value gives the plain steps.
enum gEaseMode : int32_t {
    kEaseLinear = 0,
    kEaseSmoothstep = 1,
    kEaseOvershoot = 2,
    kEaseBias = 3,
    kEaseGain = 4,
};

class CTimeStep : public gCResourceObject, public gCAnimated {
public:
    // interval: milliseconds per step; step: amount per step (only its size counts, the direction
    // goes toward the end). A running tween starts its clock now.
    CTimeStep(float start, float end, float interval, float step, int32_t running);

    // The current value of the tween: the stepped value shaped by the ease mode. When the steps reach
    // the end the tween stops and from then on answers the end value.
    float GetValue();

    // The curve and its shape (used by overshoot, bias and gain); set right after construction.
    void SetEaseMode(int32_t easeMode) { easeMode_ = easeMode; }
    void SetShape(float shape) { shape_ = shape; }
    int32_t GetEaseMode() const { return easeMode_; }
    float GetShape() const { return shape_; }

    int32_t IsRunning() const { return running_; }
    // Running and short of the time its steps take to reach the end (a little longer, for the owner
    // to see the end); a tween that never moves on (step 0) keeps moving while short of its end.
    [[nodiscard]] bool IsMoving(uint32_t now) const override;
    CTimer& GetTimer() { return timer_; }

    // The animations drive a tween through these. The last value reached (without easing), and the
    // value it moves to.
    float GetCurrentValue() const { return value_; }
    float GetTarget() const { return end_; }
    // Moves on from where it stands toward a new target, its clock started again.
    void Retarget(float target)
    {
        start_ = value_;
        end_ = target;
        timer_.Reset();
        running_ = 1;
    }
    // Milliseconds per step from now on (a tween that rises and falls at different speeds).
    void SetInterval(float interval) { interval_ = interval; }
    // Stands at value at once: start, current value and target all become it.
    void JumpTo(float value)
    {
        start_ = value_ = end_ = value;
        timer_.Reset();
        running_ = 1;
    }

private:
    float interval_ = 0.0f;
    float step_ = 0.0f;
    float value_ = 0.0f; // the last linear stepped value; easing is never stored
    float end_ = 0.0f;
    int32_t running_ = 0;
    float start_ = 0.0f;
    CTimer timer_;
    int32_t easeMode_ = kEaseSmoothstep;
    float shape_ = 0.75f;
};
