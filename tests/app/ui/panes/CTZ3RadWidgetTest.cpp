/*
 * Tests the radial disc widget on its own, sized 50 x 50 without a parent so that sizing renders
 * at once. The cases cover clamping of selection and hover, count limits, and segment picking by
 * point and by fraction. A drawing check requires both divider modes to give identical pixels, and
 * two images are compared with goldens. Picture rebuilds the image before returning it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "app/ui/panes/CTZ3RadWidget.h"
#include "framework/core/gResult.h"
#include "framework/core/gSinCosTable.h"
#include "framework/imaging/CImage.h"
#include "tests/support/GoldenImage.h"

namespace {

// A 50 x 50 disc without parent, so that sizing it renders at once.
struct Disc {
    CTZ3RadWidget widget;
    Disc()
    {
        // The table is set up before SetSize, because on a parentless disc sizing draws
        // immediately.
        gInitSinCosTable();
        EXPECT_EQ(widget.SetSize(50, 50, 0), kResultSuccess);
    }
    CImage& Picture()
    {
        EXPECT_EQ(widget.RebuildImage(), kResultSuccess);
        return *static_cast<CImage*>(widget.GetImage());
    }
};

} // namespace

TEST(CTZ3RadWidget, SelectionAndHoverAreClampedToTheSegments)
{
    struct Case {
        int32_t asked, selected, hovered;
    };
    // Selection clamps into 0 to 4. Hover clamps above to 4 but turns any negative into -1, and
    // both calls mark the disc dirty.
    const Case cases[] = {{7, 4, 4}, {-3, 0, -1}, {2, 2, 2}, {5, 4, 4}, {-1, 0, -1}};
    for (const Case& c : cases) {
        Disc disc;
        disc.widget.SetSelected(c.asked, 0);
        disc.widget.SetHoverIndex(c.asked, 0);
        EXPECT_EQ(disc.widget.selected, c.selected) << c.asked;
        EXPECT_EQ(disc.widget.hover, c.hovered) << c.asked;
        EXPECT_EQ(disc.widget.dirty, 1);
    }
}

TEST(CTZ3RadWidget, CountOutsideTwoTo999IsRefusedAndASmallerCountPullsTheSelectionIn)
{
    Disc disc;
    CTZ3RadWidget& w = disc.widget;
    w.SetSelected(4, 0);
    w.SetHoverIndex(4, 0);
    // Counts below 2 or above 999 are refused and change neither count nor selection. Shrinking to
    // 3 then pulls selection and hover from 4 down to 2.
    for (int32_t bad : {1, 1000, 0, -5}) {
        EXPECT_EQ(w.SetCount(bad, 0), kResultBadParameter) << bad;
        EXPECT_EQ(w.count, 5);
        EXPECT_EQ(w.selected, 4);
    }
    EXPECT_EQ(w.SetCount(3, 0), kResultSuccess);
    EXPECT_EQ(w.selected, 2);
    EXPECT_EQ(w.hover, 2);
    EXPECT_EQ(w.SetCount(999, 0), kResultSuccess);
    EXPECT_EQ(w.SetCount(2, 0), kResultSuccess);
}

TEST(CTZ3RadWidget, PointsAndFractionsPickSegmentsClockwiseFromTheTop)
{
    Disc disc;
    CTZ3RadWidget& w = disc.widget;
    // IndexAtPoint can return count itself at the exact top, and SelectAtPoint folds that into the
    // last segment. One pixel to the right already belongs to segment 0.
    EXPECT_EQ(w.IndexAtPoint(gCPoint{25, 0}), 5); // the very top is a whole turn
    EXPECT_EQ(w.SelectAtPoint(gCPoint{25, 0}, 0), 4);
    EXPECT_EQ(w.SelectAtPoint(gCPoint{26, 0}, 0), 0);
    EXPECT_EQ(w.SelectAtPoint(gCPoint{50, 25}, 0), 1);  // right, a quarter turn
    EXPECT_EQ(w.SelectAtPoint(gCPoint{25, 50}, 0), 2);  // bottom
    EXPECT_EQ(w.SelectAtPoint(gCPoint{0, 25}, 0), 3);   // left
    struct Case {
        float fraction;
        int32_t selected;
    };
    // The segment is the fraction times five, truncated: 0.19 gives 0.95, so segment 0, and 0.2
    // gives 1. Out-of-range fractions clamp to 0 or 4.
    for (const Case& c : {Case{0.5f, 2}, Case{0.0f, 0}, Case{1.0f, 4}, Case{0.19f, 0}, Case{0.2f, 1},
                          Case{-3.0f, 0}, Case{1e30f, 4}}) {
        w.SetFraction(c.fraction);
        EXPECT_EQ(w.selected, c.selected) << c.fraction;
    }
}

TEST(CTZ3RadWidget, NearestDividersDrawTheSameLinesAsWalkingEverySegment)
{
    // Softness runs from 0.008 at the centre down to 0.008 / e at the rim; with many segments the
    // lines overlap near the centre, and all of them must still be drawn in order.
    const uint32_t under[] = {0xFFFFFFFFu, 0xFFDDDDDDu, 0x80402010u};
    // Every count is checked across 20001 fractions, five softness widths including zero and three
    // under colours, and a single differing pixel fails it.
    for (int32_t count : {2, 5, 31, 32, 33, 100, 999}) {
        int32_t differing = 0;
        for (float w : {0.008f, 0.0061f, 0.0043f, 0.00295f, 0.0f})
            for (int32_t step = 0; step <= 20000; ++step) {
                const float f = float(step) / 20000.0f;
                for (uint32_t c : under)
                    if (CTZ3RadWidget::DrawDividers(c, f, w, count, 0xFF999999u, false) !=
                        CTZ3RadWidget::DrawDividers(c, f, w, count, 0xFF999999u, true))
                        ++differing;
            }
        EXPECT_EQ(differing, 0) << count << " segments";
    }
}

TEST(CTZ3RadWidget, FiveSegmentsWithSelectionAndHoverMatchTheGoldenImage)
{
    Disc disc;
    disc.widget.SetSelected(1, 0);
    disc.widget.SetHoverIndex(3, 0);
    tztest::ExpectGolden(disc.Picture(), "panes/radial_five");
    // The second golden uses a half-transparent highlight with hover moved onto the selected
    // segment.
    disc.widget.SetHighlightColour(0x80A9C240u, 0);
    disc.widget.SetHoverIndex(1, 0);
    tztest::ExpectGolden(disc.Picture(), "panes/radial_five_hover_selected");
}
