#include <gtest/gtest.h>

#include <cstdint>

#include "app/ui/panes/CTZ2PieWidget.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "tests/support/GoldenImage.h"

namespace {

// A 50 x 50 pie without parent, so that sizing it renders at once.
struct Pie {
    CTZ2PieWidget widget;
    Pie() { EXPECT_EQ(widget.SetSize(50, 50, 0), kResultSuccess); }
    CImage& Picture()
    {
        EXPECT_EQ(widget.RebuildImage(), kResultSuccess);
        return *static_cast<CImage*>(widget.GetImage());
    }
};

} // namespace

TEST(CTZ2PieWidget, ValueAtPointLeavesTheGapOutAndClampsAcrossIt)
{
    struct Case {
        int32_t x, y;
        float lower, upper, gap, value;
    };
    // On a 50 x 50 pie the top is (25, 0); the gap of 0.08 leaves 0.04 of a turn on either side.
    const Case cases[] = {
        {25, 50, 0.0f, 1.0f, 0.08f, 0.5f},           // bottom: the middle of the range
        {50, 25, 0.0f, 1.0f, 0.08f, 0.21f / 0.92f},  // right: a quarter turn less the half gap
        {0, 25, 0.0f, 1.0f, 0.08f, 0.71f / 0.92f},   // left
        {26, 0, 0.0f, 1.0f, 0.08f, 0.0f},            // just right of the top: inside the gap, the start
        {24, 0, 0.0f, 1.0f, 0.08f, 1.0f},            // just left of the top: inside the gap, the end
        {25, 0, 0.0f, 1.0f, 0.08f, 1.0f},            // the top itself is the end of the turn
        {25, 50, -1.0f, 1.0f, 0.08f, 0.0f},          // a signed range
        {50, 25, 0.0f, 1.0f, 0.0f, 0.25f},           // no gap: the plain angle
        {50, 25, 0.0f, 1.0f, 1.0f, 0.0f},            // a gap of a whole turn never divides by zero
    };
    for (const Case& c : cases) {
        CTZ2PieWidget pie;
        ASSERT_EQ(pie.SetSize(50, 50, 0), kResultSuccess);
        ASSERT_EQ(pie.SetRange(c.lower, c.upper, 0), kResultSuccess);
        pie.gap = c.gap;
        EXPECT_NEAR(pie.ValueAtPoint(gCPoint{c.x, c.y}), c.value, 1e-5f) << c.x << "," << c.y << " gap " << c.gap;
    }
}

TEST(CTZ2PieWidget, ValueAndRangeStayConsistent)
{
    Pie pie;
    CTZ2PieWidget& w = pie.widget;
    EXPECT_EQ(w.SetValue(1.5f, 0), kResultSuccess);
    EXPECT_EQ(w.value, 1.0f);
    EXPECT_EQ(w.SetValue(-0.5f, 0), kResultSuccess);
    EXPECT_EQ(w.value, 0.0f);

    ASSERT_EQ(w.SetRange(-1.0f, 1.0f, 0), kResultSuccess);
    ASSERT_EQ(w.SetValue(-0.4f, 0), kResultSuccess);
    // An empty or reversed range is refused and changes nothing.
    for (float upper : {-1.0f, -2.0f}) {
        EXPECT_EQ(w.SetRange(-1.0f, upper, 0), kResultBadParameter);
        EXPECT_EQ(w.min, -1.0f);
        EXPECT_EQ(w.max, 1.0f);
        EXPECT_EQ(w.value, -0.4f);
    }
    // A narrower range pulls the value inside it.
    ASSERT_EQ(w.SetRange(0.0f, 1.0f, 0), kResultSuccess);
    EXPECT_EQ(w.value, 0.0f);
}

TEST(CTZ2PieWidget, ChangesRebuildThePictureOnlyAtTheNextDrawing)
{
    Pie pie;
    CTZ2PieWidget& w = pie.widget;
    (void)pie.Picture();
    const auto before = tztest::PixelsOf(pie.Picture());
    ASSERT_EQ(w.dirty, 0);
    ASSERT_EQ(w.SetValue(0.5f, 0), kResultSuccess);
    EXPECT_EQ(w.dirty, 1);
    EXPECT_EQ(tztest::PixelsOf(*static_cast<CImage*>(w.GetImage())), before);

    CImage target(50, 50);
    const gCRect all{0, 0, 50, 50};
    ASSERT_EQ(w.Draw(&all, &target, 255), kResultSuccess);
    EXPECT_EQ(w.dirty, 0);
    EXPECT_NE(tztest::PixelsOf(*static_cast<CImage*>(w.GetImage())), before);
    for (auto change : {+[](CTZ2PieWidget& p) { return p.SetFillColour(0xFFA9C200u, 0); },
                        +[](CTZ2PieWidget& p) { return p.SetRange(-1.0f, 1.0f, 0); }}) {
        ASSERT_EQ(change(w), kResultSuccess);
        EXPECT_EQ(w.dirty, 1);
        ASSERT_EQ(w.RebuildImage(), kResultSuccess);
        EXPECT_EQ(w.dirty, 0);
    }
}

TEST(CTZ2PieWidget, PicturesMatchTheGoldenImages)
{
    struct Case {
        const char* name;
        float lower, value;
    };
    const Case cases[] = {
        {"panes/pie_0", 0.0f, 0.0f},
        {"panes/pie_50", 0.0f, 0.5f},
        {"panes/pie_100", 0.0f, 1.0f},
        {"panes/pie_signed_minus40", -1.0f, -0.4f},
    };
    for (const Case& c : cases) {
        Pie pie;
        ASSERT_EQ(pie.widget.SetRange(c.lower, 1.0f, 0), kResultSuccess);
        ASSERT_EQ(pie.widget.SetValue(c.value, 0), kResultSuccess);
        tztest::ExpectGolden(pie.Picture(), c.name);
    }
}
