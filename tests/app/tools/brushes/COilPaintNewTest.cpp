#include "app/tools/brushes/COilPaintNew.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CGammaTable.h"
#include "app/tools/engine/CToolColourSource.h"
#include "devtools/stroke/CStrokeReplay.h"
#include "framework/core/gCMemFile.h"
#include "app/paint/CPaintCellMap.h"
#include "tests/support/BrushStrokeKit.h"
#include "tests/support/PaintCells.h"

namespace {

using testsupport::Describe;
using testsupport::MakeCell;

// The oil with its stroke state reachable.
class OilProbe : public COilPaintNew {
public:
    OilProbe() { (void)MarkDirty(); }
    CHeadState& Previous() { return mPreviousDab; }
    CHeadState& Current() { return mCurrentDab; }
    float& StrokeLength() { return mStrokeLength; }
    float& PaintLoad() { return mPaintLoad; }
    int32_t& DabKind() { return mDabKind; }
    int32_t& HeadResetPending() { return mHeadResetPending; }
    int32_t& HeadReversed() { return mHeadReversed; }
    const CHeadProfilePair* Profile() const { return mHeadProfile; }
    float BristleScale() const { return mBristleScale; }

    // Both heads carry `slot` everywhere; the grain band is lo..hi at both ends of the dab.
    void LoadHeads(const CHeadSample& slot, int32_t lo = 0, int32_t hi = 0)
    {
        for (int32_t i = 0; i < kHeadSlots; ++i) mPreviousDab.mHead[i] = mCurrentDab.mHead[i] = slot;
        mPreviousDab.mGrainLow = mCurrentDab.mGrainLow = lo;
        mPreviousDab.mGrainHigh = mCurrentDab.mGrainHigh = hi;
    }
};

class Colour : public CToolColourSource {
public:
    explicit Colour(uint32_t c, float v = 0.0f) : colour(c), value(v) { previous = gSetToolColourSource(this); }
    ~Colour() override { (void)gSetToolColourSource(previous); }
    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return value; }
    uint32_t colour = 0;
    float value = 0.0f;
    CToolColourSource* previous = nullptr;
};

std::vector<uint8_t> Saved(CToolBase& tool)
{
    gCMemFile file;
    EXPECT_EQ(tool.SaveSettings(&file), 0);
    return std::vector<uint8_t>(file.block->data, file.block->data + file.size);
}

int32_t Load(CToolBase& tool, const std::vector<uint8_t>& bytes)
{
    gCMemFile file;
    if (int32_t rc = file.WriteBytes(bytes.data(), uint32_t(bytes.size()))) return rc;
    if (int32_t rc = file.Rewind()) return rc;
    return tool.LoadSettings(&file);
}

void PutWord(std::vector<uint8_t>* bytes, size_t at, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(word >> (8 * i));
}

float Property(CToolBase& tool, uint32_t id)
{
    CToolPropertyValue v{id, -1.0f};
    EXPECT_EQ(tool.OnMessage(kMsgToolProperty, nullptr, int64_t(reinterpret_cast<intptr_t>(&v)), 0), 0);
    return v.value;
}

