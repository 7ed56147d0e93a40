// The animation clock on a fake clock: once, looped, back-and-forth and held tracks, the easing
// curves, steps, the wrap of the millisecond tick and passes of no length.
#include <gtest/gtest.h>

#include "framework/platform/Clock.h"
#include "framework/widgets/effects/CTimeTrack.h"

namespace {

class TimeTrackTest : public testing::Test {
protected:
    // Value of the track at ms milliseconds after its start (time only moves forward).
    float At(CTimeTrack& track, uint32_t ms)
    {
        // The fake clock is moved by ms minus the last ms asked for, so reads must come in
        // non-decreasing order; asking 500 then 1000 moves it 500 ms, while a smaller ms would
        // wrap the unsigned difference into a huge jump.
        clock.Advance(ms - elapsed);
        elapsed = ms;
        return track.GetValue();
    }

    // Members are built in declaration order, so the fake clock exists before it is installed as
    // the Clock service and outlives that installation when the fixture is torn down.
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> installed{clock};
    uint32_t elapsed = 0;
};

TEST_F(TimeTrackTest, EqualEndsAnswerAtOnceAndKeepRunning)
{
    // Start and end are both 3, so the value is 3 with no time passed, yet running is still 1.
    CTimeTrack track(3.0f, 3.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    EXPECT_EQ(track.GetValue(), 3.0f);
    EXPECT_EQ(track.running, 1);
}

TEST_F(TimeTrackTest, OnceSmoothstepRisesAndEndsExactly)
{
    CTimeTrack track(0.0f, 1.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    EXPECT_EQ(At(track, 0), 0.0f);
    // At half the duration smoothstep gives 3(0.25) - 2(0.125) = 0.5, exactly the midpoint.
    EXPECT_EQ(At(track, 500), 0.5f);
    EXPECT_EQ(track.running, 1);
    EXPECT_EQ(At(track, 1000), 1.0f);
    EXPECT_EQ(track.running, 0);
}

TEST_F(TimeTrackTest, DescendingOnceEndsWhenShapedValueReachesTheEnd)
{
    CTimeTrack track(1.0f, 0.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    EXPECT_FLOAT_EQ(At(track, 500), 0.5f);
    EXPECT_EQ(track.running, 1);
    // Bias with parameter 1 jumps to the end value at once: the track ends long before its duration.
    CTimeTrack jump(1.0f, 0.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    jump.shape = kEaseBias;
    jump.shapeParameter = 1.0f;
    EXPECT_EQ(At(jump, 510), 0.0f);
    EXPECT_EQ(jump.running, 0);
}

TEST_F(TimeTrackTest, OvershootPeaksSettlesAndEndsAfterAQuarterMore)
{
    CTimeTrack track(0.0f, 1.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    track.shape = kEaseOvershoot;
    // Past its end value at the full 1000 ms, below it 150 ms later, and it stops at 1250 ms, a
    // quarter of the duration beyond its length.
    EXPECT_NEAR(At(track, 1000), 1.075f, 1e-5f);
    EXPECT_NEAR(At(track, 1150), 0.9625f, 1e-5f);
    EXPECT_EQ(track.running, 1);
    EXPECT_EQ(At(track, 1250), 1.0f);
    EXPECT_EQ(track.running, 0);
}

TEST_F(TimeTrackTest, CaretBlinksInTwoSteps)
{
    CTimeTrack caret(0.0f, 100.0f, 500.0f, 2.0f, kTrackPingPong, 1);
    struct {
        uint32_t ms;
        float value;
    } const cases[] = {{0, 0}, {249, 0}, {250, 50}, {499, 50}, {500, 100}, {501, 50}, {750, 50}, {751, 0},
                       {999, 0}, {1000, 0}, {1250, 50}, {1500, 100}, {1999, 0}};
    for (const auto& c : cases) EXPECT_EQ(At(caret, c.ms), c.value) << c.ms << " ms";
    EXPECT_EQ(caret.running, 1);
}

TEST_F(TimeTrackTest, LoopRestartsEveryDurationAndKeepsRunning)
{
    CTimeTrack track(0.0f, 1.0f, 1000.0f, 360.0f, kTrackLoop, 1);
    track.shape = 0; // linear
    EXPECT_FLOAT_EQ(At(track, 500), 0.5f);
    // A loop is back at its start value at each whole duration; 2250 ms is 250 ms into the third
    // pass, hence 0.25.
    EXPECT_EQ(At(track, 1000), 0.0f);
    EXPECT_FLOAT_EQ(At(track, 2250), 0.25f);
    EXPECT_EQ(track.running, 1);
}

TEST_F(TimeTrackTest, OtherRepeatModesHoldTheStartValue)
{
    // None of these values is one of the named repeat kinds; the clock is moved directly, not
    // through At, so elapsed stays untouched.
    for (int32_t mode : {3, 7, -1}) {
        CTimeTrack track(2.0f, 5.0f, 100.0f, 0.0f, mode, 1);
        clock.Advance(1234);
        EXPECT_EQ(track.GetValue(), 2.0f) << mode;
        EXPECT_EQ(track.running, 1);
    }
}

TEST_F(TimeTrackTest, ShapesBiasAndTwoSidedAtTheirKnownPoints)
{
    // A looping track lets one track be read at several points while its shape is switched between
    // reads: 500 and 1500 ms are both halfway through a pass, and 2250 ms is a quarter of the way
    // through.
    CTimeTrack track(0.0f, 1.0f, 1000.0f, 0.0f, kTrackLoop, 1);
    track.shapeParameter = 0.75f;
    track.shape = kEaseBias; // t / ((1/p - 2)(1 - t) + 1) at t = 0.5: 0.5 / (1 - 1/3) = 0.75
    EXPECT_FLOAT_EQ(At(track, 500), 0.75f);
    track.shape = kEaseGain; // symmetric about the middle
    EXPECT_FLOAT_EQ(At(track, 1500), 0.5f);
    EXPECT_FLOAT_EQ(At(track, 2250), 0.375f); // k = -1/3 at t = 0.25: 0.25 / (2/3)
}

TEST_F(TimeTrackTest, ElapsedTimeSurvivesTheTickWrap)
{
    platform::FakeClock nearWrap(0xFFFFFF00u);
    platform::ScopedService<platform::Clock> wrap{nearWrap};
    CTimeTrack track(0.0f, 1.0f, 1000.0f, 0.0f, kTrackOnce, 1);
    // The tick starts 256 below 2^32 and wraps round to 244, yet the expected 0.5 is 500 ms into
    // the 1000 ms pass.
    nearWrap.Advance(500); // past 2^32
    EXPECT_EQ(track.GetValue(), 0.5f);
    EXPECT_EQ(track.running, 1);
}

TEST_F(TimeTrackTest, PassOfNoLengthIsAlreadyOver)
{
    // With a zero or negative duration a once track is at its end value and stopped, while a loop
    // shows the end value but keeps running.
    for (float duration : {0.0f, -5.0f}) {
        CTimeTrack once(0.0f, 1.0f, duration, 0.0f, kTrackOnce, 1);
        EXPECT_EQ(once.GetValue(), 1.0f);
        EXPECT_EQ(once.running, 0);
        CTimeTrack loop(0.0f, 1.0f, duration, 0.0f, kTrackLoop, 1);
        EXPECT_EQ(loop.GetValue(), 1.0f);
        EXPECT_EQ(loop.running, 1);
    }
}

} // namespace
