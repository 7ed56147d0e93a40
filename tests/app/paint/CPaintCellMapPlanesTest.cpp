/*
 * Checks the plane codec of CPaintCellMap. EstimateChannelSize predicts a plane's byte count and
 * chooses raw or run-length rows. SaveChannel writes a 16-byte header of width, height, channel
 * and packed flag, then the rows, and LoadChannel reads them back. Round trips put every channel
 * into one memory file in turn, so each load must stop exactly at the end of its own plane. Planes
 * built by hand with PlaneWriter fix the run layout and supply malformed input, which must fail
 * with kResultReadWriteFailed, and the tests check what a failed load leaves in the map.
 */
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::Describe;
using testsupport::MakeCell;
using testsupport::PaintRandom;
using testsupport::PresentTiles;
using testsupport::PutCell;
using testsupport::SameCell;

namespace {

// Copies the bytes written so far, from the start of the block up to size, so whole planes can be
// compared.
std::vector<uint8_t> Bytes(gCMemFile& f) { return std::vector<uint8_t>(f.block->data, f.block->data + f.size); }

// A plane assembled by hand.
struct PlaneWriter {
    std::vector<uint8_t> bytes;
    // Appends v as four bytes, lowest first: the layout of header fields and run counts.
    PlaneWriter& I32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // Appends the n low bytes of v, lowest first, where n is the channel's bytes per cell (1 for
    // the shine channel used below).
    PlaneWriter& Value(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // The last field is 1 for run-length rows and 0 for raw rows.
    PlaneWriter& Header(int32_t w, int32_t h, int32_t channel, int32_t packed)
    {
        return I32(uint32_t(w)).I32(uint32_t(h)).I32(uint32_t(channel)).I32(uint32_t(packed));
    }
};

// A memory stream reading a copy of bytes.
struct Reader {
    // Writes the bytes and rewinds, so a load starts at the header.
    explicit Reader(const std::vector<uint8_t>& bytes)
    {
        EXPECT_EQ(0, file.WriteBytes(bytes.data(), uint32_t(bytes.size())));
        EXPECT_EQ(0, file.Rewind());
    }
    gCMemFile file;
};

// Equal as planes keep cells: transparent colours compare equal whatever their red, green, blue.
void ExpectSamePlaneCells(CPaintCellMap& a, CPaintCellMap& b)
{
    // Sizes must match first, and the loop stops after five differing cells so that one bad load
    // does not flood the output.
    ASSERT_EQ(a.rect, b.rect);
    int32_t reported = 0;
    for (int32_t y = 0; y < a.Height() && reported < 5; ++y)
        for (int32_t x = 0; x < a.Width() && reported < 5; ++x) {
            CPaintCell ca = CellAt(a, x, y), cb = CellAt(b, x, y);
            // A run of colours whose top byte is zero keeps only its first colour, so all such
            // colours compare as equal.
            if ((ca.colour >> 24) == 0 && (cb.colour >> 24) == 0) ca.colour = cb.colour = 0;
            if (!SameCell(ca, cb)) {
                ADD_FAILURE() << "cell " << x << "," << y << ": " << Describe(ca) << " vs " << Describe(cb);
                ++reported;
            }
        }
}

TEST(CPaintCellPlaneTest, EstimateMatchesWriterAndRoundTrips)
{
    std::mt19937 rng(12345);
    const int32_t sizes[][2] = {{8, 8}, {9, 9}, {8, 300}, {300, 8}, {255, 129}, {256, 17}, {257, 300}, {131, 77}};
    for (bool dense : {false, true})
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << (dense ? " dense" : " sparse"));
            CPaintCellMap map;
            ASSERT_EQ(0, map.SetSize(size[0], size[1]));
            PaintRandom(map, rng, dense);
            gCMemFile file;
            for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
                int32_t runLength = -1;
                const uint64_t estimate = map.EstimateChannelSize(ch, &runLength);
                const int64_t before = file.GetPosition();
                // The raw flag follows the estimate's choice, so the estimate must equal what this
                // very call writes.
                ASSERT_EQ(0, map.SaveChannel(&file, ch, runLength == 0));
                EXPECT_EQ(estimate, uint64_t(file.GetPosition() - before)) << "channel " << ch;
                // A side of exactly 8 never gets run-length rows, because that choice needs both
                // sides above 8.
                if (size[0] == 8 || size[1] == 8) {
                    EXPECT_EQ(0, runLength);
                }
            }
            // Bytes after the last plane catch a loader that reads past its own plane.
            const uint8_t trailer[5] = {1, 2, 3, 4, 5};
            ASSERT_EQ(0, file.WriteBytes(trailer, 5));
            ASSERT_EQ(0, file.Rewind());
            CPaintCellMap back;
            // back starts with no size, and each load, allowed to resize, takes its size from the
            // plane header.
            for (int32_t ch = 0; ch < kCellChannelCount; ++ch) ASSERT_EQ(0, back.LoadChannel(&file, ch, true)) << ch;
            EXPECT_EQ(file.size - 5, file.GetPosition()); // exactly at the end of the last plane
            ExpectSamePlaneCells(map, back);
        }
}

