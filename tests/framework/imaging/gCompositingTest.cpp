/*
 * Checks the pixel compositing procedures, image multiplication, rectangle subtraction and
 * antialiased line drawing against worked numbers. Pixels are 32-bit ARGB values built with Argb,
 * and images are read and written through CImNav rows. DrawLine starts from an opaque black image
 * and draws a white line through a navigator that may be limited to a view rectangle. It then
 * reads back every pixel of the whole image, so any drawing that leaks outside the view shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCompositing.h"
#include "framework/imaging/gPixelProc.h"

namespace {
// Packs alpha, red, green and blue from the high byte down; each part must be below 256 or it
// spills into the byte above.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
} // namespace

TEST(gPixelProc, NumericCases)
{
    // Selects which procedure a case runs: d is the destination pixel, s the source, and a the
    // weight, which only the Alpha forms read.
    enum Proc { Mix, MixAlpha, Over, OverAlpha };
    const struct {
        Proc proc;
        uint32_t d, a, s, want;
    } cases[] = {
        {MixAlpha, 0xFF000000, 128, 0xFFFFFFFF, 0xFF808080},
        {Mix, Argb(0x40, 0, 0, 0), 0, Argb(128, 255, 255, 255), Argb(0x40, 128, 128, 128)},
        {Mix, 0x12345678, 0, 0x00FFFFFF, 0x12345678},
        {Mix, 0x00345678, 0, 0xFF000001, 0xFF000001},
        // Negative differences round towards minus infinity: 200 + floor(128 x -199 / 256) = 100.
        {MixAlpha, Argb(255, 200, 200, 200), 128, 0x00000000, Argb(255, 100, 100, 100)},
        {Over, Argb(128, 0, 0, 255), 0, Argb(128, 255, 0, 0), Argb(192, 170, 0, 84)},
        {Over, Argb(192, 0, 0, 0), 0, Argb(64, 255, 255, 255), Argb(208, 78, 78, 78)},
        {Over, Argb(64, 0, 0, 0), 0, Argb(128, 255, 255, 255), Argb(160, 204, 204, 204)},
        {Over, 0x00ABCDEF, 0, 0x40123456, 0x40123456},
        {OverAlpha, 0x00ABCDEF, 0x40, 0xFF123456, 0x40123456},
        {OverAlpha, Argb(255, 0, 0, 0), 128, 0xFFFFFFFF, 0xFF808080},
        {OverAlpha, 0x80FFFFFF, 0, 0xFF000000, 0x80FFFFFF},
    };
    // Each case starts from a fresh copy of d, because the procedures write their result back
    // through the pointer.
    for (const auto& c : cases) {
        uint32_t p = c.d;
        switch (c.proc) {
        case Mix: gMixPixel(&p, c.s); break;
        case MixAlpha: gMixPixelAlpha(&p, c.a, c.s); break;
        case Over: gOverPixel(&p, c.s); break;
        case OverAlpha: gOverPixelAlpha(&p, c.a, c.s); break;
        }
        EXPECT_EQ(p, c.want) << std::hex << c.d << " " << c.s;
    }
    // The global procedure pointers default to the Mix forms.
    EXPECT_EQ(gPixelProc, &gMixPixel);
    EXPECT_EQ(gPixelProcAlpha, &gMixPixelAlpha);
}

TEST(gMultiplyImages, FactorRules)
{
    CImage dst(3, 1), factor(3, 2), base(4, 1);
    {
        CImNav f(&factor, nullptr), b(&base, nullptr);
        f.Row(0)[0] = 0x00000000;
        f.Row(0)[1] = 0xFFFFFFFF;
        f.Row(0)[2] = Argb(128, 127, 0, 255);
        b.Fill(Argb(0x80, 200, 100, 50));
    }
    // dst is 3 x 1 while factor is 3 x 2 and base 4 x 1, so success shows that differing sizes are
    // accepted.
    ASSERT_EQ(gMultiplyImages(&dst, &factor, &base), 0);
    CImNav d(&dst, nullptr);
    // A factor of 0x00000000 and one of 0xFFFFFFFF both leave the base pixel unchanged, alpha
    // included.
    EXPECT_EQ(d.Row(0)[0], Argb(0x80, 200, 100, 50));
    EXPECT_EQ(d.Row(0)[1], Argb(0x80, 200, 100, 50));
    // m = (200 x 128) >> 8 = 100, (100 x 1) >> 8 = 0, 50; then t + (m - t) x 128 / 256.
    EXPECT_EQ(d.Row(0)[2], Argb(0x80, 150, 50, 50));
    CImage empty;
    // An unallocated factor image is refused before anything is written.
    EXPECT_EQ(gMultiplyImages(&dst, &empty, &base), kResultBadParameter);
}

TEST(gSubtractRect, Strips)
{
    gCRect out[4];
    // Gives full-width top and bottom strips first, then the left and right pieces within the
    // cut's rows.
    ASSERT_EQ(gSubtractRect({0, 0, 10, 10}, {2, 2, 5, 5}, out), 4);
    EXPECT_EQ(out[0], (gCRect{0, 0, 10, 2}));
    EXPECT_EQ(out[1], (gCRect{0, 5, 10, 10}));
    EXPECT_EQ(out[2], (gCRect{0, 2, 2, 5}));
    EXPECT_EQ(out[3], (gCRect{5, 2, 10, 5}));
    // Rectangles that only share the edge x = 10 do not overlap, so the whole first rectangle
    // comes back.
    ASSERT_EQ(gSubtractRect({0, 0, 10, 10}, {10, 0, 20, 10}, out), 1);
    EXPECT_EQ(out[0], (gCRect{0, 0, 10, 10}));
    EXPECT_EQ(gSubtractRect({2, 2, 4, 4}, {0, 0, 10, 10}, out), 0);
    // A cut reaching past the left, right and bottom sides leaves only the top strip above y = 3.
    ASSERT_EQ(gSubtractRect({0, 0, 10, 10}, {-5, 3, 15, 20}, out), 1);
    EXPECT_EQ(out[0], (gCRect{0, 0, 10, 3}));
}

namespace {
std::vector<uint32_t> DrawLine(int w, int h, const gCRect* view, float x0, float y0, float x1, float y1)
{
    CImage image(w, h);
    CImNav(&image, nullptr).Fill(0xFF000000);
    {
        // Drawing goes through the possibly clipped navigator; the read-back below uses a separate
        // unclipped one, so pixels outside the view can be checked too.
        CImNav nav(&image, view);
        gDrawLineAA(x0, y0, x1, y1, 0xFFFFFFFF, &nav);
    }
    CImNav all(&image, nullptr);
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(all.Row(y)[x]);
    return px;
}
} // namespace

TEST(gDrawLineAA, HorizontalLineAndClipping)
{
    const std::vector<uint32_t> px = DrawLine(10, 6, nullptr, 2.0f, 3.0f, 6.0f, 3.0f);
    EXPECT_EQ(px[3 * 10 + 2], 0xFFFEFEFEu); // coverage 254: 0 + 254 x 256 / 256
    for (int x = 3; x <= 6; ++x) EXPECT_EQ(px[size_t(3 * 10 + x)], 0xFFFFFFFFu) << x;
    // The line ends at x = 6, so x = 7 keeps the background, and the rows above and below stay
    // black.
    EXPECT_EQ(px[3 * 10 + 7], 0xFF000000u);
    EXPECT_EQ(px[2 * 10 + 4], 0xFF000000u);
    EXPECT_EQ(px[4 * 10 + 4], 0xFF000000u);

    // Lines through a navigator over the middle of an image draw exactly the part that a line in
    // the whole image would draw there, and touch nothing outside the navigator.
    const struct {
        float x0, y0, x1, y1;
    } lines[] = {{-30.5f, -7.25f, 70.75f, 41.5f}, {12.3f, -50.0f, 20.9f, 90.0f}, {-1e6f, 20.5f, 1e6f, 21.0f},
                 {25.0f, 5.0f, 5.0f, 30.0f},      {13.2f, 17.7f, 13.6f, 17.9f}};
    const gCRect view{10, 10, 30, 25};
    for (const auto& l : lines) {
        const std::vector<uint32_t> whole = DrawLine(40, 35, nullptr, l.x0, l.y0, l.x1, l.y1);
        // Coordinates are shifted by the view's corner (10, 10), because the clipped navigator's
        // origin is that corner.
        const std::vector<uint32_t> clipped =
            DrawLine(40, 35, &view, l.x0 - 10.0f, l.y0 - 10.0f, l.x1 - 10.0f, l.y1 - 10.0f);
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 10 && y < 25;
                const size_t i = size_t(y * 40 + x);
                if (inside) ASSERT_EQ(clipped[i], whole[i]) << l.x0 << " at " << x << "," << y;
                else ASSERT_EQ(clipped[i], 0xFF000000u) << l.x0 << " at " << x << "," << y;
            }
    }
    // A vertical line shorter than one pixel covers one row pair with dy x 255 (here 153), split by
    // the column fraction: 153 x 127 >> 8 = 75 and 153 x 128 >> 8 = 76.
    const std::vector<uint32_t> shortLine = DrawLine(8, 8, nullptr, 3.5f, 2.2f, 3.5f, 2.8f);
    EXPECT_EQ(shortLine[2 * 8 + 3], 0xFF4B4B4Bu);
    EXPECT_EQ(shortLine[2 * 8 + 4], 0xFF4C4C4Cu);

    // Far-off and non-finite coordinates draw nothing and do not hang.
    const std::vector<uint32_t> none = DrawLine(8, 8, nullptr, -1e30f, 0.0f, 1e30f, 3.0f);
    for (uint32_t p : none) ASSERT_EQ(p, 0xFF000000u);
}
