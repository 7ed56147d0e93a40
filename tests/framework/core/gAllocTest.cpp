/*
 * Tests the default allocation functions at size zero and with null input. It also checks that the
 * thin gAlloc and gFree calls go through the hooks a gCScopedAllocHooks installs, and that leaving
 * its scope restores the defaults.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/gAlloc.h"

TEST(gAlloc, DefaultAllocTurnsZeroIntoOneUsableByte)
{
    // A request for zero bytes must still return a writable block.
    auto* block = static_cast<unsigned char*>(gDefaultAlloc(0));
    ASSERT_NE(block, nullptr);
    block[0] = 0xAB; // the sanitizer objects if the block is smaller than one byte
    EXPECT_EQ(block[0], 0xAB);
    gDefaultFree(block);
}

TEST(gAlloc, DefaultReallocToZeroKeepsABlockInsteadOfFreeing)
{
    auto* block = static_cast<unsigned char*>(gDefaultAlloc(8));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 8);
    // Reallocating to zero returns a usable block rather than null, so the caller still owns
    // something to free.
    auto* smaller = static_cast<unsigned char*>(gDefaultRealloc(block, 0));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller[0], 0x5A); // the first byte survives the shrink
    smaller[0] = 1;
    gDefaultFree(smaller); // freed once here: the reallocation did not free it
}

TEST(gAlloc, ReallocOfNullAllocates)
{
    // With a null block, gDefaultRealloc behaves as an allocation.
    auto* block = static_cast<char*>(gDefaultRealloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    EXPECT_STREQ(block, "abc");
    gDefaultFree(block);
}

namespace {

// Counters for calls that pass through the hooks. The test resets them first.
int gAllocCalls = 0;
int gFreeCalls = 0;

void* CountingAlloc(size_t bytes)
{
    ++gAllocCalls;
    return gDefaultAlloc(bytes);
}
void CountingFree(void* block)
{
    ++gFreeCalls;
    gDefaultFree(block);
}

} // namespace

TEST(gAlloc, ThinCallsGoThroughTheInstalledHooksAndScopeRestoresThem)
{
    gAllocCalls = gFreeCalls = 0;
    {
        gCScopedAllocHooks hooks(CountingAlloc, gDefaultRealloc, CountingFree);
        void* block = gAlloc(16);
        ASSERT_NE(block, nullptr);
        gFree(block);
    }
    // Exactly one allocation and one free passed through the counting hooks.
    EXPECT_EQ(gAllocCalls, 1);
    EXPECT_EQ(gFreeCalls, 1);
    // Once the scope ends, each hook points at its default again.
    EXPECT_EQ(gAllocHook, &gDefaultAlloc);
    EXPECT_EQ(gReallocHook, &gDefaultRealloc);
    EXPECT_EQ(gFreeHook, &gDefaultFree);
}
