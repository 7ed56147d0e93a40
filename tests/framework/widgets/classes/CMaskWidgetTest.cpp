/*
 * Tests a mask widget and a static widget. The mask widget draws its colour with the alpha scaled
 * by an 8-bit mask, both raw and compressed. It hit tests and builds shape masks from the same
 * mask values, and fills solid when opaque. The static widget's Capture copies what its parent
 * shows beneath it, and Draw then keeps showing that copy. The helpers read and fill pixels
 * through CImNav and CImNav8 row pointers, with no bounds checks.
 */
#include <gtest/gtest.h>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CStaticWidget.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/WidgetTrees.h"

namespace {

// Reads one 32-bit pixel through the row pointer of row y, so x and y must lie inside the image.
uint32_t PixelAt(CImageBase& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

void Fill(CImageBase& image, uint32_t value)
{
    CImNav nav(&image, nullptr);
    nav.Fill(value);
}

uint8_t ValueAt(CImageBase& image, int32_t x, int32_t y)
{
    CImNav8 nav(&image, nullptr);
    return nav.Row(y)[x];
}

// Left half 255, right half 0.
CImage8* HalfMask(int32_t w, int32_t h)
{
    // The caller never frees the mask, since every test hands it straight to SetImage; for w = 40
    // the split falls at x = 20, for w = 6 at x = 3.
    auto* mask = new CImage8(w, h);
    CImNav8 nav(mask, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = x < w / 2 ? 255 : 0;
    return mask;
}

} // namespace

TEST(CMaskWidget, DrawScalesTheColourAlphaByTheMask)
{
    // Each check runs on the raw mask and again after CompressImage, so both mask paths must give
    // the same pixels.
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        CMaskWidget widget;
        // Alpha 0x80 = 128 over opaque black gives a red channel near 255 * 128 / 255 ≈ 128, hence
        // the tolerance of 1 below.
        widget.SetColour(0x80FF0000u, 0);
        ASSERT_EQ(widget.SetImage(HalfMask(40, 20), 1, 0), kResultSuccess);
        if (compress) {
            ASSERT_EQ(widget.CompressImage(), kResultSuccess);
            ASSERT_EQ(widget.IsImageCompressed(), 1);
        }
        CImage target(40, 20);
        Fill(target, 0xFF000000u);
        const gCRect all{0, 0, 40, 20};
        ASSERT_EQ(widget.Draw(&all, &target, 255), kResultSuccess);
        // Mask 255: the colour at alpha 128 over black; mask 0: untouched.
        const uint32_t over = PixelAt(target, 3, 2);
        EXPECT_NEAR(int32_t((over >> 16) & 0xFF), 128, 1) << std::hex << over;
        EXPECT_EQ(PixelAt(target, 30, 2), 0xFF000000u);

        // Hit tests follow the mask values; outside the mask nothing is hit.
        widget.SetOpaqueThreshold(200);
        // With threshold 200, (1,1) lies on mask value 255, (39,1) on 0, and (41,1) is past the
        // 40-pixel width.
        const gCPoint in{1, 1}, out{39, 1}, beyond{41, 1};
        EXPECT_EQ(widget.HitTest(&in), 1);
        EXPECT_EQ(widget.HitTest(&out), 0);
        EXPECT_EQ(widget.HitTest(&beyond), 0);

        // The shape mask takes the widget's mask values.
        CImage8 shape(40, 20);
        ASSERT_EQ(widget.BuildMask(&shape), kResultSuccess);
        EXPECT_EQ(ValueAt(shape, 0, 3), 255);
        EXPECT_EQ(ValueAt(shape, 39, 3), 0);

        // An opaque widget fills its rectangle whatever the mask holds.
        widget.opaque = 1;
        ASSERT_EQ(widget.Draw(&all, &target, 255), kResultSuccess);
        // Opaque drawing puts the colour at full alpha, 0xFF instead of 0x80, over both halves.
        EXPECT_EQ(PixelAt(target, 30, 2), 0xFFFF0000u);
        EXPECT_EQ(PixelAt(target, 3, 2), 0xFFFF0000u);
    }
}

// A mask smaller than the widget (set without fit) draws only where it lies, never reading past it.
TEST(CMaskWidget, SmallMaskDrawsOnlyItsOwnArea)
{
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        CMaskWidget widget;
        widget.SetColour(0xFF00FF00u, 0);
        ASSERT_EQ(widget.SetSize(20, 20, 0), kResultSuccess);
        ASSERT_EQ(widget.SetImage(HalfMask(6, 5), 0, 0), kResultSuccess);
        if (compress) {
            ASSERT_EQ(widget.CompressImage(), kResultSuccess);
        }
        CImage target(20, 20);
        Fill(target, 0xFF111111u);
        const gCRect all{0, 0, 20, 20};
        ASSERT_EQ(widget.Draw(&all, &target, 255), kResultSuccess);
        // The 6x5 mask covers x 0..5, y 0..4, and its left half is 255 up to x = 2, so (2,4) gets
        // the full colour and (2,5) is the first row below it.
        EXPECT_EQ(PixelAt(target, 2, 4), 0xFF00FF00u);
        EXPECT_EQ(PixelAt(target, 2, 5), 0xFF111111u);
        EXPECT_EQ(PixelAt(target, 19, 19), 0xFF111111u);
        widget.SetOpaqueThreshold(1);
        const gCPoint below{2, 10};
        // (2,10) lies below the 5-row mask, so even threshold 1 gives no hit there.
        EXPECT_EQ(widget.HitTest(&below), 0);
    }
}

