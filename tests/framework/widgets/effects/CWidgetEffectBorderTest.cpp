/*
 * Checks the border effect by attaching it to a small test canvas, rendering it at a given opacity
 * and reading pixels back. The expected colours are built by blending each edge's colour over the
 * background in the order the edges are drawn, so the corners reveal which edge is drawn last. The
 * second test changes the colours and the top edge's dash pattern through the setters and then
 * renders again.
 */
#include <gtest/gtest.h>

#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/effects/CWidgetEffectBorder.h"
#include "tests/support/EffectCanvas.h"

namespace {

constexpr uint32_t kBack = 0xFF406080u;

// Blends s over d, taking s's top byte as the blend amount, so Over(Over(kBack, a), b) means a is
// drawn first and b on top of it.
uint32_t Over(uint32_t d, uint32_t s) { return gMixRule(d, s >> 24, s); }

} // namespace

TEST(WidgetEffectBorder, EdgesAndCornerOrder)
{
    EffectCanvas canvas(10, 10, 2, kBack);
    auto* border = new CWidgetEffectBorder();
    ASSERT_EQ(canvas.Attach(border), 0);
    ASSERT_EQ(canvas.Render(*border, 255), 0);
    // The corner cases show the edges drawn left, top, then right and bottom, with the light
    // colour on the top and left edges and the dark colour on the right and bottom.
    const uint32_t light = 0xA0FFFFFFu, dark = 0x80000000u;
    struct Case {
        int32_t x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, Over(Over(kBack, light), light)}, // left, then top
        {9, 0, Over(Over(kBack, light), dark)},  // top, then right
        {0, 9, Over(Over(kBack, light), dark)},  // left, then bottom
        {9, 9, Over(Over(kBack, dark), dark)},
        {5, 0, Over(kBack, light)},
        {0, 5, Over(kBack, light)},
        {9, 5, Over(kBack, dark)},
        {5, 9, Over(kBack, dark)},
        {5, 5, kBack},
        {-1, 5, kBack},
        {10, 10, kBack},
    };
    // Points at -1 and 10 fall outside the 10 by 10 canvas and expect the plain background.
    for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y), c.expected) << c.x << "," << c.y;

    // An area that touches no edge draws nothing; half opacity halves the alpha (0xA0 to 0x50).
    canvas.Clear();
    const gCRect inner{1, 1, 9, 9};
    ASSERT_EQ(border->Render(&inner, &canvas.target, 255), 0);
    EXPECT_EQ(canvas.At(1, 1), kBack);
    ASSERT_EQ(canvas.Render(*border, 127), 0);
    // 0xA0 times 127/255 is about 79.7, which rounds to 0x50; the dark edge's 0x80 gives about
    // 63.7, which rounds to 0x40.
    EXPECT_EQ(canvas.At(5, 0), Over(kBack, 0x50FFFFFFu));
    EXPECT_EQ(canvas.At(5, 9), Over(kBack, 0x40000000u));
}

TEST(WidgetEffectBorder, SettersAndDashPatterns)
{
    EffectCanvas canvas(12, 3, 0, kBack);
    auto* border = new CWidgetEffectBorder();
    ASSERT_EQ(canvas.Attach(border), 0);
    // The light colour fills both the top and left edges, and the dark colour fills both the right
    // and bottom edges.
    ASSERT_EQ(border->SetLightColour(0xFFFF0000u, 0), 0);
    ASSERT_EQ(border->SetDarkColour(0xFF0000FFu, 0), 0);
    EXPECT_EQ(border->topColour, 0xFFFF0000u);
    EXPECT_EQ(border->leftColour, 0xFFFF0000u);
    EXPECT_EQ(border->rightColour, 0xFF0000FFu);
    EXPECT_EQ(border->bottomColour, 0xFF0000FFu);
    ASSERT_EQ(border->SetEdgePattern(kBorderTop, 0xF0F0F0F0u, 0), 0);
    EXPECT_EQ(border->leftPattern, kBorderSolid);
    // The row check starts at x = 1 and stops before 11, leaving out the corner pixels that the
    // left and right edges also cover.
    ASSERT_EQ(canvas.Render(*border, 255), 0);
    // Left column solid; the top row drawn four pixels, skipped four.
    for (int32_t x = 1; x < 11; ++x)
        EXPECT_EQ(canvas.At(x, 0), (x / 4) % 2 == 0 ? 0xFFFF0000u : kBack) << x;
    EXPECT_EQ(canvas.At(0, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(5, 2), 0xFF0000FFu);
}
