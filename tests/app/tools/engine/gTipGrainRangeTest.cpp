/*
 * Checks gMeasureTipGrain against a plain reference on random tips over a random 37 by 29 grain
 * image. The reference walks every cell of the tip's box and keeps only the samples whose scaled
 * squared distance lies inside the falloff table. It pulls the low and high heights toward each
 * sample by that sample's falloff weight out of 256. The fast measurement must give exactly the
 * same range on every tip.
 */
#include "app/tools/engine/gTipGrainRange.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "app/paint/CLayerRowMath.h"
#include "app/tools/engine/gFalloffTable.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"

namespace {

// The measurement written out cell by cell over the whole box, with the falloff weight worked out per
// sample, as a plain yardstick for the one that skips the cells outside the tip.
CTipGrainRange PlainTipGrain(const CGrainSampler& grain, gCFPoint centre, gCFPoint d, gCFPoint n, float w,
                             int32_t width, int32_t height)
{
    const CTipGrainBox box = gTipGrainBox(centre, d, n, w, width, height);
    const int32_t x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
    // An offset of w cells becomes 100 units; widths under 1 count as 1, so k never exceeds 100.
    const float k = 100.0f / std::max(1.0f, w);
    // 999999 marks that no sample was taken yet; if it survives the loops, the range is returned
    // as 0..0.
    int32_t low = 999999, high = 0;
    int64_t gy = grain.StartY(y0);
    for (int32_t y = y0; y < y1; ++y, grain.StepY(gy)) {
        const CGrainSampler::Rows rows = grain.RowsAt(gy);
        const float dy = float((double(y) - double(centre.y)) * double(k));
        int64_t gx = grain.StartX(x0);
        for (int32_t x = x0; x < x1; ++x, grain.StepX(gx)) {
            const float dx = float((double(x) - double(centre.x)) * double(k));
            const double v = double(dx) * dx + double(dy) * dy;
            // Skips distances at or past kFalloffTableSize - 0.5 so the table index stays in
            // range; the negated test also skips a NaN distance.
            if (!(v < double(kFalloffTableSize) - 0.5)) continue;
            const int32_t s = grain.Height(grain.Level(rows, gx));
            // A falloff of 0.5 gives a weight of 128, so a sample above high moves high halfway
            // toward it after the shift by 8.
            const int32_t wt = gLayerRound(gFalloffTable[gLayerRound(v)] * 256.0f);
            if (high == 0) low = high = s;
            else if (s > high) high += int32_t(((int64_t(s) - high) * wt) >> 8);
            else if (s < low) low += int32_t(((int64_t(s) - low) * wt) >> 8);
        }
    }
    if (low == 999999) low = high = 0;
    return {low, high};
}

TEST(TipGrain, MatchesThePlainMeasurementOnRandomTips)
{
    std::mt19937 random(47);
    CImage8 image;
    ASSERT_EQ(image.Allocate(37, 29), 0); // odd sizes: the grain wraps at uneven places
    CImNav8 nav(&image, nullptr);
    for (int32_t y = 0; y < 29; ++y)
        for (int32_t x = 0; x < 37; ++x) nav.Row(y)[x] = uint8_t(random() & 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t i = 0; i < 3000; ++i) {
        CGrainSampler grain;
        // The factor runs from -300 to 300 and the step from 1 to 196608, never zero.
        const int32_t factor = int32_t(random() % 601) - 300;
        const int32_t step = int32_t(random() % (3 * 65536)) + 1;
        ASSERT_TRUE(grain.Set(&nav, factor, step));
        const float angle = unit(random) * 6.2831855f;
        const gCFPoint d{std::cos(angle), std::sin(angle)};
        const gCFPoint n{-d.y, d.x};
        // Tips from under a cell to wide ones, some hanging over the canvas's edges.
        const float w = i % 7 == 0 ? unit(random) : unit(random) * 60.0f;
        const gCFPoint c{unit(random) * 300.0f - 30.0f, unit(random) * 200.0f - 30.0f};
        // Centres run from -30 to 270 across and -30 to 170 down on a 250 by 170 canvas, so some
        // boxes are clipped at the edges.
        const CTipGrainRange fast = gMeasureTipGrain(grain, c, d, n, w, 250, 170);
        const CTipGrainRange plain = PlainTipGrain(grain, c, d, n, w, 250, 170);
        ASSERT_EQ(fast.low, plain.low) << i;
        ASSERT_EQ(fast.high, plain.high) << i;
    }
}

} // namespace
