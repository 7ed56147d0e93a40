#include "app/tools/brushes/CPenNew.h"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/tools/engine/PaintMixing.h"
#include "tests/support/BrushStrokeKit.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::MakeCell;
using testsupport::ScopedToolColour;

// The pen with its stroke state set by hand: both heads filled with the ink, one pressure at both
// ends, a grain range, an ordinary segment and a size computed for the pressure.
class PenProbe : public CPenNew {
public:
    void Prime(float pressure, int32_t grainLow = 0, int32_t grainHigh = 0)
    {
        FillHeadColour();
        std::copy(std::begin(mCurrentDab.mHead), std::end(mCurrentDab.mHead), std::begin(mPreviousDab.mHead));
        mPreviousDab.mPoint.pressure = mCurrentDab.mPoint.pressure = pressure;
        mPreviousDab.mGrainLow = mCurrentDab.mGrainLow = grainLow;
        mPreviousDab.mGrainHigh = mCurrentDab.mGrainHigh = grainHigh;
        mDabKind = kDabSegment;
        (void)GetActualSize(pressure);
    }
    // One cell in the middle of a long head.
    CPaintCell Apply(CPaintCell cell, int32_t coverage = 256, int32_t grain = 0)
    {
        const float pos[2] = {0.5f, 0.5f};
        ApplyToCell(&cell, grain, pos, 100.0f, coverage);
        return cell;
    }
    float& ActualSize() { return mActualSize; }
    int32_t& Opaque() { return mOpaqueInk; }
    CHeadSample* Head() { return mCurrentDab.mHead; }
};

TEST(CPenNew, SettingsRoundTripBitExactly)
{
    CPenNew pen;
    ASSERT_EQ(pen.SetProperty(kPropertyPressureSize, 0.3125f), 0);
    ASSERT_EQ(pen.SetProperty(kPropertyInkFlow, 0.8f), 0);
    ASSERT_EQ(pen.SetProperty(kPropertyOpaqueInk, 1.0f), 0);
    pen.SetSize(0.37f);
    pen.SetPressureAmount(0.61f);
    const std::vector<uint8_t> saved = testsupport::SaveBlock(pen);
    // The tool part: pressure size, ink flow, opaque flag.
    const std::vector<uint8_t> part = testsupport::BlockBytes().Float(0.3125f).Float(0.8f).Int(1).bytes;
    ASSERT_GE(saved.size(), part.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), saved.end() - 12));

    CPenNew loaded;
    ASSERT_EQ(testsupport::LoadBlock(loaded, saved), 0);
    EXPECT_EQ(testsupport::SaveBlock(loaded), saved);
    EXPECT_EQ(loaded.GetProperty(kPropertyOpaqueInk), 1.0f);
}

TEST(CPenNew, LoadingClampsAndAcceptsOlderBlocks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float pressureSize, flow;
        bool withOpaque;
        uint32_t opaque;
        float wantSize, wantFlow, wantOpaque;
    } cases[] = {
        {-1.0f, 2.0f, true, 7, 0.0f, 1.0f, 1.0f},
        {nan, 0.25f, true, 0, 0.0f, 0.25f, 0.0f},
        {0.75f, 0.5f, false, 0, 0.75f, 0.5f, 1.0f}, // a block from before opaque ink keeps the flag
    };
    for (const auto& c : cases) {
        CPenNew pen;
        ASSERT_EQ(pen.SetProperty(kPropertyOpaqueInk, 1.0f), 0);
        std::vector<int32_t> part = {std::bit_cast<int32_t>(c.pressureSize), std::bit_cast<int32_t>(c.flow)};
        if (c.withOpaque) part.push_back(int32_t(c.opaque));
        ASSERT_EQ(testsupport::LoadBlock(pen, testsupport::BlockWithToolPart(kToolPen, part)), 0);
        EXPECT_EQ(pen.GetProperty(kPropertyPressureSize), c.wantSize);
        EXPECT_EQ(pen.GetProperty(kPropertyInkFlow), c.wantFlow);
        EXPECT_EQ(pen.GetProperty(kPropertyOpaqueInk), c.wantOpaque);
    }
}

