/*
 * Checks how CLayer moves paint cells when a layer is turned, scaled, moved and flipped about the
 * canvas centre. Each destination cell centre is mapped back to the source cell containing it, and
 * that source cell is copied. The six-float record holds turns, scale, x and y offset, and x and y
 * flip flags stored as integer bits. A plain reference walk over the transformed bounds of the
 * allocated tiles gives the expected map. TransformCells must match it tile for tile and byte for
 * byte. This holds when its bands run in order, backwards or on threads, and when it writes into
 * fresh, reused or clipped maps.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"
#include "tests/support/PaintCells.h"

using namespace testsupport;

namespace {

struct Placed {
    int32_t x;
    int32_t y;
};

// One Transform call on a single painted cell. The call either moves the cell to the expected
// place or drops it from the layer.
struct TransformCase {
    const char* name;
    float record[6];
    Placed from;          // a painted cell
    Placed to;            // where it must land
    bool dropped = false; // it leaves the layer
};

class LayerTransformTest : public ::testing::Test {
protected:
    // SetUp sizes the layer to the same 200 x 100 that every test passes as the canvas, so the
    // canvas centre is (100, 50).
    void SetUp() override { ASSERT_EQ(layer.SetSize(kW, kH), kResultSuccess); }
    static constexpr int32_t kW = 200; // the tile grid is 2 x 1: transforms cross tile edges
    static constexpr int32_t kH = 100;
    CLayer layer;
};

// In the quarter-turn case, the centre of cell (110,50) is 10.5 right and 0.5 down from the canvas
// centre. Turning it gives (100 - 0.5, 50 + 10.5) = (99.5, 60.5), which lies in cell (99,60). The
// half turn sends (110.5, 51.5) to (89.5, 48.5), which lies in cell (89,48).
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
        // Frees all tiles between cases, so each case starts with only its own cell.
        layer.cells.FreeTiles();
        ASSERT_TRUE(PutCell(layer.cells, c.from.x, c.from.y, paint));
        ASSERT_EQ(layer.Transform(c.record, kW, kH), kResultSuccess);
        int32_t painted = 0;
        // Counts every non-blank cell, to prove that exactly one cell landed or that none did.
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
    // Scale 2 about x = 100 doubles each cell's distance from the centre and its width.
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
    // Halving maps destination centre 100.5 back to source x 101, which holds a. Centre 101.5 maps
    // back to 103, which holds b, and 102.5 maps to 105, which is blank. Rows work the same way,
    // so row 50 reads row 51.
    ASSERT_EQ(layer.Transform(half, kW, kH), kResultSuccess);
    EXPECT_TRUE(SameCell(CellAt(layer.cells, 100, 50), a));
    EXPECT_TRUE(SameCell(CellAt(layer.cells, 101, 50), b));
    EXPECT_TRUE(CellAt(layer.cells, 102, 50).IsBlank());
}

TEST_F(LayerTransformTest, RefusesAScaleThatIsNotAPositiveNumber)
{
    const CPaintCell paint = MakeCell(0xFF123456u);
    ASSERT_TRUE(PutCell(layer.cells, 3, 4, paint));
    // The records cover a zero, a negative and a NaN scale, a NaN turn and an infinite offset.
    const float bad[][6] = {{0.0f, 0.0f, 0, 0, 0, 0}, {0.0f, -1.0f, 0, 0, 0, 0}, {0.0f, NAN, 0, 0, 0, 0},
                            {NAN, 1.0f, 0, 0, 0, 0},  {0.0f, 1.0f, INFINITY, 0, 0, 0}};
    for (const auto& record : bad) {
        EXPECT_EQ(layer.Transform(record, kW, kH), kResultBadParameter);
        // A refused record leaves the painted cell as it was.
        EXPECT_TRUE(SameCell(CellAt(layer.cells, 3, 4), paint));
    }
}

// The transform as a plain walk: every destination cell of the area seeks its source cell through a
// navigator and writes through another, the tile made at its first non-blank cell. The fast walk must
// leave exactly this, cell for cell and tile for tile.
void ReferenceTransform(const CPaintCellMap& from, CPaintCellMap* to, const float record[6], int32_t cw, int32_t ch)
{
    const double scale = record[1];
    const int32_t w = from.rect.right;
    const int32_t h = from.rect.bottom;
    // The destination always takes the source map's size, whatever the canvas size is.
    ASSERT_EQ(to->SetSize(w, h), kResultSuccess);
    double c = 1.0, s = 0.0;
    const double quarters = double(record[0]) * 4.0;
    // Whole quarter turns take their cosines and sines from exact tables, so centres move exactly,
    // without cos and sin rounding. The 1e9 bound keeps the int64_t cast in range.
    if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
        const double kCos[4] = {1.0, 0.0, -1.0, 0.0};
        const double kSin[4] = {0.0, 1.0, 0.0, -1.0};
        // The remainder can be negative for negative turns. For example, -0.25 turns gives q = -1,
        // which becomes 3, with sine -1.
        int64_t q = int64_t(quarters) % 4;
        if (q < 0) q += 4;
        c = kCos[q];
        s = kSin[q];
    } else {
        const double a = double(record[0]) * 2.0 * 3.14159265358979323846;
        c = std::cos(a);
        s = std::sin(a);
    }
    // The flip flags are read as the raw integer bits of the floats. Any nonzero pattern mirrors
    // that axis.
    const double fx = std::bit_cast<int32_t>(record[4]) ? -1.0 : 1.0;
    const double fy = std::bit_cast<int32_t>(record[5]) ? -1.0 : 1.0;
    // The pivot is the canvas centre, which can differ from the layer's own centre.
    const double cx = cw * 0.5, cy = ch * 0.5, tx = record[2], ty = record[3];
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const int32_t columns = from.GridColumns();
    // Maps the four corners of every allocated 128-cell tile forward. The bounding box of those
    // corners limits the destination area that needs visiting.
    for (int32_t i = 0; i < from.TileCount(); ++i) {
        if (!from.tiles.data[i]) continue;
        const double x0 = double((i % columns) * 128), y0 = double((i / columns) * 128);
        for (const double px : {x0, x0 + 128})
            for (const double py : {y0, y0 + 128}) {
                const double ux = fx * (px - cx), uy = fy * (py - cy);
                const double dx = cx + tx + scale * (c * ux - s * uy);
                const double dy = cy + ty + scale * (s * ux + c * uy);
                minX = std::min(minX, dx);
                minY = std::min(minY, dy);
                maxX = std::max(maxX, dx);
                maxY = std::max(maxY, dy);
            }
    }
    // With no tiles allocated, the bounds stay inverted and the destination is left with no tiles.
    if (minX > maxX) return;
    // Pads the box by one cell on each side and clamps it to the layer. For example, minX 37.4
    // becomes 36, and maxX 80.2 becomes 82.
    const gCRect area{int32_t(std::clamp(std::floor(minX) - 1.0, 0.0, double(w))),
                      int32_t(std::clamp(std::floor(minY) - 1.0, 0.0, double(h))),
                      int32_t(std::clamp(std::ceil(maxX) + 1.0, 0.0, double(w))),
                      int32_t(std::clamp(std::ceil(maxY) + 1.0, 0.0, double(h)))};
    CPaintCellNav target(to, &area);
    CPaintCellNav source(const_cast<CPaintCellMap*>(&from), nullptr);
    // Moving one destination column changes the inverse-mapped source point by these amounts. Each
    // row is then walked from baseX and baseY by adding this step per column.
    const double stepX = fx * c / scale, stepY = fy * -s / scale;
    for (int32_t row = 0; row < target.height; ++row) {
        target.SeekRow(row);
        // The half cell added here places each sample at a destination cell centre.
        const double dy = area.top + row + 0.5 - cy - ty;
        const double dx0 = area.left + 0.5 - cx - tx;
        const double baseX = cx + fx * (c * dx0 + s * dy) / scale;
        const double baseY = cy + fy * (-s * dx0 + c * dy) / scale;
        for (int32_t col = 0; col < target.width; ++col) {
            // Flooring picks the source cell that contains the mapped centre.
            const double px = std::floor(baseX + stepX * col);
            const double py = std::floor(baseY + stepY * col);
            const CPaintCell* cell = nullptr;
            if (px >= 0.0 && py >= 0.0 && px < w && py < h) {
                source.Seek(int32_t(px), int32_t(py));
                cell = source.NextCell();
            }
            // A tile is requested only for a non-blank source cell. A null result means there is
            // no tile there, and the cell stays empty. Blank source cells are still copied into a
            // tile that already exists.
            CPaintCell* out = target.NextCellForWrite(cell && !cell->IsBlank());
            if (out && cell) *out = *cell;
        }
    }
}

// Empty when the maps hold the same tiles and, in them, the same bytes.
std::string Difference(const CPaintCellMap& a, const CPaintCellMap& b)
{
    // Maps of different size or tile count are reported before any cells are compared.
    if (!(a.rect == b.rect) || a.TileCount() != b.TileCount()) return "the maps differ in size";
    for (int32_t i = 0; i < a.TileCount(); ++i) {
        CPaintCellMap::CPaintCellTile* ta = a.tiles.data[i];
        CPaintCellMap::CPaintCellTile* tb = b.tiles.data[i];
        // Reports a tile that exists in only one of the two maps.
        if (!ta != !tb) return "tile " + std::to_string(i) + (ta ? " only in the first" : " only in the second");
        if (!ta) continue;
        CPaintCellMap::CPaintCellTileNav na(ta), nb(tb);
        // Compares all 128 x 128 cells of a tile and returns the first mismatch, with both cells
        // described.
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x)
                if (!testsupport::SameCell(*na.Cell(x, y), *nb.Cell(x, y)))
                    return "tile " + std::to_string(i) + " cell " + std::to_string(x) + "," + std::to_string(y) + ": " +
                           Describe(*na.Cell(x, y)) + " against " + Describe(*nb.Cell(x, y));
    }
    return "";
}

// Bands run last first, or each on a thread of its own: the result must not depend on it.
void RunBackwards(int32_t count, const CCellTransform::BandJob& job)
{
    // Runs the bands in reverse order, to expose any dependence on the order in which bands run.
    for (int32_t band = count - 1; band >= 0; --band) job(band);
}

void RunOnThreads(int32_t count, const CCellTransform::BandJob& job)
{
    std::vector<std::thread> threads;
    // Starts one thread per band. All threads are joined before returning, so the job captured by
    // reference stays alive throughout.
    for (int32_t band = 0; band < count; ++band) threads.emplace_back([&job, band] { job(band); });
    for (std::thread& t : threads) t.join();
}

// Stores an integer flag bit for bit in a float record slot, which is how the reference reads the
// flags back.
float Flag(int32_t on) { return std::bit_cast<float>(on); }

// Cells that decide where a destination tile starts: transparent colours (blank, but with red, green
// and blue), wetness alone (not blank, yet no paint) and now and then paint, in every source tile.
void PaintFaint(CPaintCellMap& map, std::mt19937& rng)
{
    CPaintCellNav nav(&map, nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < nav.width; ++x) {
            // Asks for a writable cell everywhere, so every source tile exists.
            CPaintCell* c = nav.NextCellForWrite(true);
            if (!c) continue;
            const uint32_t r = uint32_t(rng());
            // One value in sixteen gives opaque paint, and three give the wetness-only cell. The
            // remaining twelve give a colour whose alpha byte is zero.
            switch (r % 16) {
            case 0: *c = testsupport::MakeCell(0xFF000000u | r, uint16_t(r >> 8)); break;
            case 1:
            case 2:
            case 3: *c = testsupport::MakeCell(0, 0, uint16_t(1 + (r >> 16))); break;
            default: *c = testsupport::MakeCell(r & 0x00FFFFFFu); break;
            }
        }
    }
}

TEST(LayerTransformCells, TheBandedWalkLeavesExactlyWhatThePlainWalkLeaves)
{
    struct Case {
        const char* name;
        int32_t width, height;  // the layer's
        int32_t canvasW, canvasH;
        float record[6];
        int32_t paint; // 0 sparse, 1 dense, 2 faint
    };
    const Case cases[] = {
        {"a small turn of a dense layer", 300, 260, 300, 260, {0.05f, 1.0f, 1.0f, 0.0f, 0, 0}, 1},
        {"a turn the other way, smaller, moved off the top left", 517, 389, 517, 389,
         {-0.3f, 0.37f, -140.25f, -90.5f, 0, 0}, 1},
        {"half-cell offsets put every centre on a cell edge", 260, 200, 260, 200, {0.0f, 1.0f, 0.5f, -0.5f, 0, 0}, 1},
        {"quarter turns with both flips", 200, 300, 201, 299, {0.75f, 1.0f, 3.0f, 7.0f, Flag(1), Flag(1)}, 1},
        {"enlarged and mirrored", 400, 300, 400, 300, {0.125f, 2.5f, -33.0f, 12.0f, Flag(1), 0}, 0},
        {"the smallest scale", 640, 480, 640, 480, {0.2f, 0.05f, 0.0f, 0.0f, 0, Flag(1)}, 1},
        {"the largest scale", 300, 300, 300, 300, {0.01f, 20.0f, 2.0f, 1.0f, 0, 0}, 1},
        {"a single row", 700, 1, 700, 1, {0.0f, 1.0f, 3.0f, 0.0f, 0, 0}, 1},
        {"a single column", 1, 500, 1, 500, {0.5f, 1.0f, 0.0f, -2.0f, 0, 0}, 1},
        {"a canvas larger than the layer", 150, 130, 900, 700, {0.1f, 1.3f, -5.0f, 4.0f, 0, 0}, 0},
        {"moved right off the layer", 256, 256, 256, 256, {0.0f, 1.0f, 1e6f, 0.0f, 0, 0}, 1},
        {"far off with a huge offset", 256, 256, 256, 256, {0.3f, 1.0f, -3e30f, 2e30f, 0, 0}, 1},
        {"sparse paint turned", 600, 520, 600, 520, {0.37f, 0.9f, 10.0f, -20.0f, 0, 0}, 0},
        {"faint cells turned", 400, 300, 400, 300, {0.08f, 1.0f, 6.0f, 3.0f, 0, 0}, 2},
        {"faint cells shrunk and flipped", 300, 300, 300, 300, {-0.2f, 0.6f, 0.0f, 0.0f, Flag(1), 0}, 2},
    };
    // One seeded generator runs across all cases. Each case gets different paint, and every run
    // repeats exactly.
    std::mt19937 rng(58);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintCellMap from;
        ASSERT_EQ(from.SetSize(c.width, c.height), kResultSuccess);
        if (c.paint == 2) PaintFaint(from, rng);
        else testsupport::PaintRandom(from, rng, c.paint == 1);

        CPaintCellMap expected;
        ReferenceTransform(from, &expected, c.record, c.canvasW, c.canvasH);

        CPaintCellMap plain, backwards, threaded;
        // With no runner passed, the bands run in their default way.
        ASSERT_EQ(CLayer::TransformCells(from, &plain, c.record, c.canvasW, c.canvasH), kResultSuccess);
        EXPECT_EQ(Difference(plain, expected), "");
        ASSERT_EQ(CLayer::TransformCells(from, &backwards, c.record, c.canvasW, c.canvasH, RunBackwards),
                  kResultSuccess);
        EXPECT_EQ(Difference(backwards, expected), "");
        ASSERT_EQ(CLayer::TransformCells(from, &threaded, c.record, c.canvasW, c.canvasH, RunOnThreads),
                  kResultSuccess);
        EXPECT_EQ(Difference(threaded, expected), "");

        // A map holding another transform's cells (its tiles reused), or only a clipped part of this
        // one, is rewritten to exactly the fresh result.
        CPaintCellMap reused;
        const float other[6] = {0.61f, 1.7f, 9.0f, -4.0f, 0, Flag(1)};
        ASSERT_EQ(CLayer::TransformCells(from, &reused, other, c.canvasW, c.canvasH), kResultSuccess);
        // Writes this transform into a map that already holds another transform's tiles.
        ASSERT_EQ(CLayer::TransformCells(from, &reused, c.record, c.canvasW, c.canvasH, RunOnThreads), kResultSuccess);
        EXPECT_EQ(Difference(reused, expected), "");
        const gCRect clip{c.width / 3, c.height / 4, c.width / 3 + 70, c.height / 4 + 50};
        // A clipped pass followed by a full pass into the same map must leave exactly the full
        // result.
        ASSERT_EQ(CLayer::TransformCells(from, &reused, c.record, c.canvasW, c.canvasH, RunBackwards, &clip),
                  kResultSuccess);
        ASSERT_EQ(CLayer::TransformCells(from, &reused, c.record, c.canvasW, c.canvasH), kResultSuccess);
        EXPECT_EQ(Difference(reused, expected), "");
    }
}

TEST(LayerTransformCells, AClippedWalkHoldsTheWholeWalksPaintInsideTheClipAndNothingElse)
{
    std::mt19937 rng(7);
    CPaintCellMap from;
    ASSERT_EQ(from.SetSize(333, 277), kResultSuccess);
    testsupport::PaintRandom(from, rng, true);
    const float record[6] = {0.07f, 1.1f, 4.5f, -3.0f, 0, 0};
    CPaintCellMap whole, clipped;
    // The whole walk serves as the reference for which cells are painted inside the clip.
    ASSERT_EQ(CLayer::TransformCells(from, &whole, record, 333, 277), kResultSuccess);
    // First the whole, then a part of it in the same map: what lies outside the part must go.
    ASSERT_EQ(CLayer::TransformCells(from, &clipped, record, 333, 277), kResultSuccess);
    const gCRect clip{100, 129, 230, 200};
    // Writes only the clipped part into a map that already holds the whole result, so everything
    // outside the clip must be cleared.
    ASSERT_EQ(CLayer::TransformCells(from, &clipped, record, 333, 277, RunOnThreads, &clip), kResultSuccess);
    int32_t painted = 0;
    for (int32_t y = 0; y < 277; ++y)
        for (int32_t x = 0; x < 333; ++x) {
            const CPaintCell got = testsupport::CellAt(clipped, x, y);
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!inside) {
                // Outside the clip, each cell must equal a default CPaintCell byte for byte.
                // Merely being blank is not enough.
                ASSERT_TRUE(testsupport::SameCell(got, CPaintCell{})) << x << "," << y;
                continue;
            }
            const CPaintCell want = testsupport::CellAt(whole, x, y);
            if (!want.IsBlank()) ++painted;
            // Inside, every painted cell is the whole walk's (a tile may start later there, which
            // only ever concerns blank cells).
            if (!want.IsBlank() || !got.IsBlank()) {
                ASSERT_TRUE(testsupport::SameCell(got, want)) << x << "," << y;
            }
        }
    // The clip covers 130 x 71 = 9230 cells. Requiring over 1000 painted cells there makes sure
    // the comparison actually looks at paint.
    EXPECT_GT(painted, 1000);
}

} // namespace
