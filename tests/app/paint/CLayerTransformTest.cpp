#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CLayer.h"
#include "framework/core/gResult.h"
#include "tests/support/PaintCells.h"

using namespace testsupport;

namespace {

struct Placed {
    int32_t x;
    int32_t y;
};

struct TransformCase {
    const char* name;
    float record[6];
    Placed from;          // a painted cell
    Placed to;            // where it must land
    bool dropped = false; // it leaves the layer
};

class LayerTransformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(layer.SetSize(kW, kH), kResultSuccess); }
    static constexpr int32_t kW = 200; // the tile grid is 2 x 1: transforms cross tile edges
    static constexpr int32_t kH = 100;
    CLayer layer;
};

TEST_F(LayerTransformTest, MovesEachCellToWhereTheTransformTakesItsCentre)
{
    // Turned about the canvas centre (100, 50), scaled, then moved by the offset.
    const TransformCase cases[] = {
        {"identity", {0.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {7, 9}, {7, 9}},
        {"offset", {0.0f, 1.0f, 30.0f, -5.0f, 0, 0}, {7, 9}, {37, 4}},
        {"offset off the right edge", {0.0f, 1.0f, 100.0f, 0.0f, 0, 0}, {120, 60}, {0, 0}, true},
        {"offset into the next tile", {0.0f, 1.0f, 70.0f, 0.0f, 0, 0}, {120, 60}, {190, 60}},
        {"quarter turn", {0.25f, 1.0f, 0.0f, 0.0f, 0, 0}, {110, 50}, {99, 60}},
        {"half turn", {0.5f, 1.0f, 0.0f, 0.0f, 0, 0}, {110, 51}, {89, 48}},
        {"off the layer", {0.0f, 1.0f, -20.0f, 0.0f, 0, 0}, {10, 10}, {0, 0}, true},
    };
    const CPaintCell paint = MakeCell(0xFF336699u, 700, 300, 9, 77);
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        layer.cells.FreeTiles();
        ASSERT_TRUE(PutCell(layer.cells, c.from.x, c.from.y, paint));
        ASSERT_EQ(layer.Transform(c.record, kW, kH), kResultSuccess);
        int32_t painted = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) painted += !CellAt(layer.cells, x, y).IsBlank();
        if (c.dropped) {
            EXPECT_EQ(painted, 0);
            continue;
        }
        EXPECT_EQ(painted, 1);
        EXPECT_TRUE(SameCell(CellAt(layer.cells, c.to.x, c.to.y), paint))
            << Describe(CellAt(layer.cells, c.to.x, c.to.y));
    }
}

TEST_F(LayerTransformTest, ScalingTakesTheNearestCellAndLeavesUncoveredCellsEmpty)
{
    const CPaintCell a = MakeCell(0xFF0000FFu, 5);
    const CPaintCell b = MakeCell(0xFFFF0000u, 6);
    ASSERT_TRUE(PutCell(layer.cells, 100, 50, a));
    ASSERT_TRUE(PutCell(layer.cells, 101, 50, b));
    const float twice[6] = {0.0f, 2.0f, 0.0f, 0.0f, 0, 0};
    ASSERT_EQ(layer.Transform(twice, kW, kH), kResultSuccess);
    // Cell 100 covers 100..102 and cell 101 covers 102..104, two rows each.
    for (int32_t y = 50; y < 52; ++y) {
        EXPECT_TRUE(SameCell(CellAt(layer.cells, 100, y), a));
        EXPECT_TRUE(SameCell(CellAt(layer.cells, 101, y), a));
        EXPECT_TRUE(SameCell(CellAt(layer.cells, 102, y), b));
        EXPECT_TRUE(SameCell(CellAt(layer.cells, 103, y), b));
    }
    EXPECT_TRUE(CellAt(layer.cells, 104, 50).IsBlank());
    EXPECT_TRUE(CellAt(layer.cells, 100, 52).IsBlank());

    const float half[6] = {0.0f, 0.5f, 0.0f, 0.0f, 0, 0};
    ASSERT_EQ(layer.Transform(half, kW, kH), kResultSuccess);
    EXPECT_TRUE(SameCell(CellAt(layer.cells, 100, 50), a));
    EXPECT_TRUE(SameCell(CellAt(layer.cells, 101, 50), b));
    EXPECT_TRUE(CellAt(layer.cells, 102, 50).IsBlank());
}

TEST_F(LayerTransformTest, RefusesAScaleThatIsNotAPositiveNumber)
{
    const CPaintCell paint = MakeCell(0xFF123456u);
    ASSERT_TRUE(PutCell(layer.cells, 3, 4, paint));
    const float bad[][6] = {{0.0f, 0.0f, 0, 0, 0, 0}, {0.0f, -1.0f, 0, 0, 0, 0}, {0.0f, NAN, 0, 0, 0, 0},
                            {NAN, 1.0f, 0, 0, 0, 0},  {0.0f, 1.0f, INFINITY, 0, 0, 0}};
    for (const auto& record : bad) {
        EXPECT_EQ(layer.Transform(record, kW, kH), kResultBadParameter);
        EXPECT_TRUE(SameCell(CellAt(layer.cells, 3, 4), paint));
    }
}

} // namespace
