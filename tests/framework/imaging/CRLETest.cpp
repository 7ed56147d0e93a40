/*
 * Tests the run-length planes: CRLE8 for one-byte samples and CRLE for 32-bit pixels. Encode
 * writes a table of row offsets followed by run and literal packets and a trailing spare unit, or
 * keeps raw samples, as it does for an 8-pixel-wide image or a channel that changes at every
 * pixel. Seek places a reader at a pixel, and Read and ReadRow then walk forward across row ends.
 * Estimate is checked against the size Encode writes, and random images are round-tripped through
 * both planes and through CImage8 Compress and Decompress. CRLE8Sampler is compared with a
 * bilinear blend of two rows.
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

namespace {

// The packets of row 0 of an encoded 8-bit plane.
std::vector<uint8_t> Row0Packets(const CRLE8& plane)
{
    const uint8_t* d = plane.data;
    // Bytes 0-3 and 4-7 hold little-endian offsets of rows 0 and 1 from the start of data, so row
    // 0's packets lie between them.
    const uint32_t start = d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24;
    const uint32_t end = d[4] | d[5] << 8 | d[6] << 16 | uint32_t(d[7]) << 24;
    return std::vector<uint8_t>(d + start, d + end);
}

// An 8-bit image whose every row is the given values.
void FillRows(CImage8& image, const std::vector<uint8_t>& row)
{
    CImNav8 nav(&image, nullptr);
    for (int y = 0; y < nav.height; ++y)
        for (int x = 0; x < nav.width; ++x) nav.Row(y)[x] = row[size_t(x)];
}

std::vector<uint8_t> Decode8(CRLE8& plane)
{
    // Each row is read after its own Seek, so the result does not depend on Read carrying over
    // from one row into the next.
    std::vector<uint8_t> out(size_t(plane.width) * size_t(plane.height));
    for (int y = 0; y < plane.height; ++y) {
        plane.Seek(0, y);
        plane.ReadRow(out.data() + size_t(y) * size_t(plane.width), plane.width);
    }
    return out;
}

} // namespace

TEST(CRLE8, PacketBytes)
{
    {
        // A 300-byte run is split into packets of at most 0x7E = 126 bytes: 126 + 126 + 48 (0x30)
        // = 300.
        CImage8 image(300, 20);
        CImNav8(&image, nullptr).Fill(0x55);
        CRLE8 plane;
        ASSERT_EQ(plane.Encode(&image), 0);
        ASSERT_EQ(plane.compressed, 1);
        EXPECT_EQ(Row0Packets(plane), (std::vector<uint8_t>{0x7E, 0x55, 0x7E, 0x55, 0x30, 0x55}));
    }
    {
        // The row is twenty-five 9s followed by 1, 2, 3, 3, 3. It encodes as a run of 25, then
        // 0x83 for a literal of three bytes (1, 2 and the first 3), then a run of 2 for the last
        // two 3s.
        std::vector<uint8_t> row(30, 9);
        row[25] = 1;
        row[26] = 2;
        row[27] = 3;
        row[28] = 3;
        row[29] = 3;
        CImage8 image(30, 30);
        FillRows(image, row);
        CRLE8 plane;
        ASSERT_EQ(plane.Encode(&image), 0);
        ASSERT_EQ(plane.compressed, 1);
        EXPECT_EQ(Row0Packets(plane), (std::vector<uint8_t>{25, 9, 0x83, 1, 2, 3, 2, 3}));
    }
}

TEST(CRLE8, EstimateThresholdAndRawPlanes)
{
    CImage8 nine(9, 9);
    CImNav8(&nine, nullptr).Fill(4);
    CRLE8 plane;
    // Each of the 9 rows is a single run, so the size is nine 4-byte row offsets, nine 2-byte
    // packets and a spare byte: 36 + 18 + 1 = 55. data[54] is that spare byte, left zero.
    EXPECT_EQ(plane.Estimate(&nine), 55);
    ASSERT_EQ(plane.Encode(&nine), 0);
    EXPECT_EQ(plane.compressed, 1);
    EXPECT_EQ(plane.count, 55);
    EXPECT_EQ(plane.data[54], 0);

    CImage8 thin(8, 100);
    // At width 8 the plane stays raw, so Estimate and count both equal 8 * 100 bytes.
    EXPECT_EQ(plane.Estimate(&thin), 800);
    ASSERT_EQ(plane.Encode(&thin), 0);
    EXPECT_EQ(plane.compressed, 0);
    EXPECT_EQ(plane.count, 800);

    // An image of the other depth is refused, never read past its rows.
    CRLE wide;
    // CRLE reports the raw 81 for an 8-bit image but refuses to encode it. CRLE8 refuses a 32-bit
    // image through Encode and an 8-bit one through EncodeChannel.
    EXPECT_EQ(wide.Estimate(&nine), 81);
    EXPECT_EQ(wide.Encode(&nine), kResultBadParameter);
    EXPECT_EQ(plane.EncodeChannel(&nine, true), kResultBadParameter);
    CImage colour(9, 9);
    EXPECT_EQ(plane.Encode(&colour), kResultBadParameter);

    // Alpha and green channels of a 32-bit image.
    CImage argb(20, 20);
    CImNav nav(&argb, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) nav.Row(y)[x] = 0x80000000u | uint32_t(x * 7) << 8 | uint32_t(x);
    CRLE8 alpha;
    ASSERT_EQ(alpha.EncodeChannel(&argb, true), 0);
    EXPECT_EQ(alpha.compressed, 1);
    CRLE8 green;
    ASSERT_EQ(green.EncodeChannel(&argb, false), 0);
    EXPECT_EQ(green.compressed, 0);
    const std::vector<uint8_t> a = Decode8(alpha);
    const std::vector<uint8_t> g = Decode8(green);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(a[size_t(i)], 0x80);
        ASSERT_EQ(g[size_t(i)], uint8_t((i % 20) * 7));
    }
}

TEST(CRLE, TransparentPixelsShareARun)
{
    CImage image(20, 20);
    CImNav nav(&image, nullptr);
    nav.Fill(0xFF000000);
    for (int y = 0; y < 20; ++y) {
        nav.Row(y)[0] = 0x00112233;
        nav.Row(y)[1] = 0x00445566;
        nav.Row(y)[2] = 0xFF000001u + uint32_t(y);
    }
    CRLE plane;
    ASSERT_EQ(plane.Encode(&image), 0);
    ASSERT_EQ(plane.compressed, 1);
    // data[0] gives the offset of row 0 counted in 32-bit words.
    const CPixel* row0 = plane.data + plane.data[0];
    // Row 0 starts with a run of 2 holding both transparent pixels under the first one's colour.
    // Next comes a literal of 2 marked by the top bit, then a run of 16 opaque black pixels, for 2
    // + 2 + 16 = 20.
    EXPECT_EQ(row0[0], 2u);
    EXPECT_EQ(row0[1], 0x00112233u);
    // The literal takes the first pixel of the pair that stops it.
    EXPECT_EQ(row0[2], 0x80000002u);
    EXPECT_EQ(row0[3], 0xFF000001u);
    EXPECT_EQ(row0[4], 0xFF000000u);
    EXPECT_EQ(row0[5], 16u);
    plane.Seek(0, 0);
    EXPECT_EQ(plane.Read(), 0x00112233u);
    // The second transparent pixel reads back with the first one's colour.
    EXPECT_EQ(plane.Read(), 0x00112233u);
    EXPECT_EQ(plane.Read(), 0xFF000001u);
    EXPECT_EQ(plane.Read(), 0xFF000000u);
    // The estimate is exactly the size written, spare word included.
    EXPECT_EQ(plane.Estimate(&image), plane.count);
    EXPECT_EQ(plane.data[plane.count - 1], 0u);
}

TEST(CRLE, SeekingInsideARunAndAcrossRows)
{
    CImage image(16, 16);
    CImNav nav(&image, nullptr);
    nav.Fill(0xFF0000AA);
    for (int y = 0; y < 16; ++y)
        for (int x = 10; x < 16; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(y * 16 + x);
    CRLE plane;
    ASSERT_EQ(plane.Encode(&image), 0);
    ASSERT_EQ(plane.compressed, 1);
    // Row 3 is a run of 10 followed by a literal of 6. x = 5 lands in the run with 10 - 5 = 5
    // left; (12, 15) lands in the literal starting at 10, with 16 - 12 = 4 left.
    plane.Seek(5, 3);
    EXPECT_EQ(plane.remaining, 5);
    EXPECT_EQ(plane.literal, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(plane.Read(), 0xFF0000AAu);
    for (int x = 10; x < 16; ++x) EXPECT_EQ(plane.Read(), 0xFF000000u | uint32_t(3 * 16 + x));
    EXPECT_EQ(plane.Read(), 0xFF0000AAu); // flows on into row 4
    plane.Seek(12, 15);
    EXPECT_EQ(plane.literal, 1);
    EXPECT_EQ(plane.remaining, 4);
    for (int x = 12; x < 16; ++x) EXPECT_EQ(plane.Read(), 0xFF000000u | uint32_t(15 * 16 + x));
    // Past the last value the reader stays at the end of the block.
    EXPECT_EQ(plane.Read(), 0u);
    EXPECT_EQ(plane.Read(), 0u);
}

TEST(CRLE, RandomRoundTripsAndEstimates)
{
    // The fixed seed makes the 60 random images the same on every run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + int(rng() % 70);
        const int h = 1 + int(rng() % 40);
        const int palette = 1 + int(rng() % 4);
        const int runny = int(rng() % 4);
        CImage image(w, h);
        CImage8 image8(w, h);
        CImNav nav(&image, nullptr);
        CImNav8 nav8(&image8, nullptr);
        uint32_t last = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A new value is drawn unless rng() % 4 falls below runny, so runny 0 draws for
                // every pixel and runny 3 repeats the previous value three times in four. The
                // palette gives 1 to 4 distinct values, and the 8-bit image takes the low byte.
                if (rng() % 4 >= uint32_t(runny)) last = uint32_t(rng() % palette) * 0x3F0F1F7Fu;
                nav.Row(y)[x] = last;
                nav8.Row(y)[x] = uint8_t(last);
            }
        CRLE plane;
        ASSERT_EQ(plane.Encode(&image), 0);
        CRLE8 plane8;
        ASSERT_EQ(plane8.Encode(&image8), 0);
        if (plane.compressed) {
            EXPECT_EQ(plane.Estimate(&image), plane.count);
        }
        if (plane8.compressed) {
            EXPECT_EQ(plane8.Estimate(&image8), plane8.count);
        }
        for (int y = 0; y < h; ++y) {
            // Each row is read from a random start column to its end, which tests Seek at
            // arbitrary positions.
            const int sx = int(rng() % uint32_t(w));
            plane.Seek(sx, y);
            plane8.Seek(sx, y);
            for (int x = sx; x < w; ++x) {
                const uint32_t want = nav.Row(y)[x];
                const uint32_t got = plane.Read();
                // Transparent pixels keep alpha 0 but may take their run's first colour.
                if (want >> 24) ASSERT_EQ(got, want) << round << " " << x << "," << y;
                else ASSERT_EQ(got >> 24, 0u);
                ASSERT_EQ(plane8.Read(), nav8.Row(y)[x]);
            }
        }
        // Image round trip through Compress / Decompress.
        CImage8 copy(w, h);
        CImNav8 copyNav(&copy, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) copyNav.Row(y)[x] = nav8.Row(y)[x];
        (void)copyNav.Unlock();
        ASSERT_EQ(copy.Compress(), 0);
        ASSERT_EQ(copy.Decompress(), 0);
        // A fresh navigator reads the image after Decompress, instead of copyNav, whose lock was
        // taken on the buffer before compression.
        CImNav8 back(&copy, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(back.Row(y)[x], nav8.Row(y)[x]);
    }
}

TEST(CRLESampler, AdvancesColumnByColumn)
{
    CImage8 image(12, 12);
    CImNav8 nav(&image, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) nav.Row(y)[x] = uint8_t(x < 6 ? 10 : 200 + y);
    CRLE8 plane;
    ASSERT_EQ(plane.Encode(&image), 0);
    ASSERT_EQ(plane.compressed, 1);
    CRLE8Sampler sampler(&plane);
    // Rows 3 and 4 are the pair to blend, starting at column -1. With a vertical weight of 0 and
    // the left columns all 10, the first sample is 10.
    sampler.Position(-1, 3, 4);
    EXPECT_EQ(sampler.Sample(-1, 128, 0), 10);
    for (int x = 0; x < 12; ++x) {
        const int l0 = nav.Row(3)[x], l1 = nav.Row(4)[x];
        const int r0 = nav.Row(3)[x < 11 ? x + 1 : 11], r1 = nav.Row(4)[x < 11 ? x + 1 : 11];
        // Weights are out of 256. Each row blends column x with x + 1 (clamped to 11) by 100/256,
        // then the two row results blend by 200/256, and the shifts truncate.
        const int top = l0 + (((r0 - l0) * 100) >> 8);
        const int bottom = l1 + (((r1 - l1) * 100) >> 8);
        EXPECT_EQ(sampler.Sample(x, 100, 200), top + (((bottom - top) * 200) >> 8)) << x;
    }
    // The sample blends column 5 (10) with column 6 of row 3 (203) at weight 255: 193 * 255 =
    // 49215, shifted right by 8 gives 192, so the result is 202.
    EXPECT_EQ(sampler.Sample(5, 255, 0), 10 + ((190 + 3) * 255 >> 8));
}
