#pragma once
// Small geometry on stroke points shared by the stroke driver and the dab path. Intermediate values
// are doubles; what is stored back into points and directions is rounded to float once.
#include <cmath>

#include "app/tools/engine/CToolBase.h"

namespace strokegeometry {

inline double SquaredDistance(const gCPenSample& a, const gCPenSample& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

inline double Distance(const gCFPoint& a, const gCFPoint& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The path turns by more than a right angle at q (the angle at q is acute): |r - q|^2 + |q - p|^2 >
// |r - p|^2.
inline bool TurnsBack(const gCPenSample& p, const gCPenSample& q, const gCPenSample& r)
{
    return SquaredDistance(r, q) + SquaredDistance(q, p) > SquaredDistance(r, p);
}

// Position, pressure and tilt averaged; the newer point's rotation; from-tablet when either has it;
// corner 0.
inline CStrokePoint Midpoint(const CStrokePoint& older, const CStrokePoint& newer)
{
    CStrokePoint m;
    m.x = float((double(older.x) + newer.x) * 0.5);
    m.y = float((double(older.y) + newer.y) * 0.5);
    m.pressure = float((double(older.pressure) + newer.pressure) * 0.5);
    m.tilt = float((double(older.tilt) + newer.tilt) * 0.5);
    m.rotation = newer.rotation;
    m.fromTablet = (older.fromTablet | newer.fromTablet) ? 1 : 0;
    return m;
}

// from + (from - away) for position, pressure and tilt: the point that straightens the tangent at
// `from`. from's rotation; corner 0.
inline CStrokePoint Extrapolate(const CStrokePoint& from, const CStrokePoint& away)
{
    CStrokePoint e(from.Sample() + (from.Sample() - away.Sample()));
    e.corner = 0;
    return e;
}

// a + (b - a) x t for pressure and tilt.
inline float Lerp(float a, float b, double t)
{
    return float(a + (double(b) - a) * t);
}

// v / |v| when |v| is not 0, else v.
inline gCFPoint Normalised(double x, double y)
{
    const double length = std::sqrt(x * x + y * y);
    if (length == 0.0) return {float(x), float(y)};
    return {float(x / length), float(y / length)};
}

inline gCFPoint NormalOf(const gCFPoint& direction)
{
    return {-direction.y, direction.x};
}

} // namespace strokegeometry