TEST(COilPaintNewTest, SettingsRoundTripBitExactlyAndTheDilutionStaysFixed)
{
    OilProbe saved;
    saved.SetSize(0.37f);
    (void)saved.SetStrokeCount(7);
    ASSERT_EQ(saved.SetProperty(kPropertyPressure, 0.8123f), 0);
    ASSERT_EQ(saved.SetProperty(kPropertyOilPaintLoad, 0.3141f), 0);
    ASSERT_EQ(saved.SetProperty(kPropertyOilAutoClean, 0.0f), 0);
    const std::vector<uint8_t> bytes = Saved(saved);
    // The tool part: its length, the dilution, the paint load.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[32], 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end() - 4),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3E})); // 0.25f

    OilProbe loaded;
    ASSERT_EQ(Load(loaded, bytes), 0);
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.GetAutoClean(), 0);

    // A stored dilution is skipped; the stored load is clamped, a non-number taking 0.
    const struct {
        float dilution, load, want;
    } cases[] = {{0.9f, 0.3f, 0.3f}, {0.25f, 1.7f, 1.0f}, {0.25f, -0.2f, 0.0f}, {0.25f, NAN, 0.0f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> b = bytes;
        PutWord(&b, 36, std::bit_cast<uint32_t>(c.dilution));
        PutWord(&b, 40, std::bit_cast<uint32_t>(c.load));
        OilProbe tool;
        ASSERT_EQ(Load(tool, b), 0);
        EXPECT_EQ(tool.GetProperty(kPropertyOilDilution), 0.25f);
        EXPECT_EQ(tool.GetProperty(kPropertyOilPaintLoad), c.want) << c.load;
    }

    // A tool part too short for both values is refused before anything is read from it.
    std::vector<uint8_t> shortPart(bytes.begin(), bytes.end() - 4);
    PutWord(&shortPart, 32, 4);
    OilProbe tool;
    EXPECT_EQ(Load(tool, shortPart), 16);
    EXPECT_EQ(tool.GetProperty(kPropertyOilPaintLoad), 0.5f);
}

TEST(COilPaintNewTest, PropertiesListAndFixedRows)
{
    OilProbe tool;
    gCArray<CToolProperty*> list;
    ASSERT_EQ(tool.OnMessage(kMsgToolListProperties, nullptr, int64_t(reinterpret_cast<intptr_t>(&list)), 0), 0);
    const std::vector<std::pair<uint32_t, int32_t>> want = {
        {0xB2D05EA0, 0}, {0xB2D05EA1, 0}, {0xB2D05EA2, 0}, {0xB2D05EAD, 2}, {0xB2D05EAC, 2}, {0xB2D05EAE, 3}};
    ASSERT_EQ(list.Count(), int32_t(want.size()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i]->textId, want[size_t(i)].first) << i;
        EXPECT_EQ(list[i]->kind, want[size_t(i)].second) << i;
        EXPECT_EQ(list[i]->values[0] | list[i]->values[1] | list[i]->values[2], 0);
        delete list[i];
    }
    EXPECT_EQ(tool.ListProperties(nullptr), 0);

    // Dilution and dry mode read fixed values whatever is set; the load is stored unclamped.
    for (uint32_t id : {kPropertyOilDilution, kPropertyOilDryMode}) {
        CToolPropertyValue v{id, 0.9f};
        EXPECT_EQ(tool.OnMessage(kMsgToolProperty, nullptr, int64_t(reinterpret_cast<intptr_t>(&v)), 1), 0);
    }
    EXPECT_EQ(Property(tool, kPropertyOilDilution), 0.25f);
    EXPECT_EQ(Property(tool, kPropertyOilDryMode), 0.0f);
    ASSERT_EQ(tool.SetProperty(kPropertyOilPaintLoad, 1.5f), 0);
    EXPECT_EQ(Property(tool, kPropertyOilPaintLoad), 1.5f);
    tool.HeadResetPending() = 0;
    ASSERT_EQ(tool.SetProperty(kPropertyOilAutoClean, 0.0f), 0);
    EXPECT_EQ(Property(tool, kPropertyOilAutoClean), 0.0f);
    EXPECT_EQ(tool.HeadResetPending(), 0);
    ASSERT_EQ(tool.SetProperty(kPropertyOilAutoClean, 0.4f), 0);
    EXPECT_EQ(Property(tool, kPropertyOilAutoClean), 1.0f);
    EXPECT_EQ(tool.HeadResetPending(), 1);
    ASSERT_EQ(tool.SetProperty(kPropertyPressure, 0.9f), 0);
    EXPECT_EQ(Property(tool, kPropertyPressure), 0.9f);
    EXPECT_EQ(Property(tool, 0x12345678), 0.0f);

    tool.ResetToDefaults();
    EXPECT_EQ(Property(tool, kPropertyOilPaintLoad), 0.5f);
    EXPECT_EQ(Property(tool, kPropertyPressure), 0.5f);
    EXPECT_EQ(tool.GetAutoClean(), 1);
    EXPECT_EQ(tool.GetToolId(), 4900);
    EXPECT_EQ(tool.UsesCustomHead(), 1);
    EXPECT_EQ(tool.PicksUpPaint(), 1);
    EXPECT_EQ(tool.GetDabScale(), 0.5f);
    EXPECT_EQ(tool.MapSize(4.0f), 1.0f);
}

