/*
 * Exercises operations on a layer's tiled paint cells. Base relief runs only when every cell is
 * covered. It raises thin cells to a base thickness, less the paper grain scaled by the grain
 * strength, with the grain repeating over the layer. Wetting and drying change only existing
 * cells, compaction drops emptied tiles, and clearing removes all tiles but keeps the size. A
 * coverage mask is a small alpha image around the painted cells, with its origin in layer
 * coordinates. The navigator and test-support helpers read and write single cells or whole
 * regions.
 */
#include <memory>

#include <gtest/gtest.h>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"
#include "tests/app/paint/LayerTestDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::MakeCell;
using testsupport::MakeGrain;
using testsupport::PresentTiles;
using testsupport::PutCell;
using testsupport::RecordingDocument;

namespace {

// A null rectangle makes Fill write the value into every cell of the layer, so the whole layer
// counts as covered.
void FillLayer(CLayer& layer, const CPaintCell& value)
{
    CPaintCellNav nav(&layer.cells, nullptr);
    nav.Fill(&value);
}

} // namespace

TEST(LayerCellOps, BaseReliefNeedsFullCoverage)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(200, 10), kResultSuccess); // two tile columns
    FillLayer(layer, MakeCell(0xFF112233u, 10));
    // One cell of alpha 252 is enough to block the relief, so the thickness of 10 stays below the
    // base of 60. The next test shows that alpha 253 counts as covered.
    ASSERT_TRUE(PutCell(layer.cells, 3, 4, MakeCell(0xFC112233u, 10))); // alpha 252
    ASSERT_EQ(layer.ApplyBaseRelief(60), kResultSuccess);
    EXPECT_EQ(CellAt(layer.cells, 0, 0).thickness, 10);

    CLayer holes;
    ASSERT_EQ(holes.SetSize(200, 10), kResultSuccess);
    const gCRect left{0, 0, 128, 10};
    CPaintCellNav nav(&holes.cells, &left);
    const CPaintCell v = MakeCell(0xFFFFFFFFu);
    nav.Fill(&v); // the right tile stays absent
    // The absent right tile counts as uncovered, so no relief is applied and the white cell keeps
    // thickness 0.
    ASSERT_EQ(holes.ApplyBaseRelief(60), kResultSuccess);
    EXPECT_EQ(CellAt(holes.cells, 0, 0).thickness, 0);
}

TEST(LayerCellOps, BaseReliefWithoutGrain)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(5, 5), kResultSuccess);
    FillLayer(layer, MakeCell(0xFD000000u, 30, 0, 7, 9));
    ASSERT_TRUE(PutCell(layer.cells, 1, 1, MakeCell(0xFF000000u, 90)));
    ASSERT_EQ(layer.ApplyBaseRelief(60), kResultSuccess);
    const CPaintCell thin = CellAt(layer.cells, 0, 0);
    // Cells thinner than the base are raised to it (30 to 60) and also get shine 250, colourValue
    // 0 and full wetness; the cell at 90 already lies above the base and keeps its thickness.
    EXPECT_EQ(thin.thickness, 60);
    EXPECT_EQ(thin.shine, 250);
    EXPECT_EQ(thin.colourValue, 0);
    EXPECT_EQ(thin.wetness, 65535);
    EXPECT_EQ(CellAt(layer.cells, 1, 1).thickness, 90);
}

TEST(LayerCellOps, BaseReliefFollowsTheGrain)
{
    RecordingDocument doc(true);
    CLayer layer;
    ASSERT_EQ(layer.SetSize(6, 3), kResultSuccess);
    FillLayer(layer, MakeCell(0xFF000000u));
    // A 3 x 2 grain repeats over the 6 x 3 layer; scale 0.5 maps one grain pixel to one cell.
    layer.SetPaperTexture(MakeGrain(3, 2, [](int x, int y) { return 10 * x + 100 * y; })); // max 120
    ASSERT_EQ(layer.ApplyBaseRelief(60), kResultSuccess);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            // The expected relief is the base plus the grain maximum minus the grain under the
            // cell, wrapped by x % 3 and y % 2. At (1, 1) the grain is 110, giving 60 + 120 - 110
            // = 70.
            const int k = 10 * (x % 3) + 100 * (y % 2);
            EXPECT_EQ(CellAt(layer.cells, x, y).thickness, 60 + 120 - k) << x << "," << y; // g = 256
        }

    CLayer flat;
    ASSERT_EQ(flat.SetSize(4, 4), kResultSuccess);
    FillLayer(flat, MakeCell(0xFF000000u));
    flat.SetGrainStrength(0.0f);
    flat.SetPaperTexture(MakeGrain(2, 2, [](int x, int) { return 200 * x; }));
    ASSERT_EQ(flat.ApplyBaseRelief(60), kResultSuccess);
    // Grain strength 0 cancels the grain, so the cell gets exactly the base 60 even though the
    // grain varies.
    EXPECT_EQ(CellAt(flat.cells, 1, 1).thickness, 60);

    CLayer inverted;
    ASSERT_EQ(inverted.SetSize(2, 1), kResultSuccess);
    FillLayer(inverted, MakeCell(0xFF000000u));
    inverted.SetGrainStrength(-0.5f);
    inverted.SetPaperTexture(MakeGrain(2, 1, [](int x, int) { return x ? 55 : 255; }));
    ASSERT_EQ(inverted.ApplyBaseRelief(60), kResultSuccess);
    // g = -256, K = 255 - grain: relief b - (((255 - grain) x g) >> 8) = b + 255 - grain.
    EXPECT_EQ(CellAt(inverted.cells, 0, 0).thickness, 60);
    // Grain 55 gives 60 + 255 - 55 = 260; grain 255 on the first cell gives the bare base.
    EXPECT_EQ(CellAt(inverted.cells, 1, 0).thickness, 260);
}

