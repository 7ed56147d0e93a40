// The vector and packed paths of scaling and of the pyramid against per-pixel formulas written out
// channel by channel, at both instruction levels, on random pixels (alpha 0 and 255 often), odd
// sizes and navigators that start at odd columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CGaussianPyramid.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSimdLevel.h"
#include "tests/support/RandomPixels.h"

namespace {

// One generator serves every test in turn, so the pixels a test gets depend on how many were drawn
// before it.
RandomPixels gRandom;

std::unique_ptr<CImage> RandomImage(int w, int h)
{
    auto image = std::make_unique<CImage>(w, h);
    CImNav nav(image.get(), nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) nav.Row(y)[x] = gRandom.Pixel();
    return image;
}

uint32_t At(CImNav& nav, int x, int y) { return nav.Row(y)[x]; }
int32_t Ch(uint32_t p, int shift) { return int32_t((p >> shift) & 0xFF); }
// Integer interpolation with f from 0 to 255 as a fraction of 256; the shift floors, so a = 10, b
// = 9, f = 1 gives 10 + (-1 >> 8) = 9, not 10.
int32_t Lerp(int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 8); }

// The texel pair and fraction of a 16.16 position.
void Pick(int64_t p, int32_t extent, int32_t& a, int32_t& b, int32_t& f)
{
    // f is the top 8 bits of the 16.16 fraction; positions before 0, or at or past the last texel,
    // use one texel for both, where the fraction has no effect since Lerp(a, a, f) is a; extent 37
    // and p = 0x18000 give a = 1, b = 2, f = 128.
    f = int32_t((p >> 8) & 0xFF);
    if (p < 0) a = b = 0;
    else if ((p >> 16) >= extent - 1) a = b = extent - 1;
    else a = int32_t(p >> 16), b = a + 1;
}

std::vector<uint32_t> BilinearReference(CImNav& s, int w, int h)
{
    // The step and first position come from the code under test, so only the per-pixel arithmetic
    // here is written out independently.
    const int64_t stepX = gScaleStep(s.width, w), stepY = gScaleStep(s.height, h);
    std::vector<uint32_t> out;
    for (int row = 0; row < h; ++row) {
        int32_t ya, yb, fy;
        Pick(gScaleStart(stepY) + row * stepY, s.height, ya, yb, fy);
        for (int k = 0; k < w; ++k) {
            int32_t xa, xb, fx;
            Pick(gScaleStart(stepX) + k * stepX, s.width, xa, xb, fx);
            uint32_t v = 0;
            // Each byte, alpha included, goes through two horizontal lerps and then one vertical;
            // since every lerp floors, that order is part of the rule.
            for (int shift = 0; shift < 32; shift += 8) {
                const int32_t top = Lerp(Ch(At(s, xa, ya), shift), Ch(At(s, xb, ya), shift), fx);
                const int32_t bottom = Lerp(Ch(At(s, xa, yb), shift), Ch(At(s, xb, yb), shift), fx);
                v |= uint32_t(Lerp(top, bottom, fy) & 0xFF) << shift;
            }
            out.push_back(v);
        }
    }
    return out;
}

std::vector<uint32_t> HalvingReference(CImNav& s, int w, int h)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < h; ++i)
        for (int k = 0; k < w; ++k) {
            uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int32_t sum = Ch(At(s, 2 * k, 2 * i), shift) + Ch(At(s, 2 * k + 1, 2 * i), shift) +
                                    Ch(At(s, 2 * k, 2 * i + 1), shift) + Ch(At(s, 2 * k + 1, 2 * i + 1), shift);
                // Plain division truncates: samples 1, 1, 1, 2 average to 1.
                v |= uint32_t(sum / 4) << shift;
            }
            out.push_back(v);
        }
    return out;
}

// The weights {centre, near, far} of output j of a five-tap pass over n inputs (n >= 3), as
// (index, weight) pairs.
std::vector<std::pair<int, int64_t>> Taps(int n, int j, const int32_t* in, const int32_t* edge, const int32_t* end)
{
    // Outputs are centred on 2j; for n = 5, j = 0 takes the edge weights on 0, 1, 2, j = 1 the
    // five taps 2, 1, 3, 0, 4, and j = 2, the odd last output, mirrors the edge weights on 4, 3,
    // 2; for even n the last output centres on n - 2 with the end weights, e.g. n = 4, j = 1 reads
    // 2, then 1 and 3, then 0.
    const int outputs = (n + 1) / 2;
    if (j == 0) return {{0, edge[0]}, {1, edge[1]}, {2, edge[2]}};
    if (j == outputs - 1 && (n & 1)) return {{n - 1, edge[0]}, {n - 2, edge[1]}, {n - 3, edge[2]}};
    if (j == outputs - 1) return {{n - 2, end[0]}, {n - 3, end[1]}, {n - 1, end[1]}, {n - 4, end[2]}};
    return {{2 * j, in[0]}, {2 * j - 1, in[1]}, {2 * j + 1, in[1]}, {2 * j - 2, in[2]}, {2 * j + 2, in[2]}};
}

