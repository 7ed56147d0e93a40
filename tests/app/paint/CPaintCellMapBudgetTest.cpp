// The tiles a piece of work may make against the memory the machine has free: a budget pays for as
// many as fit past its margin, a tile it cannot pay for is not made, and a plane read under it ends at
// that tile with the memory failure instead of walking on through every cell.
#include <gtest/gtest.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellMapBudget.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/AvailableMemory.h"
#include "tests/support/PaintCells.h"

namespace {

// What the machine has free when a budget of the default margin pays for exactly tiles tiles.
int64_t FreeForTiles(int64_t tiles)
{
    return CPaintCellMapBudget::kDefaultMargin + tiles * CPaintCellMapBudget::kTileCost;
}

TEST(CPaintCellMapBudget, PaysForWhatFitsPastTheMarginAndRefusesTheRest)
{
    const platform::ScopedAvailableMemory machine(FreeForTiles(3));
    CPaintCellMap map;
    ASSERT_EQ(map.SetSize(1024, 128), kResultSuccess);
    {
        const CPaintCellMapBudget budget;
        for (int32_t i = 0; i < 3; ++i) EXPECT_NE(map.GetTile(i, false), nullptr) << i;
        EXPECT_FALSE(budget.Exceeded());
        EXPECT_EQ(map.GetTile(3, false), nullptr);
        EXPECT_EQ(map.tiles.data[3], nullptr);
        EXPECT_TRUE(budget.Exceeded());
        // Tiles already there cost nothing more.
        EXPECT_NE(map.GetTile(0, false), nullptr);
    }
    // With no budget open every tile is paid.
    EXPECT_NE(map.GetTile(3, false), nullptr);
    EXPECT_EQ(testsupport::PresentTiles(map), 4);
}

TEST(CPaintCellMapBudget, AMarginOfAnEighthWhenThatIsMore)
{
    // A machine with much free keeps an eighth of it back.
    const int64_t plenty = int64_t(64) * CPaintCellMapBudget::kDefaultMargin;
    const platform::ScopedAvailableMemory forced(plenty);
    CPaintCellMap map;
    ASSERT_EQ(map.SetSize(128, 128), kResultSuccess);
    const CPaintCellMapBudget budget;
    EXPECT_NE(map.GetTile(0, false), nullptr);
    EXPECT_FALSE(budget.Exceeded());
    const platform::ScopedAvailableMemory none(CPaintCellMapBudget::kDefaultMargin);
    CPaintCellMap other;
    ASSERT_EQ(other.SetSize(128, 128), kResultSuccess);
    const CPaintCellMapBudget inner; // measured now: nothing past the margin
    EXPECT_EQ(other.GetTile(0, false), nullptr);
    EXPECT_TRUE(inner.Exceeded());
    EXPECT_FALSE(budget.Exceeded());
}

// A fully painted plane read under a budget for some of its tiles: 5, exactly the paid tiles made.
TEST(CPaintCellMapBudget, APlaneEndsAtTheFirstTileItCannotHave)
{
    constexpr int32_t kSide = 1000; // 8 x 8 tiles in the map, across tile edges
    CPaintCellMap source;
    ASSERT_EQ(source.SetSize(kSide, kSide), kResultSuccess);
    const CPaintCell paint = testsupport::MakeCell(0xFF204080u, 3);
    {
        CPaintCellNav nav(&source, nullptr);
        nav.Fill(&paint);
    }
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "run-length");
        gCMemFile plane;
        ASSERT_EQ(source.SaveChannel(&plane, 0, raw), kResultSuccess);
        for (int64_t paid : {int64_t(0), int64_t(5), int64_t(63), int64_t(64)}) {
            SCOPED_TRACE(paid);
            ASSERT_EQ(plane.Rewind(), kResultSuccess);
            CPaintCellMap read;
            const platform::ScopedAvailableMemory machine(FreeForTiles(paid));
            const CPaintCellMapBudget budget;
            const int32_t rc = read.LoadChannel(&plane, 0, true);
            EXPECT_EQ(testsupport::PresentTiles(read), paid);
            if (paid == 64) {
                EXPECT_EQ(rc, kResultSuccess);
                EXPECT_EQ(testsupport::CellAt(read, kSide - 1, kSide - 1).colour, paint.colour);
            } else {
                EXPECT_EQ(rc, kResultNoMemory);
                EXPECT_TRUE(budget.Exceeded());
            }
        }
    }
}

} // namespace
