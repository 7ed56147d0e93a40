/*
 * Tests CGaussianPyramid: its fixed-point filter weights, the level sizes Build produces, which
 * level GetLevel picks for a scale, and that a flat colour stays flat. It also checks one filtered
 * value worked out by hand, and the results for null, empty and compressed sources. Each level
 * halves both sides of the one before, rounding up, as the size table shows.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CGaussianPyramid.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

TEST(CGaussianPyramid, Weights)
{
    CGaussianPyramid p;
    const int32_t* sets[6] = {p.rowWeights,    p.rowEdgeWeights,    p.rowEvenEndWeights,
                              p.columnWeights, p.columnEdgeWeights, p.columnEvenEndWeights};
    // Centre plus twice the near tap gives 129 + 2 × 64 = 257 for rows, and the edge sets sum the
    // same way (177 + 80); the column sets sum to 256 (128 + 2 × 64, 176 + 80).
    const int32_t want[6][3] = {{129, 64, 0}, {177, 80, 0}, {129, 64, 0},
                                {128, 64, 0}, {176, 80, 0}, {128, 64, 0}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(sets[i][j], want[i][j]) << i << "," << j;
    // A wider kernel gives the far taps non-zero weight, and each set keeps its total.
    p.SetKernel(0.3f); // b = 0.1: far taps appear and every set still sums to 257 or 256
    EXPECT_EQ(p.rowWeights[2], 26);
    EXPECT_EQ(p.rowWeights[0] + 2 * p.rowWeights[1] + 2 * p.rowWeights[2], 257);
    EXPECT_EQ(p.columnEdgeWeights[0] + p.columnEdgeWeights[1] + p.columnEdgeWeights[2], 256);
}

TEST(CGaussianPyramid, LevelSizes)
{
    const struct {
        int w, h;
        int levels;
        int lastW, lastH;
    } cases[] = {{100, 40, 6, 2, 1}, {3, 3, 2, 1, 1}, {1, 100, 1, 1, 50}, {1, 1, 0, 0, 0}, {2, 2, 1, 1, 1}};
    for (const auto& c : cases) {
        CImage src(c.w, c.h);
        CGaussianPyramid p;
        ASSERT_EQ(p.Build(&src), 0) << c.w << "x" << c.h;
        ASSERT_EQ(p.levelCount, c.levels);
        if (c.levels) {
            EXPECT_EQ(p.levels[c.levels - 1]->width, c.lastW);
            EXPECT_EQ(p.levels[c.levels - 1]->height, c.lastH);
        }
    }
    CImage src(100, 40);
    CGaussianPyramid p;
    ASSERT_EQ(p.Build(&src), 0);
    const int sizes[6][2] = {{50, 20}, {25, 10}, {13, 5}, {7, 3}, {4, 2}, {2, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p.levels[i]->width, sizes[i][0]);
        EXPECT_EQ(p.levels[i]->height, sizes[i][1]);
    }
    // The expected picks match the largest level whose scale is below the request. 0.6 gives level
    // 0 (1/2), 0.5 and 0.3 give level 1 (1/4), and 0.2 gives level 2 (1/8). 0.01 would need a
    // level that was not built, so the answer is null.
    EXPECT_EQ(p.GetLevel(0.5f), p.levels[1]);
    EXPECT_EQ(p.GetLevel(0.3f), p.levels[1]);
    EXPECT_EQ(p.GetLevel(0.6f), p.levels[0]);
    EXPECT_EQ(p.GetLevel(0.2f), p.levels[2]);
    EXPECT_EQ(p.GetLevel(0.01f), nullptr);
    EXPECT_EQ(p.GetLevel(0.0f), nullptr);

    // A null source succeeds with no levels; an empty image is refused as damaged.
    EXPECT_EQ(p.Build(nullptr), 0);
    EXPECT_EQ(p.levelCount, 0);
    CImage empty;
    EXPECT_EQ(p.Build(&empty), kResultDamaged);
}

TEST(CGaussianPyramid, UniformSourcesStayUniform)
{
    const int sizes[][2] = {{37, 23}, {64, 64}, {5, 2}, {2, 9}, {1, 7}, {3, 4}};
    for (const auto& s : sizes) {
        CImage src(s[0], s[1]);
        // Every tap set sums to its full weight, so a flat colour must come back unchanged at
        // every level and size, edges included.
        CImNav(&src, nullptr).Fill(0xFFC08040);
        CGaussianPyramid p;
        ASSERT_EQ(p.Build(&src), 0);
        for (int i = 0; i < p.levelCount; ++i) {
            CImNav nav(p.levels[i], nullptr);
            for (int y = 0; y < nav.height; ++y)
                for (int x = 0; x < nav.width; ++x)
                    ASSERT_EQ(nav.Row(y)[x], 0xFFC08040u) << s[0] << "x" << s[1] << " level " << i;
        }
    }
}

TEST(CGaussianPyramid, FilterValuesAndCompressedSource)
{
    // One row 0, 0, 255, 0, 0 (W = 5): outputs centred on 0, 2, 4.
    CImage src(5, 1);
    {
        CImNav nav(&src, nullptr);
        nav.Row(0)[2] = 0xFFFFFFFF;
    }
    CGaussianPyramid p;
    ASSERT_EQ(p.Build(&src), 0);
    CImNav nav(p.levels[0], nullptr);
    // First output: edge far 0 x 255 -> 0; middle: 129 x 255 x 257 / 2^16 >> 8 ... = 129 x 255 / 257.
    EXPECT_EQ(nav.Row(0)[0] & 0xFF, 0u);
    // 129 × 255 = 32895, and shifted right by 8 that is 128.
    EXPECT_EQ(nav.Row(0)[1] & 0xFF, uint32_t((129 * 255) >> 8));
    EXPECT_EQ(nav.Row(0)[2] & 0xFF, 0u);
    (void)nav.Unlock();

    CImage packed(64, 64);
    CImNav(&packed, nullptr).Fill(0xFF000000);
    ASSERT_EQ(packed.Compress(), 0);
    ASSERT_EQ(packed.IsCompressed(), 1);
    // The compressed source cannot be read, so Build reports kResultNoMemory. The six levels for
    // 64×64 are still allocated, and their pixels stay 0 rather than taking the black fill.
    EXPECT_EQ(p.Build(&packed), kResultNoMemory);
    EXPECT_EQ(p.levelCount, 6);
    CImNav first(p.levels[0], nullptr);
    EXPECT_EQ(first.Row(0)[0], 0u);
}
