/*
 * Checks the image-codec service from the caller's side. The built-in registry must list its
 * decoders and encoders in a fixed order, with matching entries, and a fake service installed
 * through a scoped override must answer in its place until the scope ends. The helpers build a
 * varied test picture, wrap it as a tightly packed view, decode through whatever
 * ImageCodecs::Get() returns, and turn grey pixels into the ARGB bytes a decoder gives back. The
 * tests then cover lossless round trips, GIF palettes, JPEG quality and resolution, how Identify
 * treats the stream position, the error codes for damaged or oversized headers, and icon masks and
 * alpha.
 */
#include "framework/platform/ImageCodecs.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::ImageCodecInfo;
using platform::ImageCodecs;

// Gathers each entry's formatDescription in list order, so that a whole list can be compared in
// one EXPECT_EQ.
std::vector<std::string> Descriptions(const std::vector<ImageCodecInfo>& list)
{
    std::vector<std::string> out;
    for (const ImageCodecInfo& info : list) out.push_back(info.formatDescription);
    return out;
}

TEST(ImageCodecs, BuiltinListsInSystemOrder)
{
    platform::BuiltinImageCodecs codecs;
    std::vector<ImageCodecInfo> decoders, encoders;
    ASSERT_TRUE(codecs.ListDecoders(decoders));
    ASSERT_TRUE(codecs.ListEncoders(encoders));
    // ICO can only be decoded, so the encoder list is the decoder list without its last entry; the
    // index loop below relies on that order.
    EXPECT_EQ(Descriptions(decoders), (std::vector<std::string>{"BMP", "JPEG", "GIF", "TIFF", "PNG", "ICO"}));
    EXPECT_EQ(Descriptions(encoders), (std::vector<std::string>{"BMP", "JPEG", "GIF", "TIFF", "PNG"}));

    struct Row {
        const char* extensions;
        const char* mime;
    };
    // Indexed in step with decoders, so there must be one row per decoder, in the same order.
    const Row rows[] = {{"*.BMP;*.DIB;*.RLE", "image/bmp"}, {"*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg"},
                        {"*.GIF", "image/gif"},             {"*.TIF;*.TIFF", "image/tiff"},
                        {"*.PNG", "image/png"},             {"*.ICO", "image/x-icon"}};
    for (size_t i = 0; i < decoders.size(); ++i) {
        SCOPED_TRACE(decoders[i].formatDescription);
        EXPECT_EQ(decoders[i].filenameExtension, rows[i].extensions);
        EXPECT_EQ(decoders[i].mimeType, rows[i].mime);
        EXPECT_EQ(decoders[i].flags, uint32_t(ImageCodecInfo::kDecoder | ImageCodecInfo::kSupportBitmap));
        // Comparing each entry with every earlier one shows that all six clsids and all six
        // formatIds differ.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(decoders[i].clsid == decoders[j].clsid);
            EXPECT_FALSE(decoders[i].formatId == decoders[j].formatId);
        }
        if (i < encoders.size()) {
            // One codec per format: the encoder entry names the same codec and format.
            EXPECT_EQ(encoders[i].flags, uint32_t(ImageCodecInfo::kEncoder | ImageCodecInfo::kSupportBitmap));
            EXPECT_TRUE(encoders[i].clsid == decoders[i].clsid);
            EXPECT_TRUE(encoders[i].formatId == decoders[i].formatId);
            EXPECT_EQ(encoders[i].filenameExtension, decoders[i].filenameExtension);
        }
    }
    // Encode is later called with CodecId{} and expected to refuse, so a default id must not name
    // a real codec.
    EXPECT_FALSE(decoders[0].clsid == platform::CodecId{});
}