TEST(CPaintCellPlaneTest, RandomSizesRoundTrip)
{
    std::mt19937 rng(777);
    for (int i = 0; i < 12; ++i) {
        // Sides range from 8 to 300, the sizes a plane can be loaded back from.
        const int32_t w = 8 + int32_t(rng() % 293), h = 8 + int32_t(rng() % 293);
        const bool dense = i % 2;
        SCOPED_TRACE(testing::Message() << w << "x" << h << (dense ? " dense" : " sparse"));
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(w, h));
        PaintRandom(map, rng, dense);
        gCMemFile file;
        uint64_t total = 0;
        for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
            int32_t runLength = 0;
            total += map.EstimateChannelSize(ch, &runLength);
            ASSERT_EQ(0, map.SaveChannel(&file, ch, runLength == 0));
        }
        // The five estimates together must equal the whole file, because the planes lie back to
        // back with nothing between them.
        EXPECT_EQ(total, uint64_t(file.size));
        ASSERT_EQ(0, file.Rewind());
        CPaintCellMap back;
        for (int32_t ch = 0; ch < kCellChannelCount; ++ch) ASSERT_EQ(0, back.LoadChannel(&file, ch, true));
        EXPECT_TRUE(file.IsAtEnd());
        ExpectSamePlaneCells(map, back);
    }
}

TEST(CPaintCellPlaneTest, RunFormationExample)
{
    // A B B C C D: three literals of two, 36 bytes for six cells.
    const uint32_t A = 0xFF000001u, B = 0xFF000002u, C = 0xFF000003u, D = 0xFF000004u;
    const uint32_t row[6] = {A, B, B, C, C, D};
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(6, 1));
    for (int32_t x = 0; x < 6; ++x) ASSERT_TRUE(PutCell(map, x, 0, MakeCell(row[x])));
    gCMemFile out;
    CPaintCellNav nav(&map, nullptr);
    // Only the runs of the band are written, with no header. A literal runs up to and including
    // the first cell of the next equal pair, so from A it stops at the first B and the pair B B is
    // split. Each literal is a count with the top bit set plus two 4-byte colours, 12 bytes.
    ASSERT_EQ(0, map.EncodeBand(&out, &nav, 0, 6, 0, 1, false));
    PlaneWriter expect;
    expect.I32(0x80000002u).I32(A).I32(B).I32(0x80000002u).I32(B).I32(C).I32(0x80000002u).I32(C).I32(D);
    ASSERT_EQ(36, out.size);
    EXPECT_EQ(expect.bytes, Bytes(out));

    // The counting steps on the same row.
    nav.Seek(0, 0);
    // CountRepeat counts equal cells from the seek position: A alone gives 1, B B gives 2, and the
    // last cell D gives 1.
    EXPECT_EQ(1, map.CountRepeat(&nav, 0, 6, 0));
    nav.Seek(1, 0);
    EXPECT_EQ(2, map.CountRepeat(&nav, 1, 6, 0));
    nav.Seek(0, 0);
    // From A the literal takes A and the first B, stopping where the next two cells are equal.
    EXPECT_EQ(2, map.CountLiteral(&nav, 0, 6, 0));
    nav.Seek(5, 0);
    EXPECT_EQ(1, map.CountRepeat(&nav, 5, 6, 0));
}

