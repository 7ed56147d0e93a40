// What the decoders do for the size an image's header gives: a few bytes must not buy many walks of
// the image (scans of a JPEG, lines of a GIF frame larger than its screen, tiles larger than a TIFF's
// image, run-length codes past a bitmap's rows), nor a decoder memory far beyond the image it gives.
// Measured by the work the decoders count (pixels of rows decoded, once per scan or pass), never by
// time.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/ImageCodecs.h"
#include "tests/support/DecoderWorkFiles.h"

namespace {

using platform::CodecImage;
using platform::ImageCodecs;
using platform::MemoryCodecStream;
using platform::PixelFormat;
using Bytes = std::vector<uint8_t>;
using testsupport::ProgressiveJpeg;

void PutLE(Bytes& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Decoded {
    int32_t rc = -1;
    int32_t width = 0;
    int32_t height = 0;
    int64_t work = 0; // what the decode added to the decoders' work
};

Decoded Decode(const Bytes& file)
{
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    CodecImage out;
    const int64_t before = platform::CodecDecodeWork();
    Decoded d;
    d.rc = ImageCodecs::Get().Decode(in, PixelFormat::kArgb32, out);
    d.work = platform::CodecDecodeWork() - before;
    d.width = out.width;
    d.height = out.height;
    return d;
}

// Every scan of a JPEG walks the whole image, and a scan may be ten bytes: past the most scans a
// decode reads, the image is refused, having been walked no more than that many times.
TEST(DecoderWork, AJpegOfMoreScansThanAnyEncoderWritesIsRefusedUnwalked)
{
    constexpr int w = 96, h = 40;
    const int most = platform::kCodecMostScans;
    struct Case {
        int scans;
        int32_t rc;
    };
    for (const Case c : {Case{1, 0}, Case{10, 0}, Case{most, 0}, Case{most + 1, 17}, Case{1000, 17}}) {
        SCOPED_TRACE(c.scans);
        const Decoded d = Decode(ProgressiveJpeg(w, h, 1, c.scans));
        EXPECT_EQ(d.rc, c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(d.width, w);
            EXPECT_EQ(d.height, h);
            EXPECT_EQ(d.work, int64_t(c.scans) * w * h); // each scan walks every row once
        } else {
            EXPECT_LE(d.work, int64_t(most) * w * h);
        }
    }
}

// A file cut short (its last scan without its end) is the library's warning, not an error: it still
// opens, its missing rows filled, for baseline and progressive files alike.
TEST(DecoderWork, AJpegWithAShortTailStillOpens)
{
    std::vector<uint8_t> px(64 * 48 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 256);
    platform::PixelView view;
    view.width = 64, view.height = 48, view.strideBytes = 64 * 4, view.pixels = px.data();
    MemoryCodecStream encoded;
    const platform::ImageCodecInfo* jpeg = platform::BuiltinImageCodecs::ByDescription("JPEG");
    ASSERT_NE(jpeg, nullptr);
    ASSERT_EQ(ImageCodecs::Get().Encode(encoded, jpeg->clsid, view, platform::EncodeOptions{}), 0);
    Bytes baseline = encoded.bytes;
    baseline.resize(baseline.size() * 2 / 3);
    Bytes progressive = ProgressiveJpeg(64, 48, 1, 5);
    progressive.resize(progressive.size() - 2); // no end marker after the last scan
    const std::pair<const char*, Bytes> files[] = {{"baseline", baseline}, {"progressive", progressive}};
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        const Decoded d = Decode(file);
        EXPECT_EQ(d.rc, 0);
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 48);
    }
}

// A progressive decode keeps two bytes a sample of coefficients beside the image it gives: a CMYK
// one holds twice its image in them, which the decoder does not take on beyond a small spare; a grey
// one of the same size, with a quarter of that, opens.
TEST(DecoderWork, AProgressiveJpegWhoseCoefficientsOutweighItsImageIsRefused)
{
    constexpr int w = 4608, h = 4096;
    EXPECT_EQ(Decode(ProgressiveJpeg(w, h, 4, 2)).rc, platform::kCodecBadData);
    const Decoded grey = Decode(ProgressiveJpeg(w, h, 1, 2));
    EXPECT_EQ(grey.rc, 0);
    EXPECT_EQ(grey.width, w);
}

