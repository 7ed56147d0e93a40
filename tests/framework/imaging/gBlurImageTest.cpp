/*
 * gBlurLevels turns a radius into a stride and a weight, and gBlurImage16 blurs either the high or
 * the low 16 bits of every word in place. gBlurImage blurs a colour image, either whole or within
 * a rectangle. Both blur entry points answer 1 on success and 0 on failure. The Image helper fills
 * a CImage from a word list given row by row and reads the words back, so each test compares whole
 * images against written-out values.
 */
#include "framework/imaging/gBlurImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"

namespace {

// A w x h image whose words are given row by row.
struct Image {
    // An empty list leaves every word 0; otherwise the list must hold w * h words.
    Image(int32_t w, int32_t h, const std::vector<uint32_t>& words = {}) : image(w, h)
    {
        EXPECT_TRUE(image.allocated);
        CImNav nav(&image, nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = words.empty() ? 0 : words[size_t(y * w + x)];
    }
    std::vector<uint32_t> Words()
    {
        std::vector<uint32_t> out;
        CImNav nav(&image, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) out.push_back(nav.Row(y)[x]);
        return out;
    }
    uint32_t At(int32_t x, int32_t y)
    {
        CImNav nav(&image, nullptr);
        return nav.Row(y)[x];
    }
    CImage image;
};

TEST(gBlurImage, LevelsFromRadius)
{
    struct Case {
        float radius;
        int32_t stride, weight;
    };
    for (const Case& c : {Case{1.0f, 2, 0}, Case{3.0f, 4, 38336}, Case{4.0f, 8, 0}, Case{40.0f, 64, 21097},
                          Case{0.5f, 1, 38336}}) {
        int32_t s = -1, a = -1;
        ASSERT_TRUE(gBlurLevels(c.radius, &s, &a)) << c.radius;
        EXPECT_EQ(s, c.stride) << c.radius;
        EXPECT_EQ(a, c.weight) << c.radius;
    }
    int32_t s = 0, a = 0;
    // Zero, tiny, negative and NaN radii are refused; an enormous radius is accepted with the
    // weight at its top, 65536, and its stride is not checked.
    EXPECT_FALSE(gBlurLevels(0.0f, &s, &a));
    EXPECT_FALSE(gBlurLevels(0.0000009f, &s, &a));
    EXPECT_FALSE(gBlurLevels(-3.0f, &s, &a));
    EXPECT_FALSE(gBlurLevels(std::nanf(""), &s, &a));
    EXPECT_TRUE(gBlurLevels(1e30f, &s, &a));
    EXPECT_EQ(a, 65536);
}

TEST(gBlurImage, RadiusOneIsOneBinomialPass)
{
    // Along a row (rounded) in the low half; the high half stays.
    Image row(5, 1, {0xAAAA0000u, 0xBBBB0000u, 0xCCCC0000u | 400u, 0xDDDD0000u, 0xEEEE0000u});
    EXPECT_EQ(gBlurImage16(&row.image, 1.0f, false), 1);
    EXPECT_EQ(row.Words(), (std::vector<uint32_t>{0xAAAA0000u, 0xBBBB0000u | 100u, 0xCCCC0000u | 200u,
                                                  0xDDDD0000u | 100u, 0xEEEE0000u}));
    // Along a column (not rounded) in the high half.
    Image column(1, 5, {0, 0, 402u << 16, 0, 0});
    // In the column 402 / 4 = 100.5 comes out as 100 and 2 * 402 / 4 as 201.
    EXPECT_EQ(gBlurImage16(&column.image, 1.0f, true), 1);
    EXPECT_EQ(column.Words(), (std::vector<uint32_t>{0, 100u << 16, 201u << 16, 100u << 16, 0}));
}

TEST(gBlurImage, ShortRowUsesAFullWeightTopPass)
{
    // Radius 40 on 3 samples: stride 2 at full weight gives 100, 100, 300; stride 1 then reads the
    // original first (0) and last (400) beyond the ends.
    Image row(3, 1, {0, 0, 400});
    EXPECT_EQ(gBlurImage16(&row.image, 40.0f, false), 1);
    EXPECT_EQ(row.Words(), (std::vector<uint32_t>{75, 150, 275}));
}

TEST(gBlurImage, WideRowsGiveTheSameValues)
{
    // Rows wider than the stack buffers are blurred in place; away from the right end both ways
    // must agree sample for sample.
    std::vector<uint32_t> wide(4100 * 2), narrow(4000 * 2);
    // The same seed sequence fills both images, so the first 4000 columns of each row hold the
    // same words.
    uint32_t seed = 5;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4100; ++x) {
            seed = seed * 1664525u + 1013904223u;
            wide[size_t(y * 4100 + x)] = seed;
            if (x < 4000) narrow[size_t(y * 4000 + x)] = seed;
        }
    Image a(4100, 2, wide), b(4000, 2, narrow);
    // Each image has both halves blurred in turn, low then high.
    for (bool high : {false, true}) {
        EXPECT_EQ(gBlurImage16(&a.image, 3.0f, high), 1);
        EXPECT_EQ(gBlurImage16(&b.image, 3.0f, high), 1);
    }
    const std::vector<uint32_t> wa = a.Words(), wb = b.Words();
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3990; ++x) ASSERT_EQ(wa[size_t(y * 4100 + x)], wb[size_t(y * 4000 + x)]) << x;
}

