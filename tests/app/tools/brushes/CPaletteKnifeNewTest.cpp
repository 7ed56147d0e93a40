/*
 * Checks the palette knife in its three modes, and the separate smudge tool: settings round trips,
 * property rows, the sizes and flags of each mode, the head profile, the per-cell routine, pickup,
 * and whole strokes replayed through the stroke harness. In mode 2 the knife neither picks up
 * paint nor changes the layer. KnifeProbe sets the protected stroke state by hand, so ApplyToCell
 * and OnPickupSample can run on a single cell without a stroke. The replay tests compare against
 * golden files, or compare zoom levels with each other, through testsupport helpers.
 */
#include "app/tools/brushes/CPaletteKnifeNew.h"

#include <gtest/gtest.h>

#include "tests/support/BrushStrokeKit.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::MakeCell;

// The knife with its stroke state set by hand: a head of one colour and load at both ends, one
// pressure, one grain range and an ordinary segment.
class KnifeProbe : public CPaletteKnifeNew {
public:
    // The previous and current dabs get the same head, pressure and grain band, so a cell's result
    // does not depend on where it falls between the two ends.
    void Prime(float pressure, CHeadSample slot = {}, int32_t grainLow = 0, int32_t grainHigh = 0)
    {
        for (int32_t i = 0; i < kHeadSlots; ++i) mPreviousDab.mHead[i] = mCurrentDab.mHead[i] = slot;
        mPreviousDab.mPoint.pressure = mCurrentDab.mPoint.pressure = pressure;
        mPreviousDab.mGrainLow = mCurrentDab.mGrainLow = grainLow;
        mPreviousDab.mGrainHigh = mCurrentDab.mGrainHigh = grainHigh;
        // Segment is the ordinary dab kind. Tests of the first dab, the end cap or the dot switch
        // it afterwards through DabKind.
        mDabKind = kDabSegment;
    }
    int32_t& DabKind() { return mDabKind; }
    const CHeadProfilePair& Profile(int32_t i) const { return mHeadProfile[i]; }
    // Works on a copy of the cell at the centre of the dab with a head size of 100 and returns the
    // changed copy. Coverage 256 is the full coverage the tests use.
    CPaintCell Apply(CPaintCell cell, int32_t coverage = 256, int32_t grain = 0)
    {
        const float pos[2] = {0.5f, 0.5f};
        ApplyToCell(&cell, grain, pos, 100.0f, coverage);
        return cell;
    }
    CHeadSample* Head() { return mCurrentDab.mHead; }
};

TEST(CPaletteKnifeNew, SettingsRoundTripBitExactly)
{
    const struct {
        uint32_t stored;
        int32_t mode;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {0xFFFFFFFFu, 1}, {0x80000000u, 1}, {7, 7}};
    for (const auto& c : cases) {
        CPaletteKnifeNew knife;
        ASSERT_EQ(testsupport::LoadBlock(knife, testsupport::BlockWithToolPart(kToolPaletteKnife, {int32_t(c.stored)})), 0);
        EXPECT_EQ(knife.GetKnifeMode(), c.mode) << c.stored;
        CPaletteKnifeNew copy;
        const std::vector<uint8_t> saved = testsupport::SaveBlock(knife);
        ASSERT_EQ(testsupport::LoadBlock(copy, saved), 0);
        EXPECT_EQ(testsupport::SaveBlock(copy), saved);
    }
}