TEST(COilPaintNewTest, HeadSizeFollowsPressureAndGrowsOutOfAYoungStroke)
{
    OilProbe tool;
    tool.StrokeLength() = 50.0f;
    // At size 0.5 the head is 30 x (s + p) cells for every pressure; p = 1 gives s = 1.
    for (float p : {0.1f, 0.5f, 0.9f}) {
        const float s = std::sqrt(1.0f - (p - 1.0f) * (p - 1.0f));
        EXPECT_FLOAT_EQ(tool.GetActualSize(p), 30.0f * (s + p)) << p;
    }
    EXPECT_FLOAT_EQ(tool.GetActualSize(1.0f), 60.0f);
    tool.SetSize(1.0f); // the big head at full pressure: 48 + 72 cells
    EXPECT_NEAR(tool.GetActualSize(1.0f), 120.0f, 0.001f);
    tool.SetSize(0.01f); // the small head: 1.6 x (p + 1)
    EXPECT_NEAR(tool.GetActualSize(0.0f), 1.6f + (0.0f - 1.6f) * 0.02f, 1e-6f);

    // A young stroke: one cell up to 2.5 cells of length, log-growing to the full size at 50.
    tool.SetSize(0.5f);
    const struct {
        float length, load, want;
    } cases[] = {
        {0.0f, 0.5f, 1.0f}, {2.5f, 0.5f, 1.0f}, {25.0f, 0.5f, 60.0f * std::log(10.0f) / std::log(20.0f)},
        {49.0f, 0.5f, 60.0f * std::log(19.6f) / std::log(20.0f)}, {0.0f, 0.0f, 60.0f}, {10000.0f, 0.5f, 60.0f}};
    for (const auto& c : cases) {
        tool.StrokeLength() = c.length;
        tool.PaintLoad() = c.load;
        EXPECT_NEAR(tool.GetActualSize(1.0f), c.want, 1e-4f) << c.length << " " << c.load;
    }
}

TEST(COilPaintNewTest, HeadProfileDepositsInTheMiddleAndPicksUpAtTheEnds)
{
    OilProbe tool;
    for (float size : {0.01f, 0.5f, 1.0f, 10.0f}) {
        tool.SetSize(size);
        const CHeadProfilePair* p = tool.Profile();
        // Pickup: 1 at the first slot, lowest in the middle, symmetric about slot 60.
        EXPECT_NEAR(p[0].second, 1.0f, 1e-6f);
        EXPECT_NEAR(p[60].second, 0.0532f, 1e-4f);
        for (int32_t i = 1; i < 60; ++i) {
            EXPECT_LT(p[i].second, p[i - 1].second) << i;
            EXPECT_EQ(p[60 + i].second, p[60 - i].second) << i;
        }
        // Deposit: 0 at both ends, 1 after a ramp of w = 120 / (min(1, size) x 8 + 2) slots.
        const float w = 120.0f / (std::min(1.0f, size) * 8.0f + 2.0f);
        EXPECT_EQ(p[0].first, 0.0f);
        EXPECT_EQ(p[119].first, 0.0f);
        for (int32_t i = 0; i < kHeadSlots; ++i) EXPECT_EQ(p[i].first == 1.0f, i >= w && 119 - i >= w) << size << " " << i;
        EXPECT_EQ(tool.BristleScale(), size * 7100.0f + 28400.0f);
    }
}

// One slot before and after FillHeadColour.
struct FillCase {
    const char* what;
    float load;
    int32_t autoClean, resetPending;
    uint32_t colour, before, after;
};

