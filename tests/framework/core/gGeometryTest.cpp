/*
 * Pins the arithmetic of the integer and float rectangles and points, the min and max helpers, the
 * pseudo-random generator, segment and line intersection, the overshoot easing curve and the sine
 * and cosine lookup table. Most checks compare exact values, so the rules for rounding halves,
 * overflow, NaN and division by zero are part of what is tested. The random tests inject a fake
 * calendar clock through a service scope, and the table test builds the table before reading it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRandom.h"
#include "framework/core/gCRect.h"
#include "framework/core/gGeometry.h"
#include "framework/core/gMinMax.h"
#include "framework/core/gSinCosTable.h"
#include "framework/platform/Clock.h"

TEST(gCRect, CornersCentreAndSize)
{
    // Fields are left, top, right, bottom; GetSize is right minus left by bottom minus top, 10 by
    // 20 here.
    const gCRect r{1, 2, 11, 22};
    EXPECT_EQ(r.TopLeft(), (gCPoint{1, 2}));
    EXPECT_EQ(r.TopRight(), (gCPoint{11, 2}));
    EXPECT_EQ(r.BottomLeft(), (gCPoint{1, 22}));
    EXPECT_EQ(r.BottomRight(), (gCPoint{11, 22}));
    EXPECT_EQ(r.GetSize(), (gCPoint{10, 20}));
    EXPECT_EQ((r + gCPoint{1, -1}), (gCRect{2, 1, 12, 21}));
    // Subtracting {1,-1} moves left by 1 and down by 1: left 1 becomes 0 and top 2 becomes 3.
    EXPECT_EQ((r - gCPoint{1, -1}), (gCRect{0, 3, 10, 23}));

    // Centre rounds halves towards minus infinity, and cannot overflow.
    EXPECT_EQ((gCRect{-3, -3, 0, 0}).Centre(), (gCPoint{-2, -2}));
    EXPECT_EQ((gCRect{3, 3, 0, 0}).Centre(), (gCPoint{1, 1}));
    // Summing INT32_MAX-2 and INT32_MAX would overflow, yet the centre comes out as INT32_MAX-1.
    const gCRect huge{INT32_MAX - 2, 0, INT32_MAX, 0};
    EXPECT_EQ(huge.Centre(), (gCPoint{INT32_MAX - 1, 0}));

    EXPECT_EQ(gCRect(), (gCRect{0, 0, 0, 0}));
}

TEST(gCRect, ScaleRoundsHalvesToEvenAndSaturates)
{
    // Scaled edges 0.5, 1.5, 2.5 and 3.5 round to 0, 2, 2 and 4; in the next case -1.5, -4.5, 4.5
    // and 15 give -2, -4, 4 and 15.
    EXPECT_EQ((gCRect{1, 3, 5, 7} * 0.5f), (gCRect{0, 2, 2, 4}));
    EXPECT_EQ((gCRect{-1, -3, 3, 10} * 1.5f), (gCRect{-2, -4, 4, 15}));
    // 3e9 is beyond the int32 range, so the edges clamp to INT32_MAX and INT32_MIN; NaN gives 0.
    EXPECT_EQ((gCRect{1, -1, 0, 0} * 3e9f), (gCRect{INT32_MAX, INT32_MIN, 0, 0}));
    EXPECT_EQ((gCRect{1, 0, 0, 0} * NAN), (gCRect{0, 0, 0, 0}));
}

TEST(gCRect, IntersectionOfDisjointRectanglesIsInverted)
{
    // & takes the larger left and top and the smaller right and bottom without normalising, so
    // disjoint inputs give right below left.
    EXPECT_EQ((gCRect{0, 0, 10, 10} & gCRect{20, 20, 30, 30}), (gCRect{20, 20, 10, 10}));
    EXPECT_EQ((gCRect{0, 0, 10, 10} & gCRect{5, -5, 15, 5}), (gCRect{5, 0, 10, 5}));
}

TEST(gCRect, UnionAndPointDivide)
{
    gCRect r{};
    // The result goes to the first argument, which is also returned.
    EXPECT_EQ((gCRect{0, 0, 10, 10}).Union(&r, {5, -5, 20, 8}), &r);
    EXPECT_EQ(r, (gCRect{0, -5, 20, 10}));
    r.Union(&r, {0, 0, 0, 0}); // an empty rectangle still takes part; out may be an operand
    EXPECT_EQ(r, (gCRect{0, -5, 20, 10}));

    gCPoint p{};
    // Division truncates toward zero, so -7/2 is -3.
    EXPECT_EQ((gCPoint{-7, 7}).Divide(&p, 2), &p);
    EXPECT_EQ(p, (gCPoint{-3, 3}));
    (gCPoint{INT32_MIN, 9}).Divide(&p, -1); // the quotient that does not fit saturates
    EXPECT_EQ(p, (gCPoint{INT32_MAX, -9}));
    (gCPoint{5, -5}).Divide(&p, 0);
    // Dividing by zero gives the zero point.
    EXPECT_EQ(p, (gCPoint{0, 0}));
}

TEST(gCRect, RotatedBoundsIdentityAndQuarterTurn)
{
    gCRect out;
    const gCRect r{0, 0, 20, 10};
    // Bounds after rotation about the centre (10,5): a quarter turn turns the 20-by-10 box into 10
    // by 20 around the same centre.
    r.GetRotatedBounds(&out, 0.0f);
    EXPECT_EQ(out, r);
    r.GetRotatedBounds(&out, 1.5707964f);
    EXPECT_EQ(out, (gCRect{5, -5, 15, 15}));
    r.GetRotatedBounds(&out, -4.712389f); // the same quarter turn
    EXPECT_EQ(out, (gCRect{5, -5, 15, 15}));
}

TEST(gCFRectAndPoints, Arithmetic)
{
    const gCFRect r{1.0f, 2.0f, 4.0f, 7.0f};
    EXPECT_EQ(r.TopLeft(), (gCFPoint{1.0f, 2.0f}));
    EXPECT_EQ(r.TopRight(), (gCFPoint{4.0f, 2.0f}));
    EXPECT_EQ(r.BottomLeft(), (gCFPoint{1.0f, 7.0f}));
    EXPECT_EQ(r.BottomRight(), (gCFPoint{4.0f, 7.0f}));
    // (1+4)/2 and (2+7)/2 are exact in float.
    EXPECT_EQ(r.Centre(), (gCFPoint{2.5f, 4.5f}));
    EXPECT_EQ(r * 2.0f, (gCFRect{2.0f, 4.0f, 8.0f, 14.0f}));
    EXPECT_EQ(r / 2.0f, (gCFRect{0.5f, 1.0f, 2.0f, 3.5f}));

    const gCFPoint p{1.5f, -2.0f};
    EXPECT_EQ(p.MulComponents({2.0f, 3.0f}), (gCFPoint{3.0f, -6.0f}));
    EXPECT_EQ(p.Negate(), (gCFPoint{-1.5f, 2.0f}));
    EXPECT_EQ(p / 0.5f, (gCFPoint{3.0f, -4.0f}));
    EXPECT_EQ((gCPoint{3, -4} - gCPoint{1, 1}).Negate(), (gCPoint{-2, 5}));
    EXPECT_EQ((gCPoint{INT32_MAX, 0} + gCPoint{1, 0}), (gCPoint{INT32_MIN, 0})); // wraps, no overflow
}

TEST(gMinMax, TiesReturnTheFirstArgument)
{
    // For unequal inputs these are ordinary min and max; the unsigned variant ranks 0x80000000
    // above 1.
    EXPECT_EQ(gMinInt(3, -2), -2);
    EXPECT_EQ(gMaxInt(3, -2), 3);
    EXPECT_EQ(gMinByte(200, 7), 7);
    EXPECT_EQ(MinUnsigned(0x80000000u, 1u), 1u);
    // -0 and +0 compare equal, so the sign shows which argument came back.
    EXPECT_TRUE(std::signbit(gMinFloat(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(gMinFloat(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(gMaxFloat(-0.0f, 0.0f)));
    EXPECT_EQ(gMaxFloat(1.0f, 2.5f), 2.5f);
}

TEST(gCRandom, UnseededSequenceAndFloatRange)
{
    gCRandom r;
    // A fresh generator starts from a fixed state, so its first draws are the same every run, and
    // every draw stays within 16 bits.
    EXPECT_EQ(r.Next(), 0x3A44u);
    EXPECT_EQ(r.Next(), 0xC105u);
    gCRandom f;
    // NextFloat divides the same first draw by 65535, so values fall in [0, 1].
    EXPECT_EQ(f.NextFloat(), float(0x3A44) / 65535.0f);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t v = r.Next();
        EXPECT_LE(v, 0xFFFFu);
    }
}

TEST(gCRandom, SeedDrawsTwiceFromTheCalendarClock)
{
    struct Case {
        int64_t seconds;
        uint32_t r1, r2, nextAfterSeed;
    };
    // Seed draws twice from the clock-derived state and returns the second draw; s1 holds the
    // second draw and s2 the first. Second 0 reproduces the unseeded draws.
    const Case cases[] = {{0, 0x3A44, 0xC105, 31219}, {1700000000, 0xFBE9, 0x8903, 52913}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        platform::FakeClock clock;
        clock.SetCalendarSeconds(c.seconds);
        platform::ScopedService<platform::Clock> use(clock);
        gCRandom r;
        EXPECT_EQ(r.Seed(), c.r2);
        EXPECT_EQ(r.s1, c.r2);
        EXPECT_EQ(r.s2, c.r1);
        EXPECT_EQ(r.Next(), c.nextAfterSeed);
    }
}

TEST(gSegmentIntersect, Cases)
{
    struct Case {
        const char* name;
        gCFPoint a0, a1, b0, b1, expected;
    };
    // kNoIntersection in both coordinates marks the absence of a single crossing point.
    const gCFPoint none{kNoIntersection, kNoIntersection};
    // Parallel and collinear segments give none even where they overlap; a touching end point and
    // a T junction count as crossings.
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, none},
        {"touching at an end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, {1, 1}},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, none},
        {"x ranges apart", {0, 0}, {1, 1}, {2, 0}, {3, 1}, none},
        {"lines cross beyond segment B", {0, 0}, {4, 4}, {0, 4}, {1, 3}, none},
        {"T junction", {0, 0}, {4, 0}, {2, 0}, {2, 3}, {2, 0}},
        {"reversed directions", {2, 2}, {0, 0}, {2, 0}, {0, 2}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 5,5 shows that every case writes out, the none results included.
        gCFPoint out{5.0f, 5.0f};
        gSegmentIntersect(out, c.a0, c.a1, c.b0, c.b1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(gSegmentXAtY, SegmentAndLine)
{
    const gCFPoint p0{0, 0}, p1{10, 10};
    // x is interpolated along the segment at height y: from 0,0 to 10,10, y=5 gives 5.
    EXPECT_EQ(gSegmentXAtY(p0, p1, 5.0f), 5.0f);
    EXPECT_EQ(gSegmentXAtY(p0, p1, 10.0f), 10.0f); // end points belong to the segment
    EXPECT_EQ(gSegmentXAtY(p0, p1, 11.0f), kNoIntersection);
    EXPECT_EQ(gSegmentXAtY(p1, p0, -1.0f), kNoIntersection);
    EXPECT_EQ(gSegmentXAtY({0, 3}, {5, 3}, 3.0f), kNoIntersection); // horizontal
    // gLineXAtY extends past the points: through 0,0 and 2,4, x is y/2, so y=10 gives 5; through
    // 1,0 and 3,4, y=-2 gives 0.
    EXPECT_EQ(gLineXAtY(p0, {2, 4}, 10.0f), 5.0f);                // beyond the points
    EXPECT_EQ(gLineXAtY({1, 0}, {3, 4}, -2.0f), 0.0f);
    EXPECT_EQ(gLineXAtY({0, 3}, {5, 3}, 3.0f), kNoIntersection);
}

TEST(gEaseOvershoot, KeyPoints)
{
    struct Case {
        float t, amount, expected;
    };
    // With amount 0 the curve reaches 1 by t=0.9 without going past it; with amount 1 it is 1.1 at
    // t=0.8 and 0.95 at t=0.92. Every amount ends at 1 when t is 1.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f}, {0.8f, 1.0f, 1.1f},  {0.92f, 1.0f, 0.95f},
        {0.4f, 0.0f, 0.5f}, {0.9f, 0.0f, 1.0f}, {0.4f, 1.0f, 0.55f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(gEaseOvershoot(c.t, c.amount), c.expected) << c.t << " " << c.amount;
    for (float amount : {0.0f, 0.5f, 1.0f, 3.0f}) EXPECT_NEAR(gEaseOvershoot(1.0f, amount), 1.0f, 1e-6f);
    // Between the peak and the dip the curve falls.
    EXPECT_LT(gEaseOvershoot(0.86f, 1.0f), gEaseOvershoot(0.81f, 1.0f));
}

TEST(gSinCosTable, EntriesAndLookup)
{
    // The table must be built before it is read.
    gInitSinCosTable();
    EXPECT_EQ(gSinCosTable[0].sine, 0.0f);
    EXPECT_EQ(gSinCosTable[0].cosine, 1.0f);
    // Entry 7999 lands on a full turn, so its sine is almost 0 and its cosine is 1; entry 8000
    // exists and lies one step beyond.
    EXPECT_NEAR(gSinCosTable[7999].sine, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(gSinCosTable[7999].cosine, 1.0f);
    EXPECT_GT(gSinCosTable[8000].sine, 0.0f); // one step past the full turn
    // The angle is taken in double and only the results are rounded: pinned to the bit.
    EXPECT_EQ(std::bit_cast<uint32_t>(gSinCosTable[1234].sine), 0x3F5311DBu);
    EXPECT_EQ(std::bit_cast<uint32_t>(gSinCosTable[1234].cosine), 0x3F10DD2Bu);
    EXPECT_EQ(std::bit_cast<uint32_t>(gSinCosTable[7999].sine), 0x343BBD2Eu);

    // A quarter turn gives sine 1 and cosine near 0, and the other angles agree with std::sin and
    // std::cos to within 1e-6.
    const gSinCosEntry quarter = gSinCosLookup(1.5707964f);
    EXPECT_NEAR(quarter.sine, 1.0f, 1e-6f);
    EXPECT_NEAR(quarter.cosine, 0.0f, 1e-5f);
    for (float angle : {0.1f, 1.0f, 2.5f, 4.0f, 6.28f}) {
        const gSinCosEntry e = gSinCosLookup(angle);
        EXPECT_NEAR(e.sine, std::sin(angle), 1e-6f) << angle;
        EXPECT_NEAR(e.cosine, std::cos(angle), 1e-6f) << angle;
    }
    // Angles outside [0, 2*pi) stay inside the table.
    EXPECT_EQ(gSinCosLookup(-1.0f).cosine, 1.0f);
    EXPECT_NEAR(gSinCosLookup(100.0f).cosine, 1.0f, 1e-6f);
    EXPECT_EQ(gSinCosLookup(NAN).sine, 0.0f);
}
