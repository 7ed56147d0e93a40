/*
 * Single-precision helpers for segment and line crossings, plus an easing curve. Each returns a
 * point or value, using kNoIntersection (-10000000) when there is no answer, and none keeps state
 * between calls.
 */
#include "framework/core/gGeometry.h"

namespace {

float MinOf(float a, float b) { return b < a ? b : a; }
float MaxOf(float a, float b) { return b > a ? b : a; }

// Whether a numerator lies between 0 and the denominator, whichever sign the denominator has.
bool WithinDenominator(float n, float f)
{
    // Checks that n / f would lie in 0..1 without dividing. When f is 0, only n == 0 passes.
    if (f > 0.0f) return n >= 0.0f && n <= f;
    return n >= f && n <= 0.0f;
}

float Smoothstep(float u) { return u * u * (3.0f - 2.0f * u); }

} // namespace

void gSegmentIntersect(gCFPoint& out, const gCFPoint& a0, const gCFPoint& a1, const gCFPoint& b0,
                       const gCFPoint& b1)
{
    out = {kNoIntersection, kNoIntersection};

    // Quick rejection: the bounding ranges must overlap, end points included.
    const float ax = a1.x - a0.x;
    const float bx = b0.x - b1.x;
    if (MinOf(b0.x, b1.x) > MaxOf(a0.x, a1.x) || MinOf(a0.x, a1.x) > MaxOf(b0.x, b1.x)) return;
    const float ay = a1.y - a0.y;
    const float by = b0.y - b1.y;
    if (MinOf(b0.y, b1.y) > MaxOf(a0.y, a1.y) || MinOf(a0.y, a1.y) > MaxOf(b0.y, b1.y)) return;

    const float cx = a0.x - b0.x;
    const float cy = a0.y - b0.y;
    // Example: a0 (0,0), a1 (2,2), b0 (0,2), b1 (2,0) give ax 2, ay 2, bx -2, by 2, cx 0 and cy
    // -2. Then f = -8, d = -4 and e = -4. Both d and e lie between f and 0, so t = 0.5 and the
    // result is (1,1).
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy;
    if (!WithinDenominator(d, f)) return;
    const float e = ax * cy - ay * cx;
    if (!WithinDenominator(e, f)) return;
    // By this point a zero f has already forced d and e to be zero through the range tests.
    if (f == 0.0f) return; // parallel or collinear: no single crossing point

    const float t = d / f;
    out = {a0.x + ax * t, a0.y + ay * t};
}

float gSegmentXAtY(const gCFPoint& p0, const gCFPoint& p1, float y)
{
    // The tests are strict, so a y equal to either end's height is kept. A horizontal segment then
    // gets kNoIntersection from gLineXAtY.
    if (y < p0.y && y < p1.y) return kNoIntersection;
    if (y > p0.y && y > p1.y) return kNoIntersection;
    return gLineXAtY(p0, p1, y);
}

float gLineXAtY(const gCFPoint& p0, const gCFPoint& p1, float y)
{
    const float dy = p1.y - p0.y;
    if (dy == 0.0f) return kNoIntersection;
    return p0.x + (y - p0.y) / dy * (p1.x - p0.x);
}

float gEaseOvershoot(float t, float amount)
{
    constexpr float kRiseEnd = 0.8f;
    constexpr float kDipAt = 0.92f;
    constexpr float kFallLength = kDipAt - kRiseEnd; // 0.12000000476837158
    constexpr float kSettleLength = 1.0f - kDipAt;   // 0.07999998331069946
    const float peak = 1.0f + 0.1f * amount;
    const float dip = 1.0f - 0.05f * amount;
    // Example with amount 1: the peak is 1.1 and the dip 0.95. At t = 0.4, Smoothstep(0.5) = 0.5,
    // giving 0.55. Each piece starts where the one before it ended, so the curve is continuous at
    // 0.8 and 0.92.
    if (t < kRiseEnd) return peak * Smoothstep(t / kRiseEnd);
    if (t < kDipAt) return peak + (dip - peak) * Smoothstep((t - kRiseEnd) / kFallLength);
    return dip + Smoothstep((t - kDipAt) / kSettleLength) * (1.0f - dip);
}
