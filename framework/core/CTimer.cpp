/*
 * Reads the installed platform clock. The free functions convert its counter and tick, and Reset
 * stamps the three start values that CTimer's getters and elapsed time read.
 */
#include "framework/core/CTimer.h"

#include <cmath>

#include "framework/platform/Clock.h"

int64_t gGetMicroseconds()
{
    platform::Clock& clock = platform::Clock::Get();
    const uint64_t frequency = clock.CounterFrequency();
    // A zero frequency gives 0 instead of dividing by zero.
    if (frequency == 0) return 0;
    return int64_t(std::nearbyint(double(clock.Counter()) * 1000000.0 / double(frequency)));
}

uint32_t gGetMilliseconds()
{
    return platform::Clock::Get().Milliseconds();
}

CTimer::CTimer()
{
    Reset();
}

void CTimer::Reset()
{
    platform::Clock& clock = platform::Clock::Get();
    startSeconds_ = clock.CalendarSeconds();
    startMilliseconds_ = clock.Milliseconds();
    startMicroseconds_ = gGetMicroseconds();
}
