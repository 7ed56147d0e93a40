#include "app/tools/brushes/CPencilNew.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "devtools/stroke/CStrokeReplay.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ToolCanvasDouble.h"
#include "tests/support/ToolColourDouble.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::MakeCell;
using testsupport::ToolColourDouble;

class Pencil : public CPencilNew {
public:
    Pencil()
    {
        (void)Recompute();
        testsupport::PlainDab(mPreviousDab, mCurrentDab, mDabKind);
    }
    CPaintCell Apply(CPaintCell cell, float along = 0.5f, float across = 0.5f, int32_t grain = 0, float width = 20.0f,
                     int32_t coverage = 256)
    {
        const float pos[2] = {along, across};
        ApplyToCell(&cell, grain, pos, width, coverage);
        return cell;
    }
    using CPencilNew::mAltMode;
    using CPencilNew::mCurrentDab;
    using CPencilNew::mDabKind;
    using CPencilNew::mHeadProfile;
    using CPencilNew::mHeadReversed;
    using CPencilNew::mPreviousDab;
    using CPencilNew::mSideDirection;
    using CPencilNew::mSize;
    using CPencilNew::mSoftness;
};

TEST(CPencilNewTest, SettingsRoundTripAndStoredModeIsDropped)
{
    Pencil pencil;
    ASSERT_EQ(pencil.SetProperty(CPencilNew::kSoftnessProperty, 0.3f), 0);
    pencil.SetSize(2.5f);
    const std::vector<uint8_t> block = testsupport::SavedSettings(pencil);
    const std::vector<uint8_t> part = testsupport::ToolPart(block);
    ASSERT_EQ(part.size(), 12u);
    EXPECT_EQ(testsupport::LittleInt32(part, 0), std::bit_cast<int32_t>(0.3f));
    EXPECT_EQ(testsupport::LittleInt32(part, 4), std::bit_cast<int32_t>(0.5f));
    EXPECT_EQ(testsupport::LittleInt32(part, 8), 0);

    Pencil copy;
    ASSERT_EQ(testsupport::LoadSettingsBytes(copy, block), 0);
    EXPECT_EQ(testsupport::SavedSettings(copy), block);
    EXPECT_EQ(copy.mHeadProfile[30].first, pencil.mHeadProfile[30].first); // recomputed on load

    // A stored strength is skipped and a stored mode of 1 ends as 0; an 8-byte part has no mode.
    struct Case {
        std::vector<uint32_t> words;
        float softness;
    } cases[] = {
        {{std::bit_cast<uint32_t>(0.6f), std::bit_cast<uint32_t>(0.9f), 1u}, 0.6f},
        {{std::bit_cast<uint32_t>(0.2f), std::bit_cast<uint32_t>(0.1f)}, 0.2f},
        // A file's value beyond the dial, or not a number, stays inside 0..1.
        {{std::bit_cast<uint32_t>(7.0f), 0u}, 1.0f},
        {{0x7FC00000u, 0u}, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> words;
        for (uint32_t w : c.words) testsupport::AppendWord(&words, w);
        Pencil loaded;
        loaded.mAltMode = 5;
        ASSERT_EQ(testsupport::LoadSettingsBytes(loaded, testsupport::WithToolPart(block, words)), 0);
        EXPECT_EQ(loaded.GetProperty(CPencilNew::kSoftnessProperty), c.softness);
        EXPECT_EQ(loaded.GetProperty(CPencilNew::kStrengthProperty), 0.5f);
        EXPECT_EQ(loaded.mAltMode, c.words.size() == 3 ? 0 : 5);
    }
}

TEST(CPencilNewTest, PropertiesListAndFixedRows)
{
    Pencil pencil;
    const std::vector<std::pair<uint32_t, int32_t>> rows = {
        {0xB2D05EA0, 0}, {0xB2D05EA3, 0}, {0xB2D05EA6, 0}, {0xB2D05F3D, 2}, {0xB2D05EAE, 3}};
    EXPECT_EQ(testsupport::PropertyRows(pencil), rows);
    EXPECT_EQ(pencil.ListProperties(nullptr), 0);

    EXPECT_EQ(pencil.SetProperty(0xB2D05EA0, 0.8f), 0);
    EXPECT_EQ(pencil.SetProperty(0xB2D05EA6, 1.5f), 0); // the panel's setter does not clamp
    EXPECT_EQ(pencil.SetProperty(0xB2D05EA3, 0.9f), 0);
    EXPECT_EQ(pencil.SetProperty(0xB2D05F3D, 1.0f), 0);
    EXPECT_EQ(pencil.GetProperty(0xB2D05EA0), 0.8f);
    EXPECT_EQ(pencil.GetProperty(0xB2D05EA6), 1.5f);
    EXPECT_EQ(pencil.GetProperty(0xB2D05EA3), 0.5f);
    EXPECT_EQ(pencil.GetProperty(0xB2D05F3D), 0.0f);
    EXPECT_EQ(pencil.GetProperty(0x12345678), 0.0f);
    EXPECT_EQ(pencil.StepsAlongCurve(), 0);

    pencil.ResetToDefaults();
    EXPECT_EQ(pencil.GetProperty(0xB2D05EA0), 0.5f);
    EXPECT_EQ(pencil.GetProperty(0xB2D05EA6), 0.0f);
}

TEST(CPencilNewTest, ProfileAndSizeFollowSoftness)
{
    Pencil pencil;
    // Hard lead: one triangle peaking in the middle, never below 0.2.
    EXPECT_EQ(pencil.mHeadProfile[0].first, 0.2f);
    EXPECT_EQ(pencil.mHeadProfile[60].first, 1.0f);
    EXPECT_FLOAT_EQ(pencil.mHeadProfile[119].first, 0.2f);
    EXPECT_EQ(pencil.mHeadProfile[60].second, 0.0f);

    // Softness 0.75: the peak moves to slot 12, and both size formulas give r x 3.
    ASSERT_EQ(pencil.SetProperty(CPencilNew::kSoftnessProperty, 0.75f), 0);
    EXPECT_EQ(pencil.mHeadProfile[12].first, 1.0f);
    EXPECT_LT(pencil.mHeadProfile[13].first, 1.0f);
    pencil.mSize = 0.5f;
    const float r = (2.0f + 0.6f * 0.3f) + 6.0f * 0.5f;
    EXPECT_EQ(pencil.GetActualSize(0.6f), r * 3.0f);
    EXPECT_FLOAT_EQ(r + r * 2.6666667f * 0.75f, r * 3.0f);

    // Softest lead: a fast rise to slot 12, a level run and a fall towards the head's end.
    ASSERT_EQ(pencil.SetProperty(CPencilNew::kSoftnessProperty, 1.0f), 0);
    EXPECT_EQ(pencil.mHeadProfile[0].first, 0.2f);
    EXPECT_FLOAT_EQ(pencil.mHeadProfile[12].first, 0.6f);
    EXPECT_FLOAT_EQ(pencil.mHeadProfile[107].first, 0.6f);
    EXPECT_FLOAT_EQ(pencil.mHeadProfile[119].first, 0.2f + 0.8f * 0.5f / 13.0f);

    // Sizes of 0.1 or less count as 0.1.
    pencil.mSize = 0.01f;
    EXPECT_EQ(pencil.GetActualSize(0.0f), (2.0f + 0.6f) * 3.0f);
}

TEST(CPencilNewTest, CellEffects)
{
    ToolColourDouble colour(0xFF3060A0u, 1.0f);
    struct Case {
        const char* name;
        CPaintCell in;
        uint32_t colourAlpha;
        float pressure;
        bool paints;
        bool dries;
        int32_t thickness; // -1: scraped in part
    } cases[] = {
        // Full pressure: graphite laid, the cell dried and thick relief scraped bare.
        {"thick", MakeCell(0, 1000, 40000), 255, 1.0f, true, true, 0},
        {"no relief", MakeCell(0, 0, 256), 255, 1.0f, true, true, 0},
        // A light touch scrapes only a part of the relief.
        {"light", MakeCell(0, 1000, 40000), 255, 0.3f, true, true, -1},
        // A colour with alpha 0 lays nothing and dries nothing, but the lead still scrapes.
        {"clear colour", MakeCell(0xFF112233u, 1000, 40000, 7, 9), 0, 1.0f, false, false, 0},
    };
    for (const Case& c : cases) {
        Pencil pencil;
        pencil.mPreviousDab.mPoint.pressure = pencil.mCurrentDab.mPoint.pressure = c.pressure;
        colour.colour = (c.colourAlpha << 24) | 0x3060A0u;
        const CPaintCell out = pencil.Apply(c.in);
        const bool scrapedInPart = out.thickness > 0 && out.thickness < c.in.thickness;
        EXPECT_TRUE(c.thickness >= 0 ? out.thickness == c.thickness : scrapedInPart) << c.name << " " << out.thickness;
        EXPECT_EQ(out.wetness < c.in.wetness, c.dries) << c.name;
        if (c.paints) {
            EXPECT_NE(out.Alpha(), 0u) << c.name;
            EXPECT_EQ(out.colour & 0xFFFFFFu, 0x3060A0u) << c.name;
            EXPECT_EQ(out.shine, ((255 * 105) >> 8) + 150) << c.name;
            EXPECT_EQ(out.colourValue, 255) << c.name;
        } else {
            EXPECT_EQ(out.colour, c.in.colour) << c.name;
            EXPECT_EQ(out.shine, c.in.shine) << c.name;
            EXPECT_EQ(out.colourValue, c.in.colourValue) << c.name;
        }
    }
}

TEST(CPencilNewTest, GraphiteSettlesOnThePeaks)
{
    ToolColourDouble colour;
    Pencil pencil;
    pencil.mPreviousDab.mPoint.pressure = pencil.mCurrentDab.mPoint.pressure = 0.5f;
    pencil.mPreviousDab.mGrainLow = pencil.mCurrentDab.mGrainLow = 40;
    pencil.mPreviousDab.mGrainHigh = pencil.mCurrentDab.mGrainHigh = 200;
    const uint32_t peak = pencil.Apply(CPaintCell{}, 0.5f, 0.5f, 250).Alpha();
    const uint32_t middle = pencil.Apply(CPaintCell{}, 0.5f, 0.5f, 120).Alpha();
    const uint32_t valley = pencil.Apply(CPaintCell{}, 0.5f, 0.5f, 0).Alpha();
    EXPECT_GT(peak, middle);
    EXPECT_GT(middle, valley);
    EXPECT_EQ(pencil.Apply(CPaintCell{}, 0.5f, 0.5f, 200).Alpha(), peak); // held inside the band
}

TEST(CPencilNewTest, ADotHasARoundTip)
{
    ToolColourDouble colour;
    Pencil pencil;
    pencil.mDabKind = kDabDot;
    // Drying shows where the dot reaches even where it lays too little graphite to see.
    const struct {
        float along, across;
        bool reached;
    } cases[] = {
        {0.5f, 0.5f, true},
        {0.5f, 0.5f + 0.43f, true},  // beyond 0.4 the profile is read at the head's end
        {0.5f, 0.5f + 0.45f, false}, // beyond about 0.4434 the taper removes the cell
        {0.5f + 0.32f, 0.5f + 0.32f, false},
    };
    for (const auto& c : cases) {
        const CPaintCell out = pencil.Apply(MakeCell(0, 0, 65535), c.along, c.across, 0, 200.0f);
        EXPECT_EQ(out.wetness < 65535, c.reached) << c.along << " " << c.across;
    }
    EXPECT_NE(pencil.Apply(CPaintCell{}, 0.5f, 0.5f, 0, 200.0f).Alpha(), 0u);
}

TEST(CPencilNewTest, ATiltedSoftLeadLiesAlongTheBarrel)
{
    ToolColourDouble colour;
    testsupport::ToolCanvasDouble canvas;
    const struct {
        float softness, tilt;
        bool sideways;
    } cases[] = {{0.5f, 0.5f, true}, {0.1f, 0.5f, false}, {0.5f, 0.95f, false}};
    for (const auto& c : cases) {
        Pencil pencil;
        ASSERT_EQ(pencil.SetProperty(CPencilNew::kSoftnessProperty, c.softness), 0);
        pencil.mCurrentDab.mPoint = gCPenSample{50.0f, 50.0f, 0.5f, c.tilt, 0.25f, 1};
        pencil.mPreviousDab.mPoint = gCPenSample{40.0f, 50.0f, 0.5f, c.tilt, 0.25f, 1};
        pencil.mCurrentDab.mPoint.corner = 1;
        pencil.mHeadReversed = 1;
        pencil.mPreviousDab.mNormal = pencil.mCurrentDab.mNormal = {0.0f, 1.0f};
        pencil.mCurrentDab.mDirection = pencil.mPreviousDab.mDirection = {1.0f, 0.0f};
        gCRect swept{};
        ASSERT_EQ(pencil.DabStrokeSegment(&canvas, nullptr, &swept), 0);
        // The normals are put back either way.
        EXPECT_EQ(pencil.mCurrentDab.mNormal.y, 1.0f);
        EXPECT_EQ(pencil.mPreviousDab.mNormal.y, 1.0f);
        const gCFPoint edge = pencil.mCurrentDab.mRightEdge - pencil.mCurrentDab.mLeftEdge;
        if (c.sideways) {
            // Rotation a quarter turn: the head lies along (sin 2.5 pi, cos 2.5 pi) = (1, 0).
            EXPECT_NEAR(pencil.mSideDirection.x, 1.0f, 1e-6f);
            // Moved along the barrel it still keeps the point's width across the stroke.
            EXPECT_NEAR(std::fabs(edge.y), (2.0f + 0.5f * 0.3f) + 6.0f * pencil.mSize, 1e-3f);
            EXPECT_EQ(pencil.mHeadReversed, 0);
        } else {
            EXPECT_NEAR(edge.x, 0.0f, 1e-4f);
        }
    }
}

// The tilt star: a tilted soft pencil drawn outward from a centre in sixteen directions, the barrel
// held still. Every ray lays a mark at least about as wide as the pencil's point, the ray along the
// barrel included, and none more than the whole side of the lead.
TEST(CPencilNewTest, TheTiltStarKeepsThePointWidthInEveryDirection)
{
    constexpr float kLength = 80.0f;
    const float size = 0.5f, pressure = 0.6f;
    const float point = (2.0f + pressure * 0.3f) + 6.0f * size;
    for (int32_t ray = 0; ray < 16; ++ray) {
        strokeharness::CReplayOptions options;
        options.width = 256;
        options.height = 256;
        options.tool = "pencil";
        options.toolSize = size;
        options.grainStrength = 0.0f;
        strokeharness::CStrokeReplay replay(options);
        ASSERT_EQ(replay.Init(), 0);
        ASSERT_EQ(replay.Tool()->SetProperty(CPencilNew::kSoftnessProperty, 0.9f), 0);
        const float angle = float(ray) * 6.2831855f / 16.0f;
        strokeharness::CPenStroke stroke;
        for (int32_t i = 0; i <= 40; ++i) {
            strokeharness::CPenRecord r;
            const float t = kLength * float(i) / 40.0f;
            // Rotation a quarter turn: the barrel lies along x, so ray 0 and ray 8 run along it.
            r.sample = {128.0f + t * std::cos(angle), 128.0f + t * std::sin(angle), pressure, 0.5f, 0.25f, 1};
            r.timeMs = uint32_t(10 * i);
            stroke.push_back(r);
        }
        ASSERT_EQ(replay.Replay(stroke), 0);
        int32_t painted = 0;
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) painted += testsupport::CellAt(*replay.Layer().GetCells(), x, y).Alpha() != 0;
        EXPECT_GE(float(painted), 0.8f * kLength * point) << "ray " << ray;
        EXPECT_LE(float(painted), 1.5f * (kLength + 3.0f * point) * 3.0f * point) << "ray " << ray;
    }
}

} // namespace
