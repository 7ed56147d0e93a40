/*
 * Tests the image file layer through in-memory files. Each test writes a painted image into a
 * gCMemFile with gSaveImageAsType or a related save call, moves the file back to the picture's
 * first byte with Rewind or Seek, and reads it with gLoadImageFromStream. It then compares sizes,
 * pixels or raw bytes, using the Paint, Pixels and Bytes helpers of the ImageFiles fixture. Other
 * tests cover identifying a stream without moving it, the CStreamer adapter's offsets from its
 * base, the failure codes of loads and saves, a decoder swapped in through a scoped platform
 * service, and chunk writing.
 */
#include "framework/imaging/gImageFile.h"

#include <cstring>

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CStreamer.h"
#include "framework/imaging/gChunkImage.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/ImageFiles.h"

namespace {

using imagefiles::Bytes;
using imagefiles::ImageFiles;
using imagefiles::Paint;
using imagefiles::Pixels;

// Save parameters in the order the tests use them: quality first, then horizontal and vertical
// resolution, as the {85, 96, 96} resolution test shows.
const int32_t kParams[3] = {85, 72, 72};

TEST_F(ImageFiles, LosslessFormatsRoundTripEveryDepth)
{
    for (const char16_t* format : {u"PNG", u"BMP", u"TIFF"}) {
        SCOPED_TRACE(gCString(format).ToUtf8());
        CImage colour(29, 17);
        Paint(colour, true);
        CImage8 grey(29, 17);
        Paint(grey);
        CImage16 deep(29, 17);
        Paint(deep);
        CImageBase* images[3] = {&colour, &grey, &deep};
        CImage colourBack;
        CImage8 greyBack;
        CImage16 deepBack;
        CImageBase* backs[3] = {&colourBack, &greyBack, &deepBack};
        // Each source is paired with an empty image of the same kind, so every load decodes into
        // the same depth that was saved.
        for (int i = 0; i < 3; ++i) {
            // BMP has no 16-bit grey; its 16-bit images are written with 8 bits.
            if (i == 2 && gCString(format).View() == u"BMP") continue;
            gCMemFile file;
            ASSERT_EQ(gSaveImageAsType(&file, images[i], gCString(format), kParams), 0);
            ASSERT_EQ(file.Rewind(), 0);
            ASSERT_EQ(gLoadImageFromStream(&file, backs[i], nullptr), 0);
            EXPECT_EQ(backs[i]->width, 29);
            EXPECT_EQ(backs[i]->height, 17);
            // Exact pixel equality is expected here because all three formats are lossless.
            EXPECT_EQ(Pixels(*backs[i]), Pixels(*images[i])) << "depth " << images[i]->bitsPerPixel;
        }
    }
}

TEST_F(ImageFiles, ColourLoadsIntoGreyAsTheMeanOfItsChannels)
{
    CImage colour(2, 1);
    {
        CImNav nav(&colour, nullptr);
        // Alpha 0x80 followed by channels 0x30, 0x60 and 0x90 (48, 96, 144), whose mean is 96. The
        // second pixel sums to 1 + 1 + 0 = 2, and 2 / 3 truncates to 0. The expected {96, 0} shows
        // alpha plays no part.
        nav.Row(0)[0] = 0x80306090; // red 48, green 96, blue 144
        nav.Row(0)[1] = 0xFF010100;
    }
    gCMemFile file;
    ASSERT_EQ(gSaveImage(&file, &colour, u"PNG", kParams), 0);
    ASSERT_EQ(file.Rewind(), 0);
    CImage8 grey;
    ASSERT_EQ(gLoadImage(&file, &grey, nullptr), 0);
    EXPECT_EQ(Pixels(grey), (std::vector<uint8_t>{96, 0}));
}

TEST_F(ImageFiles, JpegQualityChangesTheFileAndPngIgnoresIt)
{
    CImage image(40, 30);
    Paint(image, false);
    auto save = [&](const char16_t* type, int32_t quality) {
        gCMemFile file;
        const int32_t params[3] = {quality, 72, 72};
        EXPECT_EQ(gSaveImageAsType(&file, &image, gCString(type), params), 0);
        return Bytes(file);
    };
    EXPECT_NE(save(u"JPG", 85), save(u"JPG", 20));
    // JPEG and JPG select the same encoder, so identical settings give identical bytes.
    EXPECT_EQ(save(u"JPEG", 85), save(u"JPG", 85));
    EXPECT_EQ(save(u"PNG", 85), save(u"PNG", 20));

    // A 16-bit image asks only for its colour depth: the quality is not passed.
    CImage16 deep(40, 30);
    Paint(deep);
    gCMemFile q85, q20;
    const int32_t p85[3] = {85, 72, 72}, p20[3] = {20, 72, 72};
    ASSERT_EQ(gSaveImageAsType(&q85, &deep, u"JPG", p85), 0);
    ASSERT_EQ(gSaveImageAsType(&q20, &deep, u"JPG", p20), 0);
    // The 16-bit saves at quality 85 and 20 come out byte for byte equal.
    EXPECT_EQ(Bytes(q85), Bytes(q20));
}

TEST_F(ImageFiles, ResolutionIsReadAndMissingGives72)
{
    CImage image(8, 8);
    Paint(image, false);
    const int32_t params[3] = {85, 96, 96};
    gCMemFile png;
    ASSERT_EQ(gSaveImageAsType(&png, &image, u"PNG", params), 0);
    ASSERT_EQ(png.Rewind(), 0);
    int32_t resolution[2] = {};
    CImage back;
    // The array receives the horizontal resolution first, then the vertical.
    ASSERT_EQ(gLoadImageFromStream(&png, &back, resolution), 0);
    EXPECT_EQ(resolution[0], 96);
    EXPECT_EQ(resolution[1], 96);

    gCMemFile gif; // GIF carries no resolution
    ASSERT_EQ(gSaveImageAsType(&gif, &image, u"GIF", params), 0);
    ASSERT_EQ(gif.Rewind(), 0);
    ASSERT_EQ(gLoadImageFromStream(&gif, &back, resolution), 0);
    EXPECT_EQ(resolution[0], 72);
    EXPECT_EQ(resolution[1], 72);
}

TEST_F(ImageFiles, EightBitPngIsIndexedWithAGreyPalette)
{
    CImage8 grey(5, 5);
    Paint(grey);
    gCMemFile file;
    ASSERT_EQ(gSaveImageAsType(&file, &grey, u"PNG", kParams), 0);
    const std::vector<uint8_t> bytes = Bytes(file);
    ASSERT_GT(bytes.size(), 33u);
    // The PNG signature takes 8 bytes, IHDR's length and type 8 more, and width and height 4 each,
    // so bit depth is byte 24 and colour type byte 25. IHDR with its CRC ends at 33.
    EXPECT_EQ(bytes[24], 8); // bit depth
    EXPECT_EQ(bytes[25], 3); // colour type: indexed
}

TEST_F(ImageFiles, APictureInsideAFileLoadsFromItsOffsetAndIdentifyKeepsThePosition)
{
    CImage image(6, 4);
    Paint(image, true);
    gCMemFile file;
    // Ten prefix bytes put the PNG at offset 10 and a trailer follows it, so loading must start at
    // the current position and stop at the picture's end.
    ASSERT_EQ(file.WriteBytes("0123456789", 10), 0);
    ASSERT_EQ(gSaveImageAsType(&file, &image, u"PNG", kParams), 0);
    ASSERT_EQ(file.WriteBytes("trailer", 7), 0);
    ASSERT_EQ(file.Seek(10), 0);

    const int32_t type = gIdentifyImageStream(&file);
    // Identification peeks at the bytes and leaves the position where it was.
    EXPECT_EQ(file.GetPosition(), 10);
    gCFileType png;
    ASSERT_EQ(gFindImageFileType(u"PNG", &png), 0);
    EXPECT_EQ(type, png.id);
    EXPECT_GE(type, kReadableImageTypeBase);
    EXPECT_TRUE(gIsImageStream(&file));
    ASSERT_EQ(file.Seek(0), 0);
    // At offset 0 the text prefix matches no image type, so the answer is 0.
    EXPECT_EQ(gIdentifyImageStream(&file), 0);
    EXPECT_EQ(file.GetPosition(), 0);

    ASSERT_EQ(file.Seek(10), 0);
    CImage back;
    ASSERT_EQ(gLoadImageFromStream(&file, &back, nullptr), 0);
    EXPECT_EQ(Pixels(back), Pixels(image));
}

TEST_F(ImageFiles, StreamAdapterCountsFromItsBase)
{
    gCMemFile file;
    ASSERT_EQ(file.WriteBytes("abcdefghijklmnop", 16), 0);
    ASSERT_EQ(file.Seek(6), 0);
    // The streamer takes the file's position at construction (6) as its base: its size is 16 - 6 =
    // 10, and it reports every position relative to 6.
    CStreamer streamer(&file);
    CStreamer::Status status;
    ASSERT_EQ(streamer.Stat(&status), 0);
    EXPECT_EQ(status.size, 10);
    EXPECT_EQ(status.type, 2);
    EXPECT_EQ(status.mode, 0x40);

    int64_t at = -1;
    // The end lies at file offset 16; -4 gives file offset 12, which the streamer reports as 12 -
    // 6 = 6.
    ASSERT_EQ(streamer.SeekFrom(-4, CStreamer::kSeekEnd, &at), 0);
    EXPECT_EQ(at, 6);
    EXPECT_EQ(file.GetPosition(), 12);
    char got[8] = {};
    uint32_t read = 0;
    ASSERT_EQ(streamer.ReadBytes(got, 8, &read), 0);
    EXPECT_EQ(read, 4u); // only what is left
    EXPECT_EQ(std::string(got, 4), "mnop");
    ASSERT_EQ(streamer.SeekFrom(1, CStreamer::kSeekSet, &at), 0);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(file.GetPosition(), 7);
    ASSERT_EQ(streamer.SeekFrom(2, CStreamer::kSeekCur, &at), 0);
    EXPECT_EQ(at, 3);
    ASSERT_EQ(streamer.SeekFrom(5, 9, &at), 0); // unknown origin: the base
    EXPECT_EQ(at, 0);
    // A position before the base is refused rather than clamped.
    EXPECT_EQ(streamer.SeekFrom(-7, CStreamer::kSeekSet, &at), CStreamer::kSeekInvalid);

    // Growing a memory stream: only beyond its size.
    EXPECT_EQ(streamer.SetSize(4), 22);
    // Growing to 20, counted from base 6, makes the file 26 bytes long.
    EXPECT_EQ(streamer.SetSize(20), 0);
    EXPECT_EQ(file.GetSize(), 26);

    // a and b match in all 16 bytes, while c differs from them only in its last byte.
    const uint8_t a[16] = {1, 2, 3}, b[16] = {1, 2, 3}, c[16] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    EXPECT_TRUE(gIsEqualGUID(a, b));
    EXPECT_FALSE(gIsEqualGUID(a, c));

    // A streamer over no file answers reads and seeks with 0 rather than an error.
    CStreamer none(nullptr);
    EXPECT_EQ(none.ReadBytes(got, 4, &read), 0);
    EXPECT_EQ(none.SeekFrom(0, CStreamer::kSeekEnd, nullptr), 0);
}

TEST_F(ImageFiles, LoadFailuresGiveCodes)
{
    CImage image(4, 4);
    Paint(image, false);
    CImage back;
    gCMemFile text;
    ASSERT_EQ(text.WriteBytes("not a picture at all", 20), 0);
    ASSERT_EQ(text.Rewind(), 0);
    // Data that matches no format is a bad parameter, not an invalid file.
    EXPECT_EQ(gLoadImageFromStream(&text, &back, nullptr), kResultBadParameter);

    for (const char16_t* type : {u"PNG", u"JPG", u"BMP", u"GIF", u"TIFF"}) {
        SCOPED_TRACE(gCString(type).ToUtf8());
        gCMemFile good;
        ASSERT_EQ(gSaveImageAsType(&good, &image, gCString(type), kParams), 0);
        gCMemFile bad;
        // The first 8 bytes of a good file are kept so the format is still recognised. Replacing
        // the rest with 256 bytes of a repeated word gives kResultInvalidFile instead of the code
        // above.
        ASSERT_EQ(bad.WriteBytes(good.block->data, 8), 0);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(bad.WriteUInt32(0xA55AA55Au), 0);
        ASSERT_EQ(bad.Rewind(), 0);
        EXPECT_EQ(gLoadImageFromStream(&bad, &back, nullptr), kResultInvalidFile);
    }
}

// Why a decoder refused a picture (it took too long, needs more memory than a picture may take, is
// too large, could not be read, is damaged) reaches the caller as it is, from a stream and from
// memory: the words the painter is told follow from it.
TEST_F(ImageFiles, ADecodersReasonPassesUpUnchanged)
{
    CImage image(4, 4);
    Paint(image, false);
    gCMemFile file;
    ASSERT_EQ(gSaveImageAsType(&file, &image, gCString(u"TIFF"), kParams), 0);
    // For each refusal code, RefusingImageCodecs is installed as the platform's image codecs for
    // this iteration only.
    for (const int32_t rc : testsupport::kDecodeRefusals) {
        SCOPED_TRACE(rc);
        testsupport::RefusingImageCodecs codecs(rc);
        const platform::ScopedService<platform::ImageCodecs> scope{codecs};
        CImage back;
        ASSERT_EQ(file.Rewind(), 0);
        EXPECT_EQ(gLoadImageFromStream(&file, &back, nullptr), rc);
        // The memory-block path must pass on the same code as the stream path.
        EXPECT_EQ(gLoadImageFromMemBlock(file.block, &back, nullptr), rc);
    }
}

TEST_F(ImageFiles, SaveFailuresGiveCodes)
{
    CImage image(16, 16);
    Paint(image, false);
    gCMemFile file;
    // An unknown type name and an unknown type id are both bad parameters.
    EXPECT_EQ(gSaveImageAsType(&file, &image, u"XYZ", kParams), kResultBadParameter);
    EXPECT_EQ(gSaveImageAsTypeId(&file, &image, 0x7FFF, kParams), kResultBadParameter);
    // A readable-only type has no encoder.
    EXPECT_EQ(gSaveImageById(&file, &image, kReadableImageTypeBase, kParams), kResultReadWriteFailed);
    // None of the failing saves wrote a single byte.
    EXPECT_EQ(file.GetSize(), 0);

    {
        CImNav flat(&image, nullptr); // one colour, so that the pixels are held compressed
        flat.Fill(0xFF102030);
    }
    // The image must really be held compressed, because the saves below are expected to refuse
    // compressed pixels.
    ASSERT_EQ(image.Compress(), 0);
    ASSERT_TRUE(image.IsCompressed());
    EXPECT_EQ(gSaveImageAsType(&file, &image, u"PNG", kParams), kResultBadParameter);
    EXPECT_EQ(gSaveImageAsTypeId(&file, &image, kWritableImageTypeBase, kParams), kResultBadParameter);
    EXPECT_EQ(file.GetSize(), 0);
}

TEST_F(ImageFiles, ChunkOfAnImageCarriesTheEncodedLength)
{
    CImage image(9, 7);
    Paint(image, true);
    gCMemFile file;
    // As the test reads it, the chunk is a 4-byte tag, an int64 size at offset 4, then the encoded
    // picture from offset 12. So the size equals end - 12, and the picture loads from where
    // ReadInt64 leaves the file.
    ASSERT_EQ(gWriteChunkImage(&file, 0x73746E63u, &image, u"PNG"), 0);
    const int64_t end = file.GetPosition();
    EXPECT_EQ(end, file.GetSize());
    ASSERT_EQ(file.Seek(4), 0);
    int64_t size = 0;
    ASSERT_EQ(file.ReadInt64(&size), 0);
    EXPECT_EQ(size, end - 12);
    CImage back;
    ASSERT_EQ(gLoadImageFromStream(&file, &back, nullptr), 0);
    EXPECT_EQ(Pixels(back), Pixels(image));

    gCMemFile failed;
    // A failed encode still leaves a header whose size field reads 0.
    EXPECT_EQ(gWriteChunkImage(&failed, 1, &image, u"nothing"), kResultBadParameter);
    ASSERT_EQ(failed.Seek(4), 0);
    ASSERT_EQ(failed.ReadInt64(&size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(gWriteChunkImage(nullptr, 1, &image, u"PNG"), kResultBadParameter);

    // No pixels: no chunk at all, since a chunk of size 0 would stop every reader of the file.
    CImage empty;
    gCMemFile none;
    // Neither an image without pixels nor a null image adds any byte to the file.
    EXPECT_EQ(gWriteChunkImage(&none, 1, &empty, u"PNG"), kResultBadParameter);
    EXPECT_EQ(gWriteChunkImage(&none, 1, nullptr, u"PNG"), kResultBadParameter);
    EXPECT_EQ(none.GetSize(), 0);
}

} // namespace
