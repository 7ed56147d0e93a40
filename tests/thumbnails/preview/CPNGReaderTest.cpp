// The preview reader's decoding, compositing and resampling.
#include "thumbnails/preview/CPNGReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/CountingImageCodecs.h"
#include "tests/support/ThumbnailFiles.h"

namespace {

using testsupport::FileBytes;

int32_t Channel(uint32_t p, int shift) { return int32_t((p >> shift) & 0xFF); }

// Per channel: composite p over b without rounding, b + (p - b + 1) * a / 256 (the reader's weights;
// a = 0 and 255 are exact).
float CompositeChannel(uint32_t p, uint32_t b, int shift)
{
    const uint32_t a = p >> 24;
    if (a == 0) return float(Channel(b, shift));
    if (a == 255) return float(Channel(p, shift));
    return float(Channel(b, shift)) + (float(Channel(p, shift)) - float(Channel(b, shift)) + 1.0f) * float(a) / 256.0f;
}

// The float reference of the resampling at the reader's own sample positions and weights, without
// any rounding: exact compositing, exact averages and exact linear interpolation.
std::vector<float> Reference(const std::vector<uint32_t>& src, int32_t sw, int32_t sh, int32_t dw, int32_t dh,
                             uint32_t background)
{
    std::vector<float> out(size_t(dw) * size_t(dh) * 3);
    const int64_t sx = (int64_t(sw) << 16) / dw, sy = (int64_t(sh) << 16) / dh;
    const int shifts[3] = {16, 8, 0};
    auto at = [&](int64_t x, int64_t y, int k) {
        return CompositeChannel(src[size_t(y * sw + x)], background, shifts[k]);
    };
    for (int32_t i = 0; i < dh; ++i)
        for (int32_t j = 0; j < dw; ++j)
            for (int k = 0; k < 3; ++k) {
                float v = 0;
                if (sx >= 0x20000 && sy >= 0x20000) {
                    const int64_t r0 = (sy * i) >> 16, r1 = (sy * (i + 1)) >> 16;
                    const int64_t c0 = (sx * j) >> 16, c1 = (sx * (j + 1)) >> 16;
                    for (int64_t r = r0; r < r1; ++r)
                        for (int64_t c = c0; c < c1; ++c) v += at(c, r, k);
                    v /= float((r1 - r0) * (c1 - c0));
                } else {
                    const int64_t y = sy * i + (sy >= 0x8000 ? sy - 0x8000 : 0) - 0x8000;
                    const int64_t x = sx * j + (sx >= 0x8000 ? sx - 0x8000 : 0) - 0x8000;
                    const int64_t r = std::min<int64_t>(std::max<int64_t>(y, 0) >> 16, sh - 1);
                    const int64_t c = std::min<int64_t>(std::max<int64_t>(x, 0) >> 16, sw - 1);
                    const float fy = float((y >> 8) & 0xFF) / 256.0f, fx = float((x >> 8) & 0xFF) / 256.0f;
                    const int64_t r2 = std::min<int64_t>(r + 1, sh - 1), c2 = std::min<int64_t>(c + 1, sw - 1);
                    const float top = c2 > c ? at(c, r, k) + (at(c2, r, k) - at(c, r, k)) * fx : at(c, r, k);
                    const float bottom = c2 > c ? at(c, r2, k) + (at(c2, r2, k) - at(c, r2, k)) * fx : at(c, r2, k);
                    v = top + (bottom - top) * fy;
                }
                out[(size_t(i) * size_t(dw) + size_t(j)) * 3 + size_t(k)] = v;
            }
    return out;
}

TEST(CPNGReaderTest, CompositeAndInterpolateFollowTheirChannelFormulas)
{
    const uint32_t b = 0xFFFFFFFA;
    EXPECT_EQ(CPNGReader::Composite(0x00123456, b), b);          // transparent: the background
    EXPECT_EQ(CPNGReader::Composite(0xFF123456, b), 0xFF123456u); // opaque: the pixel
    // Half-transparent red over the background: b + ((p - b + 1) * a >> 8) on each channel.
    const uint32_t half = CPNGReader::Composite(0x80FF0000, b);
    EXPECT_EQ(Channel(half, 16), 0xFF);
    EXPECT_EQ(Channel(half, 8), 0xFF + ((0 - 0xFF + 1) * 0x80 >> 8));
    EXPECT_EQ(Channel(half, 0), 0xFA + ((0 - 0xFA + 1) * 0x80 >> 8));
    for (uint32_t a : {1u, 64u, 128u, 200u, 254u})
        for (uint32_t p : {0x00000000u, 0x00FFFFFFu, 0x00804020u, 0x0012F0A0u}) {
            const uint32_t c = CPNGReader::Composite(p | a << 24, 0xFF336699);
            for (int s : {16, 8, 0})
                EXPECT_EQ(Channel(c, s), int32_t(std::floor(CompositeChannel(p | a << 24, 0xFF336699, s))))
                    << a << " " << p;
        }
    EXPECT_EQ(CPNGReader::Interpolate(0xFF000000, 0xFFFFFFFF, 0), 0xFF000000u);
    EXPECT_EQ(CPNGReader::Interpolate(0xFF102030, 0xFF102030, 200), 0xFF102030u);
    // Halfway: 127.5 on each channel, rounded down whichever way the channel runs.
    const uint32_t mid = CPNGReader::Interpolate(0xFF00FF00, 0xFFFF00FF, 128);
    EXPECT_EQ(Channel(mid, 16), 0x7F);
    EXPECT_EQ(Channel(mid, 8), 0x7F);
    EXPECT_EQ(Channel(mid, 0), 0x7F);
}

TEST(CPNGReaderTest, ResampleMatchesAFloatReferenceWithinOneOfItsFloor)
{
    struct Case {
        int32_t sw, sh, dw, dh;
        bool transparent;
    };
    // Bilinear (steps below 2 somewhere) and box averages, landscape and portrait, odd sizes.
    const Case cases[] = {{200, 150, 120, 90, false}, {200, 150, 96, 72, false}, {37, 53, 20, 29, false},
                          {150, 200, 90, 120, false}, {200, 150, 96, 72, true},  {61, 9, 40, 5, true}};
    for (const Case& c : cases) {
        const auto src = testsupport::PictureOf(c.sw, c.sh, [&](int32_t x, int32_t y) {
            const uint32_t p = testsupport::Pattern(x, y);
            return c.transparent ? (p & 0x00FFFFFFu) | uint32_t((x * 13 + y * 29) & 0xFF) << 24 : p;
        });
        CPNGReader reader;
        std::vector<uint32_t> dst(size_t(c.dw) * size_t(c.dh));
        ASSERT_TRUE(reader.Resample(dst.data(), c.dw, c.dh, src.data(), c.sw, c.sh));
        const auto ref = Reference(src, c.sw, c.sh, c.dw, c.dh, reader.GetBackground());
        // The reader rounds down twice (compositing and the average, or the two interpolations): each
        // channel lies within 1 of the exact value rounded down. Translucent pixels interpolated
        // are rounded down three times.
        const bool box = (int64_t(c.sw) << 16) / c.dw >= 0x20000 && (int64_t(c.sh) << 16) / c.dh >= 0x20000;
        const float allowed = box || !c.transparent ? 1.0f : 2.0f;
        float worst = 0;
        for (size_t i = 0; i < dst.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                const float floorRef = std::floor(ref[i * 3 + size_t(k)] + 1e-3f);
                worst = std::max(worst, std::fabs(float(Channel(dst[i], 16 - 8 * k)) - floorRef));
            }
        EXPECT_LE(worst, allowed) << c.sw << "x" << c.sh << " -> " << c.dw;
    }
}

TEST(CPNGReaderTest, AnExactFitIsCopiedWithoutCompositing)
{
    const std::vector<uint32_t> src = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x12345678};
    std::vector<uint32_t> dst(4);
    CPNGReader reader;
    ASSERT_TRUE(reader.Resample(dst.data(), 2, 2, src.data(), 2, 2));
    EXPECT_EQ(dst, src);
}

