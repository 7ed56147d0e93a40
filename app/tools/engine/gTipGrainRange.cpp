#include "app/tools/engine/gTipGrainRange.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/tools/engine/gFalloffTable.h"

namespace {

constexpr int32_t kUnmeasured = 999999;

} // namespace

CTipGrainRange gMeasureTipGrain(const CGrainSampler& grain, gCFPoint centre, gCFPoint d, gCFPoint n, float w,
                                int32_t width, int32_t height)
{
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    for (int32_t corner = 0; corner < 4; ++corner) {
        const double sd = corner & 1 ? -1.0 : 1.0;
        const double sn = corner & 2 ? -1.0 : 1.0;
        const double x = double(centre.x) + (sd * d.x + sn * n.x) * double(w);
        const double y = double(centre.y) + (sd * d.y + sn * n.y) * double(w);
        minX = corner == 0 ? x : std::min(minX, x);
        maxX = corner == 0 ? x : std::max(maxX, x);
        minY = corner == 0 ? y : std::min(minY, y);
        maxY = corner == 0 ? y : std::max(maxY, y);
    }
    const int32_t x0 = std::max(0, gLayerRound(minX - 1.0));
    const int32_t x1 = std::min(width, gLayerRound(maxX + 1.0));
    const int32_t y0 = std::max(0, gLayerRound(minY - 1.0));
    const int32_t y1 = std::min(height, gLayerRound(maxY + 1.0));

    const float k = 100.0f / std::max(1.0f, w);
    int32_t low = kUnmeasured;
    int32_t high = 0;
    int64_t gy = grain.StartY(y0);
    for (int32_t y = y0; y < y1; ++y, grain.StepY(gy)) {
        const CGrainSampler::Rows rows = grain.RowsAt(gy);
        const float dy = float((double(y) - double(centre.y)) * double(k));
        int64_t gx = grain.StartX(x0);
        for (int32_t x = x0; x < x1; ++x, grain.StepX(gx)) {
            const float dx = float((double(x) - double(centre.x)) * double(k));
            // round(v) < 10000 exactly when v < 9999.5 (ties go to the even 10000).
            const double v = double(dx) * dx + double(dy) * dy;
            if (!(v < double(kFalloffTableSize) - 0.5)) continue;
            const int32_t s = grain.Height(grain.Level(rows, gx));
            const int32_t wt = gLayerRound(gFalloffTable[gLayerRound(v)] * 256.0f);
            if (high == 0) {
                low = high = s;
            } else if (s > high) {
                high += int32_t(((int64_t(s) - high) * wt) >> 8);
            } else if (s < low) {
                low += int32_t(((int64_t(s) - low) * wt) >> 8);
            }
        }
    }
    if (low == kUnmeasured) low = high = 0;
    return {low, high};
}
