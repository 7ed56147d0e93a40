#include "app/tools/brushes/CCrayonNew.h"

#include <bit>

#include <gtest/gtest.h>

#include "tests/support/PaintCells.h"
#include "tests/support/ToolColourDouble.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::MakeCell;
using testsupport::ToolColourDouble;

class Crayon : public CCrayonNew {
public:
    Crayon()
    {
        (void)Recompute();
        testsupport::PlainDab(mPreviousDab, mCurrentDab, mDabKind);
    }
    // Both heads carry `slot` in every slot.
    void Carry(const CHeadSample& slot)
    {
        for (CHeadState* s : {&mPreviousDab, &mCurrentDab})
            for (CHeadSample& h : s->mHead) h = slot;
    }
    CPaintCell Apply(CPaintCell cell, int32_t grain = 0, float along = 0.5f)
    {
        const float pos[2] = {along, 0.5f};
        ApplyToCell(&cell, grain, pos, 200.0f, 256);
        return cell;
    }
    using CCrayonNew::mCurrentDab;
    using CCrayonNew::mDabKind;
    using CCrayonNew::mHeadProfile;
    using CCrayonNew::mPreviousDab;
};

TEST(CCrayonNewTest, SettingsAndProperties)
{
    Crayon crayon;
    const std::vector<uint8_t> block = testsupport::SavedSettings(crayon);
    const std::vector<uint8_t> part = testsupport::ToolPart(block);
    ASSERT_EQ(part.size(), 4u);
    EXPECT_EQ(testsupport::LittleInt32(part, 0), std::bit_cast<int32_t>(0.5f));

    // A stored strength is read and dropped.
    std::vector<uint8_t> other;
    testsupport::AppendWord(&other, std::bit_cast<uint32_t>(0.9f));
    Crayon loaded;
    ASSERT_EQ(testsupport::LoadSettingsBytes(loaded, testsupport::WithToolPart(block, other)), 0);
    EXPECT_EQ(loaded.GetProperty(CCrayonNew::kStrengthProperty), 0.5f);
    EXPECT_EQ(testsupport::SavedSettings(loaded), block);

    const std::vector<std::pair<uint32_t, int32_t>> rows = {{0xB2D05EA0, 0}, {0xB2D05EA3, 0}, {0xB2D05EAE, 3}};
    EXPECT_EQ(testsupport::PropertyRows(crayon), rows);
    EXPECT_EQ(crayon.SetProperty(0xB2D05EA3, 0.1f), 0);
    EXPECT_EQ(crayon.SetProperty(0xB2D05EA0, 0.7f), 0);
    EXPECT_EQ(crayon.GetProperty(0xB2D05EA3), 0.5f);
    EXPECT_EQ(crayon.GetProperty(0xB2D05EA0), 0.7f);
    EXPECT_EQ(crayon.GetProperty(0xB2D05EA6), 0.0f);
}

