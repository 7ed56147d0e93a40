#pragma once
// CTimer marks a moment in three clocks at once (calendar seconds, the wrapping millisecond tick and
// microseconds) so that its users can measure elapsed time in the unit they need. All three come
// from the installed platform::Clock, so tests drive them with a FakeClock. The monotonic clock
// already ticks in milliseconds, so there is no timer resolution to raise while timers exist.
#include <cstdint>

#include "framework/core/gCResourceObject.h"

// The high-resolution counter in microseconds, rounded to the nearest one.
int64_t gGetMicroseconds();

// The millisecond tick of the installed clock; wraps at 2^32.
uint32_t gGetMilliseconds();

class CTimer : public gCResourceObject {
public:
    CTimer();

    // Stamps the three clocks again.
    void Reset();

    int64_t GetStartSeconds() const { return startSeconds_; }
    uint32_t GetStartMilliseconds() const { return startMilliseconds_; }
    int64_t GetStartMicroseconds() const { return startMicroseconds_; }

    // Milliseconds since the last stamp, as an unsigned difference, so a wrap of the tick between
    // the stamp and now does not matter.
    uint32_t ElapsedMilliseconds() const { return gGetMilliseconds() - startMilliseconds_; }

private:
    int64_t startSeconds_ = 0; // calendar seconds; 64 bits so the stamp survives 2038
    uint32_t startMilliseconds_ = 0;
    int64_t startMicroseconds_ = 0;
};