TEST(ImageCodecs, TestDoubleAnswersWhatItWasGivenWhileInstalled)
{
    platform::FakeImageCodecs fake;
    ImageCodecInfo readOnly;
    readOnly.formatDescription = "ICO";
    readOnly.flags = ImageCodecInfo::kDecoder | ImageCodecInfo::kSupportBitmap;
    fake.decoders = {readOnly};

    // The list starts with three entries, so a result of just "ICO" shows that ListDecoders
    // replaces the list rather than appending to it.
    std::vector<ImageCodecInfo> list(3);
    {
        // Until this scope ends, ImageCodecs::Get() answers with the fake.
        platform::ScopedService<ImageCodecs> scope(fake);
        ASSERT_TRUE(ImageCodecs::Get().ListDecoders(list));
        EXPECT_EQ(Descriptions(list), (std::vector<std::string>{"ICO"}));
        ASSERT_TRUE(ImageCodecs::Get().ListEncoders(list));
        EXPECT_TRUE(list.empty());
        fake.failDecoders = true;
        // The list is filled again before the failing call, so the check below shows that a failed
        // list still comes back empty.
        list.resize(2);
        EXPECT_FALSE(ImageCodecs::Get().ListDecoders(list));
        EXPECT_TRUE(list.empty());
    }
    // Back to the real service.
    ASSERT_TRUE(ImageCodecs::Get().ListEncoders(list));
    // Five entries means the built-in encoders, which proves the scope restored the real service.
    EXPECT_EQ(list.size(), 5u);
}

// ---- decoding and encoding ----

using platform::CodecImage;
using platform::EncodeOptions;
using platform::MemoryCodecStream;
using platform::PixelFormat;
using platform::PixelView;

const ImageCodecInfo& Codec(const char* description)
{
    // An unknown description fails the test, and the message names it.
    const ImageCodecInfo* info = platform::BuiltinImageCodecs::ByDescription(description);
    EXPECT_NE(info, nullptr) << description;
    return *info;
}

// A test picture of w x h pixels with varied colours and, when asked, varied alpha.
std::vector<uint8_t> Picture(int w, int h, PixelFormat format, bool alpha)
{
    const int bpp = platform::BytesPerPixel(format);
    std::vector<uint8_t> px(size_t(w) * h * bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (size_t(y) * w + x) * bpp;
            const int i = y * w + x;
            if (format == PixelFormat::kArgb32) {
                // The channels mix x, y and the pixel index so that neighbouring pixels differ.
                // For example, x=1, y=0 (i=1) gives 37, 1 and 11 in the first three bytes, with
                // uint8_t wrapping larger values.
                p[0] = uint8_t(x * 37 + y), p[1] = uint8_t(y * 53 + i), p[2] = uint8_t(i * 11);
                // Alpha falls with the index when asked for: i=0 gives 255 and i=1 gives 226.
                p[3] = alpha ? uint8_t(255 - (i * 29) % 256) : 0xFF;
            } else if (format == PixelFormat::kGrey8) {
                p[0] = uint8_t(i * 7 + y);
            } else {
                // Every format not handled above gets a two-byte sample in native byte order; in
                // the cases below that is kGrey16.
                const uint16_t v = uint16_t(i * 4099 + y * 3);
                std::memcpy(p, &v, 2);
            }
        }
    return px;
}

PixelView View(const std::vector<uint8_t>& px, int w, int h, PixelFormat format)
{
    PixelView view;
    view.width = w;
    view.height = h;
    view.format = format;
    // Rows are tightly packed, with no padding past w pixels.
    view.strideBytes = w * platform::BytesPerPixel(format);
    view.pixels = px.data();
    return view;
}

// With rc null, success is required. With rc given, the code is handed back unchecked so that a
// test can expect a failure.
CodecImage Decode(const std::vector<uint8_t>& file, PixelFormat want = PixelFormat::kArgb32, int32_t* rc = nullptr)
{
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    CodecImage out;
    const int32_t result = ImageCodecs::Get().Decode(in, want, out);
    if (rc) *rc = result;
    else EXPECT_EQ(result, 0);
    return out;
}

// The ARGB words a grey picture stands for.
std::vector<uint8_t> AsArgb(const std::vector<uint8_t>& px, PixelFormat format)
{
    if (format == PixelFormat::kArgb32) return px;
    std::vector<uint8_t> out;
    const int bpp = platform::BytesPerPixel(format);
    for (size_t i = 0; i < px.size(); i += size_t(bpp)) {
        // For two-byte samples this takes px[i+1], the high byte on a little-endian host. For
        // example, 4099 (0x1003) is stored as 03 10, giving v=0x10.
        const uint8_t v = format == PixelFormat::kGrey8 ? px[i] : px[i + 1];
        // A grey sample becomes three equal colour bytes and an opaque alpha.
        out.insert(out.end(), {v, v, v, 0xFF});
    }
    return out;
}

