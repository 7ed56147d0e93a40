/*
 * Checks how the glitter gun loads and saves its settings, how it resets, and how its drawn size
 * follows pressure and the size setting. Glitter only re-exposes the protected kind and parameter
 * fields, so the tests set and read them directly and reach the tool through the testsupport block
 * helpers.
 */
#include "app/tools/brushes/CGlitterGun.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ToolSettingsBlock.h"

namespace {

using testsupport::Bits;
using testsupport::BlockWithToolPart;
using testsupport::LoadBlock;
using testsupport::ToolPartWords;

struct Glitter : CGlitterGun {
    using CGlitterGun::mGlitterKind;
    using CGlitterGun::mGlitterParams;
};

TEST(CGlitterGunTest, KindLoadsClampedAndOnlyWhenPresent)
{
    const int32_t half = Bits(0.5f);
    // The kind is the fourth word of the tool part and is clamped to 0..4, so 9 loads as 4 and -3
    // as 0. A part shorter than four words leaves the kind alone, and a fifth word is ignored.
    const struct {
        std::vector<int32_t> part;
        int32_t kind;
    } cases[] = {
        {{half, half, half, 2}, 2},
        {{half, half, half, 9}, 4},
        {{half, half, half, -3}, 0},
        {{half, half, half}, 3},    // an older block without the kind leaves it
        {{half}, 3},                // a short part is read no further than it goes
        {{half, half, half, 1, 77}, 1},
    };
    for (const auto& c : cases) {
        Glitter glitter;
        // Starting from 3 lets the short-part cases show that the kind was left alone, because no
        // case that loads a value expects 3.
        glitter.mGlitterKind = 3;
        ASSERT_EQ(LoadBlock(glitter, BlockWithToolPart(kToolGlitter, c.part)), 0) << c.part.size();
        EXPECT_EQ(glitter.mGlitterKind, c.kind) << c.part.size();
        // The parameters are never restored.
        EXPECT_EQ(glitter.mGlitterParams[0], 0.0f);
        EXPECT_EQ(glitter.mGlitterParams[1], 0.25f);
    }
}

TEST(CGlitterGunTest, SettingsPartLayoutAndReset)
{
    Glitter glitter;
    glitter.mGlitterParams[0] = 1.5f;
    glitter.mGlitterKind = 4;
    // The tool part holds the first two parameters as float bits, then a zero word, then the kind.
    EXPECT_EQ(ToolPartWords(glitter), (std::vector<int32_t>{Bits(1.5f), Bits(0.25f), 0, 4}));
    glitter.ResetToDefaults();
    EXPECT_EQ(glitter.mGlitterParams[0], 0.0f);
    EXPECT_EQ(glitter.mGlitterKind, 0);
}

TEST(CGlitterGunTest, SizeGrowsWithPressure)
{
    Glitter glitter;
    glitter.SetSize(1.0f);
    // min + (max - min) x ((1 - sqrt(1 - p^2)) x 20 + 30) x size / 50.
    EXPECT_FLOAT_EQ(glitter.GetActualSize(0.0f), 5.0f + 135.0f * 0.6f);
    EXPECT_FLOAT_EQ(glitter.GetActualSize(1.0f), 140.0f);
    // At p = 0.6, 1 - sqrt(1 - 0.36) = 0.2, so the factor is (4 + 30) / 50 = 0.68. At p = 1 it is
    // 50 / 50, so the size reaches the maximum of 140.
    EXPECT_FLOAT_EQ(glitter.GetActualSize(0.6f), 5.0f + 135.0f * (0.2f * 20.0f + 30.0f) / 50.0f);
    glitter.SetSize(0.0f);
    EXPECT_FLOAT_EQ(glitter.GetActualSize(0.0f), 5.0f + 135.0f * 0.6f * 0.01f); // no lower limit
}

} // namespace
