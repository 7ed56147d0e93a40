// The plane writer and estimate against a plain cell-by-cell coder of the same format (the straight
// path the fast codec replaced), on random and structured maps; decode round trips over odd sizes and
// absent tiles.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCMemFile.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::MakeCell;
using testsupport::PaintRandom;
using testsupport::PutCell;
using testsupport::SameCell;

namespace {

constexpr int32_t kBytes[kCellChannelCount] = {4, 2, 2, 1, 1};

uint32_t Field(const CPaintCell& c, int32_t channel)
{
    switch (channel) {
    case 0: return c.colour;
    case 1: return c.thickness;
    case 2: return c.wetness;
    case 3: return c.shine;
    default: return c.colourValue;
    }
}

void Put(std::vector<uint8_t>& out, uint32_t v, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Reference {
    std::vector<uint8_t> bytes; // the whole plane as written with the given raw flag
    uint64_t estimate = 0;
    int32_t runLength = 0;
};

// One cell at a time: rows of values, a repeat where the next cell is equal (all transparent colours
// equal), else a literal up to and including the first cell of the next equal pair.
Reference Code(CPaintCellMap& map, int32_t channel, bool raw)
{
    const int32_t w = map.Width(), h = map.Height(), bpc = kBytes[channel];
    Reference ref;
    std::vector<uint8_t> packed;
    Put(ref.bytes, uint32_t(w), 4);
    Put(ref.bytes, uint32_t(h), 4);
    Put(ref.bytes, uint32_t(channel), 4);
    Put(ref.bytes, raw ? 0 : 1, 4);
    std::vector<uint32_t> v(static_cast<size_t>(w)), key(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            v[x] = Field(CellAt(map, x, y), channel);
            key[x] = (channel == 0 && (v[x] >> 24) == 0) ? 0 : v[x];
        }
        if (raw)
            for (int32_t x = 0; x < w; ++x) Put(ref.bytes, v[x], bpc);
        for (int32_t x = 0; x < w;) {
            int32_t end = x + 1;
            while (end < w && key[end] == key[x]) ++end;
            if (end - x >= 2) {
                Put(packed, uint32_t(end - x), 4);
                Put(packed, v[x], bpc);
            } else {
                while (end < w && key[end] != key[end - 1]) ++end;
                Put(packed, uint32_t(end - x) | 0x80000000u, 4);
                for (int32_t k = x; k < end; ++k) Put(packed, v[k], bpc);
            }
            x = end;
        }
    }
    if (!raw) ref.bytes.insert(ref.bytes.end(), packed.begin(), packed.end());
    const uint64_t rawBytes = uint64_t(w) * uint64_t(h) * uint64_t(bpc);
    const uint64_t packedBytes = 16 + packed.size();
    if (w > 8 && h > 8 && packedBytes < rawBytes - 10) {
        ref.runLength = 1;
        ref.estimate = packedBytes;
    } else {
        ref.estimate = rawBytes + 16;
    }
    return ref;
}

void ExpectAgreesWithReference(CPaintCellMap& map)
{
    for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
        SCOPED_TRACE(testing::Message() << "channel " << ch);
        int32_t runLength = -1;
        const uint64_t estimate = map.EstimateChannelSize(ch, &runLength);
        const Reference packed = Code(map, ch, false);
        EXPECT_EQ(packed.estimate, estimate);
        EXPECT_EQ(packed.runLength, runLength);
        for (bool raw : {false, true}) {
            const Reference ref = raw ? Code(map, ch, true) : packed;
            gCMemFile out;
            ASSERT_EQ(0, map.SaveChannel(&out, ch, raw));
            ASSERT_EQ(ref.bytes.size(), size_t(out.size)) << "raw " << raw;
            EXPECT_EQ(0, std::memcmp(ref.bytes.data(), out.block->data, ref.bytes.size())) << "raw " << raw;

            // And back: every field of the channel as the map holds it (transparent colours as equal).
            ASSERT_EQ(0, out.Rewind());
            CPaintCellMap back;
            ASSERT_EQ(0, back.LoadChannel(&out, ch, true));
            EXPECT_TRUE(out.IsAtEnd());
            int32_t wrong = 0;
            for (int32_t y = 0; y < map.Height() && wrong < 3; ++y)
                for (int32_t x = 0; x < map.Width() && wrong < 3; ++x) {
                    uint32_t a = Field(CellAt(map, x, y), ch), b = Field(CellAt(back, x, y), ch);
                    if (ch == 0 && (a >> 24) == 0 && (b >> 24) == 0) a = b = 0;
                    if (a != b) {
                        ADD_FAILURE() << "cell " << x << "," << y << ": " << a << " vs " << b;
                        ++wrong;
                    }
                }
        }
    }
}

// Runs of every short length (1..6) of distinct and repeated values, transparent colours that differ
// only in red/green/blue, absent tiles left between painted ones, and runs across tile edges.
void PaintStructured(CPaintCellMap& map, std::mt19937& rng)
{
    const int32_t w = map.Width(), h = map.Height();
    for (int32_t y = 0; y < h; ++y) {
        if ((y / 37) % 3 == 2) continue; // whole bands without paint
        int32_t x = (y % 5) * 3;
        uint32_t serial = uint32_t(y) * 1000u;
        while (x < w) {
            const int32_t len = 1 + int32_t(rng() % 6);
            const int32_t kind = int32_t(rng() % 5);
            ++serial;
            CPaintCell c = MakeCell(0xFF000000u | serial, uint16_t(serial), uint16_t(serial * 7), uint8_t(serial),
                                    uint8_t(serial >> 3));
            for (int32_t k = 0; k < len && x < w; ++k, ++x) {
                if (x >= 128 && x < 256 && y >= 128 && y < 256) continue; // an absent tile in the middle
                CPaintCell cell = c;
                if (kind == 0) {
                    ++serial;
                    cell = MakeCell(0xFF000000u | serial, uint16_t(serial), 0, uint8_t(k), 0);
                }
                if (kind == 1) cell = MakeCell(uint32_t(rng()) & 0x00FFFFFFu, uint16_t(k / 2), 0, 0, 0);
                if (kind == 2) cell = MakeCell(0, 0, 65535, 0, 0); // wetness alone
                (void)PutCell(map, x, y, cell);
            }
        }
    }
}