TEST(LayerCellOps, BaseReliefWrapsATinyGrainAtHalfSize)
{
    // Grain scale 0 steps two grain pixels per cell: the position wraps within a 1 x 1 grain.
    CLayer layer;
    ASSERT_EQ(layer.SetSize(7, 3), kResultSuccess);
    FillLayer(layer, MakeCell(0xFF000000u));
    layer.SetGrainScale(0.0f);
    layer.SetPaperTexture(MakeGrain(1, 1, [](int, int) { return 40; }));
    ASSERT_EQ(layer.ApplyBaseRelief(60), kResultSuccess);
    // A single grain value makes the maximum minus the grain zero everywhere, so the far corner
    // (6, 2) gets exactly the base 60.
    EXPECT_EQ(CellAt(layer.cells, 6, 2).thickness, 60);
}

TEST(LayerCellOps, WetDryAndClear)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(10, 10), kResultSuccess);
    ASSERT_TRUE(PutCell(layer.cells, 1, 1, MakeCell(0xFF000000u)));
    ASSERT_TRUE(PutCell(layer.cells, 2, 1, MakeCell(0, 0, 5)));
    ASSERT_EQ(layer.WetAllCells(), kResultSuccess);
    EXPECT_EQ(CellAt(layer.cells, 1, 1).wetness, 65535);
    EXPECT_EQ(CellAt(layer.cells, 2, 1).wetness, 65535);
    // Wetting touches only existing cells; the blank neighbour stays blank.
    EXPECT_TRUE(CellAt(layer.cells, 3, 1).IsBlank());
    ASSERT_EQ(layer.DryAllCells(), kResultSuccess);
    EXPECT_EQ(CellAt(layer.cells, 1, 1).wetness, 0);
    EXPECT_EQ(CellAt(layer.cells, 2, 1).wetness, 0);
    // Compaction keeps only the one tile that still holds cells; ClearCells then drops every tile
    // without changing the layer size.
    ASSERT_EQ(layer.CompactCells(0, 0), kResultSuccess);
    EXPECT_EQ(PresentTiles(layer.cells), 1);
    ASSERT_EQ(layer.ClearCells(), kResultSuccess);
    EXPECT_EQ(PresentTiles(layer.cells), 0);
    EXPECT_EQ(layer.GetWidth(), 10);
}

TEST(LayerCellOps, CoverageMask)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(64, 64), kResultSuccess);
    gCPoint origin{};
    // An empty layer has nothing to cover, so no mask is created.
    EXPECT_EQ(layer.CreateCoverageMask(2, &origin), nullptr);
    ASSERT_TRUE(PutCell(layer.cells, 10, 20, MakeCell(0x7F00FF00u)));
    std::unique_ptr<CImage8> mask(layer.CreateCoverageMask(2, &origin));
    ASSERT_NE(mask, nullptr);
    // One cell at (10, 20) with margin 2 gives a 5 x 5 mask whose origin is two cells up and left,
    // (8, 18). Only the centre entry, index 2 x 5 + 2 = 12, holds the cell's alpha 0x7F.
    EXPECT_EQ(mask->width, 5);
    EXPECT_EQ(mask->height, 5);
    EXPECT_EQ(origin.x, 8);
    EXPECT_EQ(origin.y, 18);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(mask->pixels[i], i == 12 ? 0x7F : 0) << i;
}
