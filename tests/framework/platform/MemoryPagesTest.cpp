// Memory made present for writing keeps what it holds: whole pages inside a block that starts and ends
// mid-page, a block smaller than a page, and no block at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/platform/MemoryPages.h"

TEST(MemoryPages, PreparingForWritingKeepsTheContents)
{
    constexpr size_t kBytes = 5 * 4096 + 123;
    std::vector<uint8_t> block(kBytes);
    for (size_t i = 0; i < kBytes; ++i) block[i] = uint8_t(i * 7 + 1);
    const std::vector<uint8_t> before = block;
    struct Case {
        const char* name;
        size_t offset;
        size_t bytes;
    };
    const Case cases[] = {
        {"mid-page to mid-page", 100, kBytes - 200},
        {"less than a page", 10, 50},
        {"the whole block", 0, kBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PrepareForWriting(block.data() + c.offset, c.bytes);
        EXPECT_TRUE(block == before);
    }
    platform::PrepareForWriting(nullptr, 4096 * 4);
    platform::PrepareForWriting(block.data(), 0);
    EXPECT_TRUE(block == before);
}
