/*
 * Checks how CPaintCellMap stores cells in tiles of 128 by 128 and how CPaintCellNav reads,
 * writes, copies and blends them. Each test sizes a map with SetSize and writes single cells with
 * PutCell or regions with a navigator's Fill. It then reads which tile pointers exist through
 * PresentTiles and tiles.data. The shared rule is that only a value carrying paint creates a tile.
 * Wet-only or blank values are stored only where a tile already exists, absent tiles read as null,
 * and a tile whose pixel buffer failed to allocate behaves as absent.
 */
#include "app/paint/CPaintCellMap.h"

#include <cstring>

#include <gtest/gtest.h>

#include "app/paint/CPaintCellNav.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::Describe;
using testsupport::MakeCell;
using testsupport::PresentTiles;
using testsupport::PutCell;
using testsupport::SameCell;

namespace {

// Opaque red with every material field nonzero; the tests use it to force a tile into existence.
const CPaintCell kRed = MakeCell(0xFFFF0000u, 300, 1000, 7, 9);
// Not blank because of its wetness, but CarriesPaint is false, so it can never create a tile.
const CPaintCell kWetOnly = MakeCell(0, 0, 65535, 0, 0);

TEST(CPaintCellTest, LayoutAndTests)
{
    CPaintCell c = MakeCell(0x11223344u, 0x5566, 0x7788, 0x99, 0xAA);
    uint8_t bytes[10];
    std::memcpy(bytes, &c, 10);
    // The packed record is ten bytes with no padding: colour, thickness and wetness as
    // little-endian integers, then shine and colourValue.
    const uint8_t expect[10] = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xAA};
    EXPECT_EQ(0, std::memcmp(bytes, expect, 10));

    EXPECT_TRUE(MakeCell(0x00FFFFFFu).IsBlank()); // colour of a transparent cell does not count
    EXPECT_FALSE(MakeCell(0x00FFFFFFu).CarriesPaint());
    EXPECT_FALSE(kWetOnly.IsBlank());
    EXPECT_FALSE(kWetOnly.CarriesPaint()); // wetness alone is no paint
    // Thickness, shine and colourValue each count as paint on their own; only wetness does not.
    EXPECT_TRUE(MakeCell(0, 1).CarriesPaint());
    EXPECT_TRUE(MakeCell(0, 0, 0, 1).CarriesPaint());
    EXPECT_TRUE(MakeCell(0, 0, 0, 0, 1).CarriesPaint());
    CPaintCell d;
    d.Assign(c);
    EXPECT_TRUE(SameCell(d, c));
    d.Clear();
    EXPECT_TRUE(SameCell(d, CPaintCell{}));
}

// The column count fits width / 128 + 1 in all three cases, so 256 already gets a third column
// that no cell falls in.
TEST(CPaintCellMapTest, GridSizes)
{
    struct Case {
        int32_t width, columns;
    } cases[] = {{255, 2}, {256, 3}, {257, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(c.width, 10));
        EXPECT_EQ(1, map.valid);
        EXPECT_EQ(c.columns, map.GridColumns());
        EXPECT_EQ(c.columns * 1, map.TileCount());
        EXPECT_EQ((gCRect{0, 0, c.width, 10}), map.rect);
        // Painting every cell of the map never reaches a tile column outside it.
        CPaintCellNav nav(&map, nullptr);
        nav.Fill(&kRed);
        // Only columns holding real cells get tiles: for width 256, (255 >> 7) + 1 = 2 of the 3
        // columns.
        EXPECT_EQ(((c.width - 1) >> 7) + 1, PresentTiles(map));
        EXPECT_TRUE(SameCell(kRed, CellAt(map, c.width - 1, 9)));
    }
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(256, 1));
    ASSERT_TRUE(PutCell(map, 255, 0, kRed));
    EXPECT_NE(nullptr, map.tiles.data[1]); // x = 255 lies in column 1
    EXPECT_EQ(nullptr, map.tiles.data[2]);
    // A negative width is refused with kResultBadParameter.
    EXPECT_EQ(kResultBadParameter, map.SetSize(-1, 5));
}