TEST(CPaintCellPlaneTest, SmallMapsAndDecision)
{
    // 9 x 9 empty: nine repeat runs of nine zero cells, 88 bytes.
    CPaintCellMap empty;
    ASSERT_EQ(0, empty.SetSize(9, 9));
    int32_t runLength = -1;
    // Each row is one repeat of nine zero colours, a count plus a 4-byte value, 8 bytes. Nine rows
    // plus the header give 72 + 16 = 88, below the raw 324 - 10.
    EXPECT_EQ(88u, empty.EstimateChannelSize(0, &runLength));
    EXPECT_EQ(1, runLength);
    gCMemFile file;
    ASSERT_EQ(0, empty.SaveChannel(&file, 0, false));
    PlaneWriter expect;
    expect.Header(9, 9, 0, 1);
    for (int r = 0; r < 9; ++r) expect.I32(9).I32(0);
    EXPECT_EQ(expect.bytes, Bytes(file));

    // 9 x 9 all different: 376 is not below 324 - 10: raw, 340 bytes.
    CPaintCellMap busy;
    ASSERT_EQ(0, busy.SetSize(9, 9));
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) ASSERT_TRUE(PutCell(busy, x, y, MakeCell(0xFF000000u | uint32_t(y * 9 + x))));
    // Each row is a literal of nine colours, 4 + 36 = 40 bytes, so packed is 16 + 360 = 376. Raw
    // cells take 81 x 4 = 324 bytes, and packed must be below 324 - 10 to be chosen, so raw wins:
    // 324 + 16 = 340.
    EXPECT_EQ(340u, busy.EstimateChannelSize(0, &runLength));
    EXPECT_EQ(0, runLength);

    // 8 wide: always raw.
    CPaintCellMap narrow;
    ASSERT_EQ(0, narrow.SetSize(8, 100));
    // Channel 1 has 2 bytes a cell: 1600 bytes of cells plus the 16-byte header.
    EXPECT_EQ(8u * 100 * 2 + 16, narrow.EstimateChannelSize(1, &runLength));
    EXPECT_EQ(0, runLength);
}

TEST(CPaintCellPlaneTest, TransparentRepeatTakesFirstColour)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(20, 9));
    ASSERT_TRUE(PutCell(map, 0, 0, MakeCell(0xFF000000u))); // make the tile exist
    // Every colour has a zero top byte but a different low part, so all twenty cells form one
    // repeat.
    for (int32_t x = 0; x < 20; ++x) ASSERT_TRUE(PutCell(map, x, 0, MakeCell(0x00010203u * uint32_t(x + 1) & 0x00FFFFFFu)));
    gCMemFile file;
    int32_t runLength = 0;
    (void)map.EstimateChannelSize(0, &runLength);
    // Packed is 88 bytes against 20 x 9 x 4 = 720 raw, so run-length is chosen.
    ASSERT_EQ(1, runLength);
    ASSERT_EQ(0, map.SaveChannel(&file, 0, false));
    EXPECT_EQ(16 + 9 * 8, file.size); // every row one repeat run

    CPaintCellMap back;
    ASSERT_EQ(0, back.SetSize(20, 9));
    ASSERT_TRUE(PutCell(back, 0, 0, MakeCell(0xFF000000u)));
    ASSERT_EQ(0, file.Rewind());
    ASSERT_EQ(0, back.LoadChannel(&file, 0, false));
    // The repeat stores the first cell's colour, 0x00010203 times 1, so every cell of row 0 reads
    // back that value.
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(0x00010203u, CellAt(back, x, 0).colour) << x;
}

