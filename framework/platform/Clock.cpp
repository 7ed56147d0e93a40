#include "framework/platform/Clock.h"

#include <ctime>

namespace platform {
namespace {

class MonotonicClock final : public Clock {
public:
    uint32_t Milliseconds() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
        return uint32_t(ms); // the low 32 bits: wraps like the tick count the framework expects
    }

    uint64_t Counter() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
    }

    uint64_t CounterFrequency() override { return 1000000000u; }

    int64_t CalendarSeconds() override { return int64_t(::time(nullptr)); }

    void Sleep(uint32_t milliseconds) override
    {
        timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

} // namespace

Clock& Clock::Real()
{
    // Never destroyed: a thread still running when the program exits (the heartbeat, say) may read it.
    static MonotonicClock* clock = new MonotonicClock;
    return *clock;
}

} // namespace platform
