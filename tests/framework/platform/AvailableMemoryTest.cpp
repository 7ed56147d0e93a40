// The memory the system says this process can still take: the kernel's MemAvailable, held to the room
// under an address-space limit.
#include <cstdlib>

#include <gtest/gtest.h>

#include "framework/platform/AvailableMemory.h"
#include "framework/platform/SanitizerBuild.h"
#include "tests/support/AddressSpaceLimit.h"

namespace {

TEST(AvailableMemory, MemAvailableIsReadInBytesFromTheKernelsText)
{
    struct Case {
        const char* name;
        const char* text;
        int64_t bytes;
    };
    const Case cases[] = {
        {"as the kernel writes it", "MemTotal:       24576000 kB\nMemFree:         1000 kB\nMemAvailable:   20000000 kB\n",
         int64_t(20000000) * 1024},
        {"first line, tabs", "MemAvailable:\t7 kB\nMemTotal: 9 kB", 7 * 1024},
        {"a key that only begins alike is not it", "MemAvailableX: 5 kB\nMemAvailable: 6 kB\n", 6 * 1024},
        {"missing", "MemTotal: 1 kB\nMemFree: 1 kB\n", -1},
        {"not a number", "MemAvailable: lots kB\n", -1},
        {"past what bytes can count", "MemAvailable: 99999999999999999999 kB\n", -1},
        {"empty", "", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ParseMemAvailable(c.text), c.bytes) << c.name;
}

TEST(AvailableMemory, TheSystemsFigureAndATestsOwn)
{
    const int64_t real = platform::AvailableMemoryBytes();
    EXPECT_GT(real, 0);
    {
        const platform::ScopedAvailableMemory forced(12345);
        EXPECT_EQ(platform::AvailableMemoryBytes(), 12345);
    }
    EXPECT_GT(platform::AvailableMemoryBytes(), 0);
}

#ifndef TINTORA_ADDRESS_SANITIZER
// Under an address-space limit the figure is no more than the room left under it, however much the
// machine has free. (The sanitizer's shadow memory cannot run under such a limit.)
int RoomUnderLimit()
{
    if (!testsupport::LimitAddressSpace(int64_t(64) << 20)) return 2;
    const int64_t room = platform::AvailableMemoryBytes();
    return room >= 0 && room <= (int64_t(64) << 20) ? 0 : 1;
}

TEST(AvailableMemory, AnAddressSpaceLimitBoundsTheFigure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RoomUnderLimit()), ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