TEST(CMaskWidget, LayoutMakesAFlatMaskAndScalingResamples)
{
    CMaskWidget widget;
    widget.SetColour(0x5A123456u, 0);
    ASSERT_EQ(widget.SetSize(30, 10, 0), kResultSuccess);
    // With no image set, SetSize gives an 8-bit mask of the widget's size, filled with the
    // colour's alpha byte 0x5A.
    ASSERT_NE(widget.GetImage(), nullptr);
    EXPECT_EQ(widget.GetImage()->width, 30);
    EXPECT_EQ(widget.GetImage()->height, 10);
    EXPECT_EQ(widget.GetImage()->bitsPerPixel, 8);
    EXPECT_EQ(ValueAt(*widget.GetImage(), 0, 0), 0x5A);
    EXPECT_EQ(ValueAt(*widget.GetImage(), 29, 9), 0x5A);

    widget.SetScaleToFit(1);
    auto* small = new CImage8(3, 3);
    {
        CImNav8 nav(small, nullptr);
        nav.Fill(200);
    }
    // With scale-to-fit on, the 3x3 mask is resampled to the 30x10 size, and a constant 200 stays
    // 200 at the centre.
    ASSERT_EQ(widget.SetImage(small, 0, 0), kResultSuccess);
    EXPECT_EQ(widget.GetImage()->width, 30);
    EXPECT_EQ(ValueAt(*widget.GetImage(), 15, 5), 200);
    EXPECT_EQ(widget.SetImage(nullptr, 0, 0), kResultBadParameter);
    CImage wide(3, 3);
    // A 32-bit image is rejected just like a null one.
    EXPECT_EQ(widget.SetImage(&wide, 0, 0), kResultBadParameter);
}

TEST(CMaskWidget, ListSelectionChecksTheIndex)
{
    CMaskWidget widget;
    // With no list images, index 0 is out of range and the current index stays 0.
    EXPECT_EQ(widget.SelectListImage(0, 0, 0), kResultBadParameter);
    EXPECT_EQ(widget.GetListIndex(), 0);
}

TEST(CStaticWidget, CaptureFreezesWhatLiesBeneath)
{
    auto* root = new RecordingRoot(40, 30, 0xFF203040u);
    ASSERT_EQ(root->SetSize(40, 30, 0), kResultSuccess);
    ASSERT_NE(root->backBuffer, nullptr);
    PaintedWidget* under = AddWidget(root, {0, 0, 20, 30});
    SetPaint(under, 0xFFAA0000u);
    // The rectangle runs 10..30 by 10..20, so its image is 20x10, and its local (0,0) is root
    // (10,10), inside the red widget's x range 0..20.
    auto* still = AddWidget<CStaticWidget>(root, {10, 10, 30, 20});
    // Prepare comes before Draw so the widget has its image.
    ASSERT_EQ(still->Prepare(), kResultSuccess);

    // Not captured: nothing is painted.
    const gCRect local{0, 0, 20, 10};
    CImage target(20, 10);
    Fill(target, 0xFF000000u);
    ASSERT_EQ(still->Draw(&local, &target, 255), kResultSuccess);
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFF000000u);

    ASSERT_EQ(still->Capture(), kResultSuccess);
    EXPECT_EQ(still->captured, 1);
    // Capture also marks the widget opaque, so a draw copies the snapshot over the target.
    EXPECT_EQ(still->opaque, 1);
    EXPECT_EQ(PixelAt(*still->GetImage(), 0, 0), 0xFFAA0000u);  // root (10,10): the red widget
    EXPECT_EQ(PixelAt(*still->GetImage(), 15, 5), 0xFF203040u); // root (25,15): the background

    // The widget beneath changes; the snapshot does not.
    SetPaint(under, 0xFF00AA00u);
    ASSERT_EQ(still->Draw(&local, &target, 255), kResultSuccess);
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFFAA0000u);
    EXPECT_EQ(PixelAt(target, 15, 5), 0xFF203040u);
    delete root;

    // Without a parent nothing is taken.
    CStaticWidget alone;
    ASSERT_EQ(alone.SetSize(5, 5, 0), kResultSuccess);
    EXPECT_EQ(alone.Capture(), kResultSuccess);
    EXPECT_EQ(alone.captured, 0);
}