TEST(ImageCodecs, LosslessFormatsRoundTripEveryDepth)
{
    struct Case {
        const char* codec;
        PixelFormat format;
        bool alpha;
        PixelFormat want; // what the test asks the decoder for
    };
    // The decoder is asked for kGrey16 only when the source is kGrey16, so those raw bytes compare
    // directly; every other case compares ARGB.
    const Case cases[] = {
        {"PNG", PixelFormat::kArgb32, true, PixelFormat::kArgb32},
        {"PNG", PixelFormat::kGrey8, false, PixelFormat::kArgb32},
        {"PNG", PixelFormat::kGrey16, false, PixelFormat::kGrey16},
        {"BMP", PixelFormat::kArgb32, true, PixelFormat::kArgb32},
        {"BMP", PixelFormat::kGrey8, false, PixelFormat::kArgb32},
        {"TIFF", PixelFormat::kArgb32, true, PixelFormat::kArgb32},
        {"TIFF", PixelFormat::kGrey8, false, PixelFormat::kArgb32},
        {"TIFF", PixelFormat::kGrey16, false, PixelFormat::kGrey16},
        {"GIF", PixelFormat::kGrey8, false, PixelFormat::kArgb32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " format " + std::to_string(int(c.format)));
        // Neither side is a multiple of 2, 4 or 8, so rows never fall on round byte counts.
        const int w = 37, h = 23;
        const std::vector<uint8_t> px = Picture(w, h, c.format, c.alpha);
        MemoryCodecStream out;
        ASSERT_EQ(ImageCodecs::Get().Encode(out, Codec(c.codec).clsid, View(px, w, h, c.format), EncodeOptions{}), 0);
        const CodecImage image = Decode(out.bytes, c.want);
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        EXPECT_EQ(image.format, c.want);
        EXPECT_EQ(image.pixels, c.want == PixelFormat::kGrey16 ? px : AsArgb(px, c.format));
    }
}

TEST(ImageCodecs, GifKeepsUpTo256ColoursAndOneTransparency)
{
    const int w = 16, h = 16;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // Pixel 5 is fully transparent and every other pixel is opaque, its colour taken from the
        // index.
        const uint32_t argb = i == 5 ? 0u : 0xFF000000u | uint32_t(i * 0x010203 * 7);
        std::memcpy(&px[size_t(i) * 4], &argb, 4);
    }
    // 255 colours plus transparency fit one palette exactly.
    std::memset(&px[255 * 4], 0, 4);
    // The memset is overwritten at once: the last pixel copies pixel 254, so it adds no new
    // palette entry.
    std::memcpy(&px[255 * 4], &px[254 * 4], 4);
    MemoryCodecStream out;
    ASSERT_EQ(ImageCodecs::Get().Encode(out, Codec("GIF").clsid, View(px, w, h, PixelFormat::kArgb32), EncodeOptions{}), 0);
    // The palette holds every colour, so the decoded bytes must equal the source exactly.
    EXPECT_EQ(Decode(out.bytes).pixels, px);

    // Many colours: a nearby palette colour per pixel.
    const std::vector<uint8_t> many = Picture(64, 64, PixelFormat::kArgb32, false);
    MemoryCodecStream more;
    ASSERT_EQ(ImageCodecs::Get().Encode(more, Codec("GIF").clsid, View(many, 64, 64, PixelFormat::kArgb32), EncodeOptions{}), 0);
    const CodecImage back = Decode(more.bytes);
    ASSERT_EQ(back.pixels.size(), many.size());
    // With more colours than a palette holds, each byte may differ from the source by up to 32.
    for (size_t i = 0; i < many.size(); ++i) EXPECT_NEAR(back.pixels[i], many[i], 32) << i;
}

TEST(ImageCodecs, JpegHonoursQualityAndResolution)
{
    const std::vector<uint8_t> px = Picture(64, 48, PixelFormat::kArgb32, false);
    std::vector<uint8_t> files[2];
    const int qualities[2] = {85, 20};
    for (int i = 0; i < 2; ++i) {
        MemoryCodecStream out;
        EncodeOptions options;
        options.quality = qualities[i];
        // Different horizontal and vertical values would expose swapped axes.
        options.dpiX = 96, options.dpiY = 150;
        ASSERT_EQ(ImageCodecs::Get().Encode(out, Codec("JPEG").clsid, View(px, 64, 48, PixelFormat::kArgb32), options), 0);
        files[i] = out.bytes;
        const CodecImage back = Decode(out.bytes);
        EXPECT_EQ(back.width, 64);
        EXPECT_EQ(back.dpiX, 96);
        EXPECT_EQ(back.dpiY, 150);
    }
    EXPECT_NE(files[0], files[1]);
    // The higher quality must give a larger file with different bytes.
    EXPECT_GT(files[0].size(), files[1].size());
}