TEST(CPaintCellMapTest, SetSizeKeepsCellsOnlyForTheSameSize)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(300, 300));
    ASSERT_TRUE(PutCell(map, 5, 5, kRed));
    // Repeating the same size keeps existing tiles and their cells.
    ASSERT_EQ(0, map.SetSize(300, 300));
    EXPECT_TRUE(SameCell(kRed, CellAt(map, 5, 5)));
    ASSERT_EQ(0, map.SetSize(301, 300)); // same grid, other size: cleared
    EXPECT_EQ(0, PresentTiles(map));
    EXPECT_TRUE(CellAt(map, 5, 5).IsBlank());
}

TEST(CPaintCellMapTest, OnlyPaintCreatesTiles)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(400, 200));
    // Wetness-only and empty values are dropped where no tile exists.
    EXPECT_FALSE(PutCell(map, 3, 3, kWetOnly));
    CPaintCellNav all(&map, nullptr);
    // A null fill over the whole map is the empty value and must not create tiles either.
    all.Fill(nullptr);
    all.Fill(&kWetOnly);
    EXPECT_EQ(0, PresentTiles(map));
    // Where the tile exists they are stored.
    ASSERT_TRUE(PutCell(map, 0, 0, kRed));
    EXPECT_EQ(1, PresentTiles(map));
    EXPECT_TRUE(PutCell(map, 3, 3, kWetOnly));
    EXPECT_TRUE(SameCell(kWetOnly, CellAt(map, 3, 3)));
    const gCRect r{100, 0, 200, 10}; // crosses tile 0 (present) and tile 1 (absent)
    CPaintCellNav part(&map, &r);
    part.Fill(&kWetOnly);
    EXPECT_EQ(1, PresentTiles(map));
    // (127, 9) is the last column of tile 0 and the last row of r, so the partial fill reached it.
    EXPECT_EQ(65535, CellAt(map, 127, 9).wetness);
    // (0, 0) lies left of r and keeps its red.
    EXPECT_EQ(0xFFFF0000u, CellAt(map, 0, 0).colour);
    part.Fill(nullptr); // an empty fill clears existing cells and creates nothing
    EXPECT_TRUE(CellAt(map, 100, 0).IsBlank());
    EXPECT_EQ(1, PresentTiles(map));
}

TEST(CPaintCellMapTest, NavigatorReadsAbsentTilesAsNullAndResumes)
{
    CPaintCellMap map;
    // 384 wide gives 4 tile columns; r starts 8 cells before the end of tile 0 and runs to the
    // right edge.
    ASSERT_EQ(0, map.SetSize(384, 2));
    ASSERT_TRUE(PutCell(map, 0, 1, kRed));   // tile 0
    ASSERT_TRUE(PutCell(map, 300, 1, kRed)); // tile 2; tile 1 absent
    const gCRect r{120, 1, 384, 2};
    CPaintCellNav nav(&map, &r);
    ASSERT_EQ(264, nav.width);
    // SeekRow takes a row relative to the navigator's rectangle, so row 0 here is map row 1.
    nav.SeekRow(0);
    int32_t nulls = 0, firstReal = -1;
    for (int32_t x = 120; x < 384; ++x) {
        const CPaintCell* c = nav.NextCell();
        if (!c) {
            ++nulls;
            EXPECT_TRUE(x >= 128 && x < 256) << x;
        } else {
            EXPECT_FALSE(x >= 128 && x < 256) << x;
            if (x == 300) {
                EXPECT_TRUE(SameCell(kRed, *c));
            }
            if (firstReal < 0 && x >= 256) firstReal = x;
        }
    }
    // All 128 cells of tile 1 (x 128 to 255) read as null.
    EXPECT_EQ(128, nulls);
    EXPECT_EQ(256, firstReal);
    EXPECT_EQ(0, PresentTiles(map) - 2); // reading created nothing

    // Stepping over the absent tile in one go lands on the same cell as reading through it.
    nav.SeekRow(0);
    // SkipAbsent returns how many cells it stepped over, and 0 while the current tile is present.
    EXPECT_EQ(0, nav.SkipAbsent(5)); // tile 0 is present
    for (int32_t x = 120; x < 128; ++x) ASSERT_NE(nullptr, nav.NextCell());
    EXPECT_EQ(0, nav.SkipAbsent(5)); // the row continues in the next tile
    EXPECT_EQ(nullptr, nav.NextCell()); // x = 128, absent
    // It stops at the end of the absent tile, not at the requested 1000: cells 129 to 255 are 127.
    EXPECT_EQ(127, nav.SkipAbsent(1000));
    const CPaintCell* at256 = nav.NextCell();
    ASSERT_NE(nullptr, at256);
    // Cells of one tile row sit next to each other in memory, so the pointer steps by one.
    EXPECT_EQ(at256 + 1, nav.NextCell()); // x = 257 follows

    const gCRect disjoint{500, 0, 600, 2};
    CPaintCellNav none(&map, &disjoint);
    // A rectangle outside the map leaves a negative width.
    EXPECT_LT(none.width, 0);
    const gCRect partly{-10, -10, 5, 1};
    CPaintCellNav some(&map, &partly);
    // A rectangle partly outside the map is clipped to it.
    EXPECT_EQ((gCRect{0, 0, 5, 1}), some.rect);
    EXPECT_EQ(5, some.width);
    EXPECT_EQ(1, some.height);
}