TEST(COilPaintNewTest, StrokeStartFillsTheHead)
{
    const FillCase cases[] = {
        {"dry brush, auto-clean: emptied", 0.0f, 1, 0, 0xFF336699u, 0xFF112233u, 0x00000000u},
        {"dry brush, head reset: emptied", 0.0f, 0, 1, 0xFF336699u, 0xFF112233u, 0x00000000u},
        {"dry brush otherwise keeps its paint", 0.0f, 0, 0, 0xFF336699u, 0xFF112233u, 0xFF112233u},
        {"head reset: the colour", 0.5f, 1, 1, 0x80336699u, 0xFF112233u, 0x80336699u},
        {"empty slot takes a fifth of the alpha", 0.5f, 1, 0, 0xFF336699u, 0x00000000u, 0x31336699u},
        {"transparent colour thins the slot", 0.5f, 1, 0, 0x00336699u, 0xC8112233u, 0xA0112233u},
        {"slot mixes 50/256 toward the colour", 0.5f, 1, 0, 0xFFFF0000u, 0x800000FFu, 0x983100CDu},
        {"no auto-clean: as opaque as the colour", 0.5f, 0, 0, 0xFFFF0000u, 0x800000FFu, 0xFF3100CDu},
        {"no auto-clean: a faint colour fills an empty slot", 0.5f, 0, 0, 0x05FF0000u, 0x00000000u, 0x05FF0000u},
    };
    for (const FillCase& c : cases) {
        Colour colour(c.colour, 0.5f);
        OilProbe tool;
        tool.PaintLoad() = c.load;
        tool.SetAutoClean(c.autoClean);
        tool.HeadResetPending() = c.resetPending;
        for (CHeadSample& s : tool.Current().mHead) s = {c.before, 77, 9, 3, 4};
        tool.FillHeadColour();
        const uint16_t load = uint16_t(std::nearbyint(c.load * c.load * 55000.0f));
        for (const CHeadSample& s : tool.Current().mHead)
            ASSERT_EQ(s, (CHeadSample{c.after, 0, load, 250, 128})) << c.what << ": " << std::hex << s.colour;
    }
}

TEST(COilPaintNewTest, PickupSpendsTheReservoirAndGathersWetPaint)
{
    gInitGammaTable();
    OilProbe tool;
    tool.Current().mPoint.pressure = 1.0f;
    const CHeadSample start{0xFF204080u, 0, 1000, 250, 0};

    // Off the canvas a slot only lays paint from its reservoir; its colour stays.
    CHeadSample off = start;
    tool.OnPickupSample(nullptr, &off, 0);
    EXPECT_EQ(off.colour, start.colour);
    EXPECT_GT(off.thickness, 0);
    EXPECT_EQ(off.load, (20000 - off.thickness) / 20);
    EXPECT_EQ(off.shine, 250u);

    // Over dry paint a loaded brush only spends; over wet paint it gathers colour and reservoir.
    const CPaintCell dry = MakeCell(0xFFE0E0E0u, 4000, 0, 10, 20);
    CHeadSample overDry = start;
    tool.OnPickupSample(&dry, &overDry, 60);
    EXPECT_EQ(overDry.colour, start.colour);
    EXPECT_LT(overDry.load, start.load);

    const CPaintCell wet = MakeCell(0xFFE0E0E0u, 4000, 65535, 10, 20);
    CHeadSample overWet = start;
    tool.OnPickupSample(&wet, &overWet, 0);
    EXPECT_NE(overWet.colour, start.colour);
    EXPECT_EQ(overWet.colour >> 24, 0xFFu);
    EXPECT_GT((overWet.colour >> 16) & 255, 0x20u);
    EXPECT_GT(overWet.load, start.load);
    EXPECT_LT(overWet.shine, 250u);

    // A lot of wet paint fills the reservoir rather than wrapping it round.
    const CPaintCell deep = MakeCell(0xFFE0E0E0u, 65535, 65535, 10, 20);
    CHeadSample full = {0xFF204080u, 0, 65535, 250, 0};
    tool.OnPickupSample(&deep, &full, 0);
    EXPECT_EQ(full.load, 65535);

    // A dry brush wipes colour up from dry paint into an empty slot, even with nothing to lay.
    tool.PaintLoad() = 0.0f;
    CHeadSample empty{};
    tool.OnPickupSample(&dry, &empty, 0);
    EXPECT_EQ(empty.colour & 0xFFFFFFu, 0xE0E0E0u);
    EXPECT_GT(empty.colour >> 24, 0u);
    EXPECT_EQ(empty.shine, 10u);
    EXPECT_EQ(empty.colourValue, 20u);
    EXPECT_EQ(empty.thickness, 0);
}

