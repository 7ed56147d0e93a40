#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/CTimeStep.h"
#include "framework/platform/Clock.h"

namespace {

class CTimeStepTest : public ::testing::Test {
protected:
    // Reads the tween at a moment measured from its start; moments must not go back.
    float At(CTimeStep& tween, uint32_t milliseconds)
    {
        clock.Advance(milliseconds - now);
        now = milliseconds;
        return tween.GetValue();
    }

    platform::FakeClock clock{123456};
    platform::ScopedService<platform::Clock> use{clock};
    uint32_t now = 0;
};

TEST_F(CTimeStepTest, QuarterStepsFromZeroToOne)
{
    const struct {
        uint32_t at;
        float linear;
        float smooth;
    } cases[] = {
        {0, 0.0f, 0.0f},       {99, 0.0f, 0.0f},        {100, 0.25f, 0.15625f}, {200, 0.5f, 0.5f},
        {399, 0.75f, 0.84375f}, {400, 1.0f, 1.0f},       {5000, 1.0f, 1.0f},
    };
    CTimeStep linear(0.0f, 1.0f, 100.0f, 0.25f, 1);
    linear.SetEaseMode(kEaseLinear);
    CTimeStep smooth(0.0f, 1.0f, 100.0f, 0.25f, 1); // smoothstep is the default curve
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        clock.Advance(c.at - now);
        now = c.at;
        EXPECT_EQ(linear.GetValue(), c.linear);
        EXPECT_EQ(smooth.GetValue(), c.smooth);
        EXPECT_EQ(smooth.IsRunning(), c.at < 400 ? 1 : 0);
    }
}

TEST_F(CTimeStepTest, StartEqualToEndIsFinishedAtOnce)
{
    CTimeStep tween(0.5f, 0.5f, 100.0f, 0.25f, 1);
    EXPECT_EQ(tween.GetValue(), 0.5f);
    EXPECT_EQ(tween.IsRunning(), 0);
}

TEST_F(CTimeStepTest, ZeroStepNeverMovesNorFinishesInEitherDirection)
{
    CTimeStep up(0.0f, 1.0f, 100.0f, 0.0f, 1);
    CTimeStep down(1.0f, 0.0f, 100.0f, 0.0f, 1);
    up.SetEaseMode(kEaseLinear);
    down.SetEaseMode(kEaseLinear);
    for (uint32_t at : {0u, 100u, 100000u}) {
        EXPECT_EQ(At(up, at), 0.0f);
        EXPECT_EQ(down.GetValue(), 1.0f);
    }
    EXPECT_EQ(up.IsRunning(), 1);
    EXPECT_EQ(down.IsRunning(), 1);
}

TEST_F(CTimeStepTest, TheStepSignFollowsTheDirection)
{
    CTimeStep up(0.0f, 1.0f, 100.0f, -0.25f, 1);
    CTimeStep down(1.0f, 0.0f, 100.0f, 0.25f, 1);
    up.SetEaseMode(kEaseLinear);
    down.SetEaseMode(kEaseLinear);
    EXPECT_EQ(At(up, 100), 0.25f);
    EXPECT_EQ(down.GetValue(), 0.75f);
    EXPECT_EQ(At(up, 400), 1.0f);
    EXPECT_EQ(down.GetValue(), 0.0f);
    EXPECT_EQ(down.IsRunning(), 0);
}

TEST_F(CTimeStepTest, ElapsedTimeSurvivesTheWrapOfTheTick)
{
    platform::FakeClock nearWrap(0xFFFFFF9Cu); // 100 ms before the tick wraps
    platform::ScopedService<platform::Clock> useNearWrap(nearWrap);
    CTimeStep tween(0.0f, 1.0f, 100.0f, 0.25f, 1);
    nearWrap.Advance(200);
    EXPECT_EQ(tween.GetValue(), 0.5f);
}

TEST_F(CTimeStepTest, OvershootRunsAtFourFifthsOfTheTime)
{
    CTimeStep tween(0.0f, 1.0f, 100.0f, 0.2f, 1);
    tween.SetEaseMode(kEaseOvershoot);
    tween.SetShape(1.0f);
    EXPECT_LT(At(tween, 499), 1.0f);  // 399 effective ms: three steps, still rising
    EXPECT_EQ(At(tween, 500), 1.1f);  // four steps: the peak of the curve
    EXPECT_EQ(At(tween, 625), 1.0f);  // five steps: the end
    EXPECT_EQ(tween.IsRunning(), 0);
}