// FreeEmptyTiles frees a tile only when all its cells are blank. Alpha 0 counts as blank whatever
// the colour channels hold, and any wetness keeps the tile.
TEST(CPaintCellMapTest, FreeEmptyTiles)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(512, 128));
    // Tile 0: only transparent colours with red, green, blue: blank, freed.
    ASSERT_TRUE(PutCell(map, 0, 0, kRed));
    ASSERT_TRUE(PutCell(map, 0, 0, MakeCell(0x00FFFFFFu)));
    ASSERT_TRUE(PutCell(map, 5, 7, MakeCell(0x00123456u)));
    // Tile 1: one cell of wetness 1: kept.
    ASSERT_TRUE(PutCell(map, 130, 0, kRed));
    ASSERT_TRUE(PutCell(map, 130, 0, MakeCell(0, 0, 1)));
    // Tile 2: paint in its last cell: kept.
    ASSERT_TRUE(PutCell(map, 383, 127, kRed));
    ASSERT_EQ(3, PresentTiles(map));
    map.FreeEmptyTiles();
    EXPECT_EQ(nullptr, map.tiles.data[0]);
    EXPECT_NE(nullptr, map.tiles.data[1]);
    EXPECT_NE(nullptr, map.tiles.data[2]);
    // FreeTiles drops every tile but keeps the map valid and its size.
    map.FreeTiles();
    EXPECT_EQ(0, PresentTiles(map));
    EXPECT_EQ(1, map.valid);
    EXPECT_EQ(512, map.Width());
}

// CopyFrom replaces every tile of the destination and takes the source's rectangle. A source tile
// that exists but holds only blank cells is not copied.
TEST(CPaintCellMapTest, CopyFromKeepsOnlyTilesThatCarrySomething)
{
    CPaintCellMap src;
    ASSERT_EQ(0, src.SetSize(300, 140));
    ASSERT_TRUE(PutCell(src, 1, 1, kRed));
    ASSERT_TRUE(PutCell(src, 1, 1, CPaintCell{})); // tile 0 present but blank
    ASSERT_TRUE(PutCell(src, 200, 130, kRed));

    CPaintCellMap dst;
    ASSERT_EQ(0, dst.SetSize(300, 140));
    ASSERT_TRUE(PutCell(dst, 2, 2, kRed)); // an old tile of the same size must not survive the copy
    ASSERT_EQ(0, dst.CopyFrom(src));
    EXPECT_EQ(1, PresentTiles(dst));
    EXPECT_TRUE(CellAt(dst, 2, 2).IsBlank());
    EXPECT_TRUE(SameCell(kRed, CellAt(dst, 200, 130)));
    EXPECT_EQ(src.rect, dst.rect);

    // This map ends with one present tile whose cells are all blank, so copying it must leave dst
    // with no tiles.
    CPaintCellMap blank;
    ASSERT_EQ(0, blank.SetSize(50, 60));
    ASSERT_TRUE(PutCell(blank, 3, 3, kRed));
    blank.FreeTiles();
    ASSERT_TRUE(PutCell(blank, 3, 3, kRed));
    ASSERT_TRUE(PutCell(blank, 3, 3, CPaintCell{}));
    ASSERT_EQ(0, dst.CopyFrom(blank));
    EXPECT_EQ((gCRect{0, 0, 50, 60}), dst.rect);
    EXPECT_EQ(0, PresentTiles(dst));
}