// The per-cell routine on one cell with uniform heads.
struct CellCase {
    const char* what;
    int32_t kind;
    float along;
    CHeadSample head;
    CPaintCell before;
    int32_t coverage;
    CPaintCell after;
};

TEST(COilPaintNewTest, PerCellReliefWetnessAndColour)
{
    gInitGammaTable();
    const CHeadSample opaque{0xFF804020u, 100, 0, 200, 30};
    const CHeadSample clear{0x00804020u, 100, 0, 200, 30};
    const auto thick = [](uint16_t t) { return CHeadSample{0xFF804020u, t, 0, 200, 30}; };
    const CellCase cases[] = {
        // Mid-stroke: no taper, the whole sampled amount. L = 60, E = 60 x 255 / 1900 = 8.
        {"segment, blank cell", kDabSegment, 0.5f, opaque, MakeCell(0, 0, 0), 256, MakeCell(0xFF804020u, 8, 65535, 200, 30)},
        // The first dab fades in and the end cap fades out.
        {"stroke start at its first edge", kDabFirst, 0.0f, opaque, MakeCell(0, 0, 0), 256, MakeCell(0, 0, 65535)},
        {"end cap at its last edge", kDabEndCap, 1.0f, opaque, MakeCell(0, 0, 0), 256, MakeCell(0, 0, 65535)},
        // A clear head: no colour, E = 0; wet paint loses thickness / 256 rounded up, dry paint keeps it.
        {"clear head, wet cell", kDabSegment, 0.5f, clear, MakeCell(0xFF00FF00u, 300, 9), 256, MakeCell(0xFF00FF00u, 298, 9)},
        {"clear head, dry cell", kDabSegment, 0.5f, clear, MakeCell(0xFF00FF00u, 300, 0), 256, MakeCell(0xFF00FF00u, 300, 0)},
        // A dry cell gains (E x (k + 1)) >> 8 on top; a wet one moves toward E.
        // L = 600, E = 80 less the surface: a dry cell of 20 stands 10 above it.
        {"dry cell gains E", kDabSegment, 0.5f, thick(1000), MakeCell(0, 20, 0), 256, MakeCell(0xFF804020u, 90, 65535, 200, 30)},
        {"wet cell moves toward E", kDabSegment, 0.5f, thick(1000), MakeCell(0, 20, 1), 256, MakeCell(0xFF804020u, 80, 65535, 200, 30)},
        // L = 10 leaves the wetness, 11 makes the cell wet; such thin paint lays k x L / 32.
        {"L 10", kDabSegment, 0.5f, thick(17), MakeCell(0, 0, 0), 256, MakeCell(0x4F804020u, 1, 0, 200, 30)},
        {"L 11", kDabSegment, 0.5f, thick(18), MakeCell(0, 0, 0), 256, MakeCell(0x57804020u, 1, 65535, 200, 30)},
        // Coverage 0: no colour, a thickness step of (E - wetPart) >> 8.
        {"coverage 0", kDabSegment, 0.5f, opaque, MakeCell(0, 600, 5), 0, MakeCell(0, 597, 65535)},
    };
    for (const CellCase& c : cases) {
        OilProbe tool;
        tool.LoadHeads(c.head);
        tool.DabKind() = c.kind;
        CPaintCell cell = c.before;
        const float pos[2] = {c.along, 0.5f};
        tool.ApplyToCell(&cell, 0, pos, 120.0f, c.coverage);
        EXPECT_TRUE(testsupport::SameCell(cell, c.after)) << c.what << ": " << Describe(cell);
    }
}

