/*
 * Tests CTimer stamps and the global millisecond and microsecond readings against a fake clock.
 * The clock is installed as the Clock service for each test's scope.
 */
#include <gtest/gtest.h>

#include "framework/core/CTimer.h"
#include "framework/platform/Clock.h"

namespace {

// A counter whose frequency does not divide a million, to show the rounding of the microseconds.
class OddCounterClock : public platform::FakeClock {
public:
    uint64_t Counter() override { return counter; }
    uint64_t CounterFrequency() override { return frequency; }
    // The counter and its ticks per second, both set directly by the rounding test.
    uint64_t counter = 0;
    uint64_t frequency = 3;
};

TEST(CTimer, StampsTheThreeClocksAtConstructionAndReset)
{
    platform::FakeClock clock(5000);
    clock.SetCalendarSeconds(int64_t(1) << 33); // past 2038
    clock.Advance(7);
    platform::ScopedService<platform::Clock> use(clock);

    CTimer timer;
    EXPECT_EQ(timer.GetStartSeconds(), int64_t(1) << 33);
    // The millisecond stamp is the clock's starting 5000 ms plus the 7 ms advance. The microsecond
    // stamp counts only the 7 ms advanced, giving 7000.
    EXPECT_EQ(timer.GetStartMilliseconds(), 5007u);
    EXPECT_EQ(timer.GetStartMicroseconds(), 7000);

    clock.Advance(1500);
    EXPECT_EQ(timer.ElapsedMilliseconds(), 1500u);
    EXPECT_EQ(timer.GetStartMilliseconds(), 5007u); // reading does not restamp
    clock.SetCalendarSeconds(99);
    timer.Reset();
    EXPECT_EQ(timer.GetStartSeconds(), 99);
    // After 1500 ms more, the stamps are 5007 + 1500 = 6507 ms and 1507 × 1000 = 1507000 µs.
    EXPECT_EQ(timer.GetStartMilliseconds(), 6507u);
    EXPECT_EQ(timer.GetStartMicroseconds(), 1507000);
    EXPECT_EQ(timer.ElapsedMilliseconds(), 0u);
}

TEST(CTimer, ElapsedTimeSurvivesTheWrapOfTheTick)
{
    // Starts 16 ms before the 32-bit tick wraps.
    platform::FakeClock clock(0xFFFFFFF0u);
    platform::ScopedService<platform::Clock> use(clock);
    CTimer timer;
    clock.Advance(0x30);
    // 0xFFFFFFF0 + 0x30 wraps to 0x20. The elapsed time is still 0x30 because the difference is
    // taken in unsigned 32-bit arithmetic.
    EXPECT_EQ(gGetMilliseconds(), 0x20u);
    EXPECT_EQ(timer.ElapsedMilliseconds(), 0x30u);
}

TEST(CTimer, MicrosecondsAreRoundedToTheNearest)
{
    OddCounterClock clock;
    platform::ScopedService<platform::Clock> use(clock);
    const struct {
        uint64_t counter;
        int64_t micros;
    } cases[] = {{0, 0}, {1, 333333}, {2, 666667}, {3, 1000000}, {3000000000ull, 1000000000000000}};
    for (const auto& c : cases) {
        clock.counter = c.counter;
        EXPECT_EQ(gGetMicroseconds(), c.micros) << c.counter;
    }
    clock.frequency = 0; // a broken counter gives 0, not a division by zero
    EXPECT_EQ(gGetMicroseconds(), 0);
}

} // namespace