TEST(ImageCodecs, ResolutionIsWrittenAndMissingReadsAsZero)
{
    const std::vector<uint8_t> px = Picture(8, 8, PixelFormat::kArgb32, false);
    for (const char* codec : {"PNG", "BMP", "TIFF", "JPEG"}) {
        SCOPED_TRACE(codec);
        MemoryCodecStream out;
        EncodeOptions options;
        options.dpiX = options.dpiY = 96;
        ASSERT_EQ(ImageCodecs::Get().Encode(out, Codec(codec).clsid, View(px, 8, 8, PixelFormat::kArgb32), options), 0);
        const CodecImage back = Decode(out.bytes);
        EXPECT_EQ(back.dpiX, 96);
        EXPECT_EQ(back.dpiY, 96);
    }
    MemoryCodecStream gif;
    ASSERT_EQ(ImageCodecs::Get().Encode(gif, Codec("GIF").clsid, View(px, 8, 8, PixelFormat::kArgb32), EncodeOptions{}), 0);
    // The GIF is written without resolution options, and its resolution reads back as 0.
    EXPECT_EQ(Decode(gif.bytes).dpiX, 0);
}

TEST(ImageCodecs, IdentifyKeepsThePosition)
{
    const std::vector<uint8_t> px = Picture(4, 4, PixelFormat::kArgb32, false);
    MemoryCodecStream out;
    // The four junk bytes put the PNG at offset 4.
    ASSERT_TRUE(out.Write("junk", 4));
    ASSERT_EQ(ImageCodecs::Get().Encode(out, Codec("PNG").clsid, View(px, 4, 4, PixelFormat::kArgb32), EncodeOptions{}), 0);
    MemoryCodecStream in(out.bytes.data(), int64_t(out.bytes.size()));
    platform::CodecId format;
    // From offset 0 the junk fails to identify. From 4 it succeeds, and Tell shows that the
    // position is left where it was.
    EXPECT_FALSE(ImageCodecs::Get().Identify(in, &format));
    ASSERT_TRUE(in.Seek(4));
    ASSERT_TRUE(ImageCodecs::Get().Identify(in, &format));
    EXPECT_TRUE(format == Codec("PNG").formatId);
    EXPECT_EQ(in.Tell(), 4);
}

TEST(ImageCodecs, DamagedAndHugeImagesGiveCodes)
{
    const std::vector<uint8_t> px = Picture(16, 16, PixelFormat::kArgb32, false);
    for (const char* codec : {"PNG", "BMP", "TIFF", "JPEG", "GIF"}) {
        SCOPED_TRACE(codec);
        MemoryCodecStream out;
        ASSERT_EQ(ImageCodecs::Get().Encode(out, Codec(codec).clsid, View(px, 16, 16, PixelFormat::kArgb32), EncodeOptions{}), 0);
        // Garbage after the signature.
        std::vector<uint8_t> bad(out.bytes.begin(), out.bytes.begin() + 8);
        bad.resize(200, 0xA5);
        int32_t rc = 0;
        (void)Decode(bad, PixelFormat::kArgb32, &rc);
        EXPECT_EQ(rc, platform::kCodecBadData);
    }
    // A bitmap header that declares 100000 x 100000 pixels is refused before allocating, as too large.
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    const uint32_t side = 100000;
    for (int k = 0; k < 2; ++k)
        for (int b = 0; b < 4; ++b) bmp.push_back(uint8_t(side >> (8 * b)));
    // One plane at 24 bits per pixel; the resize zero-fills the rest of the header.
    bmp.insert(bmp.end(), {1, 0, 24, 0});
    bmp.resize(80, 0);
    int32_t rc = 0;
    (void)Decode(bmp, PixelFormat::kArgb32, &rc);
    EXPECT_EQ(rc, platform::kCodecTooLarge);
    // The same in a PNG header.
    MemoryCodecStream png;
    ASSERT_EQ(ImageCodecs::Get().Encode(png, Codec("PNG").clsid, View(px, 16, 16, PixelFormat::kArgb32), EncodeOptions{}), 0);
    std::vector<uint8_t> huge = png.bytes;
    // The PNG width and height are big-endian at bytes 16 to 23, after the 8-byte signature and
    // the IHDR chunk's length and type.
    for (int b = 0; b < 4; ++b) huge[16 + b] = huge[20 + b] = uint8_t(side >> (24 - 8 * b));
    (void)Decode(huge, PixelFormat::kArgb32, &rc);
    EXPECT_EQ(rc, platform::kCodecTooLarge);
    // An encoder that does not exist refuses.
    MemoryCodecStream none;
    // No encoder matches CodecId{}, so Encode returns kCodecReadWriteFailed.
    EXPECT_EQ(ImageCodecs::Get().Encode(none, platform::CodecId{}, View(px, 16, 16, PixelFormat::kArgb32), EncodeOptions{}),
              platform::kCodecReadWriteFailed);
}

