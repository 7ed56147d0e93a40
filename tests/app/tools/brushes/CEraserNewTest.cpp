#include "app/tools/brushes/CEraserNew.h"

#include <bit>

#include <gtest/gtest.h>

#include "tests/support/BrushStrokeKit.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::MakeCell;

// The eraser with its stroke state set by hand: one pressure at both ends and an ordinary segment.
class EraserProbe : public CEraserNew {
public:
    void Prime(float pressure, int32_t kind = kDabSegment)
    {
        mPreviousDab.mPoint.pressure = mCurrentDab.mPoint.pressure = pressure;
        mDabKind = kind;
    }
    // One cell of a head 100 cells long (its profile read between two slots).
    CPaintCell Apply(CPaintCell cell, int32_t coverage = 256, float along = 0.5f, float across = 0.5f, float width = 100.0f)
    {
        const float pos[2] = {along, across};
        ApplyToCell(&cell, 0, pos, width, coverage);
        return cell;
    }
    float Profile(int32_t i) const { return mHeadProfile[i].first; }
};

TEST(CEraserNew, SoftnessIsStoredSavedAndLoaded)
{
    CEraserNew eraser;
    ASSERT_EQ(eraser.SetProperty(kPropertySoftness, 0.125f), 0);
    EXPECT_EQ(eraser.GetProperty(kPropertySoftness), 0.125f);
    eraser.SetSize(0.4f);
    const std::vector<uint8_t> saved = testsupport::SaveBlock(eraser);
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(saved.end() - 4, saved.end()), testsupport::BlockBytes().Float(0.125f).bytes);
    CEraserNew loaded;
    ASSERT_EQ(testsupport::LoadBlock(loaded, saved), 0);
    EXPECT_EQ(loaded.GetSoftness(), 0.125f);
    EXPECT_EQ(testsupport::SaveBlock(loaded), saved);

    // Out-of-range values are kept in 0..1, from a file and from the panel alike.
    const struct {
        float in, kept;
    } cases[] = {{-0.5f, 0.0f}, {3.0f, 1.0f}, {std::bit_cast<float>(0x7FC00000u), 0.0f}, {0.75f, 0.75f}};
    for (const auto& c : cases) {
        CEraserNew e;
        ASSERT_EQ(testsupport::LoadBlock(e, testsupport::BlockWithToolPart(kToolEraser, {std::bit_cast<int32_t>(c.in)})), 0);
        EXPECT_EQ(e.GetSoftness(), c.kept);
        CEraserNew p;
        ASSERT_EQ(p.SetProperty(kPropertySoftness, c.in), 0);
        EXPECT_EQ(p.GetSoftness(), c.kept);
    }
}

TEST(CEraserNew, PropertiesListAndSoftnessShapesTheHead)
{
    EraserProbe eraser;
    const auto rows = testsupport::ListedRows(eraser);
    const std::pair<uint32_t, int32_t> expected[] = {{0xB2D05EA0, 0}, {0xB2D05EA3, 0}, {0xB2D05EAE, 3}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].textId, expected[i].first);
        EXPECT_EQ(rows[i].kind, expected[i].second);
    }
    // Hard: a flat head that narrows at low pressure; soft: a Gaussian that keeps its width.
    ASSERT_EQ(eraser.SetProperty(kPropertySoftness, 0.0f), 0);
    EXPECT_EQ(eraser.Profile(60), 1.0f);
    EXPECT_NEAR(eraser.Profile(1), 1.0f, 1e-4f);
    const float hardNarrow = eraser.GetActualSize(0.0f);
    ASSERT_EQ(eraser.SetProperty(kPropertySoftness, 1.0f), 0);
    EXPECT_EQ(eraser.Profile(60), 1.0f);
    EXPECT_LT(eraser.Profile(1), 0.05f);
    EXPECT_EQ(eraser.GetActualSize(0.0f), eraser.GetActualSize(1.0f));
    EXPECT_LT(hardNarrow, eraser.GetActualSize(0.0f));

    EXPECT_EQ(eraser.SetProperty(kPropertyPressure, 0.3f), 0);
    EXPECT_EQ(eraser.GetPressureAmount(), 0.3f);
    EXPECT_EQ(eraser.SetProperty(kPropertyResetButton, 1.0f), 0);
    EXPECT_EQ(eraser.GetSoftness(), 1.0f);
    eraser.ResetToDefaults();
    EXPECT_EQ(eraser.GetSoftness(), 0.5f);
    EXPECT_EQ(eraser.GetPressureAmount(), 0.5f);
}

