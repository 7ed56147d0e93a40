// The span forms of the view's pixel mixes against the plain per-pixel arithmetic, on random pixels
// with odd counts and misaligned starts.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/gCanvasPixels.h"
#include "tests/support/RandomPixels.h"

namespace {

// Fills n pixels from the shared generator, so each call draws fresh pixels and the top and bottom
// rows of a case differ.
std::vector<uint32_t> Random(size_t n, RandomPixels& random)
{
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) p = random.Pixel();
    return v;
}

} // namespace

// Output pixel i averages the 2x2 block at columns 2i and 2i+1 of both rows: each colour channel
// is the channel sum divided by four, rounded down, and alpha is expected to be 0xFF whatever the
// inputs hold. For example, channel values 10, 11, 12 and 13 sum to 46 and give 11. Counts include
// zero and odd tails; offsets shift every start.
TEST(gCanvasPixels, BoxAverage2x2IsTheQuarterOfEachChannelSum)
{
    RandomPixels random;
    for (int32_t n : {0, 1, 3, 4, 7, 8, 13, 64, 129}) {
        for (int32_t offset : {0, 1, 3}) {
            const std::vector<uint32_t> top = Random(size_t(2 * n + offset + 1), random);
            const std::vector<uint32_t> bottom = Random(size_t(2 * n + offset + 1), random);
            // One pixel beyond the n outputs keeps the sentinel, which shows that nothing was
            // written past the span.
            std::vector<uint32_t> out(size_t(n + offset + 1), 0x12345678u);
            gBoxAverage2x2(out.data() + offset, top.data() + offset, bottom.data() + offset, n);
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t px[4] = {top[size_t(offset + 2 * i)], top[size_t(offset + 2 * i + 1)],
                                        bottom[size_t(offset + 2 * i)], bottom[size_t(offset + 2 * i + 1)]};
                uint32_t want = 0xFF000000u;
                for (int32_t shift = 0; shift < 24; shift += 8) {
                    uint32_t sum = 0;
                    for (uint32_t p : px) sum += (p >> shift) & 0xFF;
                    want |= (sum / 4) << shift;
                }
                ASSERT_EQ(out[size_t(offset + i)], want) << n << " " << offset << " " << i;
            }
            EXPECT_EQ(out[size_t(offset + n)], 0x12345678u); // nothing past the end
        }
    }
}

TEST(gCanvasPixels, LerpDownSpanMatchesThePixelForm)
{
    RandomPixels random;
    // The offset is t % 3, so the six opacities give starts of 0, 1, 1, 2, 2 and 0.
    for (uint32_t t : {0u, 1u, 127u, 128u, 254u, 255u}) {
        for (int32_t n : {1, 3, 4, 9, 31}) {
            const int32_t offset = int32_t(t % 3);
            const std::vector<uint32_t> a = Random(size_t(n + offset), random);
            const std::vector<uint32_t> b = Random(size_t(n + offset), random);
            std::vector<uint32_t> out(size_t(n + offset));
            gLerpDownSpan(out.data() + offset, a.data() + offset, b.data() + offset, t, n);
            for (int32_t i = offset; i < n + offset; ++i)
                ASSERT_EQ(out[size_t(i)], gCanvasLerpDown(a[size_t(i)], b[size_t(i)], t)) << t << " " << i;
        }
    }
}
