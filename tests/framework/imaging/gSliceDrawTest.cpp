#include <gtest/gtest.h>

#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gSliceDraw.h"

namespace {

// Every pixel names its own position: green = x, blue = y.
uint32_t Code(int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); }

void FillCoded(CImage& image)
{
    CImNav nav(&image, nullptr);
    for (int y = 0; y < nav.height; ++y)
        for (int x = 0; x < nav.width; ++x) nav.Row(y)[x] = Code(x, y);
}

uint32_t At(CImage& image, int x, int y) { return reinterpret_cast<uint32_t*>(image.pixels)[y * image.width + x]; }

} // namespace

TEST(gDrawNineSlice, RegionsOfAColourCodedSource)
{
    CImage src(30, 30);
    FillCoded(src);
    CImage dst(100, 40);
    ASSERT_EQ(gDrawNineSlice(&dst, &src, false), 0);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(At(dst, i, j), Code(i, j));
            ASSERT_EQ(At(dst, 90 + i, j), Code(20 + i, j));
            ASSERT_EQ(At(dst, i, 30 + j), Code(i, 20 + j));
            ASSERT_EQ(At(dst, 90 + i, 30 + j), Code(20 + i, 20 + j));
        }
    // Edges and centre are stretched from the middle third; their ends sample the ends exactly.
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(At(dst, 10, j), Code(10, j));
        EXPECT_EQ(At(dst, 89, j), Code(19, j));
        EXPECT_EQ(At(dst, 10, 30 + j), Code(10, 20 + j));
    }
    EXPECT_EQ(At(dst, 10, 10), Code(10, 10));
    EXPECT_EQ(At(dst, 89, 29), Code(19, 19));
    EXPECT_EQ(At(dst, 0, 10), Code(0, 10));
    EXPECT_EQ(At(dst, 99, 29), Code(29, 19));
    for (int x = 10; x < 90; ++x) {
        const uint32_t g = (At(dst, x, 20) >> 8) & 0xFF;
        EXPECT_GE(g, 10u);
        EXPECT_LE(g, 19u);
    }

    // Tiled: the top edge repeats source columns 10..19 from its top-left.
    CImage tiled(100, 40);
    ASSERT_EQ(gDrawNineSlice(&tiled, &src, true), 0);
    for (int x = 10; x < 90; ++x) EXPECT_EQ(At(tiled, x, 3), Code(10 + (x - 10) % 10, 3)) << x;
    EXPECT_EQ(At(tiled, 50, 25), Code(10 + 40 % 10, 10 + 15 % 10));

    // Into 12 x 12 the corners are cut to 6 x 6 and nothing else is drawn.
    CImage small(12, 12);
    ASSERT_EQ(gDrawNineSlice(&small, &src, false), 0);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(At(small, i, j), Code(i, j));
            ASSERT_EQ(At(small, 6 + i, 6 + j), Code(24 + i, 24 + j));
        }
    EXPECT_EQ(gDrawNineSlice(nullptr, &src, false), kResultBadParameter);
}

TEST(gDrawThreeSlice, CapsAndMiddle)
{
    CImage src(30, 20);
    FillCoded(src);
    CImage dst(60, 10);
    ASSERT_EQ(gDrawThreeSlice(&dst, &src, true, false), 0);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(At(dst, i, j), Code(i, j));
            ASSERT_EQ(At(dst, 50 + i, j), Code(20 + i, j));
        }
    EXPECT_EQ(At(dst, 10, 4), Code(10, 4));
    EXPECT_EQ(At(dst, 49, 4), Code(19, 4));

    CImage column(10, 50);
    ASSERT_EQ(gDrawThreeSlice(&column, &src, false, true), 0);
    EXPECT_EQ(At(column, 3, 2), Code(3, 2));         // top cap: {0, 0, 10, 6} from the same
    EXPECT_EQ(At(column, 3, 46), Code(3, 16));       // bottom cap from {0, 14, 10, 20}
    EXPECT_EQ(At(column, 7, 6 + 10), Code(7, 6 + 2)); // middle tiled from rows 6..13

    CImage none;
    EXPECT_EQ(gDrawThreeSlice(&dst, &none, true, false), kResultCreateFailed);

    // Grey sources convert into ARGB destinations.
    CImage8 grey(9, 3);
    CImNav8(&grey, nullptr).Fill(0x40);
    CImage bar(20, 3);
    ASSERT_EQ(gDrawThreeSlice(&bar, &grey, true, false), 0);
    EXPECT_EQ(At(bar, 0, 0), 0xFF404040u);
    EXPECT_EQ(At(bar, 10, 2), 0xFF404040u);
}

