// A stencil's source picture read from an image file: transparent parts cover nothing, and an opaque
// picture reads to the very bytes a plain 8-bit load gives.
#include "app/ui/stencils/gStencilSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <zlib.h>

#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/DocumentPaintingFile.h"

namespace {

// A 32-bit picture with a pixel function of (x, y) -> 0xAARRGGBB, as PNG bytes.
template <class Pixel>
testsupport::FileBytes Png(int32_t w, int32_t h, Pixel pixel)
{
    CImage picture(w, h);
    CImNav nav(&picture, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = pixel(x, y);
    return testsupport::PngOf(&picture);
}

// Reads PNG bytes as a stencil source, or with the plain 8-bit load.
int32_t Read(const testsupport::FileBytes& png, CImage8* out, bool asStencil)
{
    gCMemFile in;
    if (in.WriteBytes(png.data(), uint32_t(png.size())) != 0 || in.Rewind() != 0) return -1;
    return asStencil ? gLoadStencilSource(&in, out) : gLoadImage(&in, out, nullptr);
}

uint8_t At(CImage8& image, int32_t x, int32_t y)
{
    CImNav8 nav(&image, nullptr);
    return nav.Row(y)[x];
}

TEST(StencilSource, TransparentPixelsCoverNothingAndAlphaWeighsTheCoverage)
{
    testsupport::PaintingCodecs codecs;
    // A black star on a transparent background, with its soft edge half transparent; a red pixel
    // seen through a quarter alpha.
    const struct {
        uint32_t argb;
        uint8_t grey; // 255 covers nothing, 0 covers fully
    } cases[] = {
        {0x00000000u, 255}, // transparent black: the background of the picture
        {0x00FFFFFFu, 255}, // transparent white
        {0xFF000000u, 0},   // opaque black: the star
        {0x80000000u, 127}, // half transparent black: coverage 255 * 128 / 255 = 128
        {0x40FF0000u, 212}, // red, grey 85: coverage 170 at alpha 64 is 43
        {0xFF7F7F7Fu, 127}, // opaque grey keeps its level
    };
    const int32_t n = int32_t(std::size(cases));
    const testsupport::FileBytes png = Png(n, 1, [&](int32_t x, int32_t) { return cases[x].argb; });
    ASSERT_FALSE(png.empty());
    CImage8 source;
    ASSERT_EQ(Read(png, &source, true), 0);
    ASSERT_EQ(source.width, n);
    ASSERT_EQ(source.height, 1);
    for (int32_t x = 0; x < n; ++x) EXPECT_EQ(At(source, x, 0), cases[x].grey) << std::hex << cases[x].argb;
}

TEST(StencilSource, AnOpaquePictureReadsByteForByteAsBefore)
{
    testsupport::PaintingCodecs codecs;
    // Every grey level and colour mix the conversion meets, at an odd width.
    const testsupport::FileBytes png = Png(37, 29, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t((x * 7 + y * 13) & 0xFF) << 16 | uint32_t((x * 31) & 0xFF) << 8 |
               uint32_t((y * 53 + x) & 0xFF);
    });
    CImage8 plain, source;
    ASSERT_EQ(Read(png, &plain, false), 0);
    ASSERT_EQ(Read(png, &source, true), 0);
    ASSERT_EQ(source.width, plain.width);
    ASSERT_EQ(source.height, plain.height);
    for (int32_t y = 0; y < plain.height; ++y)
        for (int32_t x = 0; x < plain.width; ++x) ASSERT_EQ(At(source, x, y), At(plain, x, y)) << x << "," << y;
}

TEST(StencilSource, NoImageIsTheReadersCode)
{
    testsupport::PaintingCodecs codecs;
    const testsupport::FileBytes notAnImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    CImage8 source;
    CImage8 plain;
    EXPECT_EQ(Read(notAnImage, &source, true), Read(notAnImage, &plain, false));
    EXPECT_NE(Read(notAnImage, &source, true), 0);
    EXPECT_NE(gLoadStencilSource(nullptr, &source), 0);
}

TEST(StencilSource, APictureLargerThanAStencilIsRefusedFromItsHeader)
{
    testsupport::PaintingCodecs codecs;
    // A real PNG whose header then claims a side of 8193 and whose pixel data is cut away: a decode
    // would read the header and fail later (or allocate for the claim); the header alone refuses it.
    testsupport::FileBytes png = Png(2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    ASSERT_GE(png.size(), size_t(33));
    const uint32_t w = 8193;
    const uint32_t h = 2;
    const uint8_t sides[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                              uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    std::copy(sides, sides + 8, png.begin() + 16);
    const uLong crc = crc32(0L, png.data() + 12, 17); // the header chunk's type and data
    const uint8_t sum[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::copy(sum, sum + 4, png.begin() + 29);
    png.resize(33);
    CImage8 source;
    EXPECT_EQ(Read(png, &source, true), 6);
}

} // namespace

namespace {

// A collection's picture read alone may cost what a sound picture of its size needs; inside a read
// that opened a budget (a painting file), that read's budget is the one.
TEST(StencilSource, APictureMayCostWhatASoundOneOfItsSizeNeeds)
{
    testsupport::PaintingCodecs tables;
    const testsupport::FileBytes png = Png(20, 12, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * y); });
    struct Case {
        int64_t walks;
        bool inARead;
        bool read;
    };
    const int64_t sound = gSoundDecodeWalks(20, 12);
    for (const Case& c : {Case{sound, false, true}, Case{sound + 1, false, false}, Case{sound + 1, true, true}}) {
        SCOPED_TRACE(c.walks);
        testsupport::ChargingImageCodecs codecs(c.walks);
        platform::ScopedService<platform::ImageCodecs> scope{codecs};
        std::optional<platform::DecodeBudget> read;
        if (c.inARead) read.emplace(gSoundDecodeWork(20, 12) * 2);
        CImage8 out;
        EXPECT_EQ(Read(png, &out, true) == 0, c.read);
        EXPECT_EQ(out.width == 20, c.read);
    }
}

} // namespace

namespace {

// A picture whose header cannot be read is not decoded: without its size nothing bounds the decode.
TEST(StencilSource, APictureWhoseHeaderCannotBeReadIsNotDecoded)
{
    testsupport::PaintingCodecs tables;
    const testsupport::FileBytes png = Png(20, 12, [](int32_t, int32_t) { return 0xFF000000u; });
    testsupport::HeaderlessImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    CImage8 out;
    EXPECT_NE(Read(png, &out, true), 0);
    EXPECT_EQ(codecs.decodes, 0);
    EXPECT_EQ(out.width, 0);
}

} // namespace
