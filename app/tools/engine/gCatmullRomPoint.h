#pragma once
// The uniform Catmull-Rom point between p1 and p2 at parameter t:
//   0.5 (2 p1 + t ((p2 - p0) + t ((2 p0 - 5 p1 + 4 p2 - p3) + t (3 (p1 - p2) - p0 + p3))))
// in single precision, evaluated in that nested order so that strokes replay to the bit. The terms
// that do not depend on t are the same floats at every t, so a walk along one span computes them once.
#include "framework/core/gCPoint.h"

struct CCatmullRomSpan {
    CCatmullRomSpan(const gCFPoint& p0, const gCFPoint& p1, const gCFPoint& p2, const gCFPoint& p3)
        : start{2.0f * p1.x, 2.0f * p1.y},
          a{p2.x - p0.x, p2.y - p0.y},
          b{2.0f * p0.x - 5.0f * p1.x + 4.0f * p2.x - p3.x, 2.0f * p0.y - 5.0f * p1.y + 4.0f * p2.y - p3.y},
          c{3.0f * (p1.x - p2.x) - p0.x + p3.x, 3.0f * (p1.y - p2.y) - p0.y + p3.y}
    {
    }

    gCFPoint At(float t) const
    {
        return {0.5f * (start.x + t * (a.x + t * (b.x + t * c.x))), 0.5f * (start.y + t * (a.y + t * (b.y + t * c.y)))};
    }

    gCFPoint start, a, b, c;
};

inline gCFPoint* gCatmullRomPoint(gCFPoint* out, const gCFPoint& p0, const gCFPoint& p1, const gCFPoint& p2,
                                  const gCFPoint& p3, float t)
{
    *out = CCatmullRomSpan(p0, p1, p2, p3).At(t);
    return out;
}
