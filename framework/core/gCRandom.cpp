#include "framework/core/gCRandom.h"

#include "framework/platform/Clock.h"

uint32_t gCRandom::Seed()
{
    // Two draws from a scratch generator mix the seconds into both streams.
    gCRandom scratch;
    scratch.s1 = uint32_t(platform::Clock::Get().CalendarSeconds());
    scratch.s2 = 0;
    const uint32_t r1 = scratch.Next();
    const uint32_t r2 = scratch.Next();
    s1 = r2;
    s2 = r1;
    return r2;
}