// CopyTile checks the index against TileCount (2 here). A null source or a source without pixels
// succeeds without creating anything.
TEST(CPaintCellMapTest, CopyTileErrors)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(200, 100)); // 2 x 1 tiles
    CPaintCellMap other;
    ASSERT_EQ(0, other.SetSize(200, 100));
    ASSERT_TRUE(PutCell(other, 130, 5, kRed));
    // other's tile 1 is copied into map's tile 0 below, so cells keep their position inside the
    // tile.
    CPaintCellMap::CPaintCellTile* src = other.GetTile(1, true);
    ASSERT_NE(nullptr, src);
    CPaintCellMap::CPaintCellTile noPixels;

    struct Case {
        int32_t index;
        CPaintCellMap::CPaintCellTile* src;
        int32_t result;
        int32_t tilesAfter;
    } cases[] = {
        {-1, src, kResultBadParameter, 0},
        {2, src, kResultBadParameter, 0},
        {0, nullptr, kResultSuccess, 0},
        {0, &noPixels, kResultSuccess, 0},
        {0, src, kResultSuccess, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.result, map.CopyTile(c.index, c.src));
        EXPECT_EQ(c.tilesAfter, PresentTiles(map));
    }
    EXPECT_TRUE(SameCell(kRed, CellAt(map, 2, 5))); // tile 1's cell (130, 5) landed in tile 0
}

// Allocation failures: a tile whose buffer cannot be allocated behaves as absent.
size_t gFailBytes = 0;
// Only requests of exactly gFailBytes fail, so the tile record can still be allocated while its
// kTileBytes pixel buffer cannot.
void* FailingAlloc(size_t bytes) { return bytes == gFailBytes ? nullptr : gDefaultAlloc(bytes); }

TEST(CPaintCellMapTest, TileWithoutPixelsBehavesAsAbsent)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(100, 100));
    CPaintCellMap src;
    ASSERT_EQ(0, src.SetSize(100, 100));
    ASSERT_TRUE(PutCell(src, 1, 1, kRed));
    {
        // Set before the hooks are installed so the first tile buffer request already fails.
        gFailBytes = CPaintCellMap::kTileBytes;
        gCScopedAllocHooks hooks(FailingAlloc, gDefaultRealloc, gDefaultFree);
        EXPECT_FALSE(PutCell(map, 1, 1, kRed));
        EXPECT_EQ(1, PresentTiles(map)); // the tile exists without pixels
        // CopyFrom reports the failed buffer allocation as kResultNoMemory.
        EXPECT_EQ(kResultNoMemory, map.CopyFrom(src));
    }
    // With the default allocator back, the tile still has no pixels and reads as blank.
    EXPECT_TRUE(CellAt(map, 1, 1).IsBlank());
    map.FreeEmptyTiles(); // a tile without pixels is kept
    EXPECT_EQ(1, PresentTiles(map));
}

// ---- bulk operations ----