TEST(CPNGReaderTest, TinyAndHugeSidesNeitherDivideByZeroNorOverflow)
{
    CPNGReader reader;
    uint32_t one = 0;
    std::vector<uint32_t> wide(100000 * 9, 0xFF204060);
    // A 0-row destination is refused, not divided by.
    EXPECT_FALSE(reader.Resample(&one, 1, 0, wide.data(), 100000, 9));
    EXPECT_FALSE(reader.Resample(&one, 0, 1, wide.data(), 100000, 9));
    // 100000 pixels wide: the 16.16 positions need more than 32 bits.
    std::vector<uint32_t> dst(256);
    ASSERT_TRUE(reader.Resample(dst.data(), 256, 1, wide.data(), 100000, 9));
    for (uint32_t p : dst) EXPECT_EQ(p, 0xFF204060u);
    std::vector<uint32_t> tall(9 * 40000, 0xFF112233);
    ASSERT_TRUE(reader.Resample(dst.data(), 1, 200, tall.data(), 9, 40000));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(dst[size_t(i)], 0xFF112233u);
}

TEST(CPNGReaderTest, BilinearReadsNeitherPastTheLastRowNorPastARowEnd)
{
    // Heap buffers of exactly the source's size: a read past them stops the test under the
    // address checker. Landscape reductions by less than 2, the last row and column sampled.
    for (auto [sw, sh, dw, dh] : {std::array{200, 150, 120, 90}, std::array{7, 5, 6, 4}, std::array{300, 7, 299, 6}}) {
        auto src = std::make_unique<uint32_t[]>(size_t(sw) * size_t(sh));
        for (int32_t i = 0; i < sw * sh; ++i) src[size_t(i)] = 0xFF000000u | uint32_t(i);
        auto dst = std::make_unique<uint32_t[]>(size_t(dw) * size_t(dh));
        CPNGReader reader;
        ASSERT_TRUE(reader.Resample(dst.get(), dw, dh, src.get(), sw, sh));
    }
}