TEST_F(CTimeStepTest, BiasAndGainShapeTheSteppedFraction)
{
    const struct {
        int32_t mode;
        float shape;
        uint32_t at;
        float expected;
    } cases[] = {
        {kEaseBias, 0.5f, 100, 0.25f},  // shape 0.5 is the identity
        {kEaseBias, 0.75f, 200, 0.75f},
        {kEaseGain, 0.5f, 300, 0.75f},
        {kEaseGain, 0.75f, 100, 0.375f},
        {kEaseGain, 0.75f, 300, 0.625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.at);
        now = 0;
        CTimeStep tween(0.0f, 1.0f, 100.0f, 0.25f, 1);
        tween.SetEaseMode(c.mode);
        tween.SetShape(c.shape);
        EXPECT_NEAR(At(tween, c.at), c.expected, 1e-6f);
    }
}

TEST_F(CTimeStepTest, DegenerateShapeGivesTheStepNotNaN)
{
    // Gain with shape 1 divides 0 by 0 at the first step.
    CTimeStep tween(2.0f, 4.0f, 100.0f, 0.5f, 1);
    tween.SetEaseMode(kEaseGain);
    tween.SetShape(1.0f);
    EXPECT_EQ(tween.GetValue(), 2.0f);
}

TEST_F(CTimeStepTest, ZeroIntervalJumpsToTheEndWithoutNaN)
{
    CTimeStep tween(0.0f, 1.0f, 0.0f, 0.25f, 1);
    tween.SetEaseMode(kEaseLinear);
    EXPECT_EQ(tween.GetValue(), 0.0f); // no time has passed: no step yet
    EXPECT_EQ(At(tween, 1), 1.0f);
    EXPECT_EQ(tween.IsRunning(), 0);
}

} // namespace

// The heartbeat sleeps while no tween moves: a tween counts as moving while it runs and a little
// after its steps reach the end (its owner must still see the end); a finished or never-started one
// does not, whatever its owner does next.
TEST(CTimeStepMovingTest, MovesWhileItsStepsRunAndAMomentAfter)
{
    platform::FakeClock clock{4000000000u}; // the tick wraps during the run
    platform::ScopedService<platform::Clock> use{clock};
    const uint32_t grace = gCAnimated::kEndGraceMs;
    ASSERT_FALSE(gCAnimated::AnyMoving(clock.Milliseconds()));
    {
        CTimeStep fade(0.0f, 1.0f, 100.0f, 0.25f, 1); // four steps of 100 ms
        CTimeStep idle(0.0f, 1.0f, 100.0f, 0.25f, 0);
        const uint32_t start = clock.Milliseconds();
        EXPECT_TRUE(fade.IsMoving(start));
        EXPECT_FALSE(idle.IsMoving(start));
        EXPECT_TRUE(gCAnimated::AnyMoving(start));
        EXPECT_TRUE(fade.IsMoving(start + 400 + grace));
        EXPECT_FALSE(fade.IsMoving(start + 401 + grace));

        // Finished by a read: no longer moving at once.
        clock.Advance(500);
        EXPECT_EQ(fade.GetValue(), 1.0f);
        EXPECT_FALSE(fade.IsMoving(clock.Milliseconds()));

        // A jump stands still: only the moment for the owner to see it.
        fade.JumpTo(0.5f);
        EXPECT_TRUE(fade.IsMoving(clock.Milliseconds() + grace));
        EXPECT_FALSE(fade.IsMoving(clock.Milliseconds() + grace + 1));

        // The overshoot curve's clock runs slower, so its steps take longer.
        CTimeStep bounce(0.0f, 1.0f, 100.0f, 0.25f, 1);
        bounce.SetEaseMode(kEaseOvershoot);
        EXPECT_TRUE(bounce.IsMoving(clock.Milliseconds() + 500 + grace));

        // Step 0 never reaches its end: it moves as long as it runs.
        CTimeStep stuck(0.0f, 1.0f, 100.0f, 0.0f, 1);
        EXPECT_TRUE(stuck.IsMoving(clock.Milliseconds() + 1000000));
        EXPECT_TRUE(gCAnimated::AnyMoving(clock.Milliseconds() + 1000000));

        // A copy is listed too, and leaves the list with its end.
        {
            CTimeStep copy(stuck);
            EXPECT_TRUE(copy.IsMoving(clock.Milliseconds()));
        }
        EXPECT_TRUE(gCAnimated::AnyMoving(clock.Milliseconds() + 1000000));
    }
    EXPECT_FALSE(gCAnimated::AnyMoving(clock.Milliseconds()));
}