int64_t Clamp(int64_t v, int64_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// One filter-and-halve step per pixel and channel (sources of at least 3 x 3).
std::vector<uint32_t> ReduceReference(CImNav& s, const CGaussianPyramid& p)
{
    const int W = s.width, H = s.height, outW = (W + 1) / 2, outH = (H + 1) / 2;
    // Row-pass results are kept unshifted, outW per source row with four channels each, at (y *
    // outW + j) * 4 + c; W = 5 and H = 3 give 3 * 3 * 4 values.
    std::vector<int64_t> rows(size_t(outW) * size_t(H) * 4);
    for (int y = 0; y < H; ++y)
        for (int j = 0; j < outW; ++j)
            for (int c = 0; c < 4; ++c) {
                int64_t sum = 0;
                for (auto [i, wt] : Taps(W, j, p.rowWeights, p.rowEdgeWeights, p.rowEvenEndWeights))
                    sum += wt * Ch(At(s, i, y), 8 * c);
                // The row sum is only clamped to 0..65535; the column sum is then shifted down by
                // 16 and clamped to 0..255, so both clamps belong to the reference.
                rows[(size_t(y) * outW + j) * 4 + c] = Clamp(sum, 65535);
            }
    std::vector<uint32_t> out;
    for (int j = 0; j < outH; ++j)
        for (int i = 0; i < outW; ++i) {
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                int64_t sum = 0;
                for (auto [y, wt] : Taps(H, j, p.columnWeights, p.columnEdgeWeights, p.columnEvenEndWeights))
                    sum += wt * rows[(size_t(y) * outW + i) * 4 + c];
                v |= uint32_t(Clamp(sum >> 16, 255)) << (8 * c);
            }
            out.push_back(v);
        }
    return out;
}

class ImagingFastPath : public testing::TestWithParam<eSimdLevel> {
protected:
    // Each test runs at the level the suite parameter gives; TearDown sets AVX2 whatever the level
    // was before, so no later test is left on the scalar path.
    void SetUp() override { gSetSimdLevel(GetParam()); }
    void TearDown() override { gSetSimdLevel(kSimdAvx2); }
};

TEST_P(ImagingFastPath, BilinearScaleEqualsThePerChannelRule)
{
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{37, 23, 16, 11}, {37, 23, 80, 50}, {37, 23, 37, 23}, {37, 23, 5, 3}, {9, 40, 31, 7}, {2, 2, 9, 9}};
    for (const auto& c : cases) {
        // The source rectangle starts one column and one row into the image.
        auto image = RandomImage(c.sw + 3, c.sh + 2);
        // The rectangle covers sw x sh pixels from (1, 1) inside a larger image, so a path that
        // read outside it would pick up other random pixels and differ.
        const gCRect area{1, 1, c.sw + 1, c.sh + 1};
        CImNav s(image.get(), &area);
        CImage dst(c.dw, c.dh);
        {
            CImNav d(&dst, nullptr);
            ASSERT_EQ(gScaleNav(&d, &s, false), kResultSuccess);
        }
        EXPECT_EQ(ImagePixels(dst), BilinearReference(s, c.dw, c.dh)) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
}

TEST_P(ImagingFastPath, HalvingAveragesEveryBlock)
{
    // The widths mix multiples of 8 with values just below and above them, so rows both divisible
    // and not divisible by 8 are checked.
    for (int w : {1, 3, 7, 8, 9, 17, 33}) {
        const int h = 5;
        // The area is exactly 2w x 2h from (1, 1), with two spare columns on the right.
        auto image = RandomImage(2 * w + 3, 2 * h + 1);
        const gCRect area{1, 1, 2 * w + 1, 2 * h + 1};
        CImNav s(image.get(), &area);
        const std::vector<uint32_t> want = HalvingReference(s, w, h);
        CImage dst(w, h), viaScale(w, h);
        {
            CImNav d(&dst, nullptr), e(&viaScale, nullptr);
            ASSERT_EQ(gBoxScaleNav(&d, &s), kResultSuccess);
            // With its last argument true, gScaleNav must give the same block averages as
            // gBoxScaleNav for an exact 2:1 reduction.
            ASSERT_EQ(gScaleNav(&e, &s, true), kResultSuccess);
        }
        EXPECT_EQ(ImagePixels(dst), want) << w;
        EXPECT_EQ(ImagePixels(viaScale), want) << w;
        // The same from the run-length copy of a compressed image.
        auto whole = RandomImage(2 * w, 2 * h);
        std::vector<uint32_t> wholeWant;
        {
            CImNav n(whole.get(), nullptr);
            // The expectation is taken before Compress, from a navigator that is gone by then.
            wholeWant = HalvingReference(n, w, h);
        }
        ASSERT_EQ(whole->Compress(), kResultSuccess);
        CImage fromCopy(w, h);
        ASSERT_EQ(gScaleImage(&fromCopy, whole.get(), true), kResultSuccess);
        EXPECT_EQ(ImagePixels(fromCopy), wholeWant) << w;
    }
}