TEST(CPenNew, PropertiesListAndValues)
{
    CPenNew pen;
    const auto rows = testsupport::ListedRows(pen);
    const std::pair<uint32_t, int32_t> expected[] = {{0xB2D05EA0, 0}, {0xB2D05EA3, 0}, {0xB2D05EA4, 0}, {0xB2D05EB0, 2}, {0xB2D05EAE, 3}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].textId, expected[i].first);
        EXPECT_EQ(rows[i].kind, expected[i].second);
        EXPECT_EQ(rows[i].values[0] | rows[i].values[1] | rows[i].values[2], 0);
    }
    // Property values are stored as given; the toggle stores 1 for anything but 0.
    EXPECT_EQ(pen.SetProperty(kPropertyInkFlow, 1.5f), 0);
    EXPECT_EQ(pen.GetProperty(kPropertyInkFlow), 1.5f);
    EXPECT_EQ(pen.SetProperty(kPropertyOpaqueInk, 0.25f), 0);
    EXPECT_EQ(pen.GetProperty(kPropertyOpaqueInk), 1.0f);
    EXPECT_EQ(pen.SetProperty(kPropertyPressure, 0.7f), 0);
    EXPECT_EQ(pen.GetPressureAmount(), 0.7f);
    EXPECT_EQ(pen.SetProperty(0x1234, 9.0f), 0);
    EXPECT_EQ(pen.GetProperty(0x1234), 0.0f);
    EXPECT_EQ(pen.GetProperty(kPropertyResetButton), 0.0f);
    pen.ResetToDefaults();
    EXPECT_EQ(pen.GetProperty(kPropertyInkFlow), 0.5f);
    EXPECT_EQ(pen.GetProperty(kPropertyPressureSize), 0.5f);
    EXPECT_EQ(pen.GetProperty(kPropertyOpaqueInk), 0.0f);
}

TEST(CPenNew, SizeNeverBelowTwoAndAHalfButKeepsTheTrueSize)
{
    PenProbe pen;
    pen.SetSize(0.01f);
    EXPECT_EQ(pen.GetActualSize(1.0f), 2.5f);
    EXPECT_FLOAT_EQ(pen.ActualSize(), 50.0f * 0.02f);
    pen.SetSize(0.5f);
    // Upright pressure 1 gives the whole size; no pressure narrows it by mPressureSize.
    EXPECT_FLOAT_EQ(pen.GetActualSize(1.0f), 50.0f * 0.51f);
    EXPECT_FLOAT_EQ(pen.GetActualSize(0.0f), 50.0f * 0.51f * 0.5f);
}

TEST(CPenNew, InkOfTheCurrentColour)
{
    const struct {
        uint32_t colour;
        bool opaque;
        uint32_t ink;
    } cases[] = {
        {0xFFFFFFFFu, false, 0x00808080u}, // white: half lightness, no alpha left
        {0xFF402010u, false, 0xFF402010u}, // darker than half: kept
        {0xFFFFFFFFu, true, 0xFFFFFFFFu},  // opaque ink takes the colour as it is
        {0x80FF8080u, false, 0x00FF0000u | uint32_t(std::lrint(128.0f * BiasCurve(1.0f - (0.75098f - 0.5f) * 2.0f, 0.3f))) << 24},
        {0xFFC0C0C0u, false, 0x00808080u | uint32_t(std::lrint(255.0f * BiasCurve(1.0f - (192.0f / 255.0f - 0.5f) * 2.0f, 0.3f))) << 24},
    };
    for (const auto& c : cases) {
        ScopedToolColour colour(c.colour);
        PenProbe pen;
        pen.Opaque() = c.opaque ? 1 : 0;
        pen.Prime(1.0f);
        EXPECT_EQ(pen.GetInkColour(), c.ink) << std::hex << c.colour;
        for (int32_t i = 0; i < kHeadSlots; ++i) ASSERT_EQ(pen.Head()[i], (CHeadSample{c.ink, 0, 0, 0, 0}));
    }
}

TEST(CPenNew, BlendOver8)
{
    const struct {
        uint32_t dst, src, out;
    } cases[] = {
        {0x80102030u, 0x00FFFFFFu, 0x80102030u}, // nothing laid
        {0x80102030u, 0xFF405060u, 0xFF405060u}, // opaque source
        {0x00102030u, 0x40405060u, 0x40405060u}, // onto nothing
        {0xFF000000u, 0x80FFFFFFu, 0xFF808080u}, // onto opaque: d + (s + 1 - d) x a / 256
        {0xFFFF0000u, 0x80000000u, 0xFF800000u}, // the same with a negative step
    };
    for (const auto& c : cases) EXPECT_EQ(BlendOver8(c.dst, c.src), c.out) << std::hex << c.dst << " " << c.src;
    // Two half covers: alpha (65535 - 32639^2 / 65536) / 256 -> 192.
    const uint32_t mixed = BlendOver8(0x80000000u, 0x80FF00FFu);
    EXPECT_EQ(mixed >> 24, 192u);
    EXPECT_NEAR(double((mixed >> 16) & 255), 255.0 * 32896 / (32896 + 16384), 1.0);
}

TEST(CPenNew, InkDarkensAndKeepsBelowItsCeiling)
{
    // Onto an empty cell the deposited opacity is the cell's alpha: at most 210 with normal ink, up to
    // 255 with opaque ink.
    for (const int32_t opaque : {0, 1}) {
        ScopedToolColour colour(0xFF000000u, 0.5f);
        PenProbe pen;
        pen.Opaque() = opaque;
        ASSERT_EQ(pen.SetProperty(kPropertyInkFlow, 1.0f), 0);
        pen.Prime(1.0f);
        const CPaintCell out = pen.Apply(CPaintCell{});
        EXPECT_EQ(out.Alpha(), opaque ? 255u : 210u);
        EXPECT_EQ(out.colourValue, 128); // round(0.5 x 255)
        EXPECT_EQ(out.shine, 128);
    }
    // Ink never lightens: a dark cell under a mid red ink keeps its darker channels.
    ScopedToolColour colour(0xFFC02080u);
    PenProbe pen;
    pen.Prime(0.8f);
    const CPaintCell out = pen.Apply(MakeCell(0xFF204060u));
    for (int shift = 0; shift <= 16; shift += 8) EXPECT_LE((out.colour >> shift) & 255, (0xFF204060u >> shift) & 255);
}

