#include "app/tools/engine/gTipGrainRange.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/tools/engine/gFalloffTable.h"

namespace {

constexpr int32_t kUnmeasured = 999999;

// The falloff weights in 1/256, as round(falloff x 256): the same integers the measurement always
// derived per sample. Built from the table on first use (the table itself is filled at start-up).
const int16_t* FalloffWeights()
{
    static const struct Weights {
        int16_t w[kFalloffTableSize];
        Weights()
        {
            for (int32_t i = 0; i < kFalloffTableSize; ++i) w[i] = int16_t(gLayerRound(gFalloffTable[i] * 256.0f));
        }
    } weights;
    return weights.w;
}

} // namespace

CTipGrainBox gTipGrainBox(gCFPoint centre, gCFPoint d, gCFPoint n, float w, int32_t width, int32_t height)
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
    return {std::max(0, gLayerRound(minX - 1.0)), std::min(width, gLayerRound(maxX + 1.0)),
            std::max(0, gLayerRound(minY - 1.0)), std::min(height, gLayerRound(maxY + 1.0))};
}

CTipGrainRange gMeasureTipGrain(const CGrainSampler& grain, gCFPoint centre, gCFPoint d, gCFPoint n, float w,
                                int32_t width, int32_t height)
{
    const CTipGrainBox box = gTipGrainBox(centre, d, n, w, width, height);
    const int32_t x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;

    const float k = 100.0f / std::max(1.0f, w);
    const int16_t* weights = FalloffWeights();
    // Only samples with v = dx^2 + dy^2 below the table's end count, so |dx| < 100: the columns
    // beyond 101 / k cells from the centre (one more for rounding) are never read.
    const double reach = 101.0 / double(k) + 1.0;
    const double limit = double(kFalloffTableSize) - 0.5;
    int32_t low = kUnmeasured;
    int32_t high = 0;
    for (int32_t y = y0; y < y1; ++y) {
        const float dy = float((double(y) - double(centre.y)) * double(k));
        const double dy2 = double(dy) * dy;
        if (!(dy2 < limit)) continue; // v >= dy^2 for every cell of the row
        const int32_t xa = std::max(x0, int32_t(std::max(-1.0, std::floor(double(centre.x) - reach))));
        const int32_t xb = std::min(x1, int32_t(std::min(2147483647.0, std::ceil(double(centre.x) + reach))));
        if (xa >= xb) continue;
        const CGrainSampler::Rows rows = grain.RowsAt(grain.StartY(y));
        int64_t gx = grain.StartX(xa);
        for (int32_t x = xa; x < xb; ++x, grain.StepX(gx)) {
            const float dx = float((double(x) - double(centre.x)) * double(k));
            // round(v) < 10000 exactly when v < 9999.5 (ties go to the even 10000).
            const double v = double(dx) * dx + dy2;
            if (!(v < limit)) continue;
            const int32_t s = grain.Height(grain.Level(rows, gx));
            const int32_t wt = weights[gLayerRound(v)];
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
