#include "app/paint/CLayerBlend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LayerBlendTest : public ::testing::Test {
protected:
    void SetUp() override { gInitGammaTable(); }

    static CPixel Blend(int32_t mode, int32_t kind, CPixel dst, CPixel src)
    {
        SelectBlendMode(mode, kind);
        return gBlendFunction(dst, src, &gGammaTable);
    }
};

// Runs first in this file (and alone under a filter): nothing has been selected yet.
TEST(LayerBlendGlobals, InitialSelection)
{
    EXPECT_EQ(gBlendFunction, &CompositeOverOpaque);
    EXPECT_EQ(gBaseCompositor, &CompositeOverOpaque);
    EXPECT_EQ(gChannelOp, &ChannelMax);
    EXPECT_EQ(gDissolveSeed, 0u);
}

TEST_F(LayerBlendTest, TableOfModes)
{
    struct Case {
        int32_t mode, kind;
        CPixel dst, src, result;
    };
    const Case cases[] = {
        // Base compositors: copy returns even a transparent source; over-opaque and over mix in
        // linear light; over on a transparent destination gives the source.
        {0, 0, 0xFF102030u, 0x00123456u, 0x00123456u},
        {0, 1, 0xFF0000FFu, 0x80FF0000u, 0xFFAA00A9u},
        {0, 2, 0xFF0000FFu, 0x80FF0000u, 0xFFAA00A9u},
        {0, 2, 0x800000FFu, 0x80FF0000u, 0xC0C90085u},
        {0, 2, 0x40204060u, 0xC0A0B0C0u, 0xD099A9BAu},
        {0, 2, 0x00204060u, 0x40A0B0C0u, 0x40A0B0C0u},
        {0, 1, 0x40204060u, 0x00A0B0C0u, 0x40204060u},
        {26, 2, 0x800000FFu, 0x80FF0000u, 0xC0C90085u},
        // Integer channel rules at their edges (kind 0: the blended colour itself).
        {7, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFEFEFEu},  // multiply 255 on 255 = 254
        {8, 0, 0xFF000000u, 0xFF000000u, 0xFF010101u},  // screen 0 on 0 = 1
        {15, 0, 0xFF008064u, 0xFFFF8000u, 0xFFFFFF64u}, // dodge s=255 gives 255 even for d=0
        {16, 0, 0xFFFF40C0u, 0xFF00FF80u, 0xFF004081u}, // burn s=0 gives 0 even for d=255
        {19, 0, 0xFF808064u, 0xFF00FFC8u, 0xFF00FFE8u}, // vivid light s=0 -> 0, s=255 -> 255
        {21, 0, 0xFF000064u, 0xFFFF800Au, 0xFFFF0114u}, // pin light s=255 -> 255, s=128 d=0 -> 1
        {14, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF020202u}, // exclusion 255 on 255 = 2
        {12, 0, 0xFF12C3FEu, 0xFF808080u, 0xFF12C3FEu}, // soft light s=128 returns d
        {10, 0, 0xFFC04000u, 0xFF40C0FFu, 0xFFA16000u}, // overlay chooses by d
        {11, 0, 0xFFC04000u, 0xFF40C0FFu, 0xFF61A0FEu}, // hard light chooses by s
        {1, 0, 0xFF802080u, 0xFF10F080u, 0xFF102080u},
        {2, 0, 0xFF802080u, 0xFF10F080u, 0xFF80F080u},
        {13, 0, 0xFF802080u, 0xFF10F080u, 0xFF70D000u},
        {17, 0, 0xFF80FF10u, 0xFF80FF10u, 0xFF01FF00u},
        {18, 0, 0xFF80FF10u, 0xFF80FF10u, 0xFFFFFF20u},
        {20, 0, 0xFF10FF80u, 0xFF800040u, 0xFF110001u},
        {22, 0, 0xFF7F7FFFu, 0xFF807F00u, 0xFFFF00FFu},
        // A partly transparent destination fades the blended colour back toward the source,
        // rounding toward minus infinity.
        {7, 0, 0x80808080u, 0xFFFF0080u, 0xFFBF0060u},
        {2, 0, 0x81F0F0F0u, 0xFF101010u, 0xFF808080u},
        {7, 2, 0x80808080u, 0x80FF0080u, 0xC0AC436Bu},
        {8, 1, 0xFF336699u, 0x80C08040u, 0xFF9091A6u},
        // HSL modes; a grey source (hue) or grey destination (saturation) returns the destination.
        {3, 0, 0xFF336699u, 0xFF10A0F0u, 0xFF337599u},
        {3, 0, 0x80336699u, 0x80808080u, 0x80336699u},
        {4, 0, 0xFF336699u, 0xFF10A0F0u, 0xFF0C66C0u},
        {4, 0, 0x80777777u, 0x80FF0000u, 0x80777777u},
        // YUV modes, including reconstructions clamped to 255 and to 0.
        {5, 0, 0xFF336699u, 0xFF10A0F0u, 0xFF007FCFu},
        {6, 0, 0xFF336699u, 0xFF10A0F0u, 0xFF5487BAu},
        {5, 0, 0xFF00FF00u, 0xFFFF00FFu, 0xFFFF2CFFu},
        {5, 0, 0xFFFF00FFu, 0xFF00FF00u, 0xFF00D300u},
        {6, 0, 0xFF0000FFu, 0xFFFFFF00u, 0xFFC5C5FFu},
        {5, 2, 0xC0336699u, 0xA010A0F0u, 0xE81A7DC5u},
        // Forward conversion in double precision (single precision would give 0xFFAE333D).
        {5, 0, 0xFF206A98u, 0xFF880E18u, 0xFFAE343Eu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blend(c.mode, c.kind, c.dst, c.src), c.result)
            << std::hex << "mode " << std::dec << c.mode << " kind " << c.kind << std::hex << " dst " << c.dst
            << " src " << c.src;
}

TEST_F(LayerBlendTest, TransparentSourceOrDestinationShortCuts)
{
    const CPixel colour = 0x80336699u;
    for (int32_t mode = 1; mode <= 25; ++mode) {
        if (mode == kLayerBlendDissolve) continue;
        for (int32_t kind = 0; kind <= 2; ++kind) {
            EXPECT_EQ(Blend(mode, kind, colour, 0x00FFFFFFu), colour) << mode << "/" << kind;
            EXPECT_EQ(Blend(mode, kind, 0x00FFFFFFu, colour), colour) << mode << "/" << kind;
        }
    }
}

TEST_F(LayerBlendTest, RepeatedAndOutOfRangeModes)
{
    EXPECT_EQ(gLayerBlendFunctionOf(23), &BlendScreen);
    EXPECT_EQ(gLayerBlendFunctionOf(24), &BlendLinearBurn);
    EXPECT_EQ(gLayerBlendFunctionOf(25), &BlendMultiply);
    const BlendFunction compositors[] = {CompositeCopy, CompositeOverOpaque, CompositeOver};
    for (int32_t mode : {0, 26, 27, -1, 1000}) {
        for (int32_t kind = 0; kind <= 2; ++kind) {
            SelectBlendMode(mode, kind);
            EXPECT_EQ(gBlendFunction, compositors[kind]) << mode;
            EXPECT_EQ(gBaseCompositor, compositors[kind]) << mode;
        }
    }
}

TEST_F(LayerBlendTest, UnknownKindKeepsThePreviousSelection)
{
    SelectBlendMode(7, 2);
    SelectBlendMode(13, 3); // keeps the compositor, installs the mode
    EXPECT_EQ(gBaseCompositor, &CompositeOver);
    EXPECT_EQ(gBlendFunction, &BlendDifference);
    SelectBlendMode(0, -1); // keeps both
    EXPECT_EQ(gBaseCompositor, &CompositeOver);
    EXPECT_EQ(gBlendFunction, &BlendDifference);
}

TEST_F(LayerBlendTest, CompositeOverStaysInTheTable)
{
    // Every partial alpha pair of white on white: the linear quotient never passes 4095 (the
    // sanitizer catches a read past toGamma) and the truncating division loses at most one step.
    for (uint32_t sA = 1; sA < 255; ++sA)
        for (uint32_t dA = 1; dA < 255; ++dA) {
            const CPixel r = CompositeOver((dA << 24) | 0xFFFFFFu, (sA << 24) | 0xFFFFFFu, &gGammaTable);
            ASSERT_GE(gPixelBlue(r), 254u) << sA << "/" << dA;
            ASSERT_GE(gPixelAlpha(r), std::max(sA, dA)) << sA << "/" << dA;
        }
}

TEST_F(LayerBlendTest, DissolveIsFixedToTheSeed)
{
    const CPixel dst = 0xFF102030u;
    const CPixel src = 0x40C08040u;
    for (int32_t kind : {0, 2}) {
        SelectBlendMode(kLayerBlendDissolve, kind);
        const CPixel hidden = kind == 0 ? 0u : dst;
        int32_t shown = 0;
        for (uint32_t seed = 0; seed < 4096; ++seed) {
            gDissolveSeed = seed;
            const CPixel a = gBlendFunction(dst, src, &gGammaTable);
            ASSERT_EQ(gBlendFunction(dst, src, &gGammaTable), a); // same seed, same choice
            ASSERT_TRUE(a == (src | 0xFF000000u) || a == hidden) << std::hex << a;
            shown += a == (src | 0xFF000000u);
            EXPECT_EQ(gBlendFunction(dst, 0xFFABCDEFu, &gGammaTable), 0xFFABCDEFu);
            EXPECT_EQ(gBlendFunction(dst, 0x00ABCDEFu, &gGammaTable), hidden);
        }
        // About sA / 256 of the positions show the source.
        EXPECT_NEAR(shown, 4096 * 0x40 / 256, 120) << kind;
    }
    // The seed of a pixel: row x width + column + layer x 0x9E3779B9.
    EXPECT_EQ(gDissolveSeedAt(3, 2, 100, 1), 203u + 0x9E3779B9u);
    EXPECT_EQ(gDissolveSeedAt(0, 0, 100, 2), 0x3C6EF372u);
}

TEST(LayerChannelOps, SelectionAndValues)
{
    SelectChannelOp(kChannelOpLerp);
    EXPECT_EQ(gChannelOp, &ChannelLerp);
    SelectChannelOp(kChannelOpAdd);
    EXPECT_EQ(gChannelOp, &ChannelAdd);
    SelectChannelOp(7);
    EXPECT_EQ(gChannelOp, &ChannelMax);

    EXPECT_EQ(ChannelLerp(0, 255, 256), 256);
    EXPECT_EQ(ChannelLerp(10, 0, 128), 5); // -1152 >> 8 rounds down to -5
    EXPECT_EQ(ChannelLerp(100, 200, 0), 100);
    EXPECT_EQ(ChannelAdd(-3, 10, 99), 7);
    EXPECT_EQ(ChannelMax(-1, -5, 0), -1);
    EXPECT_EQ(ChannelMax(-5, 3, 0), 3);
}

} // namespace
