// How the decoders allocate: outside headers never buy a large buffer before the data behind them is
// seen, and an allocation that fails inside a decoder releases what the codec library holds (the
// leak checker of the sanitizer build sees anything left behind). This program replaces the global
// allocation functions to watch and fail requests, so it holds nothing else.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/CraftedImages.h"

namespace {

std::atomic<size_t> largest{0};
std::atomic<size_t> failSize{0};

void* Allocate(size_t n)
{
    if (n != 0 && n == failSize.load()) throw std::bad_alloc();
    size_t seen = largest.load();
    while (n > seen && !largest.compare_exchange_weak(seen, n)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateOrNull(size_t n) noexcept
{
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using platform::CodecImage;
using platform::ImageCodecs;
using platform::MemoryCodecStream;
using platform::PixelFormat;
using testsupport::PutLE;
using testsupport::TiffOf;
using testsupport::PutPngChunk;

// The decoder's result, and the largest single request made while it ran.
int32_t Decode(const std::vector<uint8_t>& file, size_t* largestRequest)
{
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    CodecImage out;
    largest = 0;
    const int32_t rc = ImageCodecs::Get().Decode(in, PixelFormat::kArgb32, out);
    *largestRequest = largest.load();
    return rc;
}

TEST(CodecAllocation, TinyFilesWithHugeHeadersAllocateNothingLarge)
{
    // A GIF whose logical screen is 10000 x 10000 but which holds no frame.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    PutLE(gif, 10000, 2);
    PutLE(gif, 10000, 2);
    gif.insert(gif.end(), {0, 0, 0, 0x3B});
    // A run-length bitmap of 10000 x 10000 whose only code ends the bitmap.
    std::vector<uint8_t> bmp = {'B', 'M'};
    PutLE(bmp, 14 + 40 + 1024 + 2, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 14 + 40 + 1024, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, 10000, 4);
    PutLE(bmp, 10000, 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, 8, 2);
    PutLE(bmp, 1, 4); // RLE8
    bmp.resize(14 + 40 + 1024, 0);
    bmp.insert(bmp.end(), {0, 1});
    for (const auto& file : {gif, bmp}) {
        size_t request = 0;
        EXPECT_EQ(Decode(file, &request), platform::kCodecBadData);
        EXPECT_LT(request, size_t(1) << 20);
    }
}

TEST(CodecAllocation, AGifScreenTheRestOfTheFileCannotDrawBuysNoBuffer)
{
    // 108 bytes found by fuzzing: an 11330 x 11308 screen (just under the size limit) and a 1 x 38400
    // frame with 84 bytes of compressed data behind it.
    const std::vector<uint8_t> gif = {
        0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x42, 0x2c, 0x2c, 0x2c, 0x2c, 0x2c, 0x2c, 0x2c, 0x2c, 0x2c, 0x41, 0x2c,
        0x01, 0x00, 0x00, 0x96, 0x00, 0x00, 0x29, 0x43, 0x4d, 0xa6, 0x00, 0x00, 0x00, 0x00, 0x73, 0xb8, 0xc2, 0x3b,
        0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x19, 0xd3, 0x71, 0x63, 0x31, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x03, 0x06, 0x00, 0x00, 0x00, 0x47, 0x3b, 0x47, 0x49, 0x46, 0x38,
        0x03, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x42, 0x0c, 0x2c, 0x00,
        0x00, 0x47, 0x0d, 0x0a, 0x0b, 0x0c, 0x2c, 0x2c, 0x2c, 0x2c, 0x21, 0x0d, 0x2c, 0x2c, 0x0e, 0x01, 0x00, 0x0f};
    size_t request = 0;
    EXPECT_EQ(Decode(gif, &request), platform::kCodecBadData);
    EXPECT_LT(request, size_t(1) << 20);

    // The most compressible picture a writer makes still opens: one colour over 2000 x 2000 pixels.
    const int32_t side = 2000;
    std::vector<uint8_t> px(size_t(side) * side * 4, 0xFF);
    platform::PixelView view;
    view.width = view.height = side;
    view.strideBytes = side * 4;
    view.pixels = px.data();
    MemoryCodecStream solid;
    const platform::ImageCodecInfo* codec = platform::BuiltinImageCodecs::ByDescription("GIF");
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(ImageCodecs::Get().Encode(solid, codec->clsid, view, platform::EncodeOptions{}), 0);
    EXPECT_EQ(Decode(solid.bytes, &request), 0);
}

TEST(CodecAllocation, APngChunkOfHugeLengthBuysNoBuffer)
{
    // 44 bytes: the signature, a 1 x 1 header, and a text chunk that claims 1.5 GB but holds 3 bytes.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutPngChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}, 13);
    PutPngChunk(png, "tEXt", {}, 1500000000u);
    png.resize(41);
    png.insert(png.end(), {'a', 0, 'b'});
    ASSERT_EQ(png.size(), 44u);
    size_t request = 0;
    EXPECT_EQ(Decode(png, &request), platform::kCodecBadData);
    EXPECT_LT(request, size_t(16) << 20);
}

TEST(CodecAllocation, AFailedAllocationInsideThePngDecoderReleasesLibpng)
{
    // 4099 rows: the decoder's table of row pointers is a request of its own size.
    const int32_t h = 4099;
    std::vector<uint8_t> px(size_t(h) * 4, 0x7F);
    platform::PixelView view;
    view.width = 1;
    view.height = h;
    view.strideBytes = 4;
    view.pixels = px.data();
    MemoryCodecStream png;
    const platform::ImageCodecInfo* codec = platform::BuiltinImageCodecs::ByDescription("PNG");
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(ImageCodecs::Get().Encode(png, codec->clsid, view, platform::EncodeOptions{}), 0);
    failSize = size_t(h) * sizeof(void*);
    size_t request = 0;
    const int32_t rc = Decode(png.bytes, &request);
    failSize = 0;
    EXPECT_EQ(rc, platform::kCodecNoMemory);
    EXPECT_EQ(Decode(png.bytes, &request), 0);
}

// A 16-bit RGBA TIFF of 8192 x 4097, every sample 0x8080, its pixels PackBits-coded (a run of 128
// bytes at a time) in strips of `rows` rows, the offsets and byte counts of several strips after the
// pixels. Compressed, so that libtiff cannot split a single strip into smaller ones of its own.
std::vector<uint8_t> WideRgba64Tiff(uint32_t rows)
{
    constexpr uint32_t w = 8192, h = 4097, rowBytes = w * 8, codedRow = rowBytes / 128 * 2;
    const uint32_t strips = (h + rows - 1) / rows;
    constexpr uint32_t dataAt = 8 + 2 + 12 * 10 + 4; // TiffOf's header and ten entries
    const uint32_t arraysAt = dataAt + h * codedRow;
    const uint32_t offsets = strips == 1 ? dataAt : arraysAt;
    const uint32_t counts = strips == 1 ? h * codedRow : arraysAt + 4 * strips;
    std::vector<uint8_t> coded(size_t(h) * codedRow);
    for (size_t i = 0; i < coded.size(); i += 2) {
        coded[i] = 0x81; // the next byte, 128 times
        coded[i + 1] = 0x80;
    }
    std::vector<uint8_t> b = TiffOf({{256, 4, 1, w},
                                     {257, 4, 1, h},
                                     {258, 3, 1, 16},
                                     {259, 3, 1, 32773},
                                     {262, 3, 1, 2},
                                     {273, 4, strips, offsets},
                                     {277, 3, 1, 4},
                                     {278, 4, 1, rows},
                                     {279, 4, strips, counts},
                                     {338, 3, 1, 2}},
                                    coded);
    EXPECT_EQ(b.size(), arraysAt);
    if (strips > 1) {
        for (uint32_t s = 0; s < strips; ++s) PutLE(b, dataAt + s * rows * codedRow, 4);
        for (uint32_t s = 0; s < strips; ++s) PutLE(b, std::min(rows, h - s * rows) * codedRow, 4);
    }
    return b;
}

// libtiff itself buys no single buffer past 256 MB: a strip of 8192 x 4097 16-bit RGBA pixels
// (268.5 MB decoded) is refused, the same pixels in strips of 2048 rows read. The budget holds either,
// so only that limit can refuse the one strip.
TEST(CodecAllocation, TiffStripsPastTheLibrarysSingleAllocationLimitAreRefused)
{
    const platform::DecodeBudget budget(int64_t(1) << 40);
    size_t request = 0;
    EXPECT_NE(Decode(WideRgba64Tiff(4097), &request), platform::kCodecOk);
    EXPECT_LT(request, size_t(256) << 20);
    EXPECT_EQ(Decode(WideRgba64Tiff(2048), &request), platform::kCodecOk);
    EXPECT_FALSE(budget.Spent());
}

} // namespace
