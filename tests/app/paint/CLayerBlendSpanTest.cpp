// The span forms of the layer blend modes and the row compositing built on them give, bit for bit,
// what the per-pixel functions give pixel by pixel.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/imaging/gSimdLevel.h"

namespace {

// Random pixels with the edge cases over-represented: alpha 0 and 255, equal and opposite channels,
// black and white (so that differences of both signs and the clamps all occur).
std::vector<CPixel> RandomPixels(std::mt19937& rng, size_t n)
{
    std::vector<CPixel> out(n);
    for (CPixel& p : out) {
        const uint32_t pick = rng() % 8;
        uint32_t alpha = rng() & 0xFF;
        if (pick == 0) alpha = 0;
        if (pick == 1) alpha = 255;
        uint32_t rgb = rng() & 0x00FFFFFFu;
        if (pick == 2) rgb = 0x00000000u;
        if (pick == 3) rgb = 0x00FFFFFFu;
        if (pick == 4) rgb = (rng() & 0xFF) * 0x010101u; // grey: no hue, no saturation
        p = (alpha << 24) | rgb;
    }
    return out;
}

class LayerBlendSpanTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { gInitGammaTable(); }
};

TEST_P(LayerBlendSpanTest, SpanEqualsPerPixelForEveryKind)
{
    const int32_t mode = GetParam();
    std::mt19937 rng(uint32_t(1000 + mode));
    for (int32_t kind = kBlendKindReplace; kind <= kBlendKindTransparent; ++kind) {
        SCOPED_TRACE(kind);
        const std::vector<CPixel> src = RandomPixels(rng, 4099);
        const std::vector<CPixel> dst = RandomPixels(rng, 4099);
        // Odd widths and starts that are not a multiple of any vector width.
        for (const auto& [start, count] : {std::pair{0, 4099}, std::pair{1, 4097}, std::pair{3, 1}, std::pair{5, 0},
                                          std::pair{7, 13}, std::pair{2, 31}}) {
            SelectBlendMode(mode, kind);
            const uint32_t seed = rng();
            std::vector<CPixel> expected = dst;
            for (int32_t i = 0; i < count; ++i) {
                gDissolveSeed = seed + uint32_t(i);
                expected[size_t(start + i)] = gBlendFunction(dst[size_t(start + i)], src[size_t(start + i)], &gGammaTable);
            }
            std::vector<CPixel> got = dst;
            gDissolveSeed = seed;
            gBlendSpan(got.data() + start, src.data() + start, count, &gGammaTable);
            ASSERT_EQ(got, expected) << "start " << start << " count " << count;
            // The selected span is the one the table names.
            EXPECT_EQ(gBlendSpan, gLayerBlendSpanOf(mode, kind));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, LayerBlendSpanTest, ::testing::Range(0, kLayerBlendModeCount));

TEST(LayerBlendSpan, OverSpanAndPaperUnderAgreeWithCompositeOver)
{
    gInitGammaTable();
    std::mt19937 rng(77);
    const std::vector<CPixel> src = RandomPixels(rng, 1001);
    const std::vector<CPixel> dst = RandomPixels(rng, 1001);
    std::vector<CPixel> got = dst;
    CompositeOverSpan(got.data(), src.data(), int32_t(src.size()), &gGammaTable);
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(got[i], CompositeOver(dst[i], src[i], &gGammaTable)) << i;
    // Opaque, partly transparent and transparent backdrops.
    for (const CPixel backdrop : {0xFFFFFFFAu, 0xFF000000u, 0x80C08040u, 0x00123456u}) {
        got = src;
        CompositeOntoSpan(got.data(), int32_t(got.size()), backdrop, &gGammaTable);
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(got[i], CompositeOver(backdrop, src[i], &gGammaTable)) << std::hex << backdrop << " " << i;
    }
}

// Exhaustive over the alphas: the exact division of the transparent compositor never leaves the
// gamma table and gives the integer quotient (compared with the plain division).
TEST(LayerBlendSpan, CompositeOverMatchesIntegerDivisionForAllAlphas)
{
    gInitGammaTable();
    for (uint32_t sA = 1; sA < 255; ++sA) {
        for (uint32_t dA = 1; dA < 255; ++dA) {
            const uint32_t ws = sA * 257u, wd = dA * 257u;
            const uint32_t ao = 65535u - (((65535u - wd) * (65535u - ws)) >> 16);
            const uint32_t k = ((65536u - ws) * wd) >> 16;
            for (const uint32_t channel : {0u, 1u, 128u, 254u, 255u}) {
                const uint32_t l = gGammaTable.toLinear[channel];
                const uint32_t q = (l * ws + l * k) / ao;
                ASSERT_LT(q, uint32_t(CGammaTable::kGammaSize));
                const CPixel s = (sA << 24) | channel * 0x010101u;
                const CPixel d = (dA << 24) | channel * 0x010101u;
                ASSERT_EQ(CompositeOver(d, s, &gGammaTable) & 0xFFu, gGammaTable.toGamma[q]) << sA << " " << dA;
            }
        }
    }
}

// Runs of transparent and opaque pixels (settled without mixing, whole groups at a time) beside mixed
// ones, at every vector level the processor offers and on the plain path.
TEST(LayerBlendSpan, OverSpansAgreeOnRunsAtEverySimdLevel)
{
    gInitGammaTable();
    std::mt19937 rng(91);
    constexpr size_t kCount = 1037;
    std::vector<CPixel> src = RandomPixels(rng, kCount);
    std::vector<CPixel> dst = RandomPixels(rng, kCount);
    for (size_t i = 0; i < kCount; ++i) {
        const size_t run = i / 70 % 4; // transparent, opaque, mixed, mixed over opaque
        if (run == 0) src[i] &= 0x00FFFFFFu;
        if (run == 1) src[i] |= 0xFF000000u;
        if (run == 3 || i / 150 % 2 == 0) dst[i] |= 0xFF000000u;
        if (i / 330 == 1) dst[i] &= 0x00FFFFFFu;
    }
    // Every pair of alphas over a few colours, so the vector division meets every divisor.
    for (uint32_t sA = 0; sA < 256; ++sA)
        for (uint32_t dA = 0; dA < 256; ++dA) {
            src.push_back((sA << 24) | (rng() & 0x00FFFFFFu));
            dst.push_back((dA << 24) | (rng() & 0x00FFFFFFu));
        }
    const eSimdLevel offered = gSimdLevel();
    for (const eSimdLevel level : {offered, kSimdNone}) {
        gSetSimdLevel(level);
        for (const int32_t kind : {kBlendKindOpaque, kBlendKindTransparent}) {
            for (const auto& [start, count] : {std::pair{0, int32_t(src.size())}, std::pair{5, 203}}) {
                std::vector<CPixel> got = dst;
                gLayerBlendSpanOf(kLayerBlendNormal, kind)(got.data() + start, src.data() + start, count, &gGammaTable);
                for (int32_t i = start; i < start + count; ++i) {
                    const CPixel want = kind == kBlendKindOpaque ? CompositeOverOpaque(dst[size_t(i)], src[size_t(i)], &gGammaTable)
                                                                : CompositeOver(dst[size_t(i)], src[size_t(i)], &gGammaTable);
                    ASSERT_EQ(got[size_t(i)], want) << "level " << level << " kind " << kind << " at " << i;
                }
            }
        }
        std::vector<CPixel> got = src;
        CompositeOntoSpan(got.data(), int32_t(got.size()), 0xFF3060A0u, &gGammaTable);
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(got[i], CompositeOver(0xFF3060A0u, src[i], &gGammaTable)) << "level " << level << " at " << i;
    }
    gSetSimdLevel(offered);
}

// The per-cell form of row compositing: every cell on the paper, faded, blended pixel by pixel.
void ReferenceRow(CLayer& layer, int32_t layerIndex, int32_t row, CPixel* rowBuffer, float opacityScale)
{
    const int32_t a = gLayerRound(layer.GetOpacity() * 256.0f * opacityScale);
    if (a <= 0) return;
    SelectBlendMode(layer.GetBlendMode(), kBlendKindTransparent);
    const CPixel paper =
        gScaleAlphaBy(layer.GetPaperColour(), uint32_t(gLayerRound(layer.GetPaperOpacity() * 255.0f) + 1));
    const int32_t w = layer.GetWidth();
    const gCRect rowRect{0, row, w, row + 1};
    CPaintCellNav nav(layer.GetPaintCells(), &rowRect);
    nav.SeekRow(0);
    for (int32_t x = 0; x < w; ++x) {
        const CPaintCell* cell = nav.NextCell();
        CPixel k = cell ? CompositeOver(paper, cell->colour, &gGammaTable) : paper;
        k = gScaleAlphaBy(k, uint32_t(a));
        if ((k >> 24) == 0) continue;
        gDissolveSeed = gDissolveSeedAt(x, row, w, layerIndex);
        rowBuffer[x] = gBlendFunction(rowBuffer[x], k, &gGammaTable);
    }
}

TEST(LayerBlendSpan, CompositeRowEqualsPerCellCompositing)
{
    gInitGammaTable();
    std::mt19937 rng(5);
    // Wider than two tiles and odd, with the middle tile column left absent.
    constexpr int32_t kWidth = 301, kHeight = 5;
    CLayer layer;
    ASSERT_EQ(layer.SetSize(kWidth, kHeight), 0);
    {
        CPaintCellNav nav(layer.GetPaintCells(), nullptr);
        for (int32_t y = 0; y < kHeight; ++y) {
            nav.SeekRow(y);
            const std::vector<CPixel> colours = RandomPixels(rng, kWidth);
            for (int32_t x = 0; x < kWidth; ++x) {
                CPaintCell v;
                v.colour = colours[size_t(x)];
                v.thickness = uint16_t(rng());
                const bool absent = x >= 128 && x < 256;
                if (CPaintCell* c = nav.NextCellForWrite(!absent)) *c = v;
            }
        }
    }
    for (const int32_t mode : {kLayerBlendNormal, kLayerBlendMultiply, kLayerBlendDissolve, kLayerBlendHue,
                               kLayerBlendColourDodge, kLayerBlendPassThrough}) {
        for (const float paperOpacity : {1.0f, 0.4f, 0.0f}) {
            for (const float opacity : {1.0f, 0.6f}) {
                layer.SetBlendMode(mode);
                layer.SetPaperOpacity(paperOpacity);
                layer.SetOpacity(opacity);
                for (int32_t row = 0; row < kHeight; ++row) {
                    // Full opacity (a factor of 256) and a faded group.
                    const float scale = row % 2 == 0 ? 1.0f : 0.9f;
                    const std::vector<CPixel> start = RandomPixels(rng, kWidth);
                    std::vector<CPixel> expected = start;
                    std::vector<CPixel> got = start;
                    ReferenceRow(layer, 3, row, expected.data(), scale);
                    ASSERT_EQ(layer.CompositeRow(3, row, got.data(), scale, kWidth), 0);
                    ASSERT_EQ(got, expected) << "mode " << mode << " paper " << paperOpacity << " opacity "
                                             << opacity << " row " << row;
                }
            }
        }
    }
}

} // namespace