TEST(COilPaintNewTest, ThinPaintColoursThePeaksOfTheGrain)
{
    gInitGammaTable();
    // Head thickness 40 gives L = 24 <= 32: the weight k = 255 follows the cell's height in the grain
    // band from 3/4 at its bottom to all of it at its top. L = 32 keeps k whatever the height. With
    // lo = hi the height is how far a dry cell's own paint raises it.
    const struct {
        uint16_t headThickness;
        int32_t lo, hi, grain;
        CPaintCell cell;
        uint32_t alpha;
    } cases[] = {
        {40, 0, 100, 0, MakeCell(0), 191},          {40, 0, 100, 50, MakeCell(0), 222},
        {40, 0, 100, 100, MakeCell(0), 254},        {40, 0, 100, 200, MakeCell(0), 254},
        {54, 0, 100, 0, MakeCell(0), 255},          {40, 30, 30, 0, MakeCell(0, 20, 0), 254},
        {40, 30, 30, 0, MakeCell(0, 20, 1), 191},
    };
    for (const auto& c : cases) {
        OilProbe tool;
        tool.LoadHeads({0xFF000000u, c.headThickness, 0, 0, 0}, c.lo, c.hi);
        tool.DabKind() = kDabSegment;
        CPaintCell cell = c.cell;
        const float pos[2] = {0.5f, 0.5f};
        tool.ApplyToCell(&cell, c.grain, pos, 120.0f, 256);
        EXPECT_EQ(cell.Alpha(), c.alpha) << c.headThickness << " " << c.lo << ".." << c.hi << " grain " << c.grain;
    }
}

TEST(COilPaintNewTest, ReversedHeadAndDotJitterReadTheHeadAcross)
{
    gInitGammaTable();
    OilProbe tool;
    CHeadSample slot{0xFF0000FFu, 100, 0, 0, 0};
    tool.LoadHeads(slot);
    for (int32_t i = 60; i < kHeadSlots; ++i) tool.Previous().mHead[i].colour = tool.Current().mHead[i].colour = 0xFFFF0000u;
    tool.DabKind() = kDabSegment;
    const float pos[2] = {0.5f, 0.3f};
    CPaintCell plain;
    tool.ApplyToCell(&plain, 0, pos, 120.0f, 256);
    tool.HeadReversed() = 1;
    CPaintCell mirrored;
    tool.ApplyToCell(&mirrored, 0, pos, 120.0f, 256);
    EXPECT_EQ(plain.colour, 0xFF0000FFu);
    EXPECT_EQ(mirrored.colour, 0xFFFF0000u);

    // A single dot lays bristle relief of its own, whatever the head's thickness.
    tool.HeadReversed() = 0;
    tool.DabKind() = kDabDot;
    int32_t painted = 0;
    for (int32_t i = 0; i < 100; ++i) {
        CPaintCell cell;
        const float at[2] = {0.3f + 0.004f * float(i), 0.3f + 0.004f * float(i)};
        tool.ApplyToCell(&cell, 0, at, 40.0f, 256);
        painted += cell.Alpha() != 0;
    }
    EXPECT_GT(painted, 0);
}

// A horizontal stroke across a 128 x 64 layer without grain.
strokeharness::CPenStroke Sweep(float y)
{
    strokeharness::CPenStroke stroke;
    for (int32_t i = 0; i <= 30; ++i) {
        strokeharness::CPenRecord r;
        r.sample = {10.0f + 3.5f * float(i), y, 0.8f, 1.0f, 0.0f, 1};
        r.timeMs = uint32_t(16 * i);
        stroke.push_back(r);
    }
    return stroke;
}

