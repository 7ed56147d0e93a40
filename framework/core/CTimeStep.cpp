#include "framework/core/CTimeStep.h"

#include <cmath>

#include "framework/core/gGeometry.h"

CTimeStep::CTimeStep(float start, float end, float interval, float step, int32_t running)
    : interval_(interval), step_(step), value_(start), end_(end), running_(running), start_(start)
{
    if (running_ != 0) timer_.Reset();
}

bool CTimeStep::IsMoving(uint32_t now) const
{
    if (running_ == 0) return false;
    const float elapsed = float(now - timer_.GetStartMilliseconds());
    const float distance = std::fabs(end_ - start_);
    if (step_ == 0.0f) return distance > 0.0f;
    // The overshoot curve runs its clock at 0.8.
    const float scale = easeMode_ == kEaseOvershoot ? 1.25f : 1.0f;
    const float steps = std::ceil(distance / std::fabs(step_));
    const float runTime = steps * interval_ * scale;
    if (!(runTime >= 0.0f)) return elapsed <= float(kEndGraceMs);
    return elapsed <= runTime + float(kEndGraceMs);
}

float CTimeStep::GetValue()
{
    if (value_ == end_) {
        running_ = 0;
        return value_;
    }

    float elapsed = float(timer_.ElapsedMilliseconds());
    if (easeMode_ == kEaseOvershoot) elapsed *= 0.8f;

    // The direction comes from the last value, not from the start. A zero step keeps the sign of
    // its direction so that it never counts as having arrived.
    float s = std::fabs(step_);
    if (!(end_ > value_)) s = -s;
    const bool backwards = std::signbit(s);

    // Whole steps only. A zero interval at time 0 (0 / 0) has taken no step yet, and a zero step
    // goes nowhere however many steps have passed.
    float steps = std::trunc(elapsed / interval_);
    if (std::isnan(steps)) steps = 0.0f;
    const float v = (s == 0.0f) ? start_ : start_ + steps * s;
    value_ = v;

    if ((!backwards && v >= end_) || (backwards && v <= end_)) {
        running_ = 0;
        value_ = end_;
        return end_;
    }

    const float range = end_ - start_;
    const float t = (v - start_) / range;
    float eased = v;
    switch (easeMode_) {
    case kEaseSmoothstep:
        eased = start_ + range * (3.0f - 2.0f * t) * (t * t);
        break;
    case kEaseOvershoot:
        eased = start_ + range * gEaseOvershoot(t, shape_);
        break;
    case kEaseBias:
        eased = start_ + range * t / ((1.0f / shape_ - 2.0f) * (1.0f - t) + 1.0f);
        break;
    case kEaseGain: {
        const float k = (1.0f / shape_ - 2.0f) * (1.0f - 2.0f * t);
        if (t < 0.5f)
            eased = start_ + range * t / (k + 1.0f);
        else
            eased = start_ + range * (k - t) / (k - 1.0f);
        break;
    }
    default:
        break;
    }
    // Degenerate shapes (gain with shape 1 at t = 0 is 0 / 0) fall back to the plain steps rather
    // than hand an animation a value it cannot draw.
    return std::isfinite(eased) ? eased : v;
}
