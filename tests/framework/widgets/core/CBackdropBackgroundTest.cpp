/*
 * Checks how CBackdrop paints its background: radial and linear gradient indices, one gradient
 * sample per row, the opaque colour with a gradient mixed over it, tiled images, and pixel reads
 * and masks clipped to the root. GradientRoot lets IndexAt turn a drawn pixel back into the
 * gradient table index that produced it. DrawOnePixel renders a 1 x 1 root and returns its only
 * pixel. Each case builds a fresh root so settings from one case never reach the next.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/imaging/CGradient.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// A root of the given size whose gradient table has 4096 distinct entries (16-bit grey), drawn at
// full strength, so that a drawn pixel names the table index it came from.
struct GradientRoot {
    GradientRoot(int32_t w, int32_t h)
    {
        root.frameRect = gCRect{0, 0, w, h};
        root.gradient = new CGradient(0xFF000000u, 0xFFFFFFFFu);
        root.gradient->SetGrey16(1);
        // Full opacity draws the gradient without mixing in the background colour, so drawn pixels
        // equal table entries exactly.
        root.gradientOpacity = 255;
    }

    // The table index of the pixel at (x, y) of the whole root drawn into an image; -1 when the
    // pixel is no table colour.
    int32_t IndexAt(int32_t x, int32_t y)
    {
        const int32_t w = root.GetWidth(), h = root.GetHeight();
        // The whole root is drawn again on every call, so field changes made between lookups are
        // always seen.
        CImage target(w, h);
        const gCRect all{0, 0, w, h};
        EXPECT_EQ(root.Draw(&all, &target, 255), 0);
        CImNav nav(&target, nullptr);
        const uint32_t pixel = nav.Row(y)[x];
        const uint32_t* table = root.gradient->GetTable();
        // Linear search over every table entry; because the entries are distinct, the first match
        // is the only one.
        for (int32_t i = 0; i < CGradient::kTableSize; ++i)
            if (table[i] == pixel) return i;
        return -1;
    }

    CBackdrop root;
};

// Used where the whole background is a single colour, so one pixel shows the result.
uint32_t DrawOnePixel(CBackdrop& root)
{
    CImage target(1, 1);
    const gCRect r{0, 0, 1, 1};
    EXPECT_EQ(root.Draw(&r, &target, 255), 0);
    CImNav nav(&target, nullptr);
    return nav.Row(0)[0];
}

} // namespace

TEST(BackdropBackground, RadialIndexGrowsFromTheCentreAndHoldsAtTheTableEnd)
{
    // On a 10 x 10 root centred at (0.5, 0.5), corner (0, 0) is the farthest point and gets the
    // last index 4095, while (5, 5) on the centre gets 0; moving the centre to (0.75, 0.75) pushes
    // the corner past the table end.
    struct Case {
        float cx, cy;
        int32_t x, y, index;
    } cases[] = {
        {0.5f, 0.5f, 0, 0, 4095},
        {0.5f, 0.5f, 5, 5, 0},
        {0.75f, 0.75f, 0, 0, 4095}, // about 4368 before it is held at the last colour
    };
    for (const Case& c : cases) {
        GradientRoot g(10, 10);
        g.root.radialGradient = 1;
        g.root.gradientCentreX = c.cx;
        g.root.gradientCentreY = c.cy;
        EXPECT_EQ(g.IndexAt(c.x, c.y), c.index) << c.cx << " at " << c.x << "," << c.y;
    }
}

TEST(BackdropBackground, LinearIndexStepsAcrossTheRootAndHoldsAtTheTableStart)
{
    // Along row 1 of a 100 x 3 root, angle 0.25 runs from 4094 at x = 0 down to 40 at x = 99,
    // while angle 0.75 runs the other way, from 0 up to 4053.
    struct Case {
        float angle;
        int32_t x, index;
    } cases[] = {
        {0.25f, 0, 4094},
        {0.25f, 99, 40},
        {0.75f, 0, 0}, // -1 before it is held at the first colour
        {0.75f, 99, 4053},
    };
    for (const Case& c : cases) {
        GradientRoot g(100, 3);
        g.root.gradientAngle = c.angle;
        EXPECT_EQ(g.IndexAt(c.x, 1), c.index) << c.angle << " at " << c.x;
    }
}

TEST(BackdropBackground, VerticalGradientSamplesOncePerRow)
{
    // Neither an angle nor the radial flag is set, so the default gradient is used.
    GradientRoot g(4, 8);
    CImage target(4, 8);
    const gCRect all{0, 0, 4, 8};
    ASSERT_EQ(g.root.Draw(&all, &target, 255), 0);
    CImNav nav(&target, nullptr);
    for (int32_t y = 0; y < 8; ++y) {
        uint32_t expected = 0;
        (void)g.root.gradient->Sample(&expected, y, 8);
        // Each drawn pixel is Sample's colour for its row with alpha forced to 0xFF, and all four
        // columns of a row must match it.
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(nav.Row(y)[x], expected | 0xFF000000u) << x << "," << y;
    }
}

TEST(BackdropBackground, ColourIsOpaqueAndAPartialGradientMixesOverIt)
{
    // In the first two cases the colour's own alpha is ignored: with no gradient, or with a
    // gradient at opacity 0, the pixel is 0xFF123456.
    struct Case {
        uint32_t colour;
        bool withGradient;
        uint32_t gradientColour;
        int32_t opacity;
        uint32_t expected;
    } cases[] = {
        {0x00123456u, false, 0, 200, 0xFF123456u},
        {0x80123456u, true, 0xFFFFFFFFu, 0, 0xFF123456u},
        // The gradient's alpha 0x80 at full opacity covers by 128; colour differences are negative.
        {0xFF303050u, true, 0x80FF0000u, 255, gMixRule(0xFF303050u, 128, 0x80FF0000u)},
        // Opaque gradient at opacity 126: alpha 0xFF scaled by 127 / 256.
        {0xFF303050u, true, 0xFF10E0A0u, 126, gMixRule(0xFF303050u, 126, 0xFF10E0A0u)},
    };
    for (const Case& c : cases) {
        CBackdrop root;
        root.frameRect = gCRect{0, 0, 1, 1};
        root.backgroundColour = c.colour;
        // Without a gradient, the opacity of 200 in the first case has nothing to act on.
        if (c.withGradient) root.gradient = new CGradient(c.gradientColour, c.gradientColour);
        root.gradientOpacity = c.opacity;
        EXPECT_EQ(DrawOnePixel(root), c.expected) << std::hex << c.colour << " " << c.gradientColour;
    }
}

TEST(BackdropBackground, ImageTilesFromTheRectangleStartAndKeepsItsAlpha)
{
    CBackdrop root;
    root.frameRect = gCRect{0, 0, 20, 20};
    // A 3 x 2 tile with alpha 0x40 whose low bits hold y * 16 + x, so a drawn value names the tile
    // pixel it came from.
    CImage* tile = new CImage(3, 2);
    {
        CImNav nav(tile, nullptr);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) nav.Row(y)[x] = 0x40000000u | uint32_t(y * 16 + x);
    }
    root.backgroundImage = tile;

    // The target holds the root's pixels (2, 1) to (8, 4).
    CImage target(7, 4);
    // Target pixel (i, j) is root pixel (2 + i, 1 + j), and tiling counts from the root's (0, 0),
    // giving tile pixel ((2 + i) % 3, (1 + j) % 2); for example target (0, 0) is root (2, 1), tile
    // (2, 1), value 0x40000012.
    target.origin = gCPoint{-2, -1};
    const gCRect r{2, 1, 9, 5};
    ASSERT_EQ(root.Draw(&r, &target, 255), 0);
    CImNav nav(&target, nullptr);
    // The expected values keep alpha 0x40, so tiles are not forced opaque.
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(nav.Row(j)[i], 0x40000000u | uint32_t(((1 + j) % 2) * 16 + (2 + i) % 3)) << i << "," << j;
}

TEST(BackdropBackground, PixelReadsAndMasksStayInsideTheRoot)
{
    CBackdrop root;
    // SetSize allocates the back buffer that GetPixel reads; frameRect is set by hand to the same
    // 4 x 3.
    ASSERT_EQ(root.SetSize(4, 3, 0), 0);
    root.frameRect = gCRect{0, 0, 4, 3};
    ASSERT_NE(root.backBuffer, nullptr);
    EXPECT_EQ(root.IsShown(), 1);
    {
        CImNav nav(root.backBuffer, nullptr);
        nav.Row(2)[3] = 0x11223344u;
    }
    // Each point just past an edge (x = 4, x = -1, y = 3) must read 0, while (3, 2), the last
    // pixel inside, returns what was written there.
    const struct {
        gCPoint p;
        uint32_t expected;
    } reads[] = {{{3, 2}, 0x11223344u}, {{4, 0}, 0u}, {{-1, 0}, 0u}, {{0, 3}, 0u}};
    for (const auto& r : reads) {
        // out starts non-zero so that a 0 result outside the root shows a value was written rather
        // than left over.
        uint32_t out = 0xDEADBEEFu;
        EXPECT_EQ(*root.GetPixel(&out, r.p), r.expected) << r.p.x << "," << r.p.y;
    }

    // The 6 x 5 mask is larger than the root: 255 where the root covers it, 0 on the extra column
    // and rows.
    CImage8 mask(6, 5);
    ASSERT_EQ(root.BuildMask(&mask), 0);
    CImNav8 nav(&mask, nullptr);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(nav.Row(y)[x], x < 4 && y < 3 ? 255 : 0) << x << "," << y;
}
