/*
 * Tests CMemBlockT resizing and copying, and gCOSMemBlock's fixed view of memory it does not own.
 * Scoped allocation hooks force allocations to fail or count the frees.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gAlloc.h"

namespace {

// Through the hooks these make every allocation and reallocation fail, while frees still go to the
// default.
void* FailAlloc(size_t) { return nullptr; }
void* FailRealloc(void*, size_t) { return nullptr; }

// Counts frees made through the hook. The test that uses it resets it first.
int gFrees = 0;
void CountingFree(void* block)
{
    ++gFrees;
    gDefaultFree(block);
}

} // namespace

TEST(CMemBlockT, SetSizeZeroReleases)
{
    CMemBlockT<int> block;
    EXPECT_TRUE(block.SetSize(0, false)); // nothing held: still fine
    ASSERT_TRUE(block.SetSize(16, false));
    // Resizing to zero frees the block and leaves data null and count zero.
    EXPECT_TRUE(block.SetSize(0, true));
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.count, 0);
}

TEST(CMemBlockT, ZeroFillClearsOldContentToo)
{
    CMemBlockT<unsigned short> block;
    ASSERT_TRUE(block.SetSize(4, false));
    for (int i = 0; i < 4; ++i) block.data[i] = 0xBEEF;

    // Growing with zero fill clears all ten elements, including the four that were set to 0xBEEF.
    ASSERT_TRUE(block.SetSize(10, true));
    EXPECT_EQ(block.count, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(block.data[i], 0) << i;

    for (int i = 0; i < 10; ++i) block.data[i] = 0x1234;
    ASSERT_TRUE(block.SetSize(3, false)); // without zero fill the kept elements survive
    for (int i = 0; i < 3; ++i) EXPECT_EQ(block.data[i], 0x1234);
}

TEST(CMemBlockT, FailedResizeLeavesTheBlockUnchanged)
{
    CMemBlock block;
    // A negative size is refused.
    EXPECT_FALSE(block.SetSize(-1, false));
    {
        gCScopedAllocHooks failing(FailAlloc, FailRealloc, gDefaultFree);
        // A failed first allocation leaves the block empty.
        EXPECT_FALSE(block.SetSize(8, true));
        EXPECT_EQ(block.data, nullptr);
        EXPECT_EQ(block.count, 0);
    }
    ASSERT_TRUE(block.SetSize(8, false));
    std::memset(block.data, 0xAB, 8);
    unsigned char* before = block.data;
    {
        gCScopedAllocHooks failing(FailAlloc, FailRealloc, gDefaultFree);
        // A failed growth from 8 to 4096 keeps the old pointer, the count and the contents.
        EXPECT_FALSE(block.SetSize(4096, true));
    }
    EXPECT_EQ(block.data, before);
    EXPECT_EQ(block.count, 8);
    EXPECT_EQ(block.data[7], 0xAB);
}

TEST(CMemBlockT, CopyFromCopiesAtMostTheBlock)
{
    CMemBlockT<char> block;
    ASSERT_TRUE(block.SetSize(4, true));
    // Eight bytes are offered but only the block's four are written. The shorter copy below
    // overwrites only its own two bytes.
    block.CopyFrom("abcdefgh", 8);
    EXPECT_EQ(std::memcmp(block.data, "abcd", 4), 0);
    block.CopyFrom("xy", 2);
    EXPECT_EQ(std::memcmp(block.data, "xycd", 4), 0);
}

TEST(gCOSMemBlock, NeverGrowsAndNeverFreesBorrowedMemory)
{
    unsigned char borrowed[6] = {1, 2, 3, 4, 5, 6};
    gFrees = 0;
    {
        gCScopedAllocHooks counting(gDefaultAlloc, gDefaultRealloc, CountingFree);
        CMemBlock* block = new gCOSMemBlock(borrowed, 6);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->data, borrowed);
        EXPECT_EQ(block->count, 6);
        // The borrowed block can neither grow nor shrink to zero.
        EXPECT_FALSE(block->SetSize(12, false));
        EXPECT_FALSE(block->SetSize(0, false));
        EXPECT_EQ(block->data, borrowed);
        EXPECT_EQ(block->count, 6);
        delete block; // through the base: only the object itself is freed
    }
    // The single free is the object itself, and the borrowed bytes are unchanged.
    EXPECT_EQ(gFrees, 1);
    EXPECT_EQ(borrowed[5], 6);

    gCOSMemBlock bogus(borrowed, -3);
    // A negative count is stored as 0.
    EXPECT_EQ(bogus.count, 0);
}
