/*
 * Checks the cutout effect on an EffectCanvas. Attaching it prepares a mask over the owner's
 * rectangle. PrepareFromImage rebuilds that mask from an image's alpha, and SetOffset rebuilds it
 * for a new offset. Rendering blends the mask into the canvas at the given opacity.
 */
#include <gtest/gtest.h>

#include "framework/imaging/CRLE.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/effects/CWidgetEffectCutout.h"
#include "tests/support/EffectCanvas.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Seek must come before Read, because Read takes the value at the mask's current position.
uint8_t MaskAt(CRLE8* mask, int32_t x, int32_t y)
{
    mask->Seek(x, y);
    return mask->Read();
}

} // namespace

TEST(WidgetEffectCutout, DefaultDarkensTheInnerTopAndLeftEdges)
{
    EffectCanvas canvas(10, 10, 4, kWhite);
    auto* cutout = new CWidgetEffectCutout();
    ASSERT_EQ(canvas.Attach(cutout), 0);
    EXPECT_EQ(cutout->rect, (gCRect{0, 0, 10, 10}));
    ASSERT_NE(cutout->cutoutMask, nullptr);
    ASSERT_EQ(canvas.Render(*cutout, 255), 0);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_NE(canvas.At(0, i), kWhite) << i;
        EXPECT_NE(canvas.At(i, 0), kWhite) << i;
    }
    // The outermost column has a lower blue byte than the next one in, so the cut is darkest at
    // the edge and fades inward.
    EXPECT_LT(canvas.At(0, 5) & 0xFF, canvas.At(1, 5) & 0xFF);
    // From (3, 3) inward the mask is zero, so the default cut reaches fewer than three pixels in
    // from the top and left.
    for (int32_t y = 3; y < 10; ++y)
        for (int32_t x = 3; x < 10; ++x) EXPECT_EQ(MaskAt(cutout->cutoutMask, x, y), 0) << x << "," << y;
    EXPECT_EQ(canvas.At(9, 9), kWhite);
    // Never outside the widget.
    EXPECT_EQ(canvas.At(-1, 5), kWhite);
    EXPECT_EQ(canvas.At(5, 10), kWhite);
}

TEST(WidgetEffectCutout, ImageShapeAndOffsetsBeyondTheMargin)
{
    EffectCanvas canvas(12, 12, 0, kWhite);
    auto* cutout = new CWidgetEffectCutout();
    ASSERT_EQ(canvas.Attach(cutout), 0);
    CImage image(12, 12);
    FillImage(image, [](int32_t x, int32_t) { return x >= 6 ? 0xFF336699u : 0u; });
    ASSERT_EQ(cutout->PrepareFromImage(&image), 0);
    // No shape, no cutout: the transparent half stays bare; the opaque half's left edge is cut.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 1; x < 6; ++x) EXPECT_EQ(MaskAt(cutout->cutoutMask, x, y), 0) << x << "," << y;
    // Column 6 is the first opaque column, so it forms the shape's left edge and gets a strong
    // mask value.
    EXPECT_GT(MaskAt(cutout->cutoutMask, 6, 6), 100);

    // An offset of (5, 5) with margin 2 reads outside the work image for rows and columns 0 to 2:
    // full strength there, even where there is no shape.
    ASSERT_EQ(cutout->SetOffset({5, 5}, 0), 0);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(MaskAt(cutout->cutoutMask, i, 2), 255) << i;
        EXPECT_EQ(MaskAt(cutout->cutoutMask, 2, i), 255) << i;
    }
    // The first in-image pixel has no cut, so the full-strength band stops exactly at row and
    // column 2.
    EXPECT_EQ(MaskAt(cutout->cutoutMask, 3, 3), 0);
    ASSERT_EQ(canvas.Render(*cutout, 127), 0);
    EXPECT_EQ(canvas.At(0, 0), gMixRule(kWhite, 127, 0xFF000000u));
    // This pixel lies past the band, so rendering leaves it white.
    EXPECT_EQ(canvas.At(4, 8), kWhite);
}

TEST(WidgetEffectCutout, UnpreparedEffectBuildsAndDrawsNothing)
{
    EffectCanvas canvas(8, 8, 0, kWhite);
    // This cutout is never attached and so never prepared, so SetOffset succeeds without building
    // a mask.
    CWidgetEffectCutout cutout;
    EXPECT_EQ(cutout.SetOffset({3, 3}, 1), 0);
    EXPECT_EQ(cutout.cutoutMask, nullptr);
    ASSERT_EQ(canvas.Render(cutout, 255), 0);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
}
