/*
 * Checks how the texture effect paints a widget: it tiles a texture from the widget's top-left
 * corner and clips it to the opaque pixels of an image prepared with PrepareFromImage. An
 * EffectCanvas owns the effect after Attach, sets its rect to the widget's bounds and renders it
 * over a known background colour. Each case compares single canvas pixels against that background
 * or against the tile colour at the same position. The order of calls the tests use is Attach,
 * then SetBlend, SetTexture or PrepareFromImage, then Render.
 */
#include <gtest/gtest.h>

#include "framework/imaging/CImage8.h"
#include "framework/widgets/effects/CWidgetEffectTexture.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "tests/support/EffectCanvas.h"

namespace {

// Background colour of every test canvas; a pixel still holding it after Render is one the effect
// did not draw.
constexpr uint32_t kBack = 0xFF406080u;

} // namespace

TEST(WidgetEffectTexture, WithoutATextureItIsTransparent)
{
    EffectCanvas canvas(6, 6, 0, kBack);
    // The canvas takes the effect in Attach, so the test never deletes it.
    auto* texture = new CWidgetEffectTexture();
    ASSERT_EQ(canvas.Attach(texture), 0);
    EXPECT_EQ(texture->rect, (gCRect{0, 0, 6, 6}));
    CImage shape(6, 6);
    {
        CImNav nav(&shape, nullptr);
        // Every pixel of the shape is half-transparent white, so the shape itself does not block
        // drawing; only the missing texture does.
        nav.Fill(0x80FFFFFFu);
    }
    ASSERT_EQ(texture->PrepareFromImage(&shape), 0);
    ASSERT_NE(texture->shapedImage, nullptr);
    // Every blend mode from normal up to weighted multiply must leave the centre pixel untouched
    // while no texture is set.
    for (int32_t mode = kEffectBlendNormal; mode <= kEffectBlendWeightedMultiply; ++mode) {
        ASSERT_EQ(texture->SetBlend(mode, 0), 0);
        ASSERT_EQ(canvas.Render(*texture, 255), 0);
        EXPECT_EQ(canvas.At(3, 3), kBack) << mode;
    }
}

TEST(WidgetEffectTexture, TilesFromTheTopLeftAndTakesTheImageShape)
{
    EffectCanvas canvas(7, 5, 1, kBack);
    auto* texture = new CWidgetEffectTexture();
    ASSERT_EQ(canvas.Attach(texture), 0);
    ASSERT_EQ(texture->SetBlend(kEffectBlendNormal, 0), 0);
    CImage tile(3, 2);
    // Each tile pixel encodes its own x in the red byte and its y in the green byte, so a canvas
    // pixel shows which tile pixel landed on it.
    FillImage(tile, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8; });
    ASSERT_EQ(texture->SetTexture(&tile, 0), 0);
    ASSERT_EQ(canvas.Render(*texture, 255), 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(canvas.At(x, y), 0xFF000000u | uint32_t(x % 3) << 16 | uint32_t(y % 2) << 8) << x << "," << y;
    // Pixels just left of and just right of the widget rectangle keep the background.
    EXPECT_EQ(canvas.At(-1, 0), kBack);
    EXPECT_EQ(canvas.At(7, 4), kBack);

    // Over an image widget only its opaque pixels show the texture.
    CImage shape(7, 3); // shorter than the widget
    {
        CImNav nav(&shape, nullptr);
        // Only column 0 of the 7 x 3 shape is opaque; every other pixel stays transparent.
        for (int32_t y = 0; y < 3; ++y) nav.Row(y)[0] = 0xFF000000u;
    }
    ASSERT_EQ(texture->PrepareFromImage(&shape), 0);
    canvas.Clear();
    ASSERT_EQ(canvas.Render(*texture, 255), 0);
    // Pixel (0, 1) lies inside the opaque column and takes tile pixel (0 % 3, 1 % 2), which gives
    // 0xFF000100.
    EXPECT_EQ(canvas.At(0, 1), 0xFF000100u);
    EXPECT_EQ(canvas.At(1, 1), kBack);
    // Row 4 lies below the 3-row shape, so even column 0 keeps the background there.
    EXPECT_EQ(canvas.At(0, 4), kBack);

    // Removing the texture leaves nothing to draw.
    ASSERT_EQ(texture->SetTexture(nullptr, 0), 0);
    // Clearing the texture also drops the shaped image, so a later Render has nothing to draw.
    EXPECT_EQ(texture->shapedImage, nullptr);
    CImage8 grey(2, 2);
    // An 8-bit image is refused as a texture, and SetTexture returns a non-zero code.
    EXPECT_EQ(texture->SetTexture(&grey, 0), 6);
}