// Any ratio: each block's channel sums divided by its pixel count; a grey destination takes the
// sum of the three colours over three times the count.
TEST_P(ImagingFastPath, BoxAverageOfAnyRatioEqualsTheBlockSums)
{
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{37, 23, 5, 4}, {100, 9, 33, 2}, {64, 64, 21, 21}, {300, 7, 2, 3}, {9, 9, 4, 4}};
    for (const auto& c : cases) {
        auto image = RandomImage(c.sw + 1, c.sh);
        const gCRect area{1, 0, c.sw + 1, c.sh};
        CImNav s(image.get(), &area);
        const int64_t stepX = gScaleStep(c.sw, c.dw), stepY = gScaleStep(c.sh, c.dh);
        std::vector<uint32_t> want;
        std::vector<uint8_t> wantGrey;
        for (int i = 0; i < c.dh; ++i)
            for (int k = 0; k < c.dw; ++k) {
                // Block k spans columns (k * stepX) >> 16 up to but not including ((k + 1) *
                // stepX) >> 16, so neighbouring blocks share no column; rows work the same.
                const int x0 = int((k * stepX) >> 16), x1 = int(((k + 1) * stepX) >> 16);
                const int y0 = int((i * stepY) >> 16), y1 = int(((i + 1) * stepY) >> 16);
                uint64_t sum[4] = {};
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        for (int ch = 0; ch < 4; ++ch) sum[ch] += uint64_t(Ch(At(s, x, y), 8 * ch));
                const uint64_t count = uint64_t(x1 - x0) * uint64_t(y1 - y0);
                uint32_t v = 0;
                for (int ch = 0; ch < 4; ++ch) v |= uint32_t(sum[ch] / count) << (8 * ch);
                want.push_back(v);
                // Grey uses the three low bytes only, so alpha plays no part; sums 100, 200, 300
                // over a 2-pixel block give 600 / 6 = 100.
                wantGrey.push_back(uint8_t((sum[0] + sum[1] + sum[2]) / (3 * count)));
            }
        CImage dst(c.dw, c.dh);
        CImage8 grey(c.dw, c.dh);
        {
            CImNav d(&dst, nullptr), g(&grey, nullptr);
            ASSERT_EQ(gBoxScaleNav(&d, &s), kResultSuccess);
            ASSERT_EQ(gBoxScaleNav(&g, &s), kResultSuccess);
        }
        EXPECT_EQ(ImagePixels(dst), want) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
        // The grey result is read back through a byte navigator once the writing navigators are
        // gone.
        CImNav8 g(&grey, nullptr);
        std::vector<uint8_t> gotGrey;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) gotGrey.push_back(g.Row(y)[x]);
        EXPECT_EQ(gotGrey, wantGrey) << c.sw << "x" << c.sh << " to grey " << c.dw << "x" << c.dh;
    }
}

TEST_P(ImagingFastPath, PyramidStepEqualsThePerChannelFilter)
{
    for (float k : {0.5f, 0.3f, 0.7f, 0.9f})
        for (auto [w, h] : {std::pair{3, 3}, {4, 4}, {5, 6}, {17, 9}, {33, 34}, {64, 31}, {101, 57}}) {
            CGaussianPyramid p;
            p.SetKernel(k);
            auto src = RandomImage(w, h);
            // dst is half size rounded up, matching the reference's outW and outH.
            CImage dst((w + 1) / 2, (h + 1) / 2), scratch(w + 1, h + 1);
            ASSERT_EQ(p.Reduce(src.get(), &dst, &scratch), kResultSuccess);
            CImNav s(src.get(), nullptr);
            EXPECT_EQ(ImagePixels(dst), ReduceReference(s, p)) << "k " << k << " " << w << "x" << h;
        }
}

// Every test runs twice, once at kSimdNone and once at AVX2.
INSTANTIATE_TEST_SUITE_P(Levels, ImagingFastPath, testing::Values(kSimdNone, kSimdAvx2));

} // namespace