TEST(gBlurImage, InvariantsOfBothEntryPoints)
{
    // A constant image stays constant for every radius; radius 0 changes nothing at all.
    for (float radius : {0.0f, 0.3f, 1.0f, 2.5f, 7.0f, 40.0f, 5000.0f}) {
        Image flat(37, 23, std::vector<uint32_t>(37 * 23, 0x8A3C51F7u));
        EXPECT_EQ(gBlurImage16(&flat.image, radius, false), 1);
        EXPECT_EQ(gBlurImage16(&flat.image, radius, true), 1);
        // The same image goes through three blurs; with every word alike each pass must keep it,
        // so any drift would show.
        EXPECT_EQ(gBlurImage(&flat.image, radius, nullptr), 1);
        for (uint32_t w : flat.Words()) ASSERT_EQ(w, 0x8A3C51F7u) << radius;
    }
    std::vector<uint32_t> noise(31 * 17);
    uint32_t seed = 1;
    for (uint32_t& w : noise) w = seed = seed * 1664525u + 1013904223u;
    Image still(31, 17, noise);
    // gBlurLevels refuses radius 0, yet both entry points still answer 1 and leave the noise
    // exactly as it was.
    EXPECT_EQ(gBlurImage16(&still.image, 0.0f, true), 1);
    EXPECT_EQ(gBlurImage(&still.image, 0.0f, nullptr), 1);
    EXPECT_EQ(still.Words(), noise);

    // Each half leaves the other alone.
    Image high(31, 17, noise), low(31, 17, noise);
    EXPECT_EQ(gBlurImage16(&high.image, 6.0f, true), 1);
    EXPECT_EQ(gBlurImage16(&low.image, 6.0f, false), 1);
    const std::vector<uint32_t> h = high.Words(), l = low.Words();
    int32_t changedHigh = 0, changedLow = 0;
    for (size_t i = 0; i < noise.size(); ++i) {
        EXPECT_EQ(h[i] & 0xFFFFu, noise[i] & 0xFFFFu);
        EXPECT_EQ(l[i] & 0xFFFF0000u, noise[i] & 0xFFFF0000u);
        changedHigh += (h[i] >> 16) != (noise[i] >> 16);
        changedLow += (l[i] & 0xFFFFu) != (noise[i] & 0xFFFFu);
    }
    // At least 400 of the 527 words must change in the blurred half, so the checks on the
    // untouched half cannot pass on a blur that did nothing.
    EXPECT_GT(changedHigh, 400);
    EXPECT_GT(changedLow, 400);
}

TEST(gBlurImage, ColourBlurRunsDownOneColumnOnly)
{
    Image dot(9, 9);
    {
        CImNav nav(&dot.image, nullptr);
        nav.Row(4)[4] = 0xFFFFFFFFu;
    }
    // Radius 1 spreads only along y here: every column but 4 stays zero, and only rows 3 to 5 of
    // it change.
    EXPECT_EQ(gBlurImage(&dot.image, 1.0f, nullptr), 1);
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            const uint32_t p = dot.At(x, y);
            if (x != 4) {
                EXPECT_EQ(p, 0u) << x << "," << y;
                continue;
            }
            // 255 * 257 * 2 / 4 = 32767 -> 127 at the pixel, 16383 -> 63 beside it; alpha kept.
            const uint32_t expected = y == 4 ? 0xFF7F7F7Fu : (y == 3 || y == 5) ? 0x003F3F3Fu : 0u;
            EXPECT_EQ(p, expected) << y;
        }
    }
}

TEST(gBlurImage, RectangleLimitsTheChange)
{
    std::vector<uint32_t> stripes(16 * 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) stripes[size_t(y * 16 + x)] = (y & 1) ? 0xFF00FF00u : 0x80FF00FFu;
    Image img(16, 16, stripes);
    const gCRect rect{3, 2, 9, 12};
    EXPECT_EQ(gBlurImage(&img.image, 3.0f, &rect), 1);
    int32_t changed = 0;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const uint32_t p = img.At(x, y), before = stripes[size_t(y * 16 + x)];
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 12;
            if (!inside) {
                EXPECT_EQ(p, before) << x << "," << y;
            }
            // Alpha stays as it was everywhere, inside the rectangle too.
            EXPECT_EQ(p >> 24, before >> 24);
            changed += p != before;
        }
    }
    // The rectangle {3, 2, 9, 12} covers 6 columns by 10 rows, so exactly 60 changed words means
    // every pixel inside changed and none outside did.
    EXPECT_EQ(changed, 6 * 10);
    // A rectangle wholly outside is nothing to do.
    const gCRect outside{40, 40, 50, 50};
    EXPECT_EQ(gBlurImage(&img.image, 3.0f, &outside), 1);
}

// Refuses every allocation by returning null.
void* FailingAlloc(size_t) { return nullptr; }

TEST(gBlurImage, FailuresAnswerZero)
{
    // Null images, a default-constructed image and an 8-bit image each answer 0.
    EXPECT_EQ(gBlurImage16(nullptr, 3.0f, false), 0);
    EXPECT_EQ(gBlurImage(nullptr, 3.0f, nullptr), 0);
    CImage empty;
    EXPECT_EQ(gBlurImage16(&empty, 3.0f, false), 0);
    CImage8 bytes(8, 8);
    EXPECT_EQ(gBlurImage16(&bytes, 3.0f, false), 0); // not words
    Image img(8, 8, std::vector<uint32_t>(64, 0xFF102030u));
    {
        // Only allocation fails inside this block; the reallocation and free hooks passed are
        // gReallocHook and gFreeHook.
        gCScopedAllocHooks failing(FailingAlloc, gReallocHook, gFreeHook);
        EXPECT_EQ(gBlurImage(&img.image, 3.0f, nullptr), 0); // no work image
        EXPECT_EQ(gBlurImage16(&img.image, 3.0f, false), 1); // allocates nothing
    }
}

} // namespace
