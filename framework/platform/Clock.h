#pragma once
// Time for the framework: a monotonic millisecond count that wraps at 2^32, a high-resolution
// counter with its frequency, and sleeping. Tests install a FakeClock to drive time by hand.
#include <cstdint>

#include "framework/platform/ServiceSlot.h"

namespace platform {

class Clock : public ServiceSlot<Clock> {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; wraps around like a 32-bit tick count.
    virtual uint32_t Milliseconds() = 0;
    // High-resolution counter ticks, and ticks per second.
    virtual uint64_t Counter() = 0;
    virtual uint64_t CounterFrequency() = 0;
    // Seconds since 1970 (calendar time), used to seed random generators.
    virtual int64_t CalendarSeconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;

    static Clock& Real();
};

// Test double: time stands still until Advance moves it; Sleep advances it.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t startMilliseconds = 0) : milliseconds_(startMilliseconds) {}

    uint32_t Milliseconds() override { return milliseconds_; }
    uint64_t Counter() override { return counter_; }
    uint64_t CounterFrequency() override { return kFrequency; }
    int64_t CalendarSeconds() override { return calendarSeconds_; }
    void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }

    void Advance(uint32_t milliseconds)
    {
        milliseconds_ += milliseconds; // wraps like the real tick count
        counter_ += uint64_t{milliseconds} * (kFrequency / 1000);
    }
    void SetCalendarSeconds(int64_t seconds) { calendarSeconds_ = seconds; }

    static constexpr uint64_t kFrequency = 1000000;

private:
    uint32_t milliseconds_ = 0;
    uint64_t counter_ = 0;
    int64_t calendarSeconds_ = 0;
};

} // namespace platform
