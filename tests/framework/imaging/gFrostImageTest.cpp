#include "framework/imaging/gFrostImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

constexpr int32_t kW = 480, kH = 360;

void Fill(CImage* image, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = pixel(x, y);
}

// The largest difference of one channel between neighbours across x (across y when down is set).
int32_t LargestStep(CImage* image, bool down, int shift)
{
    CImNav nav(image, nullptr);
    int32_t largest = 0;
    for (int32_t y = 0; y + (down ? 1 : 0) < nav.height; ++y)
        for (int32_t x = 0; x + (down ? 0 : 1) < nav.width; ++x) {
            const uint32_t a = nav.Row(y)[x], b = down ? nav.Row(y + 1)[x] : nav.Row(y)[x + 1];
            largest = std::max(largest, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
        }
    return largest;
}

// The spread (largest - smallest) of one channel along the middle half of a row or a column through
// the middle (towards the ends the blur leans on the edge's own colour).
int32_t Spread(CImage* image, bool alongRow, int shift)
{
    CImNav nav(image, nullptr);
    int32_t lo = 255, hi = 0;
    const int32_t n = alongRow ? nav.width : nav.height;
    for (int32_t i = n / 4; i < n - n / 4; ++i) {
        const uint32_t p = alongRow ? nav.Row(nav.height / 2)[i] : nav.Row(i)[nav.width / 2];
        const int32_t v = int32_t((p >> shift) & 0xFF);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

} // namespace

// Stripes across either direction come out as an even frost, not as streaks along the other one.
TEST(gFrostImage, StripesEitherWayComeOutEven)
{
    for (bool vertical : {true, false}) {
        CImage window(kW, kH), frosted(kW, kH);
        // Bands 12 pixels wide, red against blue.
        Fill(&window, [vertical](int32_t x, int32_t y) {
            return ((vertical ? x : y) / 12) % 2 ? 0xFFE02010u : 0xFF1020E0u;
        });
        ASSERT_EQ(gFrostImage(&window, &frosted, 40.0f), kResultSuccess);
        for (int shift : {0, 16}) {
            EXPECT_LT(Spread(&frosted, vertical, shift), 64) << (vertical ? "vertical" : "horizontal") << " bands";
            EXPECT_LT(LargestStep(&frosted, !vertical, shift), 6);
            EXPECT_LT(LargestStep(&frosted, vertical, shift), 6);
        }
    }
}

// A gradient either way keeps its direction and comes out smooth both ways.
TEST(gFrostImage, GradientsEitherWayStaySmooth)
{
    for (bool acrossX : {true, false}) {
        CImage window(kW, kH), frosted(kW, kH);
        Fill(&window, [acrossX](int32_t x, int32_t y) {
            const uint32_t v = uint32_t(acrossX ? x * 255 / (kW - 1) : y * 255 / (kH - 1));
            return 0xFF000000u | v << 16 | (255 - v) << 8 | 0x80u;
        });
        ASSERT_EQ(gFrostImage(&window, &frosted, 40.0f), kResultSuccess);
        CImNav nav(&frosted, nullptr);
        const uint32_t start = acrossX ? nav.Row(kH / 2)[0] : nav.Row(0)[kW / 2];
        const uint32_t end = acrossX ? nav.Row(kH / 2)[kW - 1] : nav.Row(kH - 1)[kW / 2];
        EXPECT_LT((start >> 16) & 0xFF, 0x60u);
        EXPECT_GT((end >> 16) & 0xFF, 0xA0u);
        for (int shift : {0, 8, 16}) {
            EXPECT_LT(LargestStep(&frosted, false, shift), 4) << acrossX;
            EXPECT_LT(LargestStep(&frosted, true, shift), 4) << acrossX;
            // Across the gradient nothing changes.
            EXPECT_LT(Spread(&frosted, !acrossX, shift), 3) << acrossX;
        }
    }
}

TEST(gFrostImage, WindowStaysAndBadSizesAreRefused)
{
    CImage window(64, 48), frosted(64, 48);
    Fill(&window, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 4) << 8 | uint32_t(y * 5); });
    CImage copy(64, 48);
    Fill(&copy, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 4) << 8 | uint32_t(y * 5); });
    ASSERT_EQ(gFrostImage(&window, &frosted, 40.0f), kResultSuccess);
    CImNav a(&window, nullptr), b(&copy, nullptr);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]);
    CImage tiny(1, 2);
    EXPECT_EQ(gFrostImage(&window, &tiny, 40.0f), kResultBadParameter);
    EXPECT_EQ(gFrostImage(nullptr, &frosted, 40.0f), kResultBadParameter);
    EXPECT_EQ(gFrostImage(&window, nullptr, 40.0f), kResultBadParameter);
}
