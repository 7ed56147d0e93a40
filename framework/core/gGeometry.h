#pragma once
// Float segment and line helpers, and the overshoot easing curve of animated values. All arithmetic
// is single precision; "no answer" is the point or value -10000000.
#include "framework/core/gCPoint.h"

constexpr float kNoIntersection = -10000000.0f;

// The crossing point of segment a0-a1 with segment b0-b1, or (-10000000, -10000000) when they do not
// meet or are parallel. Segments that only touch at an end point do cross.
void gSegmentIntersect(gCFPoint& out, const gCFPoint& a0, const gCFPoint& a1, const gCFPoint& b0,
                       const gCFPoint& b1);

// The x of segment p0-p1 at height y; -10000000 when y is strictly above or below both ends or the
// segment is horizontal.
float gSegmentXAtY(const gCFPoint& p0, const gCFPoint& p1, float y);

// The x of the infinite line through p0 and p1 at height y; -10000000 when the line is horizontal.
float gLineXAtY(const gCFPoint& p0, const gCFPoint& p1, float y);

// Rises from 0 to 1 + 0.1*amount by t = 0.8, dips to 1 - 0.05*amount by t = 0.92 and settles at 1 by
// t = 1. Not clamped: callers pass t in 0..1.
float gEaseOvershoot(float t, float amount);