TEST(CCrayonNewTest, ProfileAndSize)
{
    Crayon crayon;
    EXPECT_EQ(crayon.mHeadProfile[60].first, 0.9025f);
    EXPECT_NEAR(crayon.mHeadProfile[0].first, 0.0f, 1e-6f);
    // The second value is small in the middle of the head and 1 at its ends.
    EXPECT_LT(crayon.mHeadProfile[60].second, 0.15f);
    EXPECT_NEAR(crayon.mHeadProfile[0].second, 1.0f, 1e-6f);
    crayon.SetSize(0.5f);
    EXPECT_FLOAT_EQ(crayon.GetActualSize(0.0f), 2.5f + 72.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(crayon.GetActualSize(1.0f), 2.5f + 72.5f * 0.5f);
}

TEST(CCrayonNewTest, StrokeStartFadesWhatTheHeadCarried)
{
    ToolColourDouble colour(0xFF0000FFu, 1.0f);
    Crayon crayon;
    for (CHeadSample& s : crayon.mCurrentDab.mHead) s = CHeadSample{0xFFFF0000u, 9, 7, 0, 0};
    crayon.mCurrentDab.mHead[0] = CHeadSample{};
    crayon.FillHeadColour();
    const CHeadSample& empty = crayon.mCurrentDab.mHead[0];
    EXPECT_EQ(empty.colour, 0xFF0000FFu);
    EXPECT_EQ(empty.colourValue, uint32_t((255 * 180) >> 8));
    EXPECT_EQ(empty.shine, uint32_t((((255 * 25) >> 8) + 230) * 180 >> 8));
    const CHeadSample& red = crayon.mCurrentDab.mHead[1];
    // About 71 % red over the blue crayon.
    EXPECT_GT((red.colour >> 16) & 255, 200u);
    EXPECT_LT(red.colour & 255, 200u);
    EXPECT_GT(red.colour & 255, 0u);
    EXPECT_EQ(red.thickness, 0);
    EXPECT_EQ(red.load, 0);
}

TEST(CCrayonNewTest, PickupTakesTheCanvasAndRetintsTheSlot)
{
    ToolColourDouble colour(0xFF0000FFu, 0.0f);
    const CPaintCell green = MakeCell(0xFF00FF00u);
    const CPaintCell red = MakeCell(0xFFFF0000u);
    const CHeadSample start{0xFF808080u, 0, 0, 100, 100};
    const auto pickup = [&](float pressure, int32_t dabKind, const CPaintCell* sample) {
        Crayon crayon;
        crayon.mCurrentDab.mPoint.pressure = pressure;
        crayon.mDabKind = dabKind;
        CHeadSample slot = start;
        crayon.OnPickupSample(sample, &slot, 60);
        return slot;
    };
    // Off the canvas the slot is left alone.
    EXPECT_EQ(pickup(1.0f, kDabSegment, nullptr), start);

    // Without pressure nothing of the sample is taken, and the re-tint weight is clamped up to 3.
    const CHeadSample light = pickup(0.0f, kDabSegment, &green);
    EXPECT_EQ(light, pickup(0.0f, kDabSegment, &red));
    EXPECT_EQ(light.shine, uint32_t(100 + (((230 - 100) * 4) >> 8)));
    EXPECT_EQ(light.colourValue, uint32_t(100 + (((0 - 100) * 4) >> 8)));
    EXPECT_EQ(light.thickness, 0);

    // The first dab of a stroke takes more of the canvas than later ones.
    EXPECT_GT((pickup(1.0f, kDabFirst, &green).colour >> 8) & 255, (pickup(1.0f, kDabSegment, &green).colour >> 8) & 255);
}

TEST(CCrayonNewTest, CellEffects)
{
    Crayon crayon;
    crayon.Carry(CHeadSample{0xFF3060A0u, 0, 0, 200, 50});
    // Flat band, full pressure: depth -0.05, so the mark is as strong as the cap allows: 242.
    const CPaintCell full = crayon.Apply(MakeCell(0, 1000, 30000));
    EXPECT_EQ(full.colour, 0xF23060A0u);
    EXPECT_EQ(full.shine, 200);
    EXPECT_EQ(full.colourValue, 50);
    EXPECT_LT(full.wetness, 30000);
    EXPECT_LT(full.thickness, 1000);
    // No relief stays none.
    EXPECT_EQ(crayon.Apply(CPaintCell{}).thickness, 0);

    // A band of grain: the valleys take less wax than the peaks.
    crayon.mPreviousDab.mPoint.pressure = crayon.mCurrentDab.mPoint.pressure = 0.5f;
    crayon.mPreviousDab.mGrainLow = crayon.mCurrentDab.mGrainLow = 0;
    crayon.mPreviousDab.mGrainHigh = crayon.mCurrentDab.mGrainHigh = 255;
    EXPECT_GT(crayon.Apply(CPaintCell{}, 255).Alpha(), crayon.Apply(CPaintCell{}, 60).Alpha());

    // An empty head lays nothing and dries nothing, but still wipes relief.
    crayon.Carry(CHeadSample{});
    const CPaintCell bare = crayon.Apply(MakeCell(0xFF112233u, 1000, 30000, 5, 6));
    EXPECT_EQ(bare.colour, 0xFF112233u);
    EXPECT_EQ(bare.wetness, 30000);
    EXPECT_LT(bare.thickness, 1000);
}

} // namespace
