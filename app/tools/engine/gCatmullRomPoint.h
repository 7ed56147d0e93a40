#pragma once
// The uniform Catmull-Rom point between p1 and p2 at parameter t, evaluated in single precision in the
// nested order the stroke path relies on for repeatable strokes.
#include "framework/core/gCPoint.h"

inline gCFPoint* gCatmullRomPoint(gCFPoint* out, const gCFPoint& p0, const gCFPoint& p1, const gCFPoint& p2,
                                  const gCFPoint& p3, float t)
{
    auto axis = [t](float a0, float a1, float a2, float a3) {
        return 0.5f * (2.0f * a1 + t * ((a2 - a0) + t * ((2.0f * a0 - 5.0f * a1 + 4.0f * a2 - a3) +
                                                          t * (3.0f * (a1 - a2) - a0 + a3))));
    };
    *out = {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
    return out;
}