TEST(CPaintCellPlaneTest, LoadWritesEveryCellAndKeepsTiles)
{
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(200, 20));
    ASSERT_TRUE(PutCell(map, 150, 3, MakeCell(0xFF00FF00u, 5, 6, 7, 8)));
    CPaintCellMap empty;
    ASSERT_EQ(0, empty.SetSize(200, 20));
    gCMemFile file;
    for (int32_t ch = 0; ch < kCellChannelCount; ++ch) ASSERT_EQ(0, empty.SaveChannel(&file, ch, false));
    // The plane of an absent region is the plane of the same region filled with empty cells.
    CPaintCellMap cleared;
    ASSERT_EQ(0, cleared.SetSize(200, 20));
    const CPaintCell paint = MakeCell(0xFF808080u);
    // Filling and then clearing leaves blank cells where tiles were made, and their planes must
    // match those of a map without tiles, byte for byte.
    CPaintCellNav(&cleared, nullptr).Fill(&paint);
    CPaintCellNav(&cleared, nullptr).Fill(nullptr);
    gCMemFile file2;
    for (int32_t ch = 0; ch < kCellChannelCount; ++ch) ASSERT_EQ(0, cleared.SaveChannel(&file2, ch, false));
    EXPECT_EQ(Bytes(file), Bytes(file2));

    ASSERT_EQ(0, file.Rewind());
    for (int32_t ch = 0; ch < kCellChannelCount; ++ch) ASSERT_EQ(0, map.LoadChannel(&file, ch, true));
    EXPECT_EQ(1, PresentTiles(map)); // same size: the tile stays, its cells are overwritten
    EXPECT_TRUE(CellAt(map, 150, 3).IsBlank());
}

// A valid run-length plane of the shine channel, 16 + 9 x 10 = 106 bytes: each row is a repeat of
// 4 cells of 7 and a repeat of 5 cells of 9, each run a count plus one byte.
std::vector<uint8_t> WellFormedPacked()
{
    PlaneWriter p;
    p.Header(9, 9, 3, 1);
    for (int r = 0; r < 9; ++r) p.I32(4).Value(7, 1).I32(5).Value(9, 1);
    return p.bytes;
}