TEST(COilPaintNewTest, ADryBrushOnlyMovesPaintThatIsThere)
{
    gInitGammaTable();
    strokeharness::CReplayOptions options;
    options.width = 128;
    options.height = 64;
    options.tool = "oil";
    options.grainStrength = 0.0f;
    options.colour = 0xFF2040C0u;
    strokeharness::CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    ASSERT_EQ(replay.Tool()->SetProperty(kPropertyOilPaintLoad, 0.0f), 0);
    CPaintCellMap& cells = *replay.Layer().GetCells();
    const auto paintedColumns = [&](int32_t y) {
        int32_t n = 0;
        for (int32_t x = 0; x < 128; ++x) n += testsupport::CellAt(cells, x, y).Alpha() != 0;
        return n;
    };

    // On a blank layer the emptied head has nothing to lay.
    ASSERT_EQ(replay.Replay(Sweep(32.0f)), 0);
    for (int32_t y = 0; y < 64; ++y) ASSERT_EQ(paintedColumns(y), 0) << y;

    // Across a band of wet paint it drags the band's colour along the stroke, never the tool colour.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 30; x < 40; ++x)
            ASSERT_TRUE(testsupport::PutCell(cells, x, y, MakeCell(0xFFE04020u, 2000, 65535, 50, 60)));
    ASSERT_EQ(replay.Replay(Sweep(32.0f)), 0);
    EXPECT_GT(paintedColumns(32), 10 + 10);
    for (int32_t x = 0; x < 128; ++x) {
        const CPaintCell c = testsupport::CellAt(cells, x, 32);
        if (c.Alpha() != 0) {
            EXPECT_GT((c.colour >> 16) & 255, c.colour & 255) << x << " " << Describe(c);
        }
    }
}

// Zoomed in, the dabs come closer; the paint the brush carries must still last the same canvas
// distance, so a stroke lays the same paint at every zoom. A lightly loaded brush runs out on the way.
TEST(COilPaintNewTest, AStrokeLaysTheSamePaintAtEveryZoom)
{
    const auto lightLoad = [](CToolBase& oil, CPaintCellMap&) {
        ASSERT_EQ(oil.SetProperty(kPropertyOilPaintLoad, 0.15f), 0);
    };
    for (const float size : {0.2f, 0.6f}) {
        const int64_t atOne = testsupport::ThicknessLaidAtZoom("oil", size, 1.0f, 0, lightLoad);
        ASSERT_GT(atOne, 0);
        for (const float zoom : {2.0f, 3.0f}) {
            const int64_t zoomed = testsupport::ThicknessLaidAtZoom("oil", size, zoom, 0, lightLoad);
            EXPECT_NEAR(double(zoomed) / double(atOne), 1.0, 0.12) << "size " << size << " zoom " << zoom;
        }
    }
}

// The recorded strokes replayed with the oil onto a 256 x 256 layer with grain, each stroke in its own
// colour, must give the recorded cell planes (by hash) and composite picture. TINTORA_UPDATE_GOLDENS=1
// writes the two golden files instead.
TEST(COilPaintNewTest, GoldenStrokes)
{
    gInitGammaTable();
    std::vector<strokeharness::CPenStroke> strokes;
    std::string error;
    ASSERT_TRUE(strokeharness::ReadPenRecords(testsupport::StrokeDataPath("oil.txt"), &strokes, &error)) << error;
    ASSERT_EQ(strokes.size(), 4u);

    strokeharness::CReplayOptions options;
    options.width = 256;
    options.height = 256;
    options.tool = "oil";
    options.toolSize = 0.4f;
    strokeharness::CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    Colour colour(0);
    const uint32_t colours[] = {0xFFC03020u, 0xFF2040C0u, 0xFF20A040u, 0xE0C03020u};
    for (size_t i = 0; i < strokes.size(); ++i) {
        colour.colour = colours[i];
        // As the program does: a new colour refills the head at the next stroke.
        ASSERT_EQ(replay.Tool()->OnMessage(kMsgToolColourChanged, nullptr, 0, 1), 0);
        ASSERT_EQ(replay.Replay(strokes[i]), 0) << i;
    }

    testsupport::CheckGoldenFiles("oil", replay);
}

} // namespace
