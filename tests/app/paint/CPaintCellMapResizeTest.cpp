/*
 * Checks CPaintCellMap::Resize. A same-size request leaves cells in place, bad parameters are
 * refused, and an offset moves painted cells into the new rectangle or drops them when they land
 * outside. Scaling a uniform map keeps it uniform. The last test sends allocations through hooks
 * that fail after a set count, tries each failure point in turn, and requires that a failed resize
 * leave the old size and cells as they were.
 */
#include <gtest/gtest.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::MakeCell;
using testsupport::PresentTiles;
using testsupport::PutCell;
using testsupport::SameCell;

namespace {

const CPaintCell kPaint = MakeCell(0xFF204060u, 12, 34, 56, 78);

// Sets only width, height and offset.
CellResizeParams Place(int32_t w, int32_t h, int32_t dx, int32_t dy)
{
    CellResizeParams p;
    p.width = w;
    p.height = h;
    p.offset = gCPoint{dx, dy};
    return p;
}

TEST(CPaintCellMapResizeTest, SameSizeAndBadSizes)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(100, 80));
    ASSERT_TRUE(PutCell(map, 3, 4, kPaint));
    // At the same size with an offset of 5, 5 the cell stays at 3, 4, so the offset is not applied
    // when the size is unchanged.
    CellResizeParams same = Place(100, 80, 5, 5);
    EXPECT_EQ(0, map.Resize(&same));
    EXPECT_TRUE(SameCell(kPaint, CellAt(map, 3, 4)));
    // Neither a negative width nor null parameters change the map's size.
    CellResizeParams negative = Place(-1, 80, 0, 0);
    EXPECT_EQ(kResultBadParameter, map.Resize(&negative));
    EXPECT_EQ(kResultBadParameter, map.Resize(nullptr));
    EXPECT_EQ(100, map.Width());
}

TEST(CPaintCellMapResizeTest, PlacingAtAnOffset)
{
    struct Case {
        const char* name;
        int32_t w, h, dx, dy;
        int32_t oldX, oldY, newX, newY; // where the painted cell goes; newX < 0: lost
    } cases[] = {
        {"shift up-left", 200, 200, -10, -10, 10, 10, 0, 0},
        {"shift down-right across tiles", 400, 300, 130, 5, 10, 10, 140, 15},
        {"grow in place", 500, 500, 0, 0, 299, 299, 299, 299},
        {"cut off", 50, 50, 0, 0, 60, 10, -1, -1},
        {"wholly outside", 310, 300, 400, 0, 10, 10, -1, -1},
        {"wholly outside above", 310, 300, 0, -400, 10, 10, -1, -1},
        {"offset near the int32 limit", 310, 300, INT32_MAX - 5, 0, 10, 10, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(300, 300));
        // A kept cell lands at old position plus offset, for example 10 + 130 = 140 and 10 + 5 =
        // 15. In the last case 10 + (INT32_MAX - 5) is beyond int32, and the cell must still count
        // as lost.
        ASSERT_TRUE(PutCell(map, c.oldX, c.oldY, kPaint));
        CellResizeParams p = Place(c.w, c.h, c.dx, c.dy);
        ASSERT_EQ(0, map.Resize(&p));
        EXPECT_EQ((gCRect{0, 0, c.w, c.h}), map.rect);
        EXPECT_EQ(1, map.valid);
        if (c.newX >= 0) {
            EXPECT_TRUE(SameCell(kPaint, CellAt(map, c.newX, c.newY)));
            EXPECT_EQ(1, PresentTiles(map));
        } else {
            EXPECT_EQ(0, PresentTiles(map));
        }
    }
}

TEST(CPaintCellMapResizeTest, ScalingResamples)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(64, 64));
    CPaintCellNav(&map, nullptr).Fill(&kPaint);
    CellResizeParams p = Place(200, 150, 0, 0);
    p.scale = 1;
    p.interpolation = 1;
    ASSERT_EQ(0, map.Resize(&p));
    EXPECT_EQ((gCRect{0, 0, 200, 150}), map.rect);
    // A uniform map stays uniform at any scale.
    EXPECT_TRUE(SameCell(kPaint, CellAt(map, 0, 0)));
    EXPECT_TRUE(SameCell(kPaint, CellAt(map, 199, 149)));
    // Four present tiles: the uniform paint reaches the whole 200 x 150 result.
    EXPECT_EQ(4, PresentTiles(map));
}

} // namespace

namespace {

// Allocations succeed until the budget is spent, then fail.
int32_t gAllocBudget = 0;
// Because of the post-decrement, a budget of n lets n calls through, with allocations and
// reallocations drawing on one count and frees never counted.
void* BudgetAlloc(size_t bytes) { return gAllocBudget-- > 0 ? gDefaultAlloc(bytes) : nullptr; }
void* BudgetRealloc(void* block, size_t bytes) { return gAllocBudget-- > 0 ? gDefaultRealloc(block, bytes) : nullptr; }

} // namespace

// Whichever allocation fails, a failed resize leaves the map with its size and cells: the new map
// takes the old one's place only once it is complete.
TEST(CPaintCellMapResizeTest, FailedResizeKeepsTheMap)
{
    bool succeeded = false;
    // Raises the budget by one each pass, so each pass fails a later allocation than the last,
    // until a resize completes.
    for (int32_t budget = 0; budget < 64 && !succeeded; ++budget) {
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(300, 200));
        ASSERT_TRUE(PutCell(map, 5, 6, kPaint));
        ASSERT_TRUE(PutCell(map, 290, 190, kPaint));
        const CellResizeParams p = Place(700, 500, 10, 10);
        int32_t rc = 0;
        {
            // The hooks live only for the Resize call, so SetSize and PutCell above use the normal
            // allocator.
            gAllocBudget = budget;
            gCScopedAllocHooks hooks(BudgetAlloc, BudgetRealloc, gDefaultFree);
            rc = map.Resize(&p);
        }
        if (rc == kResultSuccess) {
            succeeded = true;
            // 5 + 10 and 6 + 10: the offset moved the cell.
            EXPECT_TRUE(SameCell(kPaint, CellAt(map, 15, 16)));
            continue;
        }
        EXPECT_EQ(kResultNoMemory, rc) << budget;
        EXPECT_EQ(300, map.Width()) << budget;
        EXPECT_EQ(200, map.Height()) << budget;
        EXPECT_TRUE(SameCell(kPaint, CellAt(map, 5, 6))) << budget;
        EXPECT_TRUE(SameCell(kPaint, CellAt(map, 290, 190))) << budget;
    }
    // Fails if 64 allocations were never enough, since then the success path went unchecked.
    EXPECT_TRUE(succeeded);
}