TEST(CPaintCellPlaneTest, MalformedPlanes)
{
    const std::vector<uint8_t> good = WellFormedPacked();
    // Overwrites one 4-byte field at a byte offset: 0 is the width, 4 the height, 8 the channel,
    // and 21 the second run count of row 0, where 6 makes the row 4 + 6 = 10 cells long.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    // Keeps the first n bytes. Since each row is 10 bytes, 16 + 10 x 4 ends right after row four.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    PlaneWriter raw;
    raw.Header(9, 9, 3, 0);
    for (int i = 0; i < 81; ++i) raw.Value(1, 1);
    // A raw plane that lacks its last cell value.
    const std::vector<uint8_t> rawCut(raw.bytes.begin(), raw.bytes.end() - 1);
    PlaneWriter bigRun; // row 0: a repeat of 5 then a repeat of 0x7FFFFFFF: the column count must not wrap
    bigRun.Header(9, 9, 3, 1).I32(5).Value(1, 1).I32(0x7FFFFFFFu).Value(2, 1);
    for (int r = 0; r < 9; ++r) bigRun.I32(9).Value(3, 1);
    PlaneWriter bigLiteral;
    // A top bit with count 0x7FFFFFFF asks for a literal far longer than the row and than the 200
    // values that follow.
    bigLiteral.Header(9, 9, 3, 1).I32(0xFFFFFFFFu);
    for (int i = 0; i < 200; ++i) bigLiteral.Value(4, 1);
    PlaneWriter zeroRuns; // runs that cover no cell until the buffer is full: no row fits
    zeroRuns.Header(9, 9, 3, 1);
    for (int i = 0; i < 1000; ++i) zeroRuns.I32(0x80000000u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool resize;
        int32_t result;
    } cases[] = {
        {"well formed", good, true, kResultSuccess},
        {"width 7", patched(0, 7), true, kResultReadWriteFailed},
        {"height 7", patched(4, 7), true, kResultReadWriteFailed},
        {"negative width", patched(0, 0x80000000u), true, kResultReadWriteFailed},
        {"giant width", patched(0, 0x7FFFFFFFu), true, kResultReadWriteFailed},
        {"width 2^30", patched(0, 0x40000000u), true, kResultReadWriteFailed},
        {"giant height", patched(4, 0x7FFFFFFFu), true, kResultReadWriteFailed},
        {"channel differs", patched(8, 4), true, kResultReadWriteFailed},
        {"size differs without resize", patched(0, 10), false, kResultReadWriteFailed},
        {"row too long", patched(16 + 5, 6), true, kResultReadWriteFailed},
        {"run count near 2^31", bigRun.bytes, true, kResultReadWriteFailed},
        {"literal count 2^31 - 1", bigLiteral.bytes, true, kResultReadWriteFailed},
        {"zero-length runs", zeroRuns.bytes, true, kResultReadWriteFailed},
        {"cut inside last row", cut(good.size() - 1), true, kResultReadWriteFailed},
        {"cut after a row", cut(16 + 10 * 4), true, kResultReadWriteFailed},
        {"cut after header", cut(16), true, kResultReadWriteFailed},
        {"cut inside header", cut(6), true, kResultReadWriteFailed},
        {"empty stream", {}, true, kResultReadWriteFailed},
        {"raw cut", rawCut, true, kResultReadWriteFailed},
        {"raw complete", raw.bytes, true, kResultSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(9, 9));
        Reader in(c.bytes);
        // With resize false, a header size other than 9 x 9 is an error rather than a new size.
        EXPECT_EQ(c.result, map.LoadChannel(&in.file, 3, c.resize));
        EXPECT_LE(map.TileCount(), 1); // nothing outside a 9 x 9 grid
    }
}

TEST(CPaintCellPlaneTest, FailedLoadsLeaveCellsAlone)
{
    const std::vector<uint8_t> good = WellFormedPacked();
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(9, 9));
    // Shine 99 marks a cell that a failed load must not touch.
    ASSERT_TRUE(PutCell(map, 4, 4, MakeCell(0xFF123456u, 0, 0, 99)));
    std::vector<uint8_t> otherChannel = good;
    // Byte 8 is the channel field, so the plane claims channel 4 while channel 3 is asked for.
    otherChannel[8] = 4;
    {
        Reader in(otherChannel);
        EXPECT_EQ(kResultReadWriteFailed, map.LoadChannel(&in.file, 3, false));
        EXPECT_EQ(99, CellAt(map, 4, 4).shine);
    }
    {
        // With resize the size is taken first: another size leaves the map resized and empty.
        std::vector<uint8_t> bigger = otherChannel;
        // Width 12 with the wrong channel still in place.
        bigger[0] = 12;
        Reader in(bigger);
        EXPECT_EQ(kResultReadWriteFailed, map.LoadChannel(&in.file, 3, true));
        EXPECT_EQ(12, map.Width());
        EXPECT_EQ(0, PresentTiles(map));
    }
    {
        Reader in(good);
        // Back to 9 x 9, because the previous load left the map 12 wide.
        ASSERT_EQ(0, map.SetSize(9, 9));
        EXPECT_EQ(0, map.LoadChannel(&in.file, 3, false));
        // Row 8 holds cells 0 to 3 at 7 and cells 4 to 8 at 9.
        EXPECT_EQ(7, CellAt(map, 3, 8).shine);
        EXPECT_EQ(9, CellAt(map, 4, 8).shine);
        EXPECT_TRUE(in.file.IsAtEnd());
    }
}

} // namespace