// A GIF whose first frame is larger than its logical screen: the screen is the size the header
// gives (and a caller pays for), and every line of the frame is decoded, so the frame is refused
// undecoded. A frame within its screen still opens onto it.
TEST(DecoderWork, AGifFrameLargerThanItsScreenIsRefusedUndecoded)
{
    struct Case {
        const char* what;
        int w, h, sw, sh;
        int32_t rc;
        int64_t work;
    };
    const Case cases[] = {
        {"tall frame on a 1 x 1 screen", 1, 3000, 1, 1, 17, 0},
        {"wide frame on a 1 x 1 screen", 3000, 1, 1, 1, 17, 0},
        {"frame one line taller than its screen", 20, 21, 20, 20, 17, 0},
        {"frame within its screen", 4, 4, 8, 8, 0, 16},
        {"frame as large as its screen", 20, 20, 20, 20, 0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(testsupport::GifWithScreen(c.w, c.h, c.sw, c.sh));
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_EQ(d.work, c.work);
        if (c.rc == 0) {
            EXPECT_EQ(d.width, c.sw);
            EXPECT_EQ(d.height, c.sh);
        }
    }
}

// A grey TIFF of w x h held in one uncompressed tile of tw x th, or in one strip when tw is 0, its
// pixels spp samples of the given bits (the samples past the first unspecified extras). Or its one
// strip is the JPEG given.
Bytes Tiff(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint32_t spp = 1, uint32_t bits = 8,
           const Bytes& jpeg = {})
{
    const bool tiled = tw > 0;
    const uint32_t dataBytes =
        jpeg.empty() ? (tiled ? tw : w) * (tiled ? th : h) * spp * bits / 8 : uint32_t(jpeg.size());
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    constexpr uint32_t kData = 0xFFFFFFFF, kExtras = 0xFFFFFFFE; // places filled in below
    const uint32_t compression = jpeg.empty() ? 1 : 7;
    std::vector<Entry> entries = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, bits}, {259, 3, 1, compression},
                                  {262, 3, 1, 1}};
    if (!tiled) entries.push_back({273, 4, 1, kData});
    entries.push_back({277, 3, 1, spp});
    if (!tiled) {
        entries.push_back({278, 4, 1, h});
        entries.push_back({279, 4, 1, dataBytes});
    } else {
        entries.push_back({322, 4, 1, tw});
        entries.push_back({323, 4, 1, th});
        entries.push_back({324, 4, 1, kData});
        entries.push_back({325, 4, 1, dataBytes});
    }
    if (spp > 1) entries.push_back({338, 3, spp - 1, spp > 3 ? kExtras : 0});
    const uint32_t extrasAt = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    const uint32_t dataAt = extrasAt + 2 * spp;
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    PutLE(b, uint32_t(entries.size()), 2);
    for (const Entry& e : entries) {
        PutLE(b, e.tag, 2);
        PutLE(b, e.type, 2);
        PutLE(b, e.count, 4);
        PutLE(b, e.value == kData ? dataAt : e.value == kExtras ? extrasAt : e.value, 4);
    }
    PutLE(b, 0, 4);
    b.resize(dataAt, 0);
    b.resize(b.size() + dataBytes, 0x40);
    std::copy(jpeg.begin(), jpeg.end(), b.begin() + dataAt);
    return b;
}

// A TIFF's strips and tiles are decoded whole: a tile larger than the image, or pixels of more
// samples than any picture has, would cost far more than the size the header gives. A strip held as a
// JPEG of more scans than any encoder writes ends as a JPEG file does.
TEST(DecoderWork, ATiffDecodesNoMoreThanItsImage)
{
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
        int64_t work; // of a decode that opens: the tile's pixels, or the strip's
    };
    const Case cases[] = {
        {"1 x 1 image in a 1024 x 1024 tile", Tiff(1, 1, 1024, 1024), 17, 0},
        {"20 x 20 image in a 48 x 16 tile", Tiff(20, 20, 48, 16), 17, 0},
        {"20 x 20 image in one 32 x 32 tile", Tiff(20, 20, 32, 32), 0, 32 * 32},
        {"strips of eight 16-bit samples", Tiff(4, 4, 0, 0, 8, 16), 0, 4 * 4},
        {"strips of nine 16-bit samples", Tiff(4, 4, 0, 0, 9, 16), 17, 0},
        {"a JPEG strip of 5 scans", Tiff(64, 16, 0, 0, 1, 8, ProgressiveJpeg(64, 16, 1, 5)), 0, 64 * 16},
        {"a JPEG strip of 1000 scans", Tiff(64, 16, 0, 0, 1, 8, ProgressiveJpeg(64, 16, 1, 1000)), 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_EQ(d.work, c.work);
    }
}

// Run-length codes that run past a bitmap's row paint nothing there and cost nothing: the file's
// length no longer buys work beyond the image's pixels.
TEST(DecoderWork, BitmapRunsPastTheRowCostNothing)
{
    constexpr int w = 3, h = 2, runs = 4000;
    Bytes b = {'B', 'M'};
    PutLE(b, 0, 4);
    PutLE(b, 0, 4);
    PutLE(b, 14 + 40 + 8, 4); // pixels after a two-entry palette
    PutLE(b, 40, 4);
    PutLE(b, w, 4);
    PutLE(b, h, 4);
    PutLE(b, 1, 2);
    PutLE(b, 8, 2);
    PutLE(b, 1, 4); // 8-bit run lengths
    for (int i = 0; i < 3; ++i) PutLE(b, 0, 4);
    PutLE(b, 2, 4);
    PutLE(b, 0, 4);
    PutLE(b, 0xFF0000FF, 4);
    PutLE(b, 0xFF00FF00, 4);
    for (int row = 0; row < h; ++row) {
        for (int i = 0; i < runs; ++i) b.insert(b.end(), {255, uint8_t(row)});
        b.insert(b.end(), {0, 0});
    }
    b.insert(b.end(), {0, 1});
    const Decoded d = Decode(b);
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.work, int64_t(w) * h);
}

} // namespace