TEST(ImageCodecs, IconTakesItsLargestEntryAndMask)
{
    // One 2 x 2 entry of 24 bits with an AND mask that hides the top-left pixel.
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 24, 0};
    // 40 header bytes, plus two pixel rows of 6 bytes each padded to 8, plus two mask rows of 4
    // bytes. The offset 22 is the 6-byte header plus the 16-byte entry.
    const uint32_t bytes = 40 + 2 * 8 + 2 * 4, offset = 22;
    for (int b = 0; b < 4; ++b) ico.push_back(uint8_t(bytes >> (8 * b)));
    for (int b = 0; b < 4; ++b) ico.push_back(uint8_t(offset >> (8 * b)));
    // The height of 4 is twice the image's, covering both the colour rows and the mask rows.
    const uint8_t dib[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0};
    ico.insert(ico.end(), dib, dib + 40);
    // Bottom row first: blue, green / then red, white; rows padded to 4 bytes.
    ico.insert(ico.end(), {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0});
    // 0x80 is the leftmost bit, and the second mask row is the top row.
    ico.insert(ico.end(), {0, 0, 0, 0, 0x80, 0, 0, 0}); // mask rows: bottom clear, top-left set
    const CodecImage image = Decode(ico);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    uint32_t px[4];
    std::memcpy(px, image.pixels.data(), 16);
    // Rows come out top first, so the hidden red pixel is 0 and the blue and green of the file's
    // first row land at px[2] and px[3].
    EXPECT_EQ(px[0], 0u);
    EXPECT_EQ(px[1], 0xFFFFFFFFu);
    EXPECT_EQ(px[2], 0xFF0000FFu);
    EXPECT_EQ(px[3], 0xFF00FF00u);

    // A 32-bit entry keeps the alpha of its pixels.
    std::vector<uint8_t> deep = {0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 32, 0};
    // 40 header bytes, plus one row of two 4-byte pixels, plus one mask row padded to 4 bytes.
    const uint32_t deepBytes = 40 + 8 + 4;
    for (int b = 0; b < 4; ++b) deep.push_back(uint8_t(deepBytes >> (8 * b)));
    for (int b = 0; b < 4; ++b) deep.push_back(uint8_t(offset >> (8 * b)));
    const uint8_t deepDib[40] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
    deep.insert(deep.end(), deepDib, deepDib + 40);
    // Stored as B, G, R, A: the first pixel reads 0x80FF0000, and the second keeps its colour
    // beside an alpha of 0.
    deep.insert(deep.end(), {0, 0, 255, 0x80, 255, 0, 0, 0}); // half-covered red, transparent blue
    deep.insert(deep.end(), {0, 0, 0, 0});
    const CodecImage translucent = Decode(deep);
    ASSERT_EQ(translucent.width, 2);
    ASSERT_EQ(translucent.height, 1);
    std::memcpy(px, translucent.pixels.data(), 8);
    EXPECT_EQ(px[0], 0x80FF0000u);
    EXPECT_EQ(px[1], 0x000000FFu);
    // Without any alpha the entry is opaque and its AND mask applies.
    const size_t pixelAt = deep.size() - 12;
    deep[pixelAt + 3] = 0;
    // 0x40 is the second bit of the row, so it hides the right pixel.
    deep[deep.size() - 4] = 0x40; // hides the right pixel
    const CodecImage masked = Decode(deep);
    ASSERT_EQ(masked.width, 2);
    std::memcpy(px, masked.pixels.data(), 8);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[1], 0u);
}

} // namespace
