/*
 * Tests for CChalkNew: its saved settings and property rows, the glints it draws from its noise
 * seed, and cells where it lays no colour. The Chalk wrapper sets up a ready head once at
 * construction. Its Apply then runs one cell through ApplyToCell at the middle of the head.
 */
#include "app/tools/brushes/CChalkNew.h"

#include <gtest/gtest.h>

#include "framework/core/gCRandom.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ToolColourDouble.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::MakeCell;
using testsupport::ToolColourDouble;

class Chalk : public CChalkNew {
public:
    // Recompute runs first, so the head profile is built before the support helper sets both dabs
    // and the dab kind.
    Chalk()
    {
        (void)Recompute();
        testsupport::PlainDab(mPreviousDab, mCurrentDab, mDabKind);
    }
    // The previous and current dab get the same pressure, so the strength is even along the dab.
    // The cell is applied at the head's centre, with grain 0, width 200 and full coverage 256.
    CPaintCell Apply(CPaintCell cell, float pressure = 1.0f)
    {
        mPreviousDab.mPoint.pressure = mCurrentDab.mPoint.pressure = pressure;
        const float pos[2] = {0.5f, 0.5f};
        ApplyToCell(&cell, 0, pos, 200.0f, 256);
        return cell;
    }
    using CChalkNew::mHeadProfile;
    using CChalkNew::mNoiseSeed;
};

TEST(CChalkNewTest, NoSettingsOfItsOwnAndOneDial)
{
    Chalk chalk;
    const std::vector<uint8_t> block = testsupport::SavedSettings(chalk);
    EXPECT_TRUE(testsupport::ToolPart(block).empty());
    Chalk loaded;
    ASSERT_EQ(testsupport::LoadSettingsBytes(loaded, block), 0);
    EXPECT_EQ(testsupport::SavedSettings(loaded), block);

    // Only these two rows are listed. 0xB2D05EA3 is still accepted by SetProperty, but GetProperty
    // returns 0 for it and the profile is unchanged.
    const std::vector<std::pair<uint32_t, int32_t>> rows = {{0xB2D05EA0, 0}, {0xB2D05EAE, 3}};
    EXPECT_EQ(testsupport::PropertyRows(chalk), rows);
    EXPECT_EQ(chalk.SetProperty(0xB2D05EA0, 0.25f), 0);
    EXPECT_EQ(chalk.SetProperty(0xB2D05EA3, 0.9f), 0);
    EXPECT_EQ(chalk.GetProperty(0xB2D05EA0), 0.25f);
    EXPECT_EQ(chalk.GetProperty(0xB2D05EA3), 0.0f);
    EXPECT_EQ(chalk.mHeadProfile[60].first, 0.9025f);
    EXPECT_EQ(chalk.mHeadProfile[60].second, 0.0f);
}

TEST(CChalkNewTest, GlintsFollowTheNoiseSeed)
{
    ToolColourDouble colour(0xFF3060A0u, 1.0f);
    for (const float value : {0.0f, 1.0f}) {
        colour.value = value;
        Chalk chalk;
        // The seed packs s2 in the high word and s1 in the low word. Here s1 = 5 and s2 = 7, the
        // same as the reference generator below.
        chalk.mNoiseSeed = int64_t(uint64_t(7) << 32 | 5u);
        gCRandom expected;
        expected.s1 = 5;
        expected.s2 = 7;
        for (int32_t i = 0; i < 3; ++i) {
            const CPaintCell out = chalk.Apply(CPaintCell{});
            const uint32_t r = expected.Next();
            ASSERT_NE(out.Alpha(), 0u);
            // Shine is the random word scaled by the cell's alpha, (r x alpha) >> 16. Colour value
            // takes r >> 8 only when the colour's value is nonzero.
            EXPECT_EQ(out.shine, (r * out.Alpha()) >> 16);
            EXPECT_EQ(out.colourValue, value == 0.0f ? 0u : r >> 8);
        }
        // One draw per cell: after three cells, the seed holds the generator's advanced state.
        EXPECT_EQ(chalk.mNoiseSeed, int64_t(uint64_t(expected.s2) << 32 | expected.s1));
    }
}

TEST(CChalkNewTest, CellsWithoutColour)
{
    const struct {
        const char* name;
        uint32_t colour;
        float pressure;
        bool dries;
        bool wipes;
    } cases[] = {
        // A clear colour lays nothing and dries nothing but still wipes relief.
        {"clear colour", 0x003060A0u, 1.0f, false, true},
        // Without pressure nothing is wiped and no colour laid, though the cell dries.
        {"no pressure", 0xFF3060A0u, 0.0f, true, false},
    };
    for (const auto& c : cases) {
        ToolColourDouble colour(c.colour, 1.0f);
        Chalk chalk;
        // Seed 99 is a marker: an unchanged seed means no random draw was made.
        chalk.mNoiseSeed = 99;
        const CPaintCell in = MakeCell(0xFF112233u, 1000, 30000, 5, 6);
        const CPaintCell out = chalk.Apply(in, c.pressure);
        EXPECT_EQ(out.colour, in.colour) << c.name;
        EXPECT_EQ(out.shine, in.shine) << c.name;
        EXPECT_EQ(out.colourValue, in.colourValue) << c.name;
        EXPECT_EQ(chalk.mNoiseSeed, 99) << c.name; // no glint drawn
        EXPECT_EQ(out.wetness < in.wetness, c.dries) << c.name;
        EXPECT_EQ(out.thickness < in.thickness, c.wipes) << c.name;
    }
}

} // namespace