TEST(CEraserNew, ReliefGoesFirstThenCoverWetnessShineAndValue)
{
    // Hard head: strength 1 in the middle. At full pressure and cover e = 256 / 240, so a flat cell
    // loses round(280 x e) = 299 of its cover, wetness, shine and colour value.
    EraserProbe eraser;
    ASSERT_EQ(eraser.SetProperty(kPropertySoftness, 0.0f), 0);
    eraser.Prime(1.0f);
    const CPaintCell flat = eraser.Apply(MakeCell(0xFFFFFFFFu, 0, 1000, 255, 255));
    EXPECT_EQ(flat.Alpha(), 0u);
    EXPECT_EQ(flat.shine, 0);
    EXPECT_EQ(flat.colourValue, 0);
    EXPECT_EQ(flat.wetness, 1000 - 299);

    // k = round((thickness + 280) x P^2 x e): the relief goes first, only the rest reaches the cover.
    const struct {
        uint16_t thickness;
        float pressure;
        int32_t k;
    } ks[] = {{100, 1.0f, 405}, {100, 0.5f, 101}, {3000, 1.0f, 3499}, {60000, 0.25f, 4019}, {60000, 0.0f, 0}};
    for (const auto& c : ks) {
        eraser.Prime(c.pressure);
        const CPaintCell out = eraser.Apply(MakeCell(0xFF123456u, c.thickness, 65535, 200, 100));
        const int32_t over = std::max(0, c.k - c.thickness);
        EXPECT_EQ(out.thickness, c.thickness - std::min<int32_t>(c.k, c.thickness)) << c.thickness << " " << c.pressure;
        EXPECT_EQ(int32_t(out.Alpha()), std::max(0, 255 - over));
        EXPECT_EQ(int32_t(out.wetness), 65535 - over);
        EXPECT_EQ(int32_t(out.shine), std::max(0, 200 - over));
        EXPECT_EQ(out.colour & 0xFFFFFFu, 0x123456u);
    }
}

TEST(CEraserNew, NoCoverNoStrengthOrNoPressureRemovesNothing)
{
    const CPaintCell cell = MakeCell(0xFF808080u, 50, 4000, 9, 9);
    EraserProbe eraser;
    eraser.Prime(1.0f);
    EXPECT_TRUE(testsupport::SameCell(eraser.Apply(cell, 0), cell));
    eraser.Prime(0.0f);
    EXPECT_TRUE(testsupport::SameCell(eraser.Apply(cell), cell));
    // The first dab fades in: no strength at its start edge's far side.
    eraser.Prime(1.0f, kDabFirst);
    EXPECT_TRUE(testsupport::SameCell(eraser.Apply(cell, 256, 0.0f, 0.0f), cell));
}

TEST(CEraserNew, ATapErasesADiscWithASoftRim)
{
    EraserProbe eraser;
    ASSERT_EQ(eraser.SetProperty(kPropertySoftness, 0.0f), 0);
    eraser.Prime(1.0f, kDabDot);
    const float width = 100.0f;
    int32_t inside = 0;
    for (int32_t j = 0; j <= 20; ++j)
        for (int32_t i = 0; i <= 20; ++i) {
            const float u = float(i) / 20.0f, v = float(j) / 20.0f;
            const float x = 2.0f * (u - 0.5f), y = 2.0f * (v - 0.5f);
            const float r = std::sqrt(x * x + y * y);
            const CPaintCell out = eraser.Apply(MakeCell(0xFF000000u), 256, u, v, width);
            if (r > 1.0f) {
                EXPECT_EQ(out.Alpha(), 255u) << u << "," << v;
            } else if (1.0f - r >= 2.0f / width) {
                EXPECT_EQ(out.Alpha(), 0u) << u << "," << v; // inside the rim: fully erased
                ++inside;
            }
        }
    EXPECT_GT(inside, 200);
    // Across the rim the strength falls to nothing: (1 - r) x width / 2 of the full 299.
    int32_t previous = -1;
    for (const float r : {0.985f, 0.99f, 0.995f}) {
        const int32_t alpha = int32_t(eraser.Apply(MakeCell(0xFF000000u), 256, 0.5f + r / 2.0f, 0.5f, width).Alpha());
        EXPECT_NEAR(alpha, 255 - 299.0 * (1.0 - r) * width / 2.0, 2.0) << r;
        EXPECT_GT(alpha, previous);
        previous = alpha;
    }
}

TEST(CEraserNew, GoldenStroke)
{
    testsupport::CheckGoldenOverBands("eraser-wave", testsupport::BrushOptions("eraser", 0.2f));
}

} // namespace