TEST(CPNGReaderTest, DecodeReadsTheSizeFirstAndRefusesWhatIsNoPictureOrTooLarge)
{
    CPNGReader reader;
    platform::CodecImage image;
    const FileBytes png = testsupport::PngOfPattern(20, 10);
    platform::MemoryCodecStream good(png.data(), int64_t(png.size()));
    ASSERT_TRUE(reader.Decode(good, &image));
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(CPNGReader::Pixels(image)[3], testsupport::Pattern(3, 0));
    EXPECT_EQ(CPNGReader::Pixels(image)[20 * 4 + 7], testsupport::Pattern(7, 4));

    const FileBytes junk = {1, 2, 3, 4, 5};
    platform::MemoryCodecStream bad(junk.data(), int64_t(junk.size()));
    EXPECT_FALSE(reader.Decode(bad, &image));
    EXPECT_EQ(image.width, 0);
    // A header claiming 10000 x 10000 (100 Mpx) is refused before anything is decoded.
    const FileBytes huge = testsupport::PngClaiming(10000, 10000);
    platform::MemoryCodecStream big(huge.data(), int64_t(huge.size()));
    EXPECT_FALSE(reader.Decode(big, &image));
    EXPECT_TRUE(image.pixels.empty());
}

TEST(CPNGReaderTest, APreviewReducedForAThumbnailMatchesItsGolden)
{
    // A translucent pattern reduced bilinearly into a 120 x 90 box over the current files' background.
    const auto src = testsupport::PictureOf(200, 150, [](int32_t x, int32_t y) {
        return (testsupport::Pattern(x, y) & 0x00FFFFFFu) | uint32_t(std::min(255, (x + y) * 2)) << 24;
    });
    CPNGReader reader;
    std::vector<uint32_t> dst(120 * 90);
    ASSERT_TRUE(reader.Resample(dst.data(), 120, 90, src.data(), 200, 150));
    const std::string path = std::string(TINTORA_SOURCE_DIR) + "/tests/data/thumbnails/preview_120x90.png";
    if (std::getenv("TINTORA_UPDATE_GOLDEN")) {
        testsupport::WriteFileBytes(path, testsupport::PngOfPixels(120, 90, dst));
        return;
    }
    const FileBytes golden = testsupport::ReadFileBytes(path);
    platform::MemoryCodecStream in(golden.data(), int64_t(golden.size()));
    platform::CodecImage image;
    ASSERT_TRUE(reader.Decode(in, &image)) << path;
    ASSERT_EQ(image.width, 120);
    ASSERT_EQ(image.height, 90);
    EXPECT_TRUE(std::equal(dst.begin(), dst.end(), CPNGReader::Pixels(image)));
}

} // namespace

namespace {

// A thumbnail's picture is its whole read: it may cost what a sound picture of its size needs
// (gSoundDecodeWork), as many walks as a sound progressive image takes; one more is a crafted file.
// (The codecs charge the small picture as if it walked its pixels that many times.)
TEST(PreviewReaderBudget, APictureMayCostWhatASoundOneOfItsSizeNeeds)
{
    const FileBytes png = testsupport::PngOfPattern(30, 20);
    const int64_t sound = gSoundDecodeWalks(30, 20);
    for (const int64_t walks : {sound, sound + 1}) {
        testsupport::ChargingImageCodecs codecs(walks);
        platform::ScopedService<platform::ImageCodecs> scope{codecs};
        platform::MemoryCodecStream in(png.data(), int64_t(png.size()));
        platform::CodecImage picture;
        EXPECT_EQ(CPNGReader().Decode(in, &picture), walks == sound) << walks;
    }
}

} // namespace
