/*
 * Checks resampling into cell maps: ScaleFrom from another map with linear or smooth weights, and
 * ScaleImage from an image. The fixture's helpers read and write single cells through one-cell
 * navigators. The scale factor is (source size << 16) / destination size. Above 0x1FFFF a
 * destination cell is the average of its source block; otherwise four samples are blended
 * bilinearly, and transparent samples lend their neighbours' colour. The last test checks the
 * row-wise code against ReferenceCell, which applies that rule to one cell at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/gCornerColours.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "tests/support/PaintCells.h"

namespace {

using testsupport::MakeCell;

// Returns a copy so the packed field is never bound to a reference.
uint32_t Colour(const CPaintCell& c)
{
    return c.colour;
}

void ExpectCell(const CPaintCell& actual, const CPaintCell& expected, const char* what)
{
    // Fields of the packed record are copied out before gtest binds references to them.
    EXPECT_EQ(Colour(actual), Colour(expected)) << what << std::hex << " colour " << Colour(actual);
    // Widening to uint32_t also makes the 8-bit fields print as numbers, not characters.
    EXPECT_EQ(uint32_t(actual.thickness), uint32_t(expected.thickness)) << what;
    EXPECT_EQ(uint32_t(actual.wetness), uint32_t(expected.wetness)) << what;
    EXPECT_EQ(uint32_t(actual.shine), uint32_t(expected.shine)) << what;
    EXPECT_EQ(uint32_t(actual.colourValue), uint32_t(expected.colourValue)) << what;
}

class CellScaleTest : public ::testing::Test {
protected:
    static void Size(CPaintCellMap& map, int32_t w, int32_t h) { ASSERT_EQ(map.SetSize(w, h), 0); }

    // The cell is fetched for writing first and filled afterwards, so the value lands even where
    // it carries no paint. The assertion needs the navigator to hand back a cell.
    static void Put(CPaintCellMap& map, int32_t x, int32_t y, const CPaintCell& value)
    {
        const gCRect r{x, y, x + 1, y + 1};
        CPaintCellNav nav(&map, &r);
        nav.SeekRow(0);
        CPaintCell* cell = nav.NextCellForWrite(true);
        ASSERT_NE(cell, nullptr);
        *cell = value;
    }

    // An absent tile reads as the default cell.
    static CPaintCell Get(CPaintCellMap& map, int32_t x, int32_t y)
    {
        const gCRect r{x, y, x + 1, y + 1};
        CPaintCellNav nav(&map, &r);
        nav.SeekRow(0);
        const CPaintCell* cell = nav.NextCell();
        return cell ? *cell : CPaintCell{};
    }

    // The ASSERT inside this helper only leaves the helper; the calling test goes on.
    static void Scale(CPaintCellMap& src, CPaintCellMap& dst, bool linear)
    {
        CPaintCellNav from(&src, nullptr);
        CPaintCellNav to(&dst, nullptr);
        ASSERT_EQ(to.ScaleFrom(from, linear), 0);
    }

    static void ScaleImage(CImage& image, CPaintCellMap& dst)
    {
        CImNav from(&image, nullptr);
        CPaintCellNav to(&dst, nullptr);
        ASSERT_EQ(to.ScaleImage(from), 0);
    }
};

// Factor 0x10000 puts every sample on a whole cell with fraction 0, so both weightings copy
// exactly.
TEST_F(CellScaleTest, EqualSizesCopyEveryCellExactly)
{
    CPaintCellMap src;
    Size(src, 5, 3);
    const CPaintCell cells[] = {MakeCell(0xFF123456u, 700, 9, 3, 200), MakeCell(0x80FFFFFFu, 1, 65535, 255, 1),
                                MakeCell(0u, 0, 40000), MakeCell(0x01000000u)};
    for (int32_t i = 0; i < 15; ++i) Put(src, i % 5, i / 5, cells[i % 4]);
    for (bool linear : {true, false}) {
        CPaintCellMap dst;
        Size(dst, 5, 3);
        Scale(src, dst, linear);
        for (int32_t i = 0; i < 15; ++i) ExpectCell(Get(dst, i % 5, i / 5), cells[i % 4], linear ? "linear" : "smooth");
    }
}

TEST_F(CellScaleTest, HalvingAveragesTwoByTwoBlocks)
{
    // Factor 0x20000: area averaging, red and blue weighted by coverage, materials plainly averaged.
    CPaintCellMap src;
    Size(src, 2, 2);
    // The two absent cells still count in the area: thickness (400 + 0 + 0 + 0) / 4 = 100 and
    // shine 8 / 4 = 2.
    Put(src, 0, 0, MakeCell(0xFFFF0000u, 400, 100, 8, 40));
    Put(src, 1, 0, MakeCell(0x550000FFu, 0, 300));
    CPaintCellMap dst;
    Size(dst, 1, 1);
    Scale(src, dst, true);
    // alpha (255 + 85) / 4 = 85; red 255 x 255 / 340 = 191; blue 255 x 85 / 340 = 63.
    ExpectCell(Get(dst, 0, 0), MakeCell(0x55BF003Fu, 100, 100, 2, 10), "halved");
}

TEST_F(CellScaleTest, OneRedCellAmongNineAbsentOnes)
{
    // Factor 0x30000: the block of destination (42, 42) is cells 126..128 in both directions, spread
    // over four tiles of which only the one holding the red cell exists.
    CPaintCellMap src;
    Size(src, 384, 384);
    Put(src, 128, 128, MakeCell(0xFFFF0000u));
    CPaintCellMap dst;
    Size(dst, 128, 128);
    Scale(src, dst, true);
    ExpectCell(Get(dst, 42, 42), MakeCell(0x1CFF0000u), "one in nine"); // alpha 255 / 9 = 28
    // Destination 43 covers cells 129 to 131, where nothing is set, so it stays empty.
    ExpectCell(Get(dst, 43, 43), CPaintCell{}, "neighbour");

    // The same 3 by 3 block from an image averages the same way.
    CImage image(3, 3);
    ASSERT_TRUE(image.allocated);
    CImNav(&image, nullptr).Fill(0);
    CImNav(&image, nullptr).Row(1)[1] = 0xFFFF0000u;
    CPaintCellMap fromImage;
    Size(fromImage, 1, 1);
    ScaleImage(image, fromImage);
    ExpectCell(Get(fromImage, 0, 0), MakeCell(0x1CFF0000u), "image one in nine");
}

TEST_F(CellScaleTest, TwoThirdsInterpolatesAtTheHalfWay)
{
    // Factor 0x18000 is below the area threshold: destination 0 samples position 0.5 with weight
    // 128 under both weightings; destination 1 lands on the last cell.
    CPaintCellMap src;
    Size(src, 3, 1);
    Put(src, 0, 0, MakeCell(0xFF000000u, 0, 0, 0, 0));
    Put(src, 1, 0, MakeCell(0xFFFFFFFFu, 1000, 2000, 255, 100));
    Put(src, 2, 0, MakeCell(0xFF00FF00u, 7));
    for (bool linear : {true, false}) {
        CPaintCellMap dst;
        Size(dst, 2, 1);
        Scale(src, dst, linear);
        // Halfway: 0 + (255 × 128 >> 8) = 127 for each channel, and thickness 1000 × 128 >> 8 =
        // 500.
        ExpectCell(Get(dst, 0, 0), MakeCell(0xFF7F7F7Fu, 500, 1000, 127, 50), "half way");
        ExpectCell(Get(dst, 1, 0), MakeCell(0xFF00FF00u, 7), "last");
    }
}

TEST_F(CellScaleTest, FourfoldMagnificationPlacesSamples)
{
    // Factor 0x4000: destination k samples k / 4 - 0.5, so the first two cells repeat cell 0,
    // the last two repeat cell 1, and smooth weights differ from linear ones except at 0 and 0.5.
    CPaintCellMap src;
    Size(src, 2, 1);
    Put(src, 0, 0, MakeCell(0xFF000000u));
    Put(src, 1, 0, MakeCell(0xFF0000FFu));
    // Sample position p = 0x4000 × k - 0x8000. A negative p clamps to cell 0, so k = 3 has
    // fraction 0x4000. Linear weight 64 gives 255 × 64 >> 8 = 63. The smooth weight is 40, giving
    // 39; at k = 5 it is 216, giving 215.
    const uint32_t linearBlue[8] = {0, 0, 0, 63, 127, 191, 255, 255};
    const uint32_t smoothBlue[8] = {0, 0, 0, 39, 127, 215, 255, 255};
    for (bool linear : {true, false}) {
        CPaintCellMap dst;
        Size(dst, 8, 1);
        Scale(src, dst, linear);
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ(Colour(Get(dst, k, 0)), 0xFF000000u | (linear ? linearBlue : smoothBlue)[k])
                << (linear ? "linear " : "smooth ") << k;
    }

    // The same placement vertically, and for images (always linear).
    CImage image(1, 2);
    ASSERT_TRUE(image.allocated);
    CImNav(&image, nullptr).Row(0)[0] = 0xFF000000u;
    CImNav(&image, nullptr).Row(1)[0] = 0xFF0000FFu;
    CPaintCellMap column;
    Size(column, 1, 8);
    ScaleImage(image, column);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(Colour(Get(column, 0, k)), 0xFF000000u | linearBlue[k]) << "image " << k;
}

TEST_F(CellScaleTest, TransparentSamplesLendTheirNeighboursColour)
{
    // Between an opaque and an absent cell the colour stays, only alpha falls (no dark fringe); where
    // all four samples are blank nothing is written.
    CPaintCellMap src;
    Size(src, 2, 1);
    Put(src, 0, 0, MakeCell(0xFF20A0C0u));
    CPaintCellMap dst;
    Size(dst, 4, 1);
    Scale(src, dst, true);
    EXPECT_EQ(Colour(Get(dst, 1, 0)), 0xFF20A0C0u);
    // Factor 0x8000: destination 2 sits halfway, so alpha is 255 + (-255 × 128 >> 8) = 127 while
    // the colour is kept. Destination 3 has all samples on the absent cell.
    EXPECT_EQ(Colour(Get(dst, 2, 0)), 0x7F20A0C0u);
    EXPECT_EQ(Colour(Get(dst, 3, 0)), 0u);

    // Images: the four-sample rule across columns and the vertical rule in the last column.
    CImage image(2, 2);
    ASSERT_TRUE(image.allocated);
    CImNav nav(&image, nullptr);
    nav.Row(0)[0] = 0xFF20A0C0u;
    nav.Row(0)[1] = 0x00000000u;
    nav.Row(1)[0] = 0x00000000u;
    nav.Row(1)[1] = 0x00000000u;
    CPaintCellMap cells;
    Size(cells, 4, 4);
    ScaleImage(image, cells);
    EXPECT_EQ(Colour(Get(cells, 2, 0)), 0x7F20A0C0u); // across
    EXPECT_EQ(Colour(Get(cells, 0, 2)), 0x7F20A0C0u); // down the first column
    // Both weights 128: alpha 127 across, then 127 + (-127 × 128 >> 8) = 63.
    EXPECT_EQ(Colour(Get(cells, 2, 2)), 0x3F20A0C0u); // both ways
}

TEST_F(CellScaleTest, BlankResultsCreateNoTilesAndWetnessOnlyNeedsOne)
{
    // 256 x 1: tile 0 holds paint; tile 1 holds only a wet cell.
    CPaintCellMap src;
    // 256 wide gives three tile columns; x 200 lies in tile 1.
    Size(src, 256, 1);
    Put(src, 3, 0, MakeCell(0xFF102030u));
    Put(src, 200, 0, MakeCell(0u, 0, 1234));

    CPaintCellMap dst;
    Size(dst, 256, 1);
    Scale(src, dst, true);
    EXPECT_NE(dst.GetTile(0, true), nullptr);
    EXPECT_EQ(dst.GetTile(1, true), nullptr); // a wetness-only result does not make a tile

    CPaintCellMap withTile;
    Size(withTile, 256, 1);
    // This makes tile 1 of the destination exist before scaling, so the wet value from the source
    // can land there.
    Put(withTile, 250, 0, MakeCell(0xFF000001u));
    Scale(src, withTile, true);
    ExpectCell(Get(withTile, 200, 0), MakeCell(0u, 0, 1234), "wet only");
    ExpectCell(Get(withTile, 250, 0), CPaintCell{}, "overwritten by blank");
}

TEST_F(CellScaleTest, NothingHappensForEmptySizes)
{
    CPaintCellMap src;
    // A zero width is accepted by SetSize; scaling from it must leave the destination untouched.
    Size(src, 0, 4);
    CPaintCellMap dst;
    Size(dst, 4, 4);
    Put(dst, 1, 1, MakeCell(0xFF00FF00u));
    Scale(src, dst, true);
    EXPECT_EQ(Colour(Get(dst, 1, 1)), 0xFF00FF00u);

    CImage empty;
    ScaleImage(empty, dst);
    EXPECT_EQ(Colour(Get(dst, 1, 1)), 0xFF00FF00u);
}

TEST_F(CellScaleTest, WideSourcesDoNotOverflowTheFixedPoint)
{
    // 40000 x 65536 leaves 32 bits: the scale factor and the sample positions past column 32768
    // are kept in 64 bits.
    CPaintCellMap src;
    Size(src, 40000, 1);
    for (int32_t x = 39990; x < 40000; ++x) Put(src, x, 0, MakeCell(0xFFFF0000u, 9));

    CPaintCellMap interpolated; // factor 0x15555
    Size(interpolated, 30000, 1);
    // Factor (40000 << 16) / 30000 = 0x15555. Destination 29999 samples near source 39998, where
    // both neighbours are red.
    Scale(src, interpolated, true);
    ExpectCell(Get(interpolated, 29999, 0), MakeCell(0xFFFF0000u, 9), "interpolated end");
    ExpectCell(Get(interpolated, 0, 0), CPaintCell{}, "interpolated start");

    CPaintCellMap averaged; // factor 0x20000
    Size(averaged, 20000, 1);
    // With factor 0x20000, destination 19999 averages source cells 39998 and 39999.
    Scale(src, averaged, true);
    ExpectCell(Get(averaged, 19999, 0), MakeCell(0xFFFF0000u, 9), "averaged end");

    CPaintCellMap tall; // the same along rows, from an image
    Size(tall, 1, 30000);
    CImage image(1, 40000);
    ASSERT_TRUE(image.allocated);
    CImNav nav(&image, nullptr);
    nav.Fill(0);
    for (int32_t y = 39990; y < 40000; ++y) nav.Row(y)[0] = 0xFF0000FFu;
    ScaleImage(image, tall);
    EXPECT_EQ(Colour(Get(tall, 0, 29999)), 0xFF0000FFu);
    EXPECT_EQ(Colour(Get(tall, 0, 0)), 0u);
}

TEST_F(CellScaleTest, LargeBlocksAverageWithoutOverflow)
{
    // Opaque white blocks of 65536 cells (the red sum just fits 32 bits) and of 90000 (it does not).
    for (int32_t side : {256, 300}) {
        // 65536 cells × 255 × 255 = 4261478400 still fits 32 bits; 90000 cells does not.
        CImage image(side, side);
        ASSERT_TRUE(image.allocated);
        CImNav(&image, nullptr).Fill(0xFFFFFFFFu);
        CPaintCellMap one;
        Size(one, 1, 1);
        ScaleImage(image, one);
        EXPECT_EQ(Colour(Get(one, 0, 0)), 0xFFFFFFFFu) << side;
    }
}

} // namespace

namespace {

// The resampling rule cell by cell, read through single-cell navigators: what the row-wise form
// must give exactly.
int32_t RefLerp(int32_t a, int32_t b, int32_t w) { return a + (((b - a) * w) >> 8); }
// Blends each row horizontally with wx first, then the two rows vertically with wy.
int32_t RefBilinear(int32_t tl, int32_t tr, int32_t bl, int32_t br, int32_t wx, int32_t wy)
{
    return RefLerp(RefLerp(tl, tr, wx), RefLerp(bl, br, wx), wy);
}
// The linear weight is the top 8 bits of the 16-bit fraction. The smooth one is u² × (3 - 2u) in
// 16-bit fixed point, then cut to 8 bits: u = 0x4000 gives 0x1000 × 0x28000 >> 16 = 0x2800, so
// weight 40.
int32_t RefWeight(int64_t f, bool linear)
{
    const uint32_t u = uint32_t(f);
    return int32_t(linear ? u >> 8 : ((((u * u) >> 16) * (0x30000u - 2u * u)) >> 16) >> 8);
}

// Computes destination cell (j, i) of a dw by dh result, reading the source cell by cell. The rule
// is the same one the row-wise scaler must match.
CPaintCell ReferenceCell(CPaintCellMap& src, int32_t dw, int32_t dh, int32_t j, int32_t i, bool linear)
{
    const int32_t sw = src.Width(), sh = src.Height();
    auto get = [&src](int32_t x, int32_t y) {
        const gCRect r{x, y, x + 1, y + 1};
        CPaintCellNav nav(&src, &r);
        nav.SeekRow(0);
        const CPaintCell* c = nav.NextCell();
        return c ? *c : CPaintCell{};
    };
    const int64_t sx = (int64_t(sw) << 16) / dw, sy = (int64_t(sh) << 16) / dh;
    CPaintCell out;
    // A shrink of two or more in either direction switches both directions to block averaging.
    if (sx > 0x1FFFF || sy > 0x1FFFF) {
        // Block k spans source cells from f × k >> 16 up to f × (k + 1) >> 16. It always holds at
        // least one cell and is clamped to the source size.
        auto span = [](int64_t f, int32_t k, int32_t size, int32_t& lo, int32_t& hi) {
            lo = int32_t(std::min<int64_t>((f * k) >> 16, size - 1));
            hi = int32_t(std::min<int64_t>(std::max<int64_t>((f * (k + 1)) >> 16, lo + 1), size));
        };
        int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        span(sx, j, sw, x0, x1);
        span(sy, i, sh, y0, y1);
        uint64_t s[8] = {};
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const CPaintCell c = get(x, y);
                // Colour channels are weighted by alpha, so transparent cells add nothing to the
                // hue.
                const uint64_t a = c.colour >> 24;
                s[0] += a;
                s[1] += ((c.colour >> 16) & 255) * a;
                s[2] += ((c.colour >> 8) & 255) * a;
                s[3] += (c.colour & 255) * a;
                s[4] += c.thickness;
                s[5] += c.wetness;
                s[6] += c.shine;
                s[7] += c.colourValue;
            }
        // The area counts absent and transparent cells too, which lowers alpha and the material
        // means.
        const uint64_t area = uint64_t(x1 - x0) * uint64_t(y1 - y0);
        // With no alpha in the block, the colour stays zero.
        if (s[0] != 0)
            out.colour = uint32_t(((s[0] / area) & 255) << 24 | ((s[1] / s[0]) & 255) << 16 |
                                  ((s[2] / s[0]) & 255) << 8 | ((s[3] / s[0]) & 255));
        out.thickness = uint16_t(s[4] / area);
        out.wetness = uint16_t(s[5] / area);
        out.shine = uint8_t(s[6] / area);
        out.colourValue = uint8_t(s[7] / area);
        return out;
    }
    // p = f × k - (0x8000 - max(f - 0x8000, 0)). For f = 0x18000 this is f × k + 0x8000, so
    // destination 0 samples 0.5. For f = 0x4000 it is f × k - 0x8000.
    auto span = [](int64_t f, int32_t k, int32_t size, int32_t& lo, int32_t& hi, int64_t& frac) {
        const int64_t p = f * k - (0x8000 - std::max<int64_t>(f - 0x8000, 0));
        frac = p & 0xFFFF;
        lo = hi = 0;
        // A negative position leaves both samples on cell 0, so the weight has no effect.
        if (p < 0) return;
        lo = int32_t(std::min<int64_t>(p >> 16, size - 1));
        // At the last cell both samples are the same cell.
        hi = std::min(lo + 1, size - 1);
    };
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int64_t fx = 0, fy = 0;
    span(sx, j, sw, x0, x1, fx);
    span(sy, i, sh, y0, y1, fy);
    const int32_t wx = RefWeight(fx, linear), wy = RefWeight(fy, linear);
    const CPaintCell tl = get(x0, y0), tr = get(x1, y0), bl = get(x0, y1), br = get(x1, y1);
    // If all four samples are blank, the result is the default cell, matching "nothing is
    // written".
    if (tl.IsBlank() && tr.IsBlank() && bl.IsBlank() && br.IsBlank()) return out;
    uint32_t c[4] = {tl.colour, tr.colour, bl.colour, br.colour};
    // The colours go through gBorrowTransparentCorners before blending, which this reference
    // relies on for transparent samples taking a neighbour's colour. If it returns true, the
    // colour stays zero.
    if (!gBorrowTransparentCorners(c[0], c[1], c[2], c[3]))
        for (int32_t shift = 0; shift < 32; shift += 8)
            out.colour |= uint32_t(RefBilinear(int32_t((c[0] >> shift) & 255), int32_t((c[1] >> shift) & 255),
                                               int32_t((c[2] >> shift) & 255), int32_t((c[3] >> shift) & 255), wx, wy))
                          << shift;
    // Materials blend the raw samples, blank ones included.
    out.thickness = uint16_t(RefBilinear(tl.thickness, tr.thickness, bl.thickness, br.thickness, wx, wy));
    out.wetness = uint16_t(RefBilinear(tl.wetness, tr.wetness, bl.wetness, br.wetness, wx, wy));
    out.shine = uint8_t(RefBilinear(tl.shine, tr.shine, bl.shine, br.shine, wx, wy));
    out.colourValue = uint8_t(RefBilinear(tl.colourValue, tr.colourValue, bl.colourValue, br.colourValue, wx, wy));
    return out;
}

} // namespace

// Random cells (absent tiles, alpha 0 and 255, odd sizes across tile edges) resampled row by row
// agree with the rule applied cell by cell, for shrinking, magnifying and mixed directions.
TEST_F(CellScaleTest, RowWiseResamplingAgreesWithTheCellRule)
{
    CPaintCellMap src;
    // 261 by 133 gives 3 by 2 tiles, so the odd sizes cross tile edges in both directions.
    Size(src, 261, 133);
    // A fixed seed keeps the cells the same on every run.
    std::srand(11);
    auto next = [] { return uint32_t(std::rand()) ^ (uint32_t(std::rand()) << 16); };
    for (int32_t y = 0; y < 133; ++y)
        for (int32_t x = 0; x < 261; ++x) {
            // Leaving x 128 to 255 of the first tile row empty keeps tile 1 absent.
            if (x >= 128 && x < 256 && y < 128) continue; // one absent tile
            const uint32_t v = next();
            if (v % 3 == 0) continue;
            // Alpha is forced to 0 or 255 for some cells, to test both ends.
            const uint32_t alpha = v % 7 == 1 ? 0u : v % 7 == 2 ? 255u : (v >> 8) & 255u;
            Put(src, x, y, MakeCell((alpha << 24) | (next() & 0xFFFFFFu), uint16_t(v >> 5), uint16_t(v >> 11),
                                    uint8_t(v >> 17), uint8_t(v >> 23)));
        }
    struct Case {
        int32_t w, h;
    };
    // The cases cover shrinking, equal size, magnifying, and mixed directions such as 60 by 300,
    // where one axis averages and the other interpolates.
    for (const Case c : {Case{130, 66}, Case{65, 33}, Case{173, 89}, Case{261, 133}, Case{523, 267}, Case{60, 300},
                         Case{400, 40}, Case{7, 5}}) {
        for (const bool linear : {true, false}) {
            CPaintCellMap dst;
            Size(dst, c.w, c.h);
            Scale(src, dst, linear);
            // A tile comes into being at its first cell that carries paint, in writing order: the
            // values before it are dropped.
            std::vector<CPaintCell> want(size_t(c.w) * size_t(c.h));
            // Tracks, per destination tile, whether a cell carrying paint has already been written
            // in row-major order.
            std::vector<bool> made(size_t(dst.TileCount()), false);
            for (int32_t i = 0; i < c.h; ++i)
                for (int32_t j = 0; j < c.w; ++j) {
                    const CPaintCell v = ReferenceCell(src, c.w, c.h, j, i, linear);
                    // Maps the destination cell to its tile, to check which expected values are
                    // kept.
                    const size_t index = size_t(CPaintCellMap::TileIndexOf(j, i, dst.GridColumns()));
                    if (v.CarriesPaint()) made[index] = true;
                    if (made[index]) want[size_t(i) * size_t(c.w) + size_t(j)] = v;
                }
            for (int32_t i = 0; i < c.h; ++i)
                for (int32_t j = 0; j < c.w; ++j) {
                    const CPaintCell got = Get(dst, j, i);
                    const CPaintCell& expected = want[size_t(i) * size_t(c.w) + size_t(j)];
                    // Compares all ten bytes; on a mismatch it shows the fields, then stops at the
                    // first bad cell.
                    if (std::memcmp(&got, &expected, sizeof(CPaintCell)) != 0) {
                        ExpectCell(got, expected, "cell");
                        FAIL() << c.w << "x" << c.h << " linear " << linear << " at " << j << "," << i;
                    }
                }
        }
    }
}
