/*
 * Checks the paint roller's defaults and reset, its size, the shape of its head profile, how
 * FillHeadColour loads and colours each head slot, and its settings part. Roller re-exposes
 * protected fields so the tests can set the load, spare and noise seed and read the head. Colour
 * installs itself as the global tool colour source for its lifetime, and FillHeadColour takes its
 * colour and colour value from there, so each test creates it before filling the head.
 */
#include "app/tools/brushes/CPaintRoller.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/tools/engine/CToolColourSource.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCRandom.h"
#include "tests/support/ToolSettingsBlock.h"

namespace {

using testsupport::Bits;
using testsupport::BlockWithToolPart;
using testsupport::LoadBlock;
using testsupport::ToolPartWords;

struct Roller : CPaintRoller {
    using CPaintRoller::mCurrentDab;
    using CPaintRoller::mHeadProfile;
    using CPaintRoller::mNoiseSeed;
    using CPaintRoller::mRollerLoad;
    using CPaintRoller::mRollerSpare;
};

class Colour : public CToolColourSource {
public:
    // Registering returns the source being replaced, and the destructor puts it back, so the
    // global is restored when the test's scope ends.
    Colour() : previous(gSetToolColourSource(this)) {}
    ~Colour() override { (void)gSetToolColourSource(previous); }
    void GetColour(uint32_t* c) override { *c = colour; }
    float GetColourValue() override { return value; }
    uint32_t colour = 0xFF336699u;
    float value = 0.5f;
    CToolColourSource* previous = nullptr;
};

TEST(CPaintRollerTest, OwnDefaultsSurviveAReset)
{
    Roller roller;
    EXPECT_EQ(roller.GetPressureAmount(), 0.25f);
    EXPECT_EQ(roller.GetAutoClean(), 1);
    roller.SetPressureAmount(0.9f);
    roller.SetAutoClean(0);
    roller.mRollerLoad = 0.1f;
    roller.mRollerSpare = 0.2f;
    roller.ResetToDefaults();
    EXPECT_EQ(roller.GetPressureAmount(), 0.25f);
    EXPECT_EQ(roller.GetAutoClean(), 1);
    EXPECT_EQ(roller.mRollerLoad, 0.5f);
    EXPECT_EQ(roller.mRollerSpare, 0.5f);
    // Size follows the setting alone, with no lower limit.
    roller.SetSize(0.5f);
    // The size is 3 + 397 x setting whatever the pressure: 3 + 198.5 = 201.5. A setting of 0
    // computes as 0.01.
    EXPECT_EQ(roller.GetActualSize(0.0f), 201.5f);
    EXPECT_EQ(roller.GetActualSize(1.0f), 201.5f);
    roller.SetSize(0.0f);
    EXPECT_FLOAT_EQ(roller.GetActualSize(1.0f), 3.0f + 397.0f * 0.01f);
}

TEST(CPaintRollerTest, ProfileIsFlatWithEndsFallingOverFiveSlots)
{
    Roller roller;
    ASSERT_EQ(roller.Recompute(), 0);
    const CHeadProfilePair* p = roller.mHeadProfile;
    EXPECT_EQ(p[0].first, 0.0f);
    EXPECT_EQ(p[119].first, 0.0f);
    EXPECT_EQ(p[0].second, 1.0f);
    EXPECT_EQ(p[119].second, 1.0f);
    // Slots 5 to 115 form a plateau equal to the middle slot; only the five slots at each end
    // differ from it.
    for (int32_t i = 5; i <= 115; ++i) {
        EXPECT_EQ(p[i].first, p[60].first) << i;
        EXPECT_EQ(p[i].second, p[60].second) << i;
    }
    // The plateau: 0.96 x BiasCurve(0.97, 0.98) and 1 - 0.94 x BiasCurve(0.97, 0.99).
    EXPECT_NEAR(p[60].first, 0.9594f, 1e-4f);
    EXPECT_NEAR(p[60].second, 0.0603f, 1e-4f);
    // Both ramps climb in fifths; the left one reaches 4/5 at slot 4, the right one stops at 3/5.
    for (int32_t i = 1; i < 5; ++i) EXPECT_LT(p[i - 1].first, p[i].first) << i;
    for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(p[i].first, p[119 - i].first) << i;
    EXPECT_LT(p[116].first, p[4].first);
    EXPECT_LT(p[60].second, p[4].second);
}

TEST(CPaintRollerTest, HeadLoadFollowsSizeAndLoad)
{
    Colour colour;
    const struct {
        float size;
        float load;
        uint16_t expected;
    } cases[] = {{1.0f, 0.5f, 716}, {10.0f, 0.5f, 716}, {0.01f, 0.5f, 2371}, {1.0f, 0.0f, 0}, {0.01f, 1.0f, 9483}};
    for (const auto& c : cases) {
        Roller roller;
        roller.SetSize(c.size);
        roller.mRollerLoad = c.load;
        roller.FillHeadColour();
        for (const CHeadSample& slot : roller.mCurrentDab.mHead)
            ASSERT_EQ(slot.load, c.expected) << c.size << " " << c.load;
    }
}

TEST(CPaintRollerTest, HeadTakesAThinCoatOfTheColour)
{
    Colour colour;
    Roller roller;
    // The seed packs the generator state, with s1 in the low 32 bits and s2 in the high 32 bits,
    // so 3 and 5 here match the reference gCRandom set up below.
    roller.mNoiseSeed = int64_t(0x0000000500000003);
    roller.FillHeadColour();
    // A fifth of the alpha (from the top 24 bits: 0xFF3366 x 51 >> 24 = 50); colour value 0.5 x 255
    // rounds to even.
    gCRandom random;
    random.s1 = 3;
    random.s2 = 5;
    std::set<uint16_t> thicknesses;
    for (const CHeadSample& slot : roller.mCurrentDab.mHead) {
        EXPECT_EQ(slot.colour, 0x32336699u);
        EXPECT_EQ(slot.shine, 250u);
        EXPECT_EQ(slot.colourValue, 128u);
        // Each slot's thickness is the next generator value masked to 0..3, drawn in slot order,
        // so the reference must be advanced slot by slot in the same order.
        EXPECT_EQ(slot.thickness, random.Next() & 3u);
        thicknesses.insert(slot.thickness);
    }
    EXPECT_GT(thicknesses.size(), 2u);
    // The seed is the random state: it has moved on.
    EXPECT_EQ(roller.mNoiseSeed, int64_t(uint64_t(random.s1) | uint64_t(random.s2) << 32));

    // Without a clean head the next coat goes over what the head carries.
    colour.colour = 0xFFFF0000u;
    roller.FillHeadColour();
    // 0xFFFF0000 also gives an alpha of 0x32 (0xFFFF00 x 51 >> 24 = 50), and this coat is composed
    // over the colour the head already carries.
    EXPECT_EQ(roller.mCurrentDab.mHead[7].colour, HeadColourOver(0x32336699u, 0x32FF0000u));
}

TEST(CPaintRollerTest, SettingsPartIsSavedButNotRestored)
{
    Roller saved;
    saved.mRollerSpare = 0.125f;
    saved.mRollerLoad = 0.75f;
    EXPECT_EQ(ToolPartWords(saved), (std::vector<int32_t>{Bits(0.125f), Bits(0.75f)}));

    Roller loaded;
    // Both fields stay at 0.5 after loading 0.125 and 0.75, which shows that the load leaves them
    // at their construction values.
    ASSERT_EQ(LoadBlock(loaded, BlockWithToolPart(kToolRoller, {Bits(0.125f), Bits(0.75f)})), 0);
    EXPECT_EQ(loaded.mRollerSpare, 0.5f);
    EXPECT_EQ(loaded.mRollerLoad, 0.5f);
}

} // namespace
