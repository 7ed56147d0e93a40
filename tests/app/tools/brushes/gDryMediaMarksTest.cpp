/*
 * Tests three dry-media helpers: DabKindTaper, which scales an amount m by the dab's kind and its
 * position along and across the dab; Round, which must agree with the layer code's gLayerRound on
 * every input tried; and CGrainBand, which interpolates the grain limits of two head states.
 */
#include "app/tools/brushes/gDryMediaMarks.h"

#include "app/paint/CLayerRowMath.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

TEST(gDryMediaMarksTest, DabKindTaper)
{
    // The bell exp(−(3.5x)²/2) is the curve the expected shares are built from.
    const auto bell = [](float x) { return std::exp(-(3.5f * x) * (3.5f * x) / 2.0f); };
    const float fadeIn = bell(1.0f) / 0.3f; // the ends of a fade keep a trace, about 0.007
    // The share is the fraction of m that must remain; the call uses m = 0.8, so each share is
    // scaled by 0.8 below.
    const struct {
        int32_t kind;
        float along, across;
        float share; // of m that remains
    } cases[] = {
        {kDabSegment, 0.0f, 0.0f, 1.0f},
        {kDabDot, 0.5f, 0.5f, 1.0f},
        {kDabDot, 0.5f, 0.95f, 0.0f},  // past about 0.4434 from the centre
        {kDabDot, 0.82f, 0.82f, 0.0f},
        {kDabFirst, 0.0f, 0.5f, fadeIn}, // the start fades in along the stroke
        {kDabFirst, 1.0f, 0.5f, 1.0f},
        {kDabFirst, 1.0f, 0.0f, bell(0.5f) / 0.3f}, // and towards both sides
        {kDabEndCap, 0.0f, 0.5f, 1.0f},
        {kDabEndCap, 1.0f, 0.5f, bell(1.15f) / 0.3f},
        {kDabReturn, 0.0f, 0.5f, fadeIn},
        {kDabReturn, 1.0f, 0.5f, 1.0f},
        {kDabOvershoot, 0.0f, 0.5f, 1.0f},
        {kDabOvershoot, 1.0f, 0.5f, fadeIn},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(drymedia::DabKindTaper(0.8f, c.along, c.across, c.kind), 0.8f * c.share, 1e-6f)
            << c.kind << " " << c.along << " " << c.across;

    // Between the thresholds the dot ramps from 0 at 0.3 to all of m at 0.63.
    EXPECT_NEAR(drymedia::DabKindTaper(1.0f, 0.5f, 0.9f, kDabDot), (bell(0.4f) - 0.3f) / (0.63f - 0.3f), 1e-5f);
}

TEST(gDryMediaMarksTest, RoundingMatchesTheLayersRounding)
{
    const struct {
        float in;
        int32_t out;
    } cases[] = {{0.5f, 0},           {1.5f, 2},          {2.5f, 2},          {-0.5f, 0},
                 {-1.5f, -2},         {242.5f, 242},      {8388609.0f, 8388609},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {3e9f, 2147483520},  {-3e9f, INT32_MIN}, {std::numeric_limits<float>::infinity(), 2147483520}};
    for (const auto& c : cases) EXPECT_EQ(drymedia::Round(c.in), c.out) << c.in;
    // A fixed seed keeps the random half of the inputs the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-70000.0f, 70000.0f);
    for (int32_t i = 0; i < 100000; ++i) {
        // Odd i draws a random value, and even i steps through 0, 0.5, 1.0 and so on.
        const float v = i % 2 ? any(random) : float(i / 2) * 0.5f; // and every tie up to 25000
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(drymedia::Round(v), gLayerRound(v)) << v;
    }
}

TEST(gDryMediaMarksTest, GrainBandFollowsTheDab)
{
    CHeadState start, end;
    start.mGrainLow = 0;
    start.mGrainHigh = 100;
    end.mGrainLow = 100;
    end.mGrainHigh = 200;
    // Halfway between the bands 0..100 and 100..200 gives 50..150; in these two cases g comes out
    // as hi with 255 and lo with 0.
    const drymedia::CGrainBand middle(start, end, 0.5f, 255);
    EXPECT_EQ(middle.lo, 50);
    EXPECT_EQ(middle.hi, 150);
    EXPECT_EQ(middle.g, 150);
    EXPECT_EQ(middle.Rise(), 1.0f);
    const drymedia::CGrainBand atEnd(start, end, 1.0f, 0);
    EXPECT_EQ(atEnd.g, 100);
    EXPECT_EQ(atEnd.Rise(), 0.0f);
    // Only a band whose low equals its high counts as flat; 100..200 does not.
    EXPECT_FALSE(drymedia::CGrainBand(end, end, 0.3f, 7).Flat());
    CHeadState flat;
    flat.mGrainLow = flat.mGrainHigh = 40;
    EXPECT_TRUE(drymedia::CGrainBand(flat, flat, 0.3f, 7).Flat());
}

} // namespace
