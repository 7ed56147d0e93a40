#include "app/tools/engine/PaintMixing.h"

#include <gtest/gtest.h>

#include "tests/support/PaintCells.h"

namespace {

using testsupport::Describe;
using testsupport::MakeCell;

TEST(PaintMixingTest, BiasCurve)
{
    const struct {
        float a, b, want;
    } cases[] = {
        {0.0f, 0.1f, 0.0f}, {0.0f, 0.9f, 0.0f}, {0.3f, 0.5f, 0.3f},  {0.77f, 0.5f, 0.77f},
        {0.5f, 0.25f, 0.25f}, {0.5f, 0.75f, 0.75f}, {0.01f, 1.0f, 1.0f}, {1.0f, 0.2f, 1.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(BiasCurve(c.a, c.b), c.want, 2e-6f) << c.a << " " << c.b;
}

uint8_t Gamma(int32_t linear)
{
    return gGammaTable.toGamma[linear];
}

TEST(PaintCellOverTest, Cases)
{
    const uint32_t white = 0xFFFFFFFF;
    const struct {
        const char* name;
        CPaintCell cell;
        uint32_t src;
        int32_t shine, value;
        CPaintCell want;
    } cases[] = {
        // No paint laid: nothing changes, not even shine.
        {"transparent source", MakeCell(0x80123456, 7, 9, 10, 20), 0x00FF0000, 200, 200,
         MakeCell(0x80123456, 7, 9, 10, 20)},
        // Onto an empty cell: the colour and both targets exactly; thickness and wetness stay.
        {"empty cell", MakeCell(0x00FFFFFF, 7, 9, 10, 20), 0x40102030, 111, 222, MakeCell(0x40102030, 7, 9, 111, 222)},
        {"opaque source", MakeCell(0x80FFFFFF, 1, 2, 10, 20), 0xFF00FF00, 3, 4, MakeCell(0xFF00FF00, 1, 2, 3, 4)},
        // Onto an opaque cell: alpha stays 255; channels and targets move by 128 x 257 / 65536.
        {"opaque cell", MakeCell(white, 5, 6, 100, 0), 0x80000000, 200, 255,
         MakeCell(0xFF000000u | uint32_t(Gamma(2039)) * 0x010101u, 5, 6, 150, 127)},
        // Both half covered: the union alpha (49280 >> 8) and the weighted mix.
        {"partial", MakeCell(0x80FF0000, 0, 0, 100, 0), 0x800000FF, 200, 0,
         MakeCell(0xC0000000u | uint32_t(Gamma(1361)) << 16 | Gamma(2733), 0, 0, 166, 0)},
    };
    for (const auto& c : cases) {
        CPaintCell cell = c.cell;
        PaintCellOver(&cell, c.src, c.shine, c.value);
        EXPECT_TRUE(testsupport::SameCell(cell, c.want)) << c.name << ": " << Describe(cell) << " want " << Describe(c.want);
    }
}

TEST(HeadColourOverTest, Cases)
{
    EXPECT_EQ(HeadColourOver(0x80123456, 0x00FFFFFF), 0x80123456u);
    EXPECT_EQ(HeadColourOver(0x00123456, 0x40ABCDEF), 0x40ABCDEFu);
    EXPECT_EQ(HeadColourOver(0x80123456, 0xFFABCDEF), 0xFFABCDEFu);
    // Over an opaque colour it is the cell mix's colour.
    CPaintCell cell = MakeCell(0xFF336699);
    PaintCellOver(&cell, 0x7F996633, 0, 0);
    EXPECT_EQ(HeadColourOver(0xFF336699, 0x7F996633), cell.colour);
}

TEST(HeadColourOverTest, DestinationWeightDiffersFromTheCellMix)
{
    // Black at alpha 2 over white at alpha 205: the head's 65536 - Sa weighs the white a little more.
    CPaintCell cell = MakeCell(0xCDFFFFFF);
    PaintCellOver(&cell, 0x02000000, 0, 0);
    const uint32_t head = HeadColourOver(0xCDFFFFFF, 0x02000000);
    EXPECT_EQ(head >> 24, cell.colour >> 24);
    EXPECT_EQ(int32_t((head >> 16) & 255) - int32_t((cell.colour >> 16) & 255), 1)
        << std::hex << head << " " << cell.colour;
}

// Every alpha pair with full-intensity channels stays inside the gamma table.
TEST(HeadColourOverTest, ExtremesStayInRange)
{
    for (uint32_t sa = 0; sa < 256; ++sa)
        for (uint32_t da = 0; da < 256; da += 3) {
            const uint32_t mixed = HeadColourOver(da << 24 | 0xFFFFFF, sa << 24 | 0xFFFFFF);
            ASSERT_EQ(mixed & 0xFFFFFF, 0xFFFFFFu) << sa << " " << da;
            CPaintCell cell = MakeCell(da << 24 | 0xFFFFFF);
            PaintCellOver(&cell, sa << 24 | 0xFFFFFF, 0, 0);
            ASSERT_EQ(cell.colour & 0xFFFFFF, 0xFFFFFFu) << sa << " " << da;
        }
}

} // namespace
