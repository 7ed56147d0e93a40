/*
 * Checks the packed pixel blends and CSubPixImWidget, which redraws a source image at a fractional
 * position inside a picture one pixel wider and taller than the source. gLerpPixel is compared
 * with a per-channel floor formula over random and extreme pixels, and gBlendQuad and gBlendPair
 * are checked to take no colour from fully transparent pixels. The widget tests give a Shifted
 * widget a solid red source, set a fraction, and compare whole rows of the rebuilt picture. They
 * cover edge alpha fades, cleared spill, size, truncation of the position, and when the parent is
 * flushed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CSubPixImWidget.h"
#include "framework/widgets/classes/gBlendQuad.h"
#include "tests/support/RandomPixels.h"

namespace {

// Alpha sits in the top byte, so the expectations below fade only that byte (0x7FFF0000 is red at
// alpha 127).
constexpr uint32_t kRed = 0xFFFF0000u;

CImage* Solid(int32_t w, int32_t h, uint32_t value)
{
    auto* image = new CImage(w, h);
    CImNav nav(image, nullptr);
    nav.Fill(value);
    return image;
}

// Copies the first width pixels of row y, so a whole row can be compared with EXPECT_EQ and
// printed on failure.
std::vector<uint32_t> Row(CImageBase& image, int32_t y)
{
    CImNav nav(&image, nullptr);
    return {nav.Row(y), nav.Row(y) + image.width};
}

// The per-channel formula the two-channels-per-word blend must match.
uint32_t LerpReference(uint32_t a, uint32_t b, int32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 255), cb = int32_t((b >> shift) & 255);
        const int32_t d = (cb - ca) * w;
        // Division in C++ truncates toward zero, so a negative product is floored by hand. For ca
        // 255, cb 0 and w 64, d is -16320; truncation would give -63, while this gives -64, so the
        // channel becomes 191 (0xBF).
        const int32_t floored = d >= 0 ? d / 256 : -((-d + 255) / 256);
        // With w from 0 to 256 the sum stays in 0..255, and w 256 yields cb exactly; the mask
        // keeps each channel in its own byte.
        out |= uint32_t((ca + floored) & 255) << shift;
    }
    return out;
}

// A widget showing a solid source at its size plus one, with no parent.
struct Shifted {
    CSubPixImWidget widget;
    // The source is w x h, so the widget's picture is (w + 1) x (h + 1).
    Shifted(int32_t w, int32_t h, uint32_t colour) { EXPECT_EQ(widget.SetImage(Solid(w, h, colour), 1, 0), kResultSuccess); }
};

} // namespace

TEST(gBlendQuad, LerpMatchesThePerChannelFloor)
{
    RandomPixels random;
    // Both ends are covered: 0 must give a and 256 must give b, with odd weights in between.
    for (int32_t w : {0, 1, 64, 128, 191, 255, 256}) {
        for (int i = 0; i < 2000; ++i) {
            const uint32_t a = random.Pixel(), b = random.Pixel();
            ASSERT_EQ(gLerpPixel(a, b, w), LerpReference(a, b, w)) << std::hex << a << " " << b << " w " << w;
        }
        // Channels that are all 0 or all 255 beside each other would expose a borrow or carry
        // leaking between channels sharing a word.
        for (uint32_t a : {0x00000000u, 0xFFFFFFFFu, 0x00FF00FFu, 0xFF00FF00u})
            for (uint32_t b : {0x00000000u, 0xFFFFFFFFu, 0x00FF00FFu, 0xFF00FF00u})
                ASSERT_EQ(gLerpPixel(a, b, w), LerpReference(a, b, w));
    }
}

TEST(gBlendQuad, TransparentPixelsNeverBleedColour)
{
    // wx and wy run from 0 to 256 toward the right and bottom pixels. For {kRed, 0, kRed, 0, 128,
    // 0}, only red is opaque and keeps its colour, while alpha is 255 * 128 / 256 = 127.5, floored
    // to 0x7F.
    struct Case {
        uint32_t tl, tr, bl, br;
        int32_t wx, wy;
        uint32_t expected;
    } const cases[] = {
        {0, 0, 0, 0, 128, 128, 0x00000000u},                  // all clear, whatever their colour
        {0x00FFFFFFu, 0x00123456u, 0x00FFFFFFu, 0, 77, 3, 0}, // colour bytes of clear pixels ignored
        {kRed, 0, kRed, 0, 128, 0, 0x7FFF0000u},              // beside transparent black: red, half alpha
        {0, kRed, 0, kRed, 128, 0, 0x7FFF0000u},
        {kRed, 0, 0, 0, 128, 128, 0x3FFF0000u},               // one corner: its colour, a quarter alpha
        {0, 0, 0, 0xFF0000FFu, 256, 256, 0xFF0000FFu},
        {kRed, 0xFF0000FFu, kRed, 0xFF0000FFu, 256, 0, 0xFF0000FFu}, // w = 256 gives the far pixel
        {kRed, kRed, kRed, kRed, 0, 0, kRed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gBlendQuad(c.tl, c.tr, c.bl, c.br, c.wx, c.wy), c.expected) << std::hex << c.tl << " " << c.br;
}

TEST(gBlendQuad, PairBlend)
{
    // The weight goes toward the second pixel. At 192, clear then red gives alpha 255 * 192 / 256
    // = 191.25, so 0xBF; the reverse order gives 63.75, so 0x3F.
    EXPECT_EQ(gBlendPair(0x00123456u, 0x00FFFFFFu, 100), 0x00123456u); // both clear: the first unchanged
    EXPECT_EQ(gBlendPair(0x00000000u, kRed, 192), 0xBFFF0000u);
    EXPECT_EQ(gBlendPair(kRed, 0x00000000u, 192), 0x3FFF0000u);
    EXPECT_EQ(gBlendPair(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
}

// With fx 64 the left column keeps 255 * 192 / 256 = 191 (0xBF) of its alpha and the spill column
// gets 63 (0x3F); the colour bytes stay red.
TEST(CSubPixImWidget, HorizontalShiftFadesTheEdgesInAlphaOnly)
{
    Shifted s(4, 3, kRed);
    ASSERT_EQ(s.widget.SetSubPixelX(0.25f, 0), kResultSuccess); // fx 64
    CImageBase& image = *s.widget.GetImage();
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 4);
    const std::vector<uint32_t> inner{0xBFFF0000u, kRed, kRed, kRed, 0x3FFF0000u};
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(Row(image, y), inner) << y;
    // With no vertical fraction, the extra row gets nothing of the source and is cleared to
    // transparent white.
    EXPECT_EQ(Row(image, 3), std::vector<uint32_t>(5, 0x00FFFFFFu));
}

TEST(CSubPixImWidget, VerticalShiftAndWholeCopyClearTheSpill)
{
    Shifted s(2, 2, kRed);
    ASSERT_EQ(s.widget.SetSubPixelY(0.5f, 0), kResultSuccess); // fy 128
    CImageBase& image = *s.widget.GetImage();
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0x7FFF0000u, 0x7FFF0000u, 0x00FFFFFFu}));
    EXPECT_EQ(Row(image, 1), (std::vector<uint32_t>{kRed, kRed, 0x00FFFFFFu}));
    EXPECT_EQ(Row(image, 2), (std::vector<uint32_t>{0x7FFF0000u, 0x7FFF0000u, 0x00FFFFFFu}));

    // Whole coordinates make the redraw a plain copy at the top left, and the spill row and column
    // are cleared again.
    ASSERT_EQ(s.widget.SetSubPixelPosition(3.0f, 1.0f, 0), kResultSuccess);
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{kRed, kRed, 0x00FFFFFFu}));
    EXPECT_EQ(Row(image, 1), (std::vector<uint32_t>{kRed, kRed, 0x00FFFFFFu}));
    EXPECT_EQ(Row(image, 2), std::vector<uint32_t>(3, 0x00FFFFFFu));
}

TEST(CSubPixImWidget, BothFractionsBlendFourPixels)
{
    Shifted s(4, 4, kRed);
    const float at[2] = {0.25f, 0.25f};
    ASSERT_EQ(s.widget.SetSubPixelPositionPoint(at, 0), kResultSuccess);
    CImageBase& image = *s.widget.GetImage();
    ASSERT_EQ(image.width, 5);
    // Each corner multiplies two edge weights. Top left gets (192/256)^2 * 255 = 143.4, so 0x8F;
    // top right gets 192 * 64 / 65536 * 255 = 47.8, so 0x2F; bottom right gets (64/256)^2 * 255 =
    // 15.9, so 0x0F.
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{0x8FFF0000u, 0xBFFF0000u, 0xBFFF0000u, 0xBFFF0000u, 0x2FFF0000u}));
    for (int32_t y = 1; y <= 3; ++y)
        EXPECT_EQ(Row(image, y), (std::vector<uint32_t>{0xBFFF0000u, kRed, kRed, kRed, 0x3FFF0000u})) << y;
    EXPECT_EQ(Row(image, 4), (std::vector<uint32_t>{0x2FFF0000u, 0x3FFF0000u, 0x3FFF0000u, 0x3FFF0000u, 0x0FFF0000u}));
}

TEST(CSubPixImWidget, PositionTruncatesTowardZeroAndKeepsTheFraction)
{
    struct Case {
        float x;
        int32_t whole;
        uint32_t firstPixel; // red shifted by the fraction: alpha 255 * (256 - fx) / 256
    } const cases[] = {
        {10.5f, 10, 0x7FFF0000u},
        {-0.25f, 0, 0x3FFF0000u}, // fx 192, the low bits of -64
        {7.0f, 7, kRed},
    };
    for (const Case& c : cases) {
        Shifted s(6, 2, kRed);
        ASSERT_EQ(s.widget.SetSubPixelX(c.x, 0), kResultSuccess);
        EXPECT_EQ(s.widget.GetPosition().x, c.whole) << c.x;
        // Six plus one, even when the fraction is zero.
        EXPECT_EQ(s.widget.GetWidth(), 7) << c.x;
        EXPECT_EQ(Row(*s.widget.GetImage(), 0)[0], c.firstPixel) << c.x;
    }
}

TEST(CSubPixImWidget, FractionChangeWithinAPixelRebuilds)
{
    Shifted s(3, 1, kRed);
    ASSERT_EQ(s.widget.SetSubPixelPosition(5.25f, 0.0f, 0), kResultSuccess);
    ASSERT_EQ(Row(*s.widget.GetImage(), 0)[0], 0xBFFF0000u);
    // 5.75 keeps the whole pixel 5 but changes fx from 64 to 192, so the picture is still rebuilt.
    ASSERT_EQ(s.widget.MoveSubPixelBy(0.5f, 0.0f, 0), kResultSuccess); // 5.75: same whole pixel
    EXPECT_EQ(s.widget.GetPosition().x, 5);
    EXPECT_EQ(s.widget.GetWidth(), 4);
    EXPECT_EQ(Row(*s.widget.GetImage(), 0)[0], 0x3FFF0000u);
    ASSERT_EQ(s.widget.MoveBy(1, 0, 0), kResultSuccess); // the integer form keeps the fraction
    EXPECT_EQ(s.widget.GetPosition().x, 6);
    EXPECT_FLOAT_EQ(s.widget.positionX, 6.75f);
}

TEST(CSubPixImWidget, SizesAreOnePixelLarger)
{
    CSubPixImWidget widget;
    // Without a source there is nothing to size to, yet the call succeeds.
    ASSERT_EQ(widget.FitToImage(0), kResultSuccess); // no source: nothing to fit
    ASSERT_EQ(widget.SetImage(Solid(20, 10, kRed), 1, 0), kResultSuccess);
    EXPECT_EQ(widget.GetWidth(), 21);
    EXPECT_EQ(widget.GetHeight(), 11);
    // The requested size is taken as the source size, so the widget again becomes one larger each
    // way.
    ASSERT_EQ(widget.SetSize(20, 10, 0), kResultSuccess);
    EXPECT_EQ(widget.GetWidth(), 21);
    EXPECT_EQ(widget.GetHeight(), 11);
    ASSERT_EQ(widget.SetImage(nullptr, 0, 0), kResultSuccess); // no source: the picture stays
    EXPECT_EQ(widget.RebuildImage(), kResultSuccess);
}

namespace {

class FlushCounter : public CWidget {
public:
    // Counts flushes, so the test can tell which moves push the change to the parent.
    void Flush() override { ++flushes; }
    int32_t flushes = 0;
};

} // namespace

TEST(CSubPixImWidget, RelativeMovesAlwaysFlush)
{
    FlushCounter parent;
    ASSERT_EQ(parent.SetSize(100, 100, 0), kResultSuccess);
    auto* child = new CSubPixImWidget;
    ASSERT_EQ(parent.InsertChild(child, 0), kResultSuccess);
    ASSERT_EQ(child->SetImage(Solid(4, 4, kRed), 1, 0), kResultSuccess);
    ASSERT_EQ(child->SetPosition(2, 2, 0), kResultSuccess);
    const int32_t before = parent.flushes;
    ASSERT_EQ(child->MoveBy(1, 0, 0), kResultSuccess);
    EXPECT_EQ(parent.flushes, before + 1);
    ASSERT_EQ(child->MoveSubPixelBy(0.5f, 0.0f, 0), kResultSuccess);
    EXPECT_EQ(parent.flushes, before + 2);
    // The absolute setter still moves the widget and rebuilds it, but adds no flush.
    ASSERT_EQ(child->SetSubPixelX(9.5f, 0), kResultSuccess);
    EXPECT_EQ(parent.flushes, before + 2);
    EXPECT_EQ(child->GetPosition().x, 9);
    EXPECT_EQ(child->GetWidth(), 5);
    EXPECT_EQ(Row(*child->GetImage(), 0)[0], 0x7FFF0000u);
}
