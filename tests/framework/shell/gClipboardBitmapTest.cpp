// The clipboard's bitmap form: what the program writes, what it reads back, and blocks from other
// programs that lie about their sizes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "framework/core/gCMemFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/Clipboard.h"
#include "framework/shell/gClipboardBitmap.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/CountingImageCodecs.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t PixelAt(CImageBase& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

// A 32-bit bitmap block as another program might write it: header fields, then w x |h| pixels.
std::vector<uint8_t> Block(int32_t w, int32_t h, uint32_t compression, const std::vector<uint32_t>& pixels,
                           uint32_t alphaMask = 0xFF000000u, uint16_t bits = 32)
{
    std::vector<uint8_t> b(136 + pixels.size() * 4, 0);
    Put32(b, 0, 124);
    Put32(b, 4, uint32_t(w));
    Put32(b, 8, uint32_t(h));
    b[12] = 1;
    b[14] = uint8_t(bits);
    b[15] = uint8_t(bits >> 8);
    Put32(b, 16, compression);
    Put32(b, 20, uint32_t(pixels.size() * 4));
    Put32(b, 40, 0x00FF0000u);
    Put32(b, 44, 0x0000FF00u);
    Put32(b, 48, 0x000000FFu);
    Put32(b, 52, alphaMask);
    for (size_t i = 0; i < pixels.size(); ++i) Put32(b, 136 + i * 4, pixels[i]);
    return b;
}

// A bitmap block whose pixels are the picture saved as a PNG file (compression 5), as programs that
// hand over a file in place of rows write it.
void WrapPng(CImage& source, std::vector<uint8_t>* block)
{
    gCMemFile file;
    ASSERT_EQ(gSaveImage(&file, &source, gCString(u"PNG"), gDefaultImageSaveParams), 0);
    const int64_t length = file.GetLength();
    *block = Block(2, -1, 5, {});
    Put32(*block, 20, uint32_t(length));
    block->resize(136 + size_t(length));
    ASSERT_EQ(file.Rewind(), 0);
    ASSERT_EQ(file.ReadBytes(block->data() + 136, uint32_t(length)), 0);
}

struct ClipboardFixture : ::testing::Test {
    tztest::ShellServices services;
    platform::FakeClipboard clipboard;
    platform::ScopedService<platform::Clipboard> scope{clipboard};
    tztest::TestApp app;
};

} // namespace

TEST_F(ClipboardFixture, ImageRoundTripKeepsAlphaAndWritesTheHeader)
{
    CImage image(3, 2);
    const uint32_t colours[6] = {0x00000000u, 0x80FF0000u, 0xFF00FF00u, 0x7F0000FFu, 0x01020304u, 0xFFFFFFFFu};
    {
        CImNav nav(&image, nullptr);
        for (int i = 0; i < 6; ++i) nav.Row(i / 3)[i % 3] = colours[i];
    }
    ASSERT_EQ(app.SetClipboardImage(&image), 0);

    const std::vector<uint8_t>& b = clipboard.Held().at(platform::kClipboardBitmap);
    ASSERT_EQ(b.size(), 136u + 6 * 4);
    const std::pair<size_t, uint32_t> fields[] = {
        {0, 124},         {4, 3},           {8, uint32_t(-2)}, {12, 0x00200001u}, {16, 3},
        {20, 24},         {40, 0x00FF0000u}, {44, 0x0000FF00u}, {48, 0x000000FFu}, {52, 0xFF000000u},
        {56, 0x57696E20u}, {108, 4},        {124, 0xFFu},      {128, 0xFF00u},    {132, 0xFF0000u},
    };
    for (const auto& [at, value] : fields) EXPECT_EQ(Get32(b, at), value) << "offset " << at;
    EXPECT_EQ(b[136 + 4 * 4 + 0], 0x04); // pixel (1, 1): bytes blue, green, red, alpha
    EXPECT_EQ(b[136 + 4 * 4 + 3], 0x01);

    CImage back;
    ASSERT_EQ(app.GetClipboardImage(&back), 0);
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PixelAt(back, i % 3, i / 3), colours[i]) << i;
}

