#include "app/ui/stencils/gRulerTicks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The stretch [*t0, *t1] of the line p + d t that lies inside [0, maxX] x [0, maxY]; false when the
// line misses it.
bool ClipLine(gCFPoint p, gCFPoint d, float maxX, float maxY, double* t0, double* t1)
{
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    const auto axis = [&lo, &hi](double o, double v, double max) {
        if (v == 0.0) return o >= 0.0 && o <= max;
        double a = -o / v, b = (max - o) / v;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        return true;
    };
    if (!axis(p.x, d.x, maxX) || !axis(p.y, d.y, maxY) || !(lo <= hi)) return false;
    *t0 = lo;
    *t1 = hi;
    return true;
}

} // namespace

void gWalkRulerTicks(gCFPoint origin, gCFPoint direction, float spacing, int32_t count, float maxX, float maxY,
                     const std::function<void(int32_t k)>& visit)
{
    double t0 = 0.0, t1 = 0.0;
    if (!(spacing > 0.0f) || !ClipLine(origin, direction, maxX, maxY, &t0, &t1)) return;
    // The margin covers the rounding of float(k) * spacing (2 in 2^24) at the caller.
    const double kFrom = std::floor(t0 / spacing), kTo = std::ceil(t1 / spacing);
    const double margin = 2.0 + std::max(std::fabs(kFrom), std::fabs(kTo)) / double(1 << 22);
    const int32_t first = int32_t(std::clamp(kFrom - margin, 0.0, double(count) + 1.0));
    const int32_t last = int32_t(std::clamp(kTo + margin, -1.0, double(count)));
    for (int32_t k = first; k <= last; ++k) visit(k);
}