TEST(CPenNew, LightInkLaysLessAndWhiteLaysNothing)
{
    // Channel sums above 384 lay less: yellow (510) by 1 - 126 / 384; white, turned into a grey without
    // alpha, lays nothing.
    const struct {
        uint32_t ink;
        uint32_t laid;
    } cases[] = {{0xFF000000u, 210}, {0xFF0000FFu, 210}, {0xFFFFFF00u, 141}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases) {
        ScopedToolColour colour(c.ink);
        PenProbe pen;
        pen.Prime(1.0f);
        EXPECT_EQ(pen.Apply(CPaintCell{}).Alpha(), c.laid) << std::hex << c.ink;
    }
    // White ink still scrapes relief and, with normal ink, thins a flat cell's cover.
    ScopedToolColour colour(0xFFFFFFFFu);
    PenProbe pen;
    pen.Prime(1.0f);
    const CPaintCell flat = pen.Apply(MakeCell(0xFF3050A0u));
    EXPECT_LT(flat.Alpha(), 255u);
    EXPECT_EQ(flat.colour & 0xFFFFFFu, 0x3050A0u);
    EXPECT_LT(pen.Apply(MakeCell(0xFF3050A0u, 400)).thickness, 400);
}

TEST(CPenNew, ScrapingNeedsFirmPressure)
{
    ScopedToolColour colour(0xFF102030u);
    const struct {
        float pressure;
        uint16_t thickness;
        bool scraped;
    } cases[] = {
        {0.17f, 1000, false}, // 1.2 sqrt(0.17) < 0.5
        {0.1736f, 60000, false},
        {0.5f, 1000, true},
        {1.0f, 1, true}, // never below zero
        {1.0f, 65535, true},
    };
    for (const auto& c : cases) {
        PenProbe pen;
        pen.Prime(c.pressure);
        const CPaintCell out = pen.Apply(MakeCell(0xFFFFFFFFu, c.thickness, 1000));
        if (c.scraped) EXPECT_LT(out.thickness, c.thickness) << c.pressure;
        else EXPECT_EQ(out.thickness, c.thickness) << c.pressure;
        EXPECT_GE(out.thickness, 0);
    }
}

TEST(CPenNew, ThinLinesFadeAndAFlatGrainRangeIgnoresTheGrain)
{
    ScopedToolColour colour(0xFF000000u);
    PenProbe pen;
    pen.Prime(1.0f);
    const uint32_t full = pen.Apply(CPaintCell{}).Alpha();
    pen.ActualSize() = 1.0f;
    EXPECT_LT(pen.Apply(CPaintCell{}).Alpha(), full);

    // gLo = gHi: every grain value gives the same cell.
    PenProbe flat;
    flat.Prime(0.6f, 40, 40);
    const CPaintCell reference = flat.Apply(MakeCell(0xFF808080u), 200, 0);
    for (const int32_t grain : {-50, 40, 255}) EXPECT_TRUE(testsupport::SameCell(flat.Apply(MakeCell(0xFF808080u), 200, grain), reference));
    // A real range lets more ink onto the paper's peaks than into its valleys.
    PenProbe ranged;
    ranged.Prime(0.3f, 0, 200);
    EXPECT_GT(ranged.Apply(CPaintCell{}, 256, 200).Alpha(), ranged.Apply(CPaintCell{}, 256, 0).Alpha());
}

TEST(CPenNew, PickupTintsTheHeadAndRefreshesTheInk)
{
    ScopedToolColour colour(0xFF0000FFu);
    PenProbe pen;
    pen.Prime(1.0f);
    CHeadSample slot = pen.Head()[60];
    const CPaintCell red = MakeCell(0xFFFF0000u, 300);
    pen.OnPickupSample(&red, &slot, 60);
    EXPECT_GT((slot.colour >> 16) & 255, 0u); // tinted by the cell
    EXPECT_GT(slot.colour & 255, 0u);         // still ink
    // Nothing happens without a cell.
    CHeadSample untouched = pen.Head()[60];
    pen.OnPickupSample(nullptr, &untouched, 60);
    EXPECT_EQ(untouched, pen.Head()[60]);
}

TEST(CPenNew, GoldenStroke)
{
    strokeharness::CReplayOptions options = testsupport::BrushOptions("pen", 0.25f);
    options.colour = 0xFF1A3070u;
    testsupport::CheckGoldenOverBands("pen-wave", options);
}

} // namespace
