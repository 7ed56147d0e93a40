/*
 * Tests a rotater widget, which renders a source image turned by angle and sized by scale into its
 * own image. It samples with four-pixel blends and, for reductions, a Gaussian pyramid level.
 * Turned builds a parentless widget, so SetSize renders at once. The results are checked against
 * blends computed here with gBlendQuad and gLerpPixel, or against a second widget fed a copy of a
 * source. A render happens on RebuildImage or Draw only while dirty is set, or on a size change;
 * no source, bad scales and unusable angles leave the image clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CGaussianPyramid.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/classes/CRotaterWidget.h"
#include "framework/widgets/classes/gBlendQuad.h"
#include "tests/support/RandomPixels.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// A w x h image whose pixel (x, y) is pixel(x, y).
template <class Pixel>
CImage* Painted(int32_t w, int32_t h, Pixel pixel)
{
    auto* image = new CImage(w, h);
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = pixel(x, y);
    return image;
}

// When opaque is set, the alpha byte is forced to 0xFF; otherwise alpha is random too.
CImage* Random(int32_t w, int32_t h, bool opaque = false)
{
    RandomPixels random;
    return Painted(w, h, [&](int32_t, int32_t) { return opaque ? random.Pixel() | 0xFF000000u : random.Pixel(); });
}

// Tests keep a copy as their reference because the original is handed to a widget, which never
// gives it back.
CImage* Copy(CImage& from)
{
    CImNav nav(&from, nullptr);
    return Painted(from.width, from.height, [&](int32_t x, int32_t y) { return nav.Row(y)[x]; });
}

uint32_t At(CImageBase& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

// Assumes a 32-bit image, since the pointer is cast to CImage.
std::vector<uint32_t> Pixels(CImageBase* image) { return ImagePixels(*static_cast<CImage*>(image)); }

bool AllClear(CImageBase* image)
{
    for (uint32_t p : Pixels(image))
        if (p) return false;
    return true;
}

// A widget without parent, so that SetSize prepares (and renders) at once.
struct Turned {
    CRotaterWidget widget;
    // Scale and angle are set before SetImage and SetSize, so the first render already uses them.
    Turned(CImageBase* source, int32_t w, int32_t h, float scale = 1.0f, float angle = 0.0f)
    {
        widget.scale = scale;
        widget.angle = angle;
        EXPECT_EQ(widget.SetImage(source, 0), kResultSuccess);
        EXPECT_EQ(widget.SetSize(w, h, 0), kResultSuccess);
    }
    std::vector<uint32_t> Shown() { return Pixels(widget.GetImage()); }
};

} // namespace

TEST(CRotaterWidget, UnturnedAtTheSourceSizeFadesTheLeftColumnAndTopRow)
{
    // Sampling half a pixel up and left mixes in transparent pixels outside the source. Corner
    // (0,0) blends one red of four, giving alpha 0x3F. The top row and left column blend two,
    // giving 0x7F. Interior pixels blend four, giving solid red.
    Turned red(Painted(4, 3, [](int32_t, int32_t) { return kRed; }), 4, 3);
    EXPECT_EQ(red.widget.dirty, 0);
    CImageBase& d = *red.widget.GetImage();
    EXPECT_EQ(At(d, 0, 0), 0x3FFF0000u); // one of four pixels inside
    EXPECT_EQ(At(d, 3, 0), 0x7FFF0000u);
    EXPECT_EQ(At(d, 0, 2), 0x7FFF0000u);
    EXPECT_EQ(At(d, 3, 2), kRed);

    // Every pixel samples the source half a pixel up and left: the even blend of four.
    CImage* source = Random(5, 4);
    std::unique_ptr<CImage> reference(Copy(*source));
    Turned random(source, 5, 4);
    CImNav s(reference.get(), nullptr);
    // Only the left and top need the transparent fallback: the sample point sits half a pixel up
    // and left, so x and y never go past the source size.
    auto in = [&](int32_t x, int32_t y) { return x < 0 || y < 0 ? 0u : s.Row(y)[x]; };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(At(*random.widget.GetImage(), x, y),
                      gBlendQuad(in(x - 1, y - 1), in(x, y - 1), in(x - 1, y), in(x, y), 128, 128))
                << x << "," << y;
}

TEST(CRotaterWidget, QuarterTurnDrawsRightOfCentreBelowIt)
{
    auto halves = [](int32_t x, int32_t) { return x < 3 ? kBlue : kRed; };
    // The left half is blue and the right half red; at a quarter turn, the red appears below the
    // centre at (3,5) and the blue above it at (3,1).
    Turned turned(Painted(6, 6, halves), 6, 6, 1.0f, std::numbers::pi_v<float> / 2);
    EXPECT_EQ(At(*turned.widget.GetImage(), 3, 5), kRed);
    EXPECT_EQ(At(*turned.widget.GetImage(), 3, 1), kBlue);

    // Exactly the unturned picture turned: pixel (i, j) shows what (j, 6 - i) shows unturned.
    CImage* source = Random(6, 6);
    Turned straight(Copy(*source), 6, 6);
    Turned quarter(source, 6, 6, 1.0f, std::numbers::pi_v<float> / 2);
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 1; i < 6; ++i)
            ASSERT_EQ(At(*quarter.widget.GetImage(), i, j), At(*straight.widget.GetImage(), j, 6 - i)) << i << "," << j;
}

TEST(CRotaterWidget, TwiceTheSourceSizeSamplesInHalfPixelSteps)
{
    CImage* source = Random(4, 4, true);
    std::unique_ptr<CImage> s(Copy(*source));
    // At 8x8 from 4x4, destination (2k+1, 2l+1) lands exactly on source (k,l), and (2k+2, 2l+1)
    // lies halfway to (k+1,l), so it blends them at weight 128.
    Turned big(source, 8, 8);
    CImageBase& d = *big.widget.GetImage();
    for (int32_t l = 0; l < 4; ++l)
        for (int32_t k = 0; k < 4; ++k) {
            ASSERT_EQ(At(d, 2 * k + 1, 2 * l + 1), At(*s, k, l)) << k << "," << l;
            // k < 3 keeps k + 1 inside the 4-pixel-wide source.
            if (k < 3) {
                ASSERT_EQ(At(d, 2 * k + 2, 2 * l + 1), gLerpPixel(At(*s, k, l), At(*s, k + 1, l), 128));
            }
        }
}

TEST(CRotaterWidget, ReductionsSampleThePyramidLevelOfTheScale)
{
    // Sampling a level gives what the widget shows with a copy of that level as its source at the
    // same size and scale (steps included), and other pictures for the other levels.
    constexpr int32_t kDirect = -1, kNothing = -2;
    // size is the widget's square side; level is the pyramid level the scale should sample.
    // kDirect means the source itself, and kNothing means an all-clear image. For example, 16 at
    // 0.375 expects level 1, while 16 at 0.0625 and any non-positive scale expect nothing.
    struct Case {
        int32_t size;
        float scale;
        int32_t level;
    } const cases[] = {
        {16, 1.0f, kDirect},     {16, 0.75f, kDirect}, {16, 0.50001f, kDirect}, {16, 0.5f, 1},
        {32, 0.25f, 1},          {16, 0.375f, 1},      {16, 0.25f, 2},          {16, 0.125f, 3},
        {16, 0.09375f, 3},       {16, 0.0625f, kNothing}, {16, 0.0f, kNothing}, {16, -1.0f, kNothing},
    };
    std::unique_ptr<CImage> source(Random(16, 16));
    CGaussianPyramid pyramid;
    ASSERT_EQ(pyramid.Build(source.get()), kResultSuccess);
    ASSERT_EQ(pyramid.levelCount, 4);
    constexpr float kAngle = 0.3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " scale " << c.scale);
        // The widget first renders at scale 1. Setting dirty then makes RebuildImage redraw with
        // the new scale and angle on the same image.
        Turned turned(Copy(*source), c.size, c.size); // drawn once at scale 1 first
        turned.widget.scale = c.scale;
        turned.widget.angle = kAngle;
        turned.widget.dirty = 1;
        ASSERT_EQ(turned.widget.RebuildImage(), kResultSuccess);
        EXPECT_EQ(turned.widget.dirty, 0);
        if (c.level == kNothing) {
            EXPECT_TRUE(AllClear(turned.widget.GetImage()));
            continue;
        }
        for (int32_t level = 0; level < pyramid.levelCount; ++level) {
            CImage& copy = *pyramid.levels[level];
            // A copy the widget would reduce again could coincide with the expected level.
            if (level != c.level && !(float(c.size) / float(copy.width) * c.scale > 0.5f)) continue;
            Turned from(Copy(copy), c.size, c.size, c.scale, kAngle);
            if (level == c.level) EXPECT_EQ(turned.Shown(), from.Shown()) << "level " << level;
            else EXPECT_NE(turned.Shown(), from.Shown()) << "level " << level;
        }
    }
}

TEST(CRotaterWidget, TransparentNeighboursNeverDarkenTheEdges)
{
    auto block = [](int32_t x, int32_t y) { return x >= 2 && x < 6 && y >= 2 && y < 6 ? kRed : 0u; };
    for (float angle : {0.0f, 0.3f, 1.0f, std::numbers::pi_v<float> / 2, 2.5f, -0.7f}) {
        // The red block sits in 2..5 inside transparent black, drawn at 9x9, scale 0.97 and
        // several angles.
        Turned turned(Painted(8, 8, block), 9, 9, 0.97f, angle);
        int32_t faded = 0;
        for (uint32_t p : turned.Shown()) {
            if (p >> 24) {
                // Any pixel with some alpha must keep the exact red colour, so transparent
                // neighbours add coverage but never pull the colour toward black.
                ASSERT_EQ(p & 0x00FFFFFFu, 0x00FF0000u) << std::hex << p << " at angle " << angle;
            }
            faded += (p >> 24) && (p >> 24) < 255;
        }
        // At least one partly transparent pixel proves the edges were really blended.
        EXPECT_GT(faded, 0) << angle;
    }
    // A source of alpha-0 white must give all-zero pixels, so the colour of invisible pixels never
    // leaks through.
    Turned clear(Painted(8, 8, [](int32_t, int32_t) { return 0x00FFFFFFu; }), 8, 8, 1.0f, 0.4f);
    EXPECT_TRUE(AllClear(clear.widget.GetImage()));
}

TEST(CRotaterWidget, RendersOnlyWhenDirtyOrResized)
{
    CImage* source = Random(8, 8);
    std::unique_ptr<CImage> reference(Copy(*source));
    Turned turned(source, 8, 8);
    const std::vector<uint32_t> unturned = turned.Shown();
    turned.widget.angle = 0.7f;
    CImage target(8, 8);
    const gCRect all{0, 0, 8, 8};
    // Changing angle alone does not re-render: Draw keeps the unturned picture until dirty is set.
    ASSERT_EQ(turned.widget.Draw(&all, &target, 255), kResultSuccess);
    EXPECT_EQ(turned.Shown(), unturned);

    turned.widget.dirty = 1;
    ASSERT_EQ(turned.widget.Draw(&all, &target, 255), kResultSuccess);
    EXPECT_EQ(turned.widget.dirty, 0);
    Turned expected(Copy(*reference), 8, 8, 1.0f, 0.7f);
    EXPECT_EQ(turned.Shown(), expected.Shown());
    turned.widget.SetOpaque(1);
    // Once the widget is opaque, Draw copies the rendered picture over the target exactly.
    ASSERT_EQ(turned.widget.Draw(&all, &target, 255), kResultSuccess);
    EXPECT_EQ(ImagePixels(target), expected.Shown());

    // A size change renders through Prepare, dirty or not.
    turned.widget.angle = 1.2f;
    // Only the widget's own output is compared against a fresh widget of the new size and angle.
    ASSERT_EQ(turned.widget.SetSize(10, 9, 0), kResultSuccess);
    Turned resized(Copy(*reference), 10, 9, 1.0f, 1.2f);
    EXPECT_EQ(turned.Shown(), resized.Shown());
}

TEST(CRotaterWidget, SourceChanges)
{
    CRotaterWidget widget;
    ASSERT_EQ(widget.SetSize(6, 6, 0), kResultSuccess);
    // With no source, SetSize leaves the image clear and dirty stays 1.
    EXPECT_TRUE(AllClear(widget.GetImage())); // no source: nothing drawn
    EXPECT_EQ(widget.dirty, 1);

    // A run-length source is unpacked before the pyramid is built from it.
    CImage* packed = Painted(32, 32, [](int32_t, int32_t) { return kRed; });
    // Compressing first checks that SetImage unpacks the source, which it must do before the
    // pyramid is built.
    ASSERT_EQ(packed->Compress(), kResultSuccess);
    ASSERT_TRUE(packed->IsCompressed());
    ASSERT_EQ(widget.SetImage(packed, 0), kResultSuccess);
    EXPECT_FALSE(packed->IsCompressed());
    EXPECT_GT(widget.pyramid.levelCount, 0);
    ASSERT_EQ(widget.RebuildImage(), kResultSuccess);
    EXPECT_EQ(widget.dirty, 0);
    EXPECT_FALSE(AllClear(widget.GetImage()));

    // A pooled source outlives the widget's replacing it.
    std::unique_ptr<CImage> pooled(Painted(4, 4, [](int32_t, int32_t) { return kBlue; }));
    // The test keeps ownership through unique_ptr; installing a new source sets dirty again.
    pooled->SetShared(1);
    ASSERT_EQ(widget.SetImage(pooled.get(), 0), kResultSuccess);
    EXPECT_EQ(widget.dirty, 1);

    // Removing the source takes the picture away.
    ASSERT_EQ(widget.RebuildImage(), kResultSuccess);
    // Removing the source succeeds, clears the picture, and Draw still succeeds afterwards.
    ASSERT_EQ(widget.SetImage(nullptr, 0), kResultSuccess);
    EXPECT_EQ(widget.source, nullptr);
    EXPECT_TRUE(AllClear(widget.GetImage()));
    const gCRect all{0, 0, 6, 6};
    CImage target(6, 6);
    EXPECT_EQ(widget.Draw(&all, &target, 255), kResultSuccess);

    // A source the pyramid cannot use is installed but marks nothing dirty; its render fails and
    // leaves the picture clear and the widget dirty, to try again.
    ASSERT_EQ(widget.SetImage(Painted(6, 6, [](int32_t, int32_t) { return kRed; }), 0), kResultSuccess);
    ASSERT_EQ(widget.RebuildImage(), kResultSuccess);
    // An 8-bit source makes SetImage fail, yet the widget keeps the pointer, and the test never
    // frees it.
    auto* grey = new CImage8(6, 6);
    EXPECT_NE(widget.SetImage(grey, 0), kResultSuccess);
    EXPECT_EQ(widget.source, grey);
    EXPECT_EQ(widget.dirty, 0);
    widget.dirty = 1;
    EXPECT_EQ(widget.RebuildImage(), kResultNoMemory);
    EXPECT_EQ(widget.dirty, 1);
    EXPECT_TRUE(AllClear(widget.GetImage()));
}

TEST(CRotaterWidget, UnusableTurnsDrawNothing)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The first four cases, NaN or infinite angles and NaN or negative-infinite scales, must draw
    // nothing. An infinite or huge scale and a huge angle still draw something, and every render
    // clears dirty.
    struct Case {
        float angle, scale;
        bool clear;
    } const cases[] = {
        {kNaN, 1.0f, true}, {kInf, 1.0f, true}, {0.5f, kNaN, true}, {0.5f, -kInf, true},
        {0.5f, kInf, false}, {0.5f, 1e30f, false}, {1e30f, 1.0f, false},
    };
    for (const Case& c : cases) {
        Turned turned(Random(8, 8), 8, 8, c.scale, c.angle);
        EXPECT_EQ(turned.widget.dirty, 0) << c.angle << " " << c.scale;
        EXPECT_EQ(AllClear(turned.widget.GetImage()), c.clear) << c.angle << " " << c.scale;
    }
}
