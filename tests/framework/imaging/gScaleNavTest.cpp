/*
 * Tests navigator-based scaling, grey and ARGB conversion, region copies and tiling against pixel
 * values worked out by hand. MakeImage builds a heap image from a row-major pixel list, and each
 * ScaleCase names the routine to run (chosen by Op) with the sizes and expected pixels. Further
 * tests check that images compressed with Compress scale and copy to the same pixels as plain
 * ones. They also check that mismatched or empty navigators return kResultBadParameter and leave
 * compressed inputs compressed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gScaleNav.h"
#include "tests/support/RandomPixels.h"

namespace {

// The image is on the heap, and the caller must delete it. px must hold w * h values, row by row.
CImage* MakeImage(int w, int h, const std::vector<uint32_t>& px)
{
    CImage* image = new CImage(w, h);
    // A null rectangle makes the navigator cover the whole image.
    CImNav nav(image, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) nav.Row(y)[x] = px[size_t(y * w + x)];
    return image;
}

// Scale and ScaleBox both call gScaleNav, passing the box flag as false or true; Masked calls
// gScaleNavMasked.
enum class Op { Scale, ScaleBox, Masked };

// sw and sh give the source size, dw and dh the destination size, and want holds the expected dw *
// dh pixels row by row.
struct ScaleCase {
    const char* name;
    Op op;
    int sw, sh;
    std::vector<uint32_t> src;
    int dw, dh;
    std::vector<uint32_t> want;
};

} // namespace

TEST(gScaleNav, NumericCases)
{
    // Worked examples. In box halving, the top-left 2x2 block (0, 4, 0, 4) averages to 2. In
    // masked reduction, the alphas 0 + 255 + 255 + 128 = 638 divided by 4 give 159 = 0x9F, and
    // only the blue pixels carry weight, so the colour is pure blue.
    const ScaleCase cases[] = {
        {"2x1 to 4x1", Op::Scale, 2, 1, {0xFF000000, 0xFFFFFFFF}, 4, 1,
         {0xFF000000, 0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},
        {"identity", Op::Scale, 3, 2, {1, 0x80FF0010, 3, 0xFFFFFFFF, 0x12345678, 0}, 3, 2,
         {1, 0x80FF0010, 3, 0xFFFFFFFF, 0x12345678, 0}},
        // Halving with and without box averaging: box means of 2x2 blocks, or samples at 1.0 and 3.0.
        {"box halving", Op::ScaleBox, 4, 4,
         {0, 4, 8, 12, 0, 4, 8, 12, 40, 44, 48, 52, 40, 44, 48, 52}, 2, 2, {2, 10, 42, 50}},
        {"bilinear halving", Op::Scale, 4, 4,
         {0, 4, 8, 12, 0, 4, 8, 12, 40, 44, 48, 52, 40, 44, 48, 52}, 2, 2, {4, 12, 44, 52}},
        // Negative differences round towards minus infinity, per channel.
        {"falling ramp", Op::Scale, 2, 1, {0xFFFFFFFF, 0x00000000}, 4, 1,
         {0xFFFFFFFF, 0xFFFFFFFF, 0x7F7F7F7F, 0x00000000}},
        {"masked edge", Op::Masked, 2, 1, {0xFFFF0000, 0x00000000}, 4, 1,
         {0xFFFF0000, 0xFFFF0000, 0x7FFF0000, 0x00000000}},
        {"masked all clear", Op::Masked, 2, 2, {0x00FF0000, 0x0000FF00, 0, 0}, 3, 3,
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Alpha-weighted average: the transparent red pixel contributes nothing to the colour.
        {"masked reduction", Op::Masked, 2, 2, {0x00FF0000, 0xFF0000FF, 0xFF0000FF, 0x800000FF}, 1, 1,
         {0x9F0000FF}}, // alpha 638 / 4
    };
    for (const ScaleCase& c : cases) {
        CImage* src = MakeImage(c.sw, c.sh, c.src);
        CImage dst(c.dw, c.dh);
        {
            CImNav dn(&dst, nullptr);
            CImNav sn(src, nullptr);
            int32_t result = 0;
            if (c.op == Op::Masked) result = gScaleNavMasked(&dn, &sn);
            else result = gScaleNav(&dn, &sn, c.op == Op::ScaleBox);
            ASSERT_EQ(result, 0) << c.name;
        }
        std::vector<uint32_t> got = ImagePixels(dst);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.want[i]) << c.name << " pixel " << i;
        // MakeImage gives ownership to the caller, so each case frees its source.
        delete src;
    }
}

TEST(gScaleNav, GreyPixelsAndErrors)
{
    // A grey source into an ARGB destination; the one-byte edge rule adds one before scaling.
    CImage8 grey(2, 2);
    // A navigator over a one-byte-per-pixel image.
    CImNav8 gn(&grey, nullptr);
    gn.Row(0)[0] = 0;
    gn.Row(0)[1] = 100;
    gn.Row(1)[0] = 255;
    gn.Row(1)[1] = 100;
    CImage dst(4, 4);
    CImNav dn(&dst, nullptr);
    ASSERT_EQ(gScaleNav(&dn, &gn, false), 0);
    // Row 2 samples y = 0.5 (fy 128); column 3 is the last column: 0 + ((255 - 0 + 1) x 128 >> 8).
    EXPECT_EQ(dn.Row(2)[0], 0xFF808080u);
    EXPECT_EQ(dn.Row(0)[2], 0xFF323232u); // 0 + 100 x 128 / 256 = 50

    // A 32767-wide grey source is refused by gScaleNav, while an ARGB source of the same width
    // succeeds through gScaleNavMasked.
    CImage8 wide(32767, 1);
    CImNav8 wn(&wide, nullptr);
    EXPECT_EQ(gScaleNav(&dn, &wn, false), kResultBadParameter);
    CImage wideArgb(32767, 1);
    CImNav wa(&wideArgb, nullptr);
    EXPECT_EQ(gScaleNavMasked(&dn, &wa), 0);
    EXPECT_EQ(gScaleNav(nullptr, &gn, false), kResultBadParameter);
    // A default-constructed image has no pixels, and a navigator over it is refused both as a
    // destination and as a source.
    CImage none;
    CImNav unlocked(&none, nullptr);
    EXPECT_EQ(gScaleNav(&unlocked, &gn, false), kResultBadParameter);
    EXPECT_EQ(gBoxScaleNav(&dn, &unlocked), kResultBadParameter);

    CImage8 out8(2, 2);
    CImNav8 o8(&out8, nullptr);
    // dn covers 4x4 and o8 covers 2x2, so the conversion is refused. The 2x2 part of the same
    // image below succeeds.
    EXPECT_EQ(gARGBNavToGrey(&o8, &dn), kResultBadParameter);
    const gCRect r{0, 0, 2, 2};
    CImNav part(&dst, &r);
    part.Fill(0xFF0A141E);
    ASSERT_EQ(gARGBNavToGrey(&o8, &part), 0);
    // 20 is 0x14, the green byte of the fill.
    EXPECT_EQ(o8.Row(1)[1], 20);
    ASSERT_EQ(gGreyNavToARGB(&part, &o8), 0);
    // Converting back puts grey 20 into all three colour channels with full alpha.
    EXPECT_EQ(part.Row(0)[0], 0xFF141414u);

    // The navigator's class does not fix its image's depth: each side is read by its pixel size,
    // never past the end of its rows.
    CImage8 bytes(2, 2);
    CImNav asArgb(&bytes, nullptr);
    ASSERT_EQ(gGreyNavToARGB(&asArgb, &o8), 0);
    // Index 3 is row 1, column 1 of the 2x2 byte image; the grey 20 there came from o8.
    EXPECT_EQ(bytes.pixels[3], 20);
    bytes.pixels[3] = 0x33;
    // A grey navigator over the 2x2 region of the ARGB dst. Writing grey 0x33 into it shows up in
    // part as 0xFF333333.
    CImNav8 asGrey(&dst, &r);
    ASSERT_EQ(gARGBNavToGrey(&asGrey, &asArgb), 0);
    EXPECT_EQ(part.Row(1)[1], 0xFF333333u);
}

TEST(gScaleNav, SampledFromTheRunLengthCopyEqualsDecompressed)
{
    // A fixed seed makes every run see the same pixels.
    std::mt19937 rng(7);
    const struct {
        int sw, sh, dw, dh;
        bool box;
    } sizes[] = {{40, 30, 97, 61, false}, {40, 30, 13, 11, false}, {40, 30, 20, 15, false},
                 {40, 30, 20, 15, true},  {33, 21, 33, 21, false}, {40, 30, 7, 5, true}};
    for (const auto& s : sizes) {
        std::vector<uint32_t> px;
        uint32_t v = 0xFF000000;
        // A new colour starts with a chance of one in five, so the pixels form runs and the image
        // compresses.
        for (int i = 0; i < s.sw * s.sh; ++i) {
            if (rng() % 5 == 0) v = 0xFF000000u | (rng() & 0xFFFFFF);
            px.push_back(v);
        }
        CImage* plain = MakeImage(s.sw, s.sh, px);
        CImage* packed = MakeImage(s.sw, s.sh, px);
        ASSERT_EQ(packed->Compress(), 0);
        ASSERT_EQ(packed->IsCompressed(), 1);
        CImage a(s.dw, s.dh), b(s.dw, s.dh);
        // The same scaling is applied to the plain image and to the compressed one, and the two
        // results must be identical.
        ASSERT_EQ(gScaleImage(&a, plain, s.box), 0);
        ASSERT_EQ(gScaleImage(&b, packed, s.box), 0);
        EXPECT_EQ(ImagePixels(a), ImagePixels(b)) << s.dw << "x" << s.dh;
        delete plain;
        delete packed;
    }
}

TEST(gCopyNav, OverlapsTilingAndImageCopies)
{
    // Moving a band down by one row inside one image copies the old rows.
    CImage image(3, 5);
    {
        CImNav nav(&image, nullptr);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) nav.Row(y)[x] = uint32_t(y * 10 + x);
    }
    // Source rows 0..2 and destination rows 1..3 overlap. The result matches copying from the old
    // rows: row 1 gets old row 0, row 3 gets old row 2, and row 4 (40..42) is untouched.
    const gCRect from{0, 0, 3, 3}, to{0, 1, 3, 4};
    {
        CImNav s(&image, &from), d(&image, &to);
        ASSERT_EQ(gCopyNav(&d, &s), 0);
    }
    EXPECT_EQ(ImagePixels(image), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 10, 11, 12, 20, 21, 22, 40, 41, 42}));
    {
        // Sideways on one row.
        const gCRect a{0, 0, 2, 1}, b{1, 0, 3, 1};
        // Columns 0..1 go onto columns 1..2 of row 0, so image column 2 gets the old 1 and column
        // 1 gets the old 0.
        CImNav s(&image, &a), d(&image, &b);
        ASSERT_EQ(gCopyNav(&d, &s), 0);
        EXPECT_EQ(d.Row(0)[1], 1u);
        EXPECT_EQ(d.Row(0)[0], 0u);
    }
    {
        // Different pixel sizes are never copied raw (the rows would overrun).
        CImage8 grey(3, 5);
        CImNav8 g(&grey, nullptr);
        CImNav s(&image, nullptr);
        EXPECT_EQ(gCopyNav(&g, &s), kResultBadParameter);
    }

    // Tiling with the centre anchor: source 10 wide into 25 starts at column 7.
    CImage8 tile(10, 1);
    {
        CImNav8 t(&tile, nullptr);
        for (int x = 0; x < 10; ++x) t.Row(0)[x] = uint8_t(x);
    }
    CImage8 strip(25, 2);
    ASSERT_EQ(gTileImage(&strip, &tile, 4), 0);
    // strip.pixels[3] is tile column 0 because the tile wraps after 10 - 7 = 3 pixels, and index
    // 25 is the start of row 1, which repeats row 0.
    EXPECT_EQ(strip.pixels[0], 7);
    EXPECT_EQ(strip.pixels[3], 0);
    EXPECT_EQ(strip.pixels[25], 7);
    CImage argb(4, 1);
    ASSERT_EQ(gTileImage(&argb, &tile, 1), 0); // W - (4 mod 10) - 1 = 5
    // The grey value 5 becomes 0xFF050505 in the ARGB destination.
    EXPECT_EQ(ImagePixels(argb)[0], 0xFF050505u);

    // Copying onto a compressed destination leaves it compressed; a compressed source is decoded.
    CImage big(50, 50);
    // A temporary navigator fills the image and ends at the semicolon.
    CImNav(&big, nullptr).Fill(0xFF00FF00);
    ASSERT_EQ(big.Compress(), 0);
    CImage small(20, 20);
    CImNav(&small, nullptr).Fill(0xFF0000FF);
    // The 20x20 blue square goes into the top-left corner of big; the rest stays green.
    ASSERT_EQ(gCopyImage(&big, &small), 0);
    EXPECT_EQ(big.IsCompressed(), 1);
    ASSERT_EQ(big.Decompress(), 0);
    std::vector<uint32_t> px = ImagePixels(big);
    EXPECT_EQ(px[0], 0xFF0000FFu);
    EXPECT_EQ(px[19 * 50 + 19], 0xFF0000FFu);
    EXPECT_EQ(px[20], 0xFF00FF00u);
    ASSERT_EQ(big.Compress(), 0);
    CImage target(60, 10);
    // target is 60 wide and big only 50, so columns 50 and beyond keep their initial 0.
    ASSERT_EQ(gCopyImage(&target, &big), 0);
    px = ImagePixels(target);
    EXPECT_EQ(px[0], 0xFF0000FFu);
    EXPECT_EQ(px[49], 0xFF00FF00u);
    EXPECT_EQ(px[50], 0u);
}

TEST(gCopyImage, CompressedGreySourceIsDecodedIntoItsOwnDepthOnly)
{
    CImage8 mask(50, 50);
    CImNav8(&mask, nullptr).Fill(7);
    // A single different value at column 3, row 2 checks that positions survive the decoding.
    mask.pixels[2 * 50 + 3] = 9;
    ASSERT_EQ(mask.Compress(), 0);
    ASSERT_EQ(mask.IsCompressed(), 1);

    CImage8 target(60, 10);
    CImNav8(&target, nullptr).Fill(1);
    ASSERT_EQ(gCopyImage(&target, &mask), 0);
    EXPECT_EQ(target.pixels[0], 7);
    EXPECT_EQ(target.pixels[2 * 60 + 3], 9);
    EXPECT_EQ(target.pixels[49], 7);
    EXPECT_EQ(target.pixels[50], 1); // beyond the source: kept

    CImage argb(10, 10);
    // An ARGB destination does not match the grey source, and after the refusal the mask is still
    // compressed.
    EXPECT_EQ(gCopyImage(&argb, &mask), kResultBadParameter);
    EXPECT_EQ(mask.IsCompressed(), 1);
}
