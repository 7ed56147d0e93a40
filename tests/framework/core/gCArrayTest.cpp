/*
 * Tests gCArray's growth rule, capacity, and how it handles failed allocations. It also covers Add
 * and InsertAt with the array's own elements, RemoveAt bounds, copying of gCString elements and
 * the release of every block. Failing and counting allocation hooks are installed only for the
 * scope that needs them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"

namespace {

// Through the hooks these make every allocation fail, while frees still go to the default.
void* FailAlloc(size_t) { return nullptr; }
void* FailRealloc(void*, size_t) { return nullptr; }

// Counts the blocks handed out and released through the hooks.
int gLiveBlocks = 0;
void* CountingAlloc(size_t bytes)
{
    ++gLiveBlocks;
    return gDefaultAlloc(bytes);
}
// Reallocating a null block creates a new block, so only that case raises the count.
void* CountingRealloc(void* block, size_t bytes)
{
    if (!block) ++gLiveBlocks;
    return gDefaultRealloc(block, bytes);
}
void CountingFree(void* block)
{
    // Freeing null releases nothing, so it is not counted.
    if (block) --gLiveBlocks;
    gDefaultFree(block);
}

// One row of the growth table: the start, the step setting, the count reached and the capacity
// expected.
struct GrowthCase {
    const char* name;
    int32_t startCount; // reached by one SetCount from empty, so capacity == count
    int32_t growBy;
    int32_t newCount;
    int32_t expectedCapacity;
};

} // namespace

TEST(gCArray, NewArrayIsEmptyWithAutomaticStep)
{
    gCArray<int32_t> a;
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    // A step of -1 stands for the automatic growth rule.
    EXPECT_EQ(a.GrowBy(), -1);
}

TEST(gCArray, GrowthFollowsTheStepRule)
{
    // Worked rows: a full 40 grows by 40 / 4 = 10 to 50. A full 8195 grows by 2048, a quarter
    // rounded down, to 10243. At 10000 the quarter, 2500, is capped at 2048, giving 12048. Growing
    // from 10 to 30 adds 8 beyond 30, giving 38.
    const GrowthCase cases[] = {
        {"first element is exact", 0, -1, 1, 1},
        {"second add grows by 8", 1, -1, 2, 9},
        {"40 full grows by a quarter", 40, -1, 41, 50},
        {"32 full grows by 8", 32, -1, 33, 40},
        {"8195 full grows by 2048", 8195, -1, 8196, 10243},
        {"10000 full grows by the 2048 cap", 10000, -1, 10001, 12048},
        {"SetCount on empty is exact", 0, -1, 25, 25},
        {"step beyond count+step", 10, -1, 30, 38},
        {"fixed growBy", 5, 100, 6, 105},
        {"growBy 0 gives no spare room", 5, 0, 6, 6},
        {"bogus negative step gives no spare room", 5, -5, 6, 6},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCArray<int32_t> a;
        a.SetGrowBy(c.growBy);
        if (c.startCount > 0) {
            ASSERT_EQ(a.SetCount(c.startCount), kResultSuccess);
            ASSERT_EQ(a.Capacity(), c.startCount);
        }
        // Rows that grow by one use Add. All other rows use SetCount.
        if (c.newCount == c.startCount + 1) {
            EXPECT_EQ(a.Add(7), kResultSuccess);
            EXPECT_EQ(a[c.newCount - 1], 7);
        } else {
            EXPECT_EQ(a.SetCount(c.newCount), kResultSuccess);
        }
        EXPECT_EQ(a.Count(), c.newCount);
        EXPECT_EQ(a.Capacity(), c.expectedCapacity);
    }
}

TEST(gCArray, ShrinkingKeepsCapacityAndZeroReleases)
{
    gCArray<int32_t> a;
    ASSERT_EQ(a.SetCount(20), kResultSuccess);
    // Shrinking keeps the 20-element capacity. Only a count of zero frees the block.
    ASSERT_EQ(a.SetCount(4), kResultSuccess);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.Capacity(), 20);
    ASSERT_EQ(a.SetCount(0), kResultSuccess);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(gCArray, FailedGrowthLeavesTheArrayUnchanged)
{
    gCArray<int32_t> a;
    {
        gCScopedAllocHooks failing(FailAlloc, FailRealloc, gDefaultFree);
        EXPECT_EQ(a.Add(1), kResultNoMemory);
        EXPECT_EQ(a.Data(), nullptr);
        EXPECT_EQ(a.Count(), 0);
        EXPECT_EQ(a.Capacity(), 0);
    }
    // The first Add allocates exactly 1 and the second grows to 9. After nine Adds the block is
    // full, so the next Add must allocate.
    for (int32_t i = 0; i < 9; ++i) ASSERT_EQ(a.Add(i), kResultSuccess);
    int32_t* before = a.Data();
    {
        gCScopedAllocHooks failing(FailAlloc, FailRealloc, gDefaultFree);
        EXPECT_EQ(a.Add(99), kResultNoMemory);
        EXPECT_EQ(a.SetCount(100), kResultNoMemory);
    }
    // Neither failed call changed the pointer, count, capacity or elements.
    EXPECT_EQ(a.Data(), before);
    EXPECT_EQ(a.Count(), 9);
    EXPECT_EQ(a.Capacity(), 9);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(a[i], i);
}

TEST(gCArray, AddOfAnOwnElementSurvivesTheMove)
{
    gCArray<gCString> a;
    ASSERT_EQ(a.Add(gCString(u"first")), kResultSuccess); // capacity 1: the next add moves the block
    // The argument refers into the block that this Add reallocates. The copy must still read
    // "first".
    ASSERT_EQ(a.Add(a[0]), kResultSuccess);
    EXPECT_EQ(a[1].View(), u"first");
}

TEST(gCArray, InsertAtShiftsTheRestBackAndFailsWithoutChange)
{
    gCArray<gCString> a;
    ASSERT_EQ(a.InsertAt(0, gCString(u"b")), kResultSuccess);
    // The sequence is b, then b b, then b b c after inserting at index 2 (equal to the count, so
    // it appends), then b x b c.
    ASSERT_EQ(a.InsertAt(0, a[0]), kResultSuccess); // an own element, while the block moves
    ASSERT_EQ(a.InsertAt(2, gCString(u"c")), kResultSuccess);
    ASSERT_EQ(a.InsertAt(1, gCString(u"x")), kResultSuccess);
    // An index past the count, or a negative one, is refused.
    EXPECT_EQ(a.InsertAt(5, gCString(u"far")), kResultBadParameter);
    EXPECT_EQ(a.InsertAt(-1, gCString(u"far")), kResultBadParameter);
    ASSERT_EQ(a.Count(), 4);
    const char16_t* expected[] = {u"b", u"x", u"b", u"c"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(a[i].View(), expected[i]) << i;

    gCArray<int32_t> full;
    ASSERT_EQ(full.Add(7), kResultSuccess); // exact first allocation: the next insert must grow
    {
        gCScopedAllocHooks failing(FailAlloc, FailRealloc, gDefaultFree);
        // A failed insert leaves the single element in place.
        EXPECT_EQ(full.InsertAt(0, 1), kResultNoMemory);
    }
    ASSERT_EQ(full.Count(), 1);
    EXPECT_EQ(full[0], 7);
}

TEST(gCArray, RemoveAtMovesTheRestDown)
{
    gCArray<gCString> a;
    for (const char16_t* text : {u"a", u"b", u"c", u"d"}) ASSERT_EQ(a.Add(gCString(text)), kResultSuccess);
    // Removing index 1 moves "c" and "d" down one place.
    a.RemoveAt(1);
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a[0].View(), u"a");
    EXPECT_EQ(a[1].View(), u"c");
    EXPECT_EQ(a[2].View(), u"d");
    a.RemoveAt(2); // the last one
    a.RemoveAt(5); // out of range: ignored
    a.RemoveAt(-1);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a[1].View(), u"c");
}

TEST(gCArray, StringElementsStartWithoutBufferAndGetAtCopies)
{
    gCArray<gCString> a;
    ASSERT_EQ(a.Add(gCString(u"dropped.tzp")), kResultSuccess);
    // Elements created by SetCount have no buffer.
    ASSERT_EQ(a.SetCount(3), kResultSuccess);
    EXPECT_EQ(a[2].Buffer(), nullptr);

    // GetAt returns a copy with its own buffer, so changing the copy leaves the stored string
    // alone.
    gCString copy = a.GetAt(0);
    EXPECT_EQ(copy.View(), u"dropped.tzp");
    EXPECT_NE(copy.Buffer(), a[0].Buffer());
    ASSERT_EQ(copy.SetWide(u"changed"), kResultSuccess);
    EXPECT_EQ(a[0].View(), u"dropped.tzp");

    EXPECT_EQ(a.GetAt(2).View(), u"");
    EXPECT_EQ(a.GetAt(3).View(), u""); // past the end: nothing is read
}

TEST(gCArray, ReleaseReturnsEveryBlockThroughTheHooks)
{
    gLiveBlocks = 0;
    {
        gCScopedAllocHooks counting(CountingAlloc, CountingRealloc, CountingFree);
        gCArray<gCString> a;
        for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(a.Add(gCString(u"text")), kResultSuccess);
        a.RemoveAt(0);
        // After 40 adds and one removal, 39 strings remain. Shrinking to 10 destroys the other 29.
        ASSERT_EQ(a.SetCount(10), kResultSuccess); // shrinking destroys the strings beyond 10
        // The expected 11 is the array's own block plus one per remaining string.
        EXPECT_EQ(gLiveBlocks, 11);
        a.Release();
        EXPECT_EQ(a.Count(), 0);
        EXPECT_EQ(a.Capacity(), 0);
        EXPECT_EQ(a.Data(), nullptr);
        // Release returns every block through the free hook, leaving none live.
        EXPECT_EQ(gLiveBlocks, 0);
    }
}