TEST(ClipboardBitmap, ReadsTheFormsOtherProgramsWrite)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        uint32_t topLeft, topRight, bottomLeft;
    };
    // Bottom-up rows (positive height): the first row in the block is the image's bottom row.
    std::vector<uint8_t> masks0 = Block(2, 2, 0, {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u});
    // Without compression the masks are the three words at 124: here blue, green, red in bytes 0..2.
    Put32(masks0, 124, 0x000000FFu);
    Put32(masks0, 128, 0x0000FF00u);
    Put32(masks0, 132, 0x00FF0000u);
    Put32(masks0, 52, 0);
    std::vector<uint8_t> rgb24(124 + 2 * 8, 0); // two rows of 6 bytes padded to 8
    Put32(rgb24, 0, 124);
    Put32(rgb24, 4, 2);
    Put32(rgb24, 8, uint32_t(-2));
    rgb24[12] = 1;
    rgb24[14] = 24;
    const uint8_t rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    std::memcpy(rgb24.data() + 124, rows, 16);
    const Case cases[] = {
        {"no alpha mask: opaque", Block(2, -2, 3, {0x00102030u, 0x12345678u, 0, 0}, 0), 0xFF102030u, 0xFF345678u,
         0xFF000000u},
        {"bottom-up rows", Block(2, 2, 3, {1, 2, 0xFF000003u, 0xFF000004u}), 0xFF000003u, 0xFF000004u, 1},
        {"masks after the header", masks0, 0xFFCCBBAAu, 0xFF00FFEEu, 0xFF443322u},
        {"24-bit rows", rgb24, 0xFF030201u, 0xFF060504u, 0xFF090807u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImage image;
        ASSERT_EQ(gReadClipboardBitmap(c.block.data(), c.block.size(), &image), 0);
        EXPECT_EQ(PixelAt(image, 0, 0), c.topLeft);
        EXPECT_EQ(PixelAt(image, 1, 0), c.topRight);
        EXPECT_EQ(PixelAt(image, 0, 1), c.bottomLeft);
    }
}

TEST(ClipboardBitmap, RefusesBlocksWhoseSizesLie)
{
    auto withHeader = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        Put32(b, at, v);
        return b;
    };
    const std::vector<uint8_t> good = Block(2, -2, 3, {1, 2, 3, 4});
    std::vector<uint8_t> shortByOne = good;
    shortByOne.pop_back();
    // Damage in the form the program reads (17, told) apart from what is no image it reads (2).
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int32_t result;
    };
    const Case cases[] = {
        {"INT_MIN width", withHeader(good, 4, uint32_t(INT_MIN)), kResultInvalidFile},
        {"INT_MIN height", withHeader(good, 8, uint32_t(INT_MIN)), kResultInvalidFile},
        {"width x height overflows 32 bits", withHeader(withHeader(good, 4, 0x10000), 8, 0x10000), kResultInvalidFile},
        {"huge width", withHeader(good, 4, 0x7FFFFFFF), kResultInvalidFile},
        {"zero width", withHeader(good, 4, 0), kResultInvalidFile},
        {"zero height", withHeader(good, 8, 0), kResultInvalidFile},
        {"pixels one byte short", shortByOne, kResultInvalidFile},
        {"24-bit rows past the end", withHeader(Block(2, -2, 0, {}, 0, 24), 8, uint32_t(-100)), kResultInvalidFile},
        {"wrapped file past the end", withHeader(withHeader(good, 16, 5), 20, 1000), kResultInvalidFile},
        {"wrapped file of no bytes", withHeader(withHeader(good, 16, 4), 20, 0), kResultInvalidFile},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 124), kResultHandled},
        {"empty", {}, kResultHandled},
        {"another header size", withHeader(good, 0, 40), kResultHandled},
        {"16 bits per pixel", Block(2, -2, 0, {1, 2, 3, 4}, 0, 16), kResultHandled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImage image;
        EXPECT_EQ(gReadClipboardBitmap(c.block.data(), c.block.size(), &image), c.result);
    }
}