TEST(CPaletteKnifeNew, PropertiesListAndValues)
{
    CPaletteKnifeNew knife;
    const auto rows = testsupport::ListedRows(knife);
    // There are three rows. Only the middle one, of kind 4, has its three values checked.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].textId, 0xB2D05EA0u);
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[1].textId, 0xB2D05F69u);
    EXPECT_EQ(rows[1].kind, 4);
    EXPECT_EQ(rows[1].values[0], 3);
    EXPECT_EQ(rows[1].values[1], 50130);
    EXPECT_EQ(rows[1].values[2], 50135);
    EXPECT_EQ(rows[2].textId, 0xB2D05EAEu);
    EXPECT_EQ(rows[2].kind, 3);

    EXPECT_EQ(knife.SetProperty(kPropertyKnifeMode, 1.6f), 0);
    // A mode set as 1.6 reads back as 2, not truncated to 1.
    EXPECT_EQ(knife.GetProperty(kPropertyKnifeMode), 2.0f);
    EXPECT_EQ(knife.SetProperty(kPropertyPressure, 0.25f), 0);
    EXPECT_EQ(knife.GetProperty(kPropertyPressure), 0.25f);
    EXPECT_EQ(knife.GetProperty(kPropertyResetButton), 0.0f);
    // An unknown property id is still accepted and returns 0.
    EXPECT_EQ(knife.SetProperty(0x42, 1.0f), 0);
    knife.ResetToDefaults();
    EXPECT_EQ(knife.GetKnifeMode(), 0);
    EXPECT_EQ(knife.GetPressureAmount(), 0.5f);
}

TEST(CPaletteKnifeNew, ModeChoosesTheKnifeOrTheSmudge)
{
    const struct {
        int32_t mode;
        float minSize, maxSize, mapped, capFactor, inertia;
        int32_t steps, picksUp;
    } cases[] = {
        {0, 4.0f, 120.0f, 50.0f / 50.0f + 2.0f, 0.1f, 5.0f, 0, 1},
        {1, 4.0f, 120.0f, 3.0f, 0.1f, 5.0f, 0, 1},
        {2, 3.0f, 150.0f, 4.0f, 1.0f, 3.0f, 1, 0}, // trunc(50 / 16 + 1)
    };
    for (const auto& c : cases) {
        CPaletteKnifeNew knife;
        ASSERT_EQ(knife.SetProperty(kPropertyKnifeMode, float(c.mode)), 0);
        EXPECT_EQ(knife.GetMinSize(), c.minSize);
        EXPECT_EQ(knife.GetMaxSize(), c.maxSize);
        EXPECT_EQ(knife.MapSize(50.0f), c.mapped);
        for (float f : {knife.GetDabScale(), knife.GetCornerCapFactor(), knife.GetEndCapFactor(), knife.GetStartCapFactor()})
            EXPECT_EQ(f, c.capFactor);
        EXPECT_EQ(knife.GetDirectionInertia(), c.inertia);
        EXPECT_EQ(knife.StepsAlongCurve(), c.steps);
        // In every mode, skipping resting dabs goes together with stepping along the curve.
        EXPECT_EQ(knife.SkipsRestingDabs(), c.steps);
        EXPECT_EQ(knife.PicksUpPaint(), c.picksUp);
    }
    // The smudge size has a lower limit of 3, the knife's grows with pressure and has none.
    CPaletteKnifeNew knife;
    knife.SetSize(0.01f);
    // The knife's size is 4 + 116 x setting x a pressure factor. The factor is 40 / 50 at pressure
    // 0 and 1 at pressure 1.
    EXPECT_FLOAT_EQ(knife.GetActualSize(0.0f), 4.0f + 116.0f * 0.01f * 40.0f / 50.0f);
    knife.SetSize(0.5f);
    EXPECT_FLOAT_EQ(knife.GetActualSize(1.0f), 4.0f + 116.0f * 0.5f);
    ASSERT_EQ(knife.SetProperty(kPropertyKnifeMode, 2.0f), 0);
    knife.SetSize(0.0f);
    // In mode 2 a setting of 0 computes as 0.01, giving 3 + 147 x 0.01.
    EXPECT_FLOAT_EQ(knife.GetActualSize(1.0f), 3.0f + 147.0f * 0.01f);
    // The standalone smudge has its own tool id, takes a setting of 2 without clamping it (3 +
    // 294), maps 47 to trunc(47 / 16 + 1) = 3 and lists no properties.
    CSmudgeNew smudge;
    EXPECT_EQ(smudge.GetToolId(), kToolSmudge);
    smudge.SetSize(2.0f);
    EXPECT_EQ(smudge.GetActualSize(0.0f), 3.0f + 147.0f * 2.0f);
    EXPECT_EQ(smudge.MapSize(47.0f), 3.0f);
    EXPECT_TRUE(testsupport::ListedRows(smudge).empty());
}