TEST(gDrawImageTransformed, IdentityRotationAndBounds)
{
    CImage odd(5, 5);
    FillCoded(odd);
    CImage dst(10, 10);
    CImNav(&dst, nullptr).Fill(0xFF123456);
    gCRect bounds;
    ASSERT_EQ(gDrawImageTransformed(&dst, &odd, 0.0f, 1.0f, 0.5f, 0.5f, &bounds, false), 0);
    EXPECT_EQ(bounds, (gCRect{0, 0, 10, 10}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = At(dst, x, y);
            if (x >= 3 && x < 8 && y >= 3 && y < 8) ASSERT_EQ(p, Code(x - 3, y - 3));
            else if (x < 2 || x > 8 || y < 2 || y > 8) ASSERT_EQ(p, 0u) << x << "," << y;
            else ASSERT_EQ(p >> 24, 0u) << x << "," << y; // the fading edge keeps its neighbour's colour
        }
    EXPECT_EQ(At(dst, 2, 5), Code(0, 2) & 0x00FFFFFF);

    // A quarter turn maps source (u, v) to destination (8 - v, u + 3) exactly: u = 7 - y, v = x - 3.
    ASSERT_EQ(gDrawImageTransformed(&dst, &odd, 1.5707964f, 1.0f, 0.5f, 0.5f, &bounds, false), 0);
    for (int y = 3; y < 8; ++y)
        for (int x = 3; x < 8; ++x) ASSERT_EQ(At(dst, x, y), Code(7 - y, x - 3)) << x << "," << y;

    // An even source lies halfway between pixels.
    CImage even(4, 1);
    {
        CImNav nav(&even, nullptr);
        nav.Fill(0xFF000000);
        nav.Row(0)[1] = 0xFF0000FF;
    }
    ASSERT_EQ(gDrawImageTransformed(&dst, &even, 0.0f, 1.0f, 0.5f, 0.5f, &bounds, false), 0);
    EXPECT_EQ(At(dst, 3, 5), 0x7F000000u); // half of the outside texel and black
    EXPECT_EQ(At(dst, 4, 5), 0xFF00007Fu);
    EXPECT_EQ(At(dst, 5, 5), 0xFF00007Fu);
    EXPECT_EQ(At(dst, 6, 5), 0xFF000000u);

    // Partly outside: bounds are cut to the destination.
    ASSERT_EQ(gDrawImageTransformed(&dst, &odd, 0.3f, 2.0f, 0.0f, 1.0f, &bounds, false), 0);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 10);
    EXPECT_GT(bounds.right, 0);
    EXPECT_LT(bounds.top, 10);
    // Entirely outside: empty bounds, nothing drawn.
    ASSERT_EQ(gDrawImageTransformed(&dst, &odd, 0.0f, 1.0f, 3.0f, 3.0f, &bounds, false), 0);
    EXPECT_EQ(bounds.left, 10);

    // Blending composites with the over rule.
    CImage half(3, 3);
    CImNav(&half, nullptr).Fill(0x80FFFFFF);
    CImNav(&dst, nullptr).Fill(0xFF000000);
    ASSERT_EQ(gBlendImageTransformed(&dst, &half, 0.0f, 1.0f, 0.5f, 0.5f, &bounds), 0);
    EXPECT_EQ(At(dst, 5, 5), 0xFF808080u);
    EXPECT_EQ(At(dst, 0, 0), 0xFF000000u);

    CImage empty;
    EXPECT_EQ(gDrawImageTransformed(&dst, &empty, 0.0f, 1.0f, 0.5f, 0.5f, &bounds, false), kResultNoMemory);
    EXPECT_EQ(gDrawImageTransformed(&dst, &odd, 0.0f, 0.0f, 0.5f, 0.5f, &bounds, false), kResultBadParameter);
}
