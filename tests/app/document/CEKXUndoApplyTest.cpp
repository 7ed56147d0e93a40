#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/CEKXUndoManager.h"
#include "app/paint/CPaintCellMap.h"
#include "tests/support/PaintCells.h"

using namespace testsupport;

namespace {

// A stored cell block: i32 column, i32 row, cells packed in rows as wide as the block's part of the map.
struct StoredBlock {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(CEKXUndoManager::kBlockBytes, 0);
    StoredBlock(int32_t column, int32_t row)
    {
        std::memcpy(bytes.data(), &column, 4);
        std::memcpy(bytes.data() + 4, &row, 4);
    }
    CPaintCell Cell(int32_t packedIndex) const
    {
        CPaintCell c;
        std::memcpy(&c, bytes.data() + 8 + packedIndex * 10, 10);
        return c;
    }
    void SetCell(int32_t packedIndex, const CPaintCell& c) { std::memcpy(bytes.data() + 8 + packedIndex * 10, &c, 10); }
};

class ExchangeBlockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(map.SetSize(1000, 600), 0); }
    CPaintCellMap map;
};

TEST_F(ExchangeBlockTest, TheCornerBlockExchangesItsClippedCellsPackedInShortRows)
{
    // 1000 x 600: the corner block holds 8 x 8 cells, rows of 8.
    StoredBlock block(62, 37);
    const CPaintCell stored = MakeCell(0xFF00FF00u, 1234, 4321, 7, 99);
    const CPaintCell current = MakeCell(0x80102030u, 5, 6, 7, 8);
    block.SetCell(3 * 8 + 5, stored);
    ASSERT_TRUE(PutCell(map, 997, 595, current));
    ASSERT_TRUE(PutCell(map, 999, 599, current));

    const gCRect area = CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
    EXPECT_EQ(area, (gCRect{992, 592, 1000, 600}));
    EXPECT_TRUE(SameCell(CellAt(map, 997, 595), stored)) << Describe(CellAt(map, 997, 595));
    EXPECT_TRUE(SameCell(block.Cell(3 * 8 + 5), current));
    EXPECT_TRUE(SameCell(block.Cell(7 * 8 + 7), current));
    EXPECT_TRUE(CellAt(map, 999, 599).IsBlank());
    // Nothing beyond the 64 packed cells belongs to the block.
    for (int32_t i = 64; i < 256; ++i) EXPECT_TRUE(block.Cell(i).IsBlank()) << i;
}

TEST_F(ExchangeBlockTest, MissingTilesAreMadeOnlyForStoredCellsThatHoldSomething)
{
    struct Case {
        const char* name;
        CPaintCell stored;
        int32_t tilesAfter;
    };
    const Case cases[] = {
        {"empty against no tile", CPaintCell{}, 0},
        {"transparent colour", MakeCell(0x00ABCDEFu), 1},
        {"wetness only", MakeCell(0, 0, 900), 1},
        {"paint", MakeCell(0xFF000001u, 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.FreeTiles();
        StoredBlock block(2, 1);
        block.SetCell(17, c.stored);
        const gCRect area = CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        EXPECT_EQ(area, (gCRect{32, 16, 48, 32}));
        EXPECT_EQ(PresentTiles(map), c.tilesAfter);
        EXPECT_TRUE(SameCell(CellAt(map, 33, 17), c.stored));
        EXPECT_TRUE(block.Cell(17).IsBlank());
    }
}

TEST_F(ExchangeBlockTest, BlocksOutsideTheMapChangeNothing)
{
    for (const auto& [column, row] : {std::pair{63, 0}, std::pair{0, 38}, std::pair{-1, 0}, std::pair{0, -1},
                                      std::pair{0x7FFFFFFF, 0x7FFFFFFF}}) {
        StoredBlock block(column, row);
        block.SetCell(0, MakeCell(0xFFFFFFFFu, 1));
        const std::vector<uint8_t> before = block.bytes;
        const gCRect area = CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        EXPECT_TRUE(area.left >= area.right || area.top >= area.bottom);
        EXPECT_EQ(block.bytes, before);
        EXPECT_EQ(PresentTiles(map), 0);
    }
}

TEST_F(ExchangeBlockTest, ExchangingTwiceRestoresBothSidesCellForCell)
{
    std::mt19937 rng(7);
    PaintRandom(map, rng, true);
    CPaintCellMap original;
    ASSERT_EQ(original.CopyFrom(map), 0);
    // Blocks inside, on a tile edge and in the corner, each with random stored bytes.
    for (const auto& [column, row] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{8, 8}, std::pair{62, 37}}) {
        StoredBlock block(column, row);
        for (size_t i = 8; i < block.bytes.size(); ++i) block.bytes[i] = uint8_t(rng());
        const std::vector<uint8_t> stored = block.bytes;
        (void)CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        (void)CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        const int32_t w = std::min(16, 1000 - column * 16), h = std::min(16, 600 - row * 16);
        EXPECT_EQ(0, std::memcmp(block.bytes.data(), stored.data(), size_t(8 + w * h * 10)));
    }
    for (int32_t y = 0; y < 600; y += 3)
        for (int32_t x = 0; x < 1000; x += 3)
            ASSERT_TRUE(SameCell(CellAt(map, x, y), CellAt(original, x, y))) << x << "," << y;
}

} // namespace