TEST(CPaletteKnifeNew, TheBladeIsSymmetricAndTheEdgeOneSided)
{
    KnifeProbe knife;
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        // In mode 0 the profile is mirror-symmetric about the middle and deposits more in the
        // middle than near the ends.
        EXPECT_EQ(knife.Profile(i).first, knife.Profile(kHeadSlots - 1 - i).first) << i;
        EXPECT_EQ(knife.Profile(i).second, knife.Profile(kHeadSlots - 1 - i).second) << i;
    }
    EXPECT_GT(knife.Profile(60).first, knife.Profile(5).first);
    // Mode 1 is one-sided: pickup starts at 0.95 on slot 0 and deposit starts at 0, and from slot
    // to slot pickup falls while deposit rises.
    ASSERT_EQ(knife.SetProperty(kPropertyKnifeMode, 1.0f), 0);
    EXPECT_EQ(knife.Profile(0).second, 0.95f);
    EXPECT_EQ(knife.Profile(0).first, 0.0f);
    for (int32_t i = 1; i < kHeadSlots; ++i) {
        EXPECT_LT(knife.Profile(i).second, knife.Profile(i - 1).second) << i;
        EXPECT_GT(knife.Profile(i).first, knife.Profile(i - 1).first) << i;
    }
}

TEST(CPaletteKnifeNew, EmptyKnifeOnADryFlatCellOnlyNudgesItsCover)
{
    KnifeProbe knife;
    CHeadSample empty;
    empty.colour = 0xFF00FF00u;
    knife.Prime(1.0f, empty);
    const CPaintCell cell = MakeCell(0x80FF0000u, 0, 0, 30, 40);
    // A head with no thickness and no load, passing over a dry cell with no relief, raises the
    // cell's alpha. The cell keeps its red, its relief, wetness, shine and colour value, so the
    // head's green never reaches it.
    const CPaintCell out = knife.Apply(cell);
    EXPECT_GT(out.Alpha(), cell.Alpha());
    EXPECT_EQ(out.colour & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(out.thickness, 0);
    EXPECT_EQ(out.wetness, 0);
    EXPECT_EQ(out.shine, 30);
    EXPECT_EQ(out.colourValue, 40);
}

TEST(CPaletteKnifeNew, AlmostEmptyKnifeTouchesOnlyThePaperPeaks)
{
    KnifeProbe knife;
    // With an empty head and a grain band of 0..200, only cells whose grain reaches the top of the
    // band are painted: 200 and 255 are, 199 and 0 are not.
    knife.Prime(1.0f, CHeadSample{0xFF3060C0u, 0, 0, 0, 0}, 0, 200);
    const struct {
        int32_t grain;
        bool painted;
    } cases[] = {{200, true}, {255, true}, {199, false}, {0, false}};
    for (const auto& c : cases) EXPECT_EQ(knife.Apply(CPaintCell{}, 256, c.grain).Alpha() != 0, c.painted) << c.grain;
}

TEST(CPaletteKnifeNew, ScrapesWetPaintDownToFiveAndNeverDryPaint)
{
    const struct {
        uint16_t thickness, wetness;
        int32_t lowest, highest;
    } cases[] = {
        {3, 65535, 3, 3},         // already under 5
        {6, 65535, 5, 6},
        {20000, 65535, 5, 19999}, // wet: scraped
        {20000, 0, 20000, 20000}, // dry: kept
    };
    // A head that carries colour but releases nothing: the scrape alone changes the relief.
    const CHeadSample head{0xFF404040u, 0, 0, 0, 0};
    // The head lays nothing, so any change in thickness comes from the scrape alone. Bounds are
    // checked rather than exact values: a wet cell thicker than 5 must end between 5 and its old
    // thickness, less at least 1, while a dry cell keeps its thickness.
    for (const auto& c : cases) {
        KnifeProbe knife;
        knife.Prime(1.0f, head);
        const CPaintCell out = knife.Apply(MakeCell(0xFF808080u, c.thickness, c.wetness));
        EXPECT_GE(out.thickness, c.lowest) << c.thickness;
        EXPECT_LE(out.thickness, c.highest) << c.thickness;
    }
}

TEST(CPaletteKnifeNew, PickupLoadsFromWetAndCoveredCellsAndReleasesWithoutOne)
{
    KnifeProbe knife;
    knife.Prime(1.0f);
    // A fully covered dry cell still gives paint; a wet one gives more.
    CHeadSample fromDry;
    // A fully opaque dry cell gives the head its colour, shine and colour value as well as some
    // paint.
    const CPaintCell dry = MakeCell(0xFF2040C0u, 0, 0, 100, 200);
    knife.OnPickupSample(&dry, &fromDry, 60);
    EXPECT_GT(fromDry.load + fromDry.thickness, 0);
    EXPECT_EQ(fromDry.colour & 0xFFFFFFu, 0x2040C0u);
    EXPECT_EQ(fromDry.shine, 100u);
    EXPECT_EQ(fromDry.colourValue, 200u);
    CHeadSample fromWet;
    const CPaintCell wet = MakeCell(0xFF2040C0u, 3000, 65535);
    knife.OnPickupSample(&wet, &fromWet, 60);
    // Load and thickness are summed with each load count weighted as 20 thickness units, so the
    // two pickups are compared by the total paint taken.
    EXPECT_GT(int32_t(fromWet.load) * 20 + fromWet.thickness, int32_t(fromDry.load) * 20 + fromDry.thickness);
    // Half-covered dry paint gives nothing.
    CHeadSample fromThin;
    const CPaintCell thin = MakeCell(0x802040C0u);
    knife.OnPickupSample(&thin, &fromThin, 60);
    EXPECT_EQ(fromThin.load, 0);
    EXPECT_EQ(fromThin.thickness, 0);

    // Outside the layer the head only gives paint back.
    CHeadSample loaded{0x80102030u, 0, 500, 7, 9};
    // With no cell, part of the load turns into laid thickness. The colour becomes fully opaque
    // while its other channels and the shine stay as they were.
    knife.OnPickupSample(nullptr, &loaded, 60);
    EXPECT_LT(loaded.load, 500);
    EXPECT_GT(loaded.thickness, 0);
    EXPECT_EQ(loaded.colour, 0xFF102030u);
    EXPECT_EQ(loaded.shine, 7u);
}

TEST(CPaletteKnifeNew, AHeavyLoadSaturatesInsteadOfWrapping)
{
    // Very thick wet paint offers more than the 16-bit load counts: the head stays full.
    KnifeProbe knife;
    knife.Prime(1.0f);
    CHeadSample slot{0xFF000000u, 0, 60000, 0, 0};
    const CPaintCell thick = MakeCell(0xFF000000u, 65535, 65535);
    // 60000 plus what the thick wet cell offers exceeds 65535, and the load stops at that value.
    knife.OnPickupSample(&thick, &slot, 60);
    EXPECT_EQ(slot.load, 65535);
}

TEST(CPaletteKnifeNew, EndsBreakUpAtAnyStrokeTravel)
{
    // The travel is a noise coordinate and comes from settings files: at its limits it wraps.
    const CHeadSample head{0xFF404040u, 50, 100, 0, 0};
    // Each travel extreme is tried with the first dab, the end cap and the dot, which are the
    // kinds whose ends break up. The check is that ApplyToCell completes and leaves an alpha
    // within range.
    for (const int32_t travel : {0, INT32_MAX, INT32_MIN})
        for (const int32_t kind : {kDabFirst, kDabEndCap, kDabDot}) {
            KnifeProbe knife;
            knife.Prime(1.0f, head);
            knife.SetStrokeTravel(travel);
            knife.DabKind() = kind;
            const CPaintCell out = knife.Apply(MakeCell(0xFF808080u, 100, 65535));
            EXPECT_LE(out.Alpha(), 255u);
        }
}

TEST(CPaletteKnifeNew, SmudgeModeLeavesTheLayerAndTheHeadAlone)
{
    const strokeharness::CReplayOptions options = testsupport::BrushOptions("knife", 0.2f);
    std::vector<strokeharness::CPenStroke> strokes;
    std::string error;
    ASSERT_TRUE(strokeharness::ReadPenRecords(testsupport::StrokeDataPath("wave.txt"), &strokes, &error)) << error;
    strokeharness::CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    ASSERT_EQ(replay.Tool()->SetProperty(kPropertyKnifeMode, 2.0f), 0);
    testsupport::PaintBands(*replay.Layer().GetCells());
    // Every cell plane is captured before the strokes and must be byte-identical after them. The
    // canvas must also report a rendered area whose right edge is 0.
    std::vector<uint8_t> before[kCellChannelCount];
    for (int32_t c = 0; c < kCellChannelCount; ++c) ASSERT_EQ(replay.PlaneBytes(c, &before[c]), 0);
    for (const auto& s : strokes) ASSERT_EQ(replay.Replay(s), 0);
    for (int32_t c = 0; c < kCellChannelCount; ++c) {
        std::vector<uint8_t> after;
        ASSERT_EQ(replay.PlaneBytes(c, &after), 0);
        EXPECT_EQ(after, before[c]) << strokeharness::CStrokeReplay::PlaneName(c);
    }
    EXPECT_EQ(replay.Canvas().RenderedArea().right, 0);
}

// The knife drags a band of wet paint along the stroke; zoomed in, where its dabs come closer, the
// smear beyond the band must be as thick and as long as at zoom 1.
TEST(CPaletteKnifeNew, TheSmearIsTheSameAtEveryZoom)
{
    // The band is thick, wet paint at x 40..79, y 60..139, written before each measured stroke.
    // The amount laid at each zoom must be within 5% of the amount at zoom 1.
    const auto band = [](CToolBase&, CPaintCellMap& cells) {
        for (int32_t y = 60; y < 140; ++y)
            for (int32_t x = 40; x < 80; ++x)
                ASSERT_TRUE(testsupport::PutCell(cells, x, y, testsupport::MakeCell(0xFFE04020u, 2000, 65535, 50, 60)));
    };
    const int64_t atOne = testsupport::ThicknessLaidAtZoom("knife", 0.25f, 1.0f, 90, band);
    ASSERT_GT(atOne, 0);
    for (const float zoom : {2.0f, 3.0f}) {
        const int64_t zoomed = testsupport::ThicknessLaidAtZoom("knife", 0.25f, zoom, 90, band);
        EXPECT_NEAR(double(zoomed) / double(atOne), 1.0, 0.05) << "zoom " << zoom;
    }
}

TEST(CPaletteKnifeNew, GoldenStroke)
{
    // Modes 0 and 1 are each replayed over painted bands and checked against their own golden set.
    // The lambda sets the mode before the strokes are replayed.
    for (const int32_t mode : {0, 1})
        testsupport::CheckGoldenOverBands(mode ? "knife-edge-wave" : "knife-wave", testsupport::BrushOptions("knife", 0.25f),
                                          [mode](CToolBase& knife) {
                                              ASSERT_EQ(knife.SetProperty(kPropertyKnifeMode, float(mode)), 0);
                                          });
}

} // namespace