// Mask rule table: d and s with alpha, colour channels and material fields.
TEST(CPaintCellTileTest, BlendMaskedRules)
{
    // The rows below fit these rules. Colour channels move by floor((s - d) × m / 256). Thickness,
    // shine and colourValue use m + 1, so m = 255 copies them exactly. Wetness stays the
    // destination's unless m is 255. For example, thickness at m = 128 is 1000 + floor(2000 × 129
    // / 256) = 2007. With alpha 0 on one side, only alpha is blended and the RGB of the opaque
    // side is kept.
    const CPaintCell d = MakeCell(0xC8649632u, 1000, 500, 100, 40);
    const CPaintCell s = MakeCell(0x6432C8FAu, 3000, 9000, 200, 240);
    const CPaintCell dClear = MakeCell(0x00112233u, 1000, 500, 100, 40);
    const CPaintCell sClear = MakeCell(0x00445566u, 3000, 9000, 200, 240);
    struct Case {
        const char* name;
        CPaintCell d, s;
        uint8_t m;
        CPaintCell expect;
    } cases[] = {
        {"m0", d, s, 0, d},
        {"m255 copies all", d, s, 255, s},
        // each colour channel d + floor((s - d) x 128 / 256); materials with m + 1 = 129
        {"m128 both opaque", d, s, 128, MakeCell(0x964BAF96u, 2007, 500, 150, 140)},
        {"m254", d, s, 254, MakeCell(0x6432C7F8u, 2992, 500, 199, 239)},
        {"m128 transparent source halves alpha", d, sClear, 128,
         MakeCell(0x64649632u, 2007, 500, 150, 140)},
        {"m128 transparent destination", dClear, s, 128,
         MakeCell(0x3232C8FAu, 2007, 500, 150, 140)},
        {"m128 both transparent", dClear, sClear, 128, MakeCell(0x00112233u, 2007, 500, 150, 140)},
        {"m128 moving down floors", s, d, 128,
         MakeCell(0x964BAF96u, 1992, 9000, 149, 139)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintCellMap dm, sm;
        ASSERT_EQ(0, dm.SetSize(128, 128));
        ASSERT_EQ(0, sm.SetSize(128, 128));
        // Red goes in first so that the tile exists; a blank or wet-only value would otherwise be
        // dropped.
        ASSERT_TRUE(PutCell(dm, 0, 0, kRed)); // make both tiles exist
        ASSERT_TRUE(PutCell(sm, 0, 0, kRed));
        ASSERT_TRUE(PutCell(dm, 0, 0, c.d));
        ASSERT_TRUE(PutCell(sm, 0, 0, c.s));
        // A 1 by 1 mask limits the blend to cell (0, 0).
        CImage8 mask(1, 1);
        CImNav8 mnav(&mask, nullptr);
        mnav.Row(0)[0] = c.m;
        ASSERT_EQ(0, dm.GetTile(0, true)->BlendMasked(sm.GetTile(0, true), &mnav));
        const CPaintCell got = CellAt(dm, 0, 0);
        EXPECT_TRUE(SameCell(c.expect, got)) << Describe(c.expect) << " got " << Describe(got);
    }
}

TEST(CPaintCellTileTest, BlendMaskedArea)
{
    CPaintCellMap dm, sm;
    ASSERT_EQ(0, dm.SetSize(128, 128));
    ASSERT_EQ(0, sm.SetSize(128, 128));
    CPaintCellNav(&sm, nullptr).Fill(&kRed);
    ASSERT_TRUE(PutCell(dm, 0, 0, kRed));
    ASSERT_TRUE(PutCell(dm, 0, 0, CPaintCell{}));
    // The mask's 10 by 20 size bounds the blended area from the tile's origin.
    CImage8 mask(10, 20);
    CImNav8 mnav(&mask, nullptr);
    mnav.Fill(255);
    CPaintCellMap::CPaintCellTile* d = dm.GetTile(0, true);
    CPaintCellMap::CPaintCellTile* s = sm.GetTile(0, true);
    ASSERT_EQ(0, d->BlendMasked(s, &mnav));
    EXPECT_TRUE(SameCell(kRed, CellAt(dm, 9, 19)));
    EXPECT_TRUE(CellAt(dm, 10, 0).IsBlank()); // outside the mask: unchanged
    EXPECT_TRUE(CellAt(dm, 0, 20).IsBlank());

    // A null source, a null mask or a mask over an unallocated image all return success.
    EXPECT_EQ(0, d->BlendMasked(s, nullptr));
    EXPECT_EQ(0, d->BlendMasked(nullptr, &mnav));
    CImage8 unallocated;
    CImNav8 unlocked(&unallocated, nullptr);
    EXPECT_EQ(0, d->BlendMasked(s, &unlocked));
    CPaintCellMap::CPaintCellTile noPixels;
    // A tile without pixels on either side is reported as kResultNoMemory.
    EXPECT_EQ(kResultNoMemory, d->BlendMasked(&noPixels, &mnav));
    EXPECT_EQ(kResultNoMemory, noPixels.BlendMasked(s, &mnav));
}

TEST(CPaintCellNavTest, CopyFromCopiesTheCommonTopLeftPart)
{
    CPaintCellMap src, dst;
    ASSERT_EQ(0, src.SetSize(300, 300));
    ASSERT_EQ(0, dst.SetSize(300, 300));
    const gCRect paint{10, 10, 30, 30};
    CPaintCellNav(&src, &paint).Fill(&kRed);
    ASSERT_TRUE(PutCell(dst, 155, 150, kRed)); // inside the copy, where the source is empty
    ASSERT_TRUE(PutCell(dst, 165, 150, kRed)); // outside the common part
    // Only the common 20 by 15 part is copied, from each rectangle's top left, so dst 140 to 159
    // by 140 to 154 is written. Source x 20 to 29, rows 10 to 24, is red, giving red at dst x 140
    // to 149.
    const gCRect from{20, 10, 40, 25}; // 20 x 15: red in its left half
    const gCRect to{140, 140, 170, 200}; // 30 x 60
    CPaintCellNav s(&src, &from);
    CPaintCellNav d(&dst, &to);
    EXPECT_EQ(0, d.CopyFrom(s));
    EXPECT_TRUE(SameCell(kRed, CellAt(dst, 149, 154)));
    EXPECT_TRUE(CellAt(dst, 155, 150).IsBlank()); // overwritten by empty source cells
    EXPECT_TRUE(SameCell(kRed, CellAt(dst, 165, 150)));
    EXPECT_TRUE(CellAt(dst, 140, 155).IsBlank()); // below the 15 common rows
    // Everything written lies in the tile covering 128 to 255 in both directions.
    EXPECT_EQ(1, PresentTiles(dst));

    CPaintCellMap empty;
    ASSERT_EQ(0, empty.SetSize(300, 300));
    CPaintCellNav e(&empty, nullptr);
    CPaintCellNav whole(&src, nullptr);
    EXPECT_EQ(0, e.CopyFrom(whole));
    // The source has paint only in tile 0, so only that tile is created.
    EXPECT_EQ(1, PresentTiles(empty)); // only where the source carries paint
}

TEST(CPaintCellNavTest, CopyImageAndTileImage)
{
    CImage image(100, 100);
    CImNav inav(&image, nullptr);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) inav.Row(y)[x] = 0xFF000000u | uint32_t(y << 8 | x);
    auto pixel = [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8 | x); };

    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(300, 300));
    CPaintCellNav nav(&map, nullptr);
    ASSERT_EQ(0, nav.TileImage(inav));
    // The asserts fit pixel = (x - left0 - 1) mod 100, with left0 = (300 - 100) / 2 = 100. Cell
    // 101 takes pixel 0, cell 100 takes 99, cell 0 takes (-101 mod 100) = 99, and cell 299 takes
    // 98.
    EXPECT_EQ(pixel(0, 0), CellAt(map, 101, 101).colour);
    EXPECT_EQ(pixel(99, 99), CellAt(map, 100, 100).colour);
    EXPECT_EQ(pixel(99, 99), CellAt(map, 0, 0).colour);
    EXPECT_EQ(pixel(98, 0), CellAt(map, 299, 1).colour);
    // Tiling an image sets the colour and leaves thickness at zero.
    EXPECT_EQ(0, CellAt(map, 5, 5).thickness);

    // An image larger than the rectangle: left0 = (40 - 100) / 2 = -30; cell 0 takes pixel 29.
    CPaintCellMap small;
    ASSERT_EQ(0, small.SetSize(40, 50));
    CPaintCellNav snav(&small, nullptr);
    ASSERT_EQ(0, snav.TileImage(inav));
    EXPECT_EQ(pixel(29, 24), CellAt(small, 0, 0).colour);

    // One to one; transparent pixels create no tile.
    CImage clear(200, 10);
    CImNav cnav(&clear, nullptr);
    cnav.Fill(0x00FFFFFFu);
    cnav.Row(3)[150] = 0x80102030u;
    CPaintCellMap copy;
    ASSERT_EQ(0, copy.SetSize(300, 300));
    CPaintCellNav copyNav(&copy, nullptr);
    ASSERT_EQ(0, copyNav.CopyImage(cnav));
    EXPECT_EQ(1, PresentTiles(copy));
    EXPECT_EQ(0x80102030u, CellAt(copy, 150, 3).colour);
}

} // namespace