TEST(ClipboardBitmap, ReadsAWrappedPngFile)
{
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    CImage source(2, 1);
    {
        CImNav nav(&source, nullptr);
        nav.Row(0)[0] = 0x80112233u;
        nav.Row(0)[1] = 0xFF445566u;
    }
    std::vector<uint8_t> block;
    ASSERT_NO_FATAL_FAILURE(WrapPng(source, &block));

    CImage image;
    ASSERT_EQ(gReadClipboardBitmap(block.data(), block.size(), &image), 0);
    EXPECT_EQ(PixelAt(image, 0, 0), 0x80112233u);
    EXPECT_EQ(PixelAt(image, 1, 0), 0xFF445566u);
}

TEST_F(ClipboardFixture, ImageResultsForEmptyShortAndFailingClipboards)
{
    CImage image(64, 64); // plain enough to be held run-length compressed
    CImage target;
    EXPECT_EQ(app.GetClipboardImage(nullptr), 2);
    EXPECT_EQ(app.GetClipboardImage(&target), 2); // nothing there
    ASSERT_EQ(clipboard.SetText("text only"), 0);
    EXPECT_EQ(app.GetClipboardImage(&target), 2);

    // A TIFF block of 16 bytes or less is not read, though a bitmap waits beside it.
    platform::Clipboard::Blocks blocks;
    blocks[platform::kClipboardTiff] = std::vector<uint8_t>(16, 0x49);
    blocks[platform::kClipboardBitmap] = Block(1, -1, 3, {0xFF000000u});
    ASSERT_EQ(clipboard.SetBlocks(blocks), 0);
    EXPECT_EQ(app.GetClipboardImage(&target), 2);

    EXPECT_EQ(app.SetClipboardImage(nullptr), 2);
    ASSERT_EQ(image.Compress(), 0);
    ASSERT_EQ(image.IsCompressed(), 1);
    EXPECT_EQ(app.SetClipboardImage(&image), 2);
    ASSERT_EQ(image.Decompress(), 0);
    clipboard.fail = true;
    EXPECT_EQ(app.SetClipboardImage(&image), 24);
    EXPECT_EQ(app.GetClipboardImage(&target), 24); // the blocks are there but cannot be read
}

namespace {

// A pasted picture may cost what a sound picture of its header's size needs (gSoundDecodeWork); one
// more walk over its pixels is a crafted file, and no image. (The codecs charge the small picture
// as if it walked its pixels that many times.)
TEST(ClipboardBitmap, AWrappedFileMayCostWhatASoundOneOfItsSizeNeeds)
{
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    CImage source(6, 5);
    std::vector<uint8_t> block;
    ASSERT_NO_FATAL_FAILURE(WrapPng(source, &block));
    const int64_t sound = gSoundDecodeWalks(6, 5);
    for (const int64_t walks : {sound, sound + 1}) {
        testsupport::ChargingImageCodecs codecs(walks);
        platform::ScopedService<platform::ImageCodecs> scope{codecs};
        CImage image;
        EXPECT_EQ(gReadClipboardBitmap(block.data(), block.size(), &image) == 0, walks == sound) << walks;
    }
}

} // namespace

namespace {

// Why the decoder refused a pasted picture reaches the caller as it is.
TEST(ClipboardBitmap, ADecodersReasonPassesUpUnchanged)
{
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    CImage source(6, 5);
    std::vector<uint8_t> block;
    ASSERT_NO_FATAL_FAILURE(WrapPng(source, &block));
    for (const int32_t rc : testsupport::kDecodeRefusals) {
        testsupport::RefusingImageCodecs codecs(rc);
        platform::ScopedService<platform::ImageCodecs> scope{codecs};
        CImage image;
        EXPECT_EQ(gReadClipboardBitmap(block.data(), block.size(), &image), rc);
    }
}

// A pasted file whose header cannot be read is not decoded: without its size nothing bounds the decode.
TEST(ClipboardBitmap, AWrappedFileWhoseHeaderCannotBeReadIsNotDecoded)
{
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    CImage source(6, 5);
    std::vector<uint8_t> block;
    ASSERT_NO_FATAL_FAILURE(WrapPng(source, &block));
    testsupport::HeaderlessImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    CImage image;
    EXPECT_NE(gReadClipboardBitmap(block.data(), block.size(), &image), 0);
    EXPECT_EQ(codecs.decodes, 0);
}

} // namespace
