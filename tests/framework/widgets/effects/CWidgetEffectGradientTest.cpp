#include <gtest/gtest.h>

#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "tests/support/EffectCanvas.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080u;

uint32_t Rgb(uint32_t c) { return c & 0x00FFFFFFu; }
uint32_t Red(uint32_t c) { return (c >> 16) & 0xFF; }

} // namespace

TEST(WidgetEffectGradient, LinearRunsDownAtAngleZeroAndAcrossAtAQuarterTurn)
{
    EffectCanvas canvas(8, 256, 0, 0x40123456u);
    auto* gradient = new CWidgetEffectGradient();
    ASSERT_EQ(canvas.Attach(gradient), 0);
    const uint32_t* table = gradient->GetGradient().GetTable();
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    for (int32_t y : {0, 1, 100, 255}) {
        EXPECT_EQ(canvas.At(3, y), 0x40000000u | Rgb(table[y * 16])) << y; // the target keeps its alpha
    }
    EXPECT_EQ(Rgb(canvas.At(0, 0)), 0u);
    EXPECT_GT(Red(canvas.At(0, 255)), 250u);

    // A quarter turn runs from the last point at the left to the first at the right.
    EffectCanvas wide(256, 4, 0, kGrey);
    auto* across = new CWidgetEffectGradient();
    ASSERT_EQ(wide.Attach(across), 0);
    ASSERT_EQ(across->SetAngle(0.25f, 0), 0);
    ASSERT_EQ(wide.Render(*across, 255), 0);
    EXPECT_GT(Red(wide.At(0, 2)), 250u);
    EXPECT_LT(Red(wide.At(255, 2)), 5u);
    for (int32_t x = 1; x < 256; ++x) ASSERT_LE(Red(wide.At(x, 2)), Red(wide.At(x - 1, 2))) << x;
}

TEST(WidgetEffectGradient, RadialAndAngularAroundTheCentre)
{
    EffectCanvas canvas(101, 101, 0, kGrey);
    auto* gradient = new CWidgetEffectGradient();
    ASSERT_EQ(canvas.Attach(gradient), 0);
    ASSERT_EQ(gradient->SetType(kGradientRadial, 0), 0);
    const uint32_t* table = gradient->GetGradient().GetTable();
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    EXPECT_EQ(canvas.At(50, 50), 0xFF000000u | Rgb(table[0]));
    EXPECT_GT(Red(canvas.At(0, 0)), 245u);
    EXPECT_EQ(canvas.At(0, 50), canvas.At(50, 0)); // the same distance, the same colour

    // The sweep starts straight up and runs clockwise on screen.
    canvas.Clear();
    ASSERT_EQ(gradient->SetType(kGradientAngular, 0), 0);
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    const uint32_t right = Red(canvas.At(100, 50));
    const uint32_t below = Red(canvas.At(50, 100));
    const uint32_t left = Red(canvas.At(0, 50));
    EXPECT_LT(Red(canvas.At(52, 0)), 8u);
    EXPECT_NEAR(right, 64u, 2u);
    EXPECT_NEAR(below, 128u, 2u);
    EXPECT_NEAR(left, 191u, 2u);
    EXPECT_GT(Red(canvas.At(48, 0)), 248u);

    // An angle of several turns from resource data sweeps below the table's start: held at it.
    ASSERT_EQ(gradient->SetAngle(5.0f, 0), 0);
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    EXPECT_EQ(canvas.At(100, 50), 0xFF000000u | Rgb(table[0]));

    // A type that is not known draws nothing.
    canvas.Clear();
    ASSERT_EQ(gradient->SetType(3, 0), 0);
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    EXPECT_EQ(canvas.At(50, 50), kGrey);
}

TEST(WidgetEffectGradient, BlendRows)
{
    struct Case {
        int32_t mode, t, s, c, expected;
    };
    const Case cases[] = {
        {kEffectBlendNormal, 100, 200, 0, 100},
        {kEffectBlendNormal, 200, 0, 128, 100}, // floor of -99.5
        {kEffectBlendNormal, 10, 250, 255, 250},
        {kEffectBlendMultiply, 77, 255, 255, 77},  // white leaves the target
        {kEffectBlendMultiply, 77, 255, 100, 77},
        {kEffectBlendMultiply, 200, 0, 255, 0},    // black makes it black
        {kEffectBlendMultiply, 200, 0, 128, 100},
        {kEffectBlendScreen, 100, 255, 255, 255},
        {kEffectBlendScreen, 100, 0, 255, 100},
        {kEffectBlendScreen, 100, 200, 128, 161},
        {kEffectBlendOverlay, 50, 200, 255, 78},
        {kEffectBlendOverlay, 200, 100, 255, 188},
        {kEffectBlendOverlay, 200, 100, 0, 200},
        {kEffectBlendWeightedScreen, 100, 200, 128, 161},
        {kEffectBlendWeightedScreen, 100, 200, 0, 100},
        {kEffectBlendWeightedMultiply, 200, 0, 255, 0},
        {kEffectBlendWeightedMultiply, 200, 100, 128, 139},
        {kEffectBlendSoftLight, 77, 128, 255, 77},
        {kEffectBlendSoftLight, 77, 130, 0, 78},  // nudged even at zero coverage
        {kEffectBlendSoftLight, 77, 129, 0, 77},
        {kEffectBlendSoftLight, 255, 255, 0, 255},
        {kEffectBlendSoftLight, 0, 255, 0, 0},
        {kEffectBlendSoftLight, 100, 0, 255, 39},
        {9, 100, 0, 255, 100},
    };
    for (const Case& k : cases)
        EXPECT_EQ(gEffectBlendChannel(k.t, k.s, k.c, k.mode), k.expected)
            << "mode " << k.mode << " t " << k.t << " s " << k.s << " c " << k.c;

    // The span: coverage from the source alpha and opacity, target alpha untouched.
    uint32_t target[3] = {0x10C8C8C8u, 0x10C8C8C8u, 0x10C8C8C8u};
    const uint32_t source[3] = {0xFF000000u, 0x00000000u, 0x80000000u};
    gEffectBlendSpan(target, source, 3, 255, kEffectBlendMultiply);
    EXPECT_EQ(target[0], 0x10000000u);
    EXPECT_EQ(target[1], 0x10C8C8C8u);
    EXPECT_EQ(target[2], 0x10646464u);
}

TEST(WidgetEffectGradient, PointsAndImageShape)
{
    EffectCanvas canvas(4, 16, 0, kGrey);
    auto* gradient = new CWidgetEffectGradient();
    ASSERT_EQ(canvas.Attach(gradient), 0);
    // A changed point shows at the next drawing without a new preparation.
    ASSERT_GE(gradient->GetGradient().SetPoint(0xFFFF0000u, 0.0f), 0);
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);

    // Over an image the gradient is shaped by its alpha once: transparent pixels stay bare, and a
    // new point waits for the next preparation.
    CImage image(4, 8); // shorter than the widget
    FillImage(image, [](int32_t x, int32_t) { return x < 2 ? 0xFF000000u : 0u; });
    ASSERT_EQ(gradient->PrepareFromImage(&image), 0);
    ASSERT_NE(gradient->shapedImage, nullptr);
    ASSERT_GE(gradient->GetGradient().SetPoint(0xFF00FF00u, 0.0f), 0);
    canvas.Clear();
    ASSERT_EQ(canvas.Render(*gradient, 255), 0);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(3, 0), kGrey);
    EXPECT_EQ(canvas.At(0, 12), kGrey);
    ASSERT_EQ(gradient->Prepare(), 0);
    EXPECT_EQ(gradient->shapedImage, nullptr);
}