TEST(CPaintCellPlaneAgreementTest, RandomMapsCodeAsTheReference)
{
    std::mt19937 rng(2024);
    const int32_t sizes[][2] = {{8, 8}, {9, 9}, {8, 40}, {40, 8}, {127, 130}, {128, 128}, {129, 257}, {301, 19},
                                {1, 1}, {0, 0}, {5, 200}};
    for (bool dense : {false, true})
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << (dense ? " dense" : " sparse"));
            CPaintCellMap map;
            ASSERT_EQ(0, map.SetSize(size[0], size[1]));
            if (size[0] >= 8 && size[1] >= 8) PaintRandom(map, rng, dense);
            if (size[0] < 8 || size[1] < 8) {
                // Too small to load back: only the bytes and the estimate are compared.
                for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
                    int32_t runLength = -1;
                    const Reference ref = Code(map, ch, true);
                    EXPECT_EQ(ref.estimate, map.EstimateChannelSize(ch, &runLength));
                    EXPECT_EQ(0, runLength);
                    gCMemFile out;
                    ASSERT_EQ(0, map.SaveChannel(&out, ch, true));
                    ASSERT_EQ(ref.bytes.size(), size_t(out.size));
                    EXPECT_EQ(0, std::memcmp(ref.bytes.data(), out.block->data, ref.bytes.size()));
                }
                continue;
            }
            ExpectAgreesWithReference(map);
        }
}

TEST(CPaintCellPlaneAgreementTest, StructuredMapsCodeAsTheReference)
{
    std::mt19937 rng(77);
    const int32_t sizes[][2] = {{9, 9}, {131, 77}, {255, 300}, {385, 129}, {400, 260}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(size[0], size[1]));
        PaintStructured(map, rng);
        ExpectAgreesWithReference(map);
    }
    // One value everywhere, and every cell different: the longest repeats and literals.
    for (bool same : {true, false}) {
        CPaintCellMap map;
        ASSERT_EQ(0, map.SetSize(300, 140));
        for (int32_t y = 0; y < 140; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                const uint32_t n = same ? 7u : uint32_t(y * 300 + x + 1);
                (void)PutCell(map, x, y, MakeCell(0xFF000000u | n, uint16_t(n), uint16_t(n * 3), uint8_t(n), uint8_t(n * 5)));
            }
        ExpectAgreesWithReference(map);
    }
    // A map without any tile.
    CPaintCellMap empty;
    ASSERT_EQ(0, empty.SetSize(260, 130));
    ExpectAgreesWithReference(empty);
}

TEST(CPaintCellPlaneAgreementTest, DecodeKeepsAbsentTilesAbsentAndFillsPresentOnes)
{
    // Paint only in the right column of a 3 x 2 grid with odd edges; loading into a map that has
    // other fields set keeps them and makes no tile for empty values.
    CPaintCellMap map;
    ASSERT_EQ(0, map.SetSize(301, 133));
    for (int32_t y = 0; y < 133; y += 3)
        for (int32_t x = 256; x < 301; x += (y % 4) + 1) (void)PutCell(map, x, y, MakeCell(0xFF00FF00u + x, 9, 0, 3, 4));
    for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
        SCOPED_TRACE(ch);
        gCMemFile out;
        int32_t runLength = 0;
        (void)map.EstimateChannelSize(ch, &runLength);
        ASSERT_EQ(0, map.SaveChannel(&out, ch, runLength == 0));
        ASSERT_EQ(0, out.Rewind());
        CPaintCellMap back;
        ASSERT_EQ(0, back.SetSize(301, 133));
        (void)PutCell(back, 5, 5, MakeCell(0xFF0000FFu, 1, 2, 3, 4)); // a present tile the plane says is empty
        ASSERT_EQ(0, back.LoadChannel(&out, ch, false));
        EXPECT_EQ(nullptr, back.tiles.data[1]);
        EXPECT_EQ(nullptr, back.tiles.data[3]);
        EXPECT_EQ(nullptr, back.tiles.data[4]);
        for (int32_t y = 0; y < 133; ++y)
            for (int32_t x = 256; x < 301; ++x)
                ASSERT_EQ(Field(CellAt(map, x, y), ch), Field(CellAt(back, x, y), ch)) << x << "," << y;
        CPaintCell kept = MakeCell(0xFF0000FFu, 1, 2, 3, 4);
        const CPaintCell got = CellAt(back, 5, 5);
        if (ch == 0) kept.colour = 0; else if (ch == 1) kept.thickness = 0; else if (ch == 2) kept.wetness = 0;
        else if (ch == 3) kept.shine = 0; else kept.colourValue = 0;
        if (ch == 0) {
            EXPECT_EQ(0u, got.colour >> 24);
            kept.colour = got.colour;
        }
        EXPECT_TRUE(SameCell(kept, got));
    }
}

} // namespace
