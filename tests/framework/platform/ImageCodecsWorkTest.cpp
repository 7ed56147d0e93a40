// What the decoders do for the size an image's header gives: a few bytes must not buy many walks of
// the image (scans of a JPEG, lines of a GIF frame larger than its screen, tiles larger than a TIFF's
// image, run-length codes past a bitmap's rows), nor a decoder memory far beyond the image it gives.
// Measured by the work the decoders count (pixels of rows decoded, once per scan or pass), never by
// time.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/ImageCodecsInternal.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/PngHeader.h"

namespace {

using platform::CodecImage;
using platform::ImageCodecs;
using platform::MemoryCodecStream;
using platform::PixelFormat;
using testsupport::GreyPng;
using testsupport::ProgressiveJpeg;
using testsupport::PutLE;
using testsupport::Tiff;
using testsupport::TiffEntry;
using testsupport::TiffOf;
using testsupport::kTiffData;
using Bytes = std::vector<uint8_t>;

// A memory stream that notes the furthest byte read and how many bytes were read.
class ReadMark : public MemoryCodecStream {
public:
    using MemoryCodecStream::MemoryCodecStream;
    int64_t Read(void* destination, int64_t n) override
    {
        const int64_t got = MemoryCodecStream::Read(destination, n);
        furthest = std::max(furthest, Tell());
        bytesRead += std::max<int64_t>(got, 0);
        return got;
    }
    int64_t furthest = 0;
    int64_t bytesRead = 0;
};

struct Decoded {
    int32_t rc = -1;
    int32_t width = 0;
    int32_t height = 0;
    int64_t work = 0;     // what the decode added to the decoders' work
    int64_t asked = 0;    // the work it asked the budgets for, granted or not
    int64_t furthest = 0; // the furthest byte of the file it read
    int64_t bytesRead = 0;
    std::vector<uint8_t> pixels;
};

Decoded Decode(const Bytes& file)
{
    ReadMark in(file.data(), int64_t(file.size()));
    CodecImage out;
    const int64_t before = platform::CodecDecodeWork();
    const int64_t askedBefore = platform::DecodeWorkAsked();
    Decoded d;
    d.rc = ImageCodecs::Get().Decode(in, PixelFormat::kArgb32, out);
    d.work = platform::CodecDecodeWork() - before;
    d.asked = platform::DecodeWorkAsked() - askedBefore;
    d.furthest = in.furthest;
    d.bytesRead = in.bytesRead;
    d.width = out.width;
    d.height = out.height;
    d.pixels = out.pixels;
    return d;
}

// Every scan of a JPEG walks the whole image, and a scan may be ten bytes: past 100 scans (more than
// any encoder writes) the image is refused, having been walked no more than that many times.
TEST(DecoderWork, AJpegOfMoreScansThanAnyEncoderWritesIsRefusedUnwalked)
{
    constexpr int w = 96, h = 40;
    struct Case {
        int scans;
        int32_t rc;
    };
    for (const Case c : {Case{1, 0}, Case{10, 0}, Case{100, 0}, Case{101, 17}, Case{1000, 17}}) {
        SCOPED_TRACE(c.scans);
        const Decoded d = Decode(ProgressiveJpeg(w, h, 1, c.scans));
        EXPECT_EQ(d.rc, c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(d.width, w);
            EXPECT_EQ(d.height, h);
            EXPECT_EQ(d.work, int64_t(c.scans) * w * h); // each scan walks every row once
        } else {
            EXPECT_LE(d.work, int64_t(100) * w * h);
        }
    }
}

// Arithmetic coding walks every scan in full, empty ones included, and real files do not use it: it
// is refused before anything is walked. The same file with Huffman coding opens.
TEST(DecoderWork, AnArithmeticCodedJpegIsRefusedUnwalked)
{
    constexpr int w = 64, h = 32;
    struct Case {
        const char* what;
        uint8_t frame;
        int scans;
        int32_t rc;
    };
    const Case cases[] = {{"progressive, arithmetic", 0xCA, 20, 17},
                          {"sequential, arithmetic", 0xC9, 1, 17},
                          {"progressive, Huffman", 0xC2, 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(ProgressiveJpeg(w, h, 1, c.scans, c.frame));
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_EQ(d.work, c.rc == 0 ? int64_t(c.scans) * w * h : 0);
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

// A progressive decode keeps every coefficient of the image (two bytes a sample) until its last scan
// is in: the decoder's memory bound covers them for any image within the pixel limit, so a CMYK one
// (twice its image in coefficients) opens like a grey one. An image beyond the limit is refused as
// too large, which a caller tells apart from damage.
TEST(DecoderWork, AProgressiveJpegWithinThePixelLimitOpensWhateverItsCoefficients)
{
    constexpr int w = 4608, h = 4096;
    for (int components : {4, 1}) {
        SCOPED_TRACE(components);
        const Decoded d = Decode(ProgressiveJpeg(w, h, components, 2));
        EXPECT_EQ(d.rc, 0);
        EXPECT_EQ(d.width, w);
    }
    const Bytes huge = ProgressiveJpeg(65000, 2100, 3, 2); // 136.5 megapixels
    EXPECT_EQ(Decode(huge).rc, platform::kCodecTooLarge);
    MemoryCodecStream in(huge.data(), int64_t(huge.size()));
    int32_t rw = 0, rh = 0;
    EXPECT_EQ(ImageCodecs::Get().ReadSize(in, &rw, &rh), 0);
    EXPECT_EQ(int64_t(rw) * rh, int64_t(65000) * 2100);
}

// The coefficients a decode of several scans keeps, worked out by hand: 8 x 8 blocks of 64 two-byte
// coefficients per component, each component's rows and columns of blocks rounded up to whole units
// of its sampling.
TEST(DecoderWork, TheJpegMemoryBoundCountsEveryComponentsBlocks)
{
    using platform::codecs::JpegSampling;
    struct Case {
        const char* what;
        int64_t w, h;
        std::vector<JpegSampling> sampling;
        int64_t blocks;
    };
    const Case cases[] = {
        // 13 x 7 blocks, rounded to 14 x 8 for the first component (2 x 2); 7 x 4 for each other.
        {"100 x 50, 4:2:0", 100, 50, {{2, 2}, {1, 1}, {1, 1}}, 14 * 8 + 7 * 4 * 2},
        {"100 x 50, 4:4:4", 100, 50, {{1, 1}, {1, 1}, {1, 1}}, 13 * 7 * 3},
        {"36 megapixels, 4:4:4", 7360, 4912, {{1, 1}, {1, 1}, {1, 1}}, 920 * 614 * 3},
        {"20 megapixels, CMYK", 5472, 3648, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 684 * 456 * 4},
        {"1 x 1 grey", 1, 1, {{1, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::codecs::JpegCoefficientBytes(c.w, c.h, c.sampling), c.blocks * 128);
    }
}

// A GIF whose first frame is larger than its logical screen: the screen is the size the header
// gives (and a caller pays for), and every line of the frame is decoded, so the frame is refused
// undecoded. A frame within its screen still opens onto it.
TEST(DecoderWork, AGifFrameLargerThanItsScreenIsRefusedUndecoded)
{
    const platform::ImageCodecInfo* gifCodec = platform::BuiltinImageCodecs::ByDescription("GIF");
    ASSERT_NE(gifCodec, nullptr);
    // A GIF of w x h with its screen given as sw x sh.
    const auto gif = [&](int w, int h, int sw, int sh) {
        std::vector<uint8_t> px(size_t(w) * h, 0x80);
        platform::PixelView view;
        view.width = w, view.height = h, view.strideBytes = w, view.format = PixelFormat::kGrey8, view.pixels = px.data();
        MemoryCodecStream out;
        EXPECT_EQ(ImageCodecs::Get().Encode(out, gifCodec->clsid, view, platform::EncodeOptions{}), 0);
        Bytes b = out.bytes;
        b[6] = uint8_t(sw), b[7] = uint8_t(sw >> 8), b[8] = uint8_t(sh), b[9] = uint8_t(sh >> 8);
        return b;
    };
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
        const Decoded d = Decode(gif(c.w, c.h, c.sw, c.sh));
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_EQ(d.work, c.work);
        if (c.rc == 0) {
            EXPECT_EQ(d.width, c.sw);
            EXPECT_EQ(d.height, c.sh);
        }
    }
}

// A TIFF's strips and tiles are decoded whole, each charged before it is read (its pixels and its
// bytes): a tile larger than its image is sound and costs its pixels, a tile grid far beyond its image
// is stopped by the budget before anything is decoded. Pixels of more samples than any picture has
// are refused; a strip held as a JPEG is walked once for each of its scans, and one of more scans
// than any encoder writes, or arithmetic-coded, ends as a JPEG file does. Codecs painters' files do
// not use are refused unread.
TEST(DecoderWork, ATiffChargesTheTilesAndStripsItDecodes)
{
    const auto jpegStrip = [](int scans, uint8_t frame = 0xC2) {
        return Tiff(64, 16, 0, 0, 1, 8, ProgressiveJpeg(64, 16, 1, scans, frame));
    };
    const auto jpegBytes = [](int scans) { return int64_t(ProgressiveJpeg(64, 16, 1, scans).size()); };
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
        int64_t work; // pixels walked and bytes read (a refused strip's bytes are read to refuse it)
    };
    const Case cases[] = {
        {"100 x 100 image in a 256 x 256 tile", Tiff(100, 100, 256, 256), 0, 2 * 256 * 256},
        {"200 x 120 image in a 256 x 256 tile", Tiff(200, 120, 256, 256), 0, 2 * 256 * 256},
        {"1 x 1 image in a 1024 x 1024 tile", Tiff(1, 1, 1024, 1024), 0, 2 * 1024 * 1024},
        {"20 x 12 image in a 32 x 32 tile", Tiff(20, 12, 32, 32), 0, 2 * 32 * 32},
        {"1 x 1 image in a 65536 x 65536 tile", Tiff(1, 1, 65536, 65536, 1, 8, Bytes(64, 0x40), 1), 17, 64},
        {"strips of eight 16-bit samples", Tiff(4, 4, 0, 0, 8, 16), 0, 4 * 4 + 4 * 4 * 16},
        {"strips of nine 16-bit samples", Tiff(4, 4, 0, 0, 9, 16), 17, 0},
        {"a JPEG strip of 5 scans", jpegStrip(5), 0, 5 * 64 * 16 + jpegBytes(5)},
        {"a JPEG strip of 99 scans", jpegStrip(99), 0, 99 * 64 * 16 + jpegBytes(99)},
        {"a JPEG strip of 101 scans", jpegStrip(101), 17, jpegBytes(101)},
        {"an arithmetic-coded JPEG strip", jpegStrip(5, 0xCA), 17, jpegBytes(5)},
        {"a JBIG strip naming a 2^18 x 2^21 plane", testsupport::JbigTiff(), 17, 0},
        {"a CCITT strip", Tiff(8, 8, 0, 0, 1, 1, Bytes(16, 0), 4), 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_EQ(d.work, c.work);
    }
}

// Strips may share their bytes: a file of a thousand one-row strips that all name the same 4 KB (each
// strip's raw row) is charged for every time libtiff reads them, and a caller's budget stops it.
TEST(DecoderWork, StripsSharingTheirBytesAreChargedForEachRead)
{
    constexpr uint32_t rows = 1000, bytes = 4096, width = bytes;
    Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint32_t entries = 9, offsetsAt = 8 + 2 + 12 * entries + 4, countsAt = offsetsAt + 4 * rows;
    const uint32_t dataAt = countsAt + 4 * rows;
    PutLE(file, entries, 2);
    const uint32_t tags[entries][4] = {{256, 4, 1, width},  {257, 4, 1, rows},  {258, 3, 1, 8},
                                       {259, 3, 1, 1},      {262, 3, 1, 1},     {273, 4, rows, offsetsAt},
                                       {277, 3, 1, 1},      {278, 4, 1, 1},     {279, 4, rows, countsAt}};
    for (const auto& t : tags) PutLE(file, t[0], 2), PutLE(file, t[1], 2), PutLE(file, t[2], 4), PutLE(file, t[3], 4);
    PutLE(file, 0, 4);
    for (uint32_t i = 0; i < rows; ++i) PutLE(file, dataAt, 4);
    for (uint32_t i = 0; i < rows; ++i) PutLE(file, bytes, 4);
    file.resize(dataAt + bytes, 0x40);
    const Decoded free = Decode(file);
    EXPECT_EQ(free.rc, 0);
    EXPECT_EQ(free.work, int64_t(rows) * (width + bytes));
    const platform::DecodeBudget budget(int64_t(100) * (width + bytes));
    const Decoded d = Decode(file);
    EXPECT_EQ(d.rc, 17);
    EXPECT_LE(d.work, int64_t(100) * (width + bytes));
}

// A 1 x 1 image in one 1024 x 1024 tile costs the tile: a caller's budget of less refuses it, one of
// the tile opens it.
TEST(DecoderWork, ACallersBudgetBoundsATileGrid)
{
    const Bytes file = Tiff(1, 1, 1024, 1024);
    constexpr int64_t tile = 2 * 1024 * 1024; // its pixels and its bytes
    for (const int64_t budget : {tile - 1, tile}) {
        SCOPED_TRACE(budget);
        const platform::DecodeBudget open(budget);
        EXPECT_EQ(Decode(file).rc, budget == tile ? 0 : 17);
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
    EXPECT_EQ(d.asked, int64_t(w) * h);
}

// A decoder whose budget is spent stops there: it asks for no more than the budget and one band of
// rows beyond it, and reads no further into its file than the rows it was granted need. Counting only
// the work granted would not see a decoder that notes its budget spent and walks on to the end.
TEST(DecoderWork, ADecoderStopsWhereItsBudgetIsSpent)
{
    const auto encoded = [](const char* format, int w, int h) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        uint32_t x = 12345;
        for (uint8_t& v : px) v = uint8_t((x = x * 1103515245u + 12345u) >> 24); // noise: nothing compresses
        platform::PixelView view;
        view.width = w, view.height = h, view.strideBytes = w * 4, view.pixels = px.data();
        MemoryCodecStream out;
        EXPECT_EQ(ImageCodecs::Get().Encode(out, platform::BuiltinImageCodecs::ByDescription(format)->clsid, view,
                                            platform::EncodeOptions{}),
                  0);
        return out.bytes;
    };
    struct Case {
        const char* what;
        Bytes file;
        int64_t budget;
        int64_t band;       // the work of the most rows a decoder charges at once
        bool readsInOrder;  // its rows are read from the file as they are decoded, so what it read shows where it stopped
    };
    const Case cases[] = {
        {"20-megapixel CMYK progressive JPEG", ProgressiveJpeg(5472, 3648, 4, 2), 1000000, 5472 * 16, false},
        {"JPEG", encoded("JPEG", 1024, 768), 1024 * 64, 1024 * 16, true},
        {"PNG", encoded("PNG", 1024, 768), 1024 * 64, 1024, true},
        {"TIFF", encoded("TIFF", 1024, 768), 1024 * 64, 1024 * 8 + 1024 * 8 * 4, true},
        {"GIF", encoded("GIF", 1024, 768), 1024 * 64, 1024, true},
        {"BMP", encoded("BMP", 1024, 768), 1024 * 64, 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded whole = Decode(c.file);
        ASSERT_EQ(whole.rc, 0);
        ASSERT_GT(whole.work, 10 * c.budget);
        const platform::DecodeBudget budget(c.budget);
        const Decoded d = Decode(c.file);
        EXPECT_EQ(d.rc, platform::kCodecBadData);
        EXPECT_EQ(budget.AskedPastSpent(), 0);
        EXPECT_LE(d.asked, c.budget + c.band);
        if (c.readsInOrder) {
            EXPECT_LT(d.bytesRead, int64_t(c.file.size()) / 4);
        }
    }
}

// A JPEG frame in a TIFF strip or tile that is larger than the strip or tile it codes is damage:
// libtiff would decode every scan of the whole frame before it took the strip's rows. It is refused
// having walked nothing; a frame padded to whole 16-pixel blocks is sound and opens.
TEST(DecoderWork, AJpegFrameLargerThanItsStripIsRefusedUnwalked)
{
    // A w x h TIFF of strips of rowsPerStrip rows, every strip but the last of an empty baseline
    // frame of its size, the last the frame given.
    const auto tiff = [](uint32_t w, uint32_t h, uint32_t rowsPerStrip, const Bytes& last) {
        const uint32_t strips = (h + rowsPerStrip - 1) / rowsPerStrip;
        Bytes data, offsets, counts;
        const uint32_t tableBytes = strips > 1 ? 8 * strips : 0;
        for (uint32_t i = 0; i < strips; ++i) {
            const Bytes strip = i + 1 < strips ? ProgressiveJpeg(int(w), int(rowsPerStrip), 1, 1, 0xC0) : last;
            PutLE(offsets, uint32_t(data.size()), 4);
            PutLE(counts, uint32_t(strip.size()), 4);
            data.insert(data.end(), strip.begin(), strip.end());
        }
        std::vector<TiffEntry> entries = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 7},
                                          {262, 3, 1, 1}, {273, 4, strips, kTiffData}, {277, 3, 1, 1},
                                          {278, 4, 1, rowsPerStrip}, {279, 4, strips, kTiffData}};
        // Offsets and counts: the first pass finds where the data lands.
        Bytes probe = TiffOf(entries, Bytes(tableBytes));
        const uint32_t dataAt = uint32_t(probe.size()) - tableBytes;
        if (strips == 1) {
            entries[5].value = dataAt + 0;
            entries[8].value = uint32_t(data.size());
            return TiffOf(entries, data);
        }
        entries[5].value = dataAt, entries[8].value = dataAt + 4 * strips;
        Bytes tables;
        for (size_t i = 0; i < offsets.size(); i += 4) {
            uint32_t v = uint32_t(offsets[i]) | uint32_t(offsets[i + 1]) << 8 | uint32_t(offsets[i + 2]) << 16 |
                         uint32_t(offsets[i + 3]) << 24;
            PutLE(tables, v + dataAt + tableBytes, 4);
        }
        tables.insert(tables.end(), counts.begin(), counts.end());
        tables.insert(tables.end(), data.begin(), data.end());
        return TiffOf(entries, tables);
    };
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
        int64_t mostAsked;
    };
    const Case cases[] = {
        {"8192 x 2, its last strip a 99-scan frame of 65500 rows", tiff(8192, 2, 1, ProgressiveJpeg(8192, 65500, 1, 99)),
         17, 8192 + 4096},
        {"64 x 16, a frame 65500 wide", tiff(64, 16, 16, ProgressiveJpeg(65500, 16, 1, 3)), 17, 4096},
        {"64 x 17, a frame of 33 rows", tiff(64, 17, 17, ProgressiveJpeg(64, 33, 1, 3)), 17, 4096},
        {"64 x 17, a frame padded to 32 rows", tiff(64, 17, 17, ProgressiveJpeg(64, 32, 1, 3)), 0, 3 * 64 * 17 + 4096},
        {"64 x 40 in strips of 16, the last frame a whole strip", tiff(64, 40, 16, ProgressiveJpeg(64, 16, 1, 3)), 0,
         3 * 64 * 40 + 4096},
        {"64 x 16, its frame its size", tiff(64, 16, 16, ProgressiveJpeg(64, 16, 1, 3)), 0, 3 * 64 * 16 + 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        EXPECT_EQ(d.rc, c.rc);
        EXPECT_LE(d.asked, c.mostAsked);
    }
}

// libtiff reads and keeps the data of every entry of the first directory, and entries may all name
// the same bytes: the directory is refused, unread by libtiff, when its entries' data add up to more
// than the file holds. Sound files hold each entry's data once and open, however large (an editor
// keeps its layers in a private tag); the size reader agrees with the decoder.
TEST(DecoderWork, TheFirstTiffDirectoryHoldsNoMoreDataThanTheFile)
{
    // An 8 x 8 grey image, then entries private tags of `bytes` bytes each, all naming the same data
    // (of `bytes` bytes unless given).
    const auto tiff = [](uint32_t entries, uint32_t bytes, uint32_t data = 0) {
        std::vector<TiffEntry> list = {{256, 3, 1, 8}, {257, 3, 1, 8}, {258, 3, 1, 8}, {259, 3, 1, 1},
                                       {262, 3, 1, 1}, {273, 4, 1, kTiffData}, {277, 3, 1, 1},
                                       {278, 3, 1, 8}, {279, 4, 1, 64}};
        for (uint32_t i = 0; i < entries; ++i) list.push_back({uint16_t(40000 + i), 7, bytes, kTiffData});
        return TiffOf(list, Bytes(std::max<uint32_t>(data ? data : bytes, 64), 0x40));
    };
    constexpr uint32_t kMost = 16u << 20;
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
    };
    const Case cases[] = {
        {"4000 entries naming the same 64 KB", tiff(4000, 65536), 17},
        {"two entries naming the same 64 KB", tiff(2, 65536), 17},
        {"one entry of 64 KB", tiff(1, 65536), 0},
        {"one entry of 16 MB", tiff(1, kMost), 0},
        {"one entry of 17 MB", tiff(1, kMost + (1u << 20)), 0},
        {"one entry of a megabyte more than the file holds", tiff(1, 1u << 20, 65536), 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        EXPECT_EQ(d.rc, c.rc);
        if (c.rc != 0) {
            EXPECT_LT(d.furthest, 8 + 2 + 12 * 4009 + 4); // no further than the directory
        }
        MemoryCodecStream in(c.file.data(), int64_t(c.file.size()));
        int32_t w = 0, h = 0;
        EXPECT_EQ(ImageCodecs::Get().ReadSize(in, &w, &h), c.rc);
    }
}

// Besides its largest entry, a sound directory holds the strip or tile tables of its picture, which
// may pass the fixed bound on its other entries: an 8192 x 8256 picture of eight planes in tiles of
// 16 x 16 (the smallest tiles, the most planes the decoders take) beside an editor's 20 MiB of layers
// has tables of 16.9 MB. Its directory is not refused; the same tables in the directory of a picture
// 16 pixels wide are.
TEST(DecoderWork, TheDirectoryBoundAllowsTheTablesOfItsPicture)
{
    // A w x h picture of eight 8-bit planes in 16 x 16 uncompressed tiles, every tile naming the same
    // bytes, with the tables of a picture tablesOf wide, and a private entry of 20 MiB.
    const auto tiff = [](uint32_t w, uint32_t h, uint32_t tablesOf) {
        const uint32_t tiles = 8 * ((tablesOf + 15) / 16) * ((h + 15) / 16);
        const uint32_t layers = 20u << 20;
        // The bits per sample, the extra samples' kinds, the offsets, the counts, the layers, a tile.
        const uint32_t bitsAt = 8 + 2 + 12 * 14 + 4, extrasAt = bitsAt + 16, offsetsAt = extrasAt + 14;
        const uint32_t countsAt = offsetsAt + 4 * tiles, layersAt = countsAt + 4 * tiles, tileAt = layersAt + layers;
        std::vector<TiffEntry> list = {{256, 4, 1, w},          {257, 4, 1, h},          {258, 3, 8, bitsAt},
                                       {259, 3, 1, 1},          {262, 3, 1, 1},          {277, 3, 1, 8},
                                       {284, 3, 1, 2},          {322, 3, 1, 16},         {323, 3, 1, 16},
                                       {324, 4, tiles, offsetsAt}, {325, 4, tiles, countsAt}, {338, 3, 7, extrasAt},
                                       {37724, 7, layers, layersAt}, {40000, 3, 1, 0}};
        Bytes file = TiffOf(list, {});
        file.resize(bitsAt);
        for (int i = 0; i < 8; ++i) PutLE(file, 8, 2);
        for (int i = 0; i < 7; ++i) PutLE(file, 0, 2);
        for (uint32_t i = 0; i < tiles; ++i) PutLE(file, tileAt, 4);
        for (uint32_t i = 0; i < tiles; ++i) PutLE(file, 256, 4);
        file.resize(size_t(tileAt) + 256, 0x40);
        return file;
    };
    constexpr uint32_t kW = 8192, kH = 8256;
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
    };
    const Case cases[] = {
        {"its own tables", tiff(kW, kH, kW), 0},
        {"the tables of a picture 512 times as wide", tiff(16, kH, kW), 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryCodecStream in(c.file.data(), int64_t(c.file.size()));
        int32_t w = 0, h = 0;
        EXPECT_EQ(ImageCodecs::Real().ReadSize(in, &w, &h), c.rc);
    }
}

// The size reader takes the sides as libtiff does, of any integer type it takes for them (a sound
// 100 x 100 image may give them as signed values), and refuses what the decoder refuses: the two
// agree on every file.
TEST(DecoderWork, TheTiffSizeReaderAgreesWithTheDecoder)
{
    // A 100 x 100 image whose width and height entries are of the type given, holding value.
    const auto tiff = [](uint16_t type, uint32_t value, uint32_t count = 1, bool twice = false) {
        std::vector<TiffEntry> list = {{256, type, count, value}, {257, type, count, value}};
        if (twice) list.push_back({256, 3, 1, 50});
        for (const TiffEntry& e : std::vector<TiffEntry>{{258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                                                         {273, 4, 1, kTiffData}, {277, 3, 1, 1}, {278, 3, 1, 100},
                                                         {279, 4, 1, 10000}})
            list.push_back(e);
        return TiffOf(list, Bytes(10000, 0x40));
    };
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
    };
    const Case cases[] = {
        {"SHORT sides", tiff(3, 100), 0},
        {"LONG sides", tiff(4, 100), 0},
        {"SLONG sides", tiff(9, 100), 0},
        {"SSHORT sides", tiff(8, 100), 0},
        {"BYTE sides", tiff(1, 100), 0},
        {"negative SLONG sides", tiff(9, uint32_t(-100)), 17},
        {"sides of zero", tiff(4, 0), 17},
        {"RATIONAL sides", tiff(5, 100), 17},
        {"sides of two values", tiff(3, 100 | 100 << 16, 2), 17},
        {"the width given twice", tiff(3, 100, 1, true), 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryCodecStream in(c.file.data(), int64_t(c.file.size()));
        int32_t w = 0, h = 0;
        const int32_t sized = ImageCodecs::Get().ReadSize(in, &w, &h);
        const Decoded d = Decode(c.file);
        EXPECT_EQ(sized, c.rc);
        EXPECT_EQ(d.rc, c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(w, 100);
            EXPECT_EQ(h, 100);
            EXPECT_EQ(d.width, 100);
            EXPECT_EQ(d.height, 100);
        }
    }
}

// CMYK TIFFs of 16-bit samples (what common tools write for CMYK) open as the same image in 8-bit
// samples does through libtiff's own reader; so do those with an alpha sample after the inks.
TEST(DecoderWork, ASixteenBitCmykTiffOpensAsItsEightBitSelf)
{
    constexpr uint32_t w = 37, h = 11;
    // Its ink samples: every pixel's four inks differ, and the ends of the range are there.
    const auto ink = [](uint32_t x, uint32_t y, uint32_t i) {
        return x == 0 ? uint8_t(i == 3 ? 0 : 255) : x == 1 ? uint8_t(0) : uint8_t(x * 7 + y * 29 + i * 61);
    };
    const auto cmyk = [&](uint32_t bits, uint32_t spp, uint32_t compression) {
        Bytes data;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t i = 0; i < spp; ++i) {
                    const uint8_t v = i < 4 ? ink(x, y, i) : 0x80;
                    if (bits == 16) PutLE(data, v * 257u, 2);
                    else data.push_back(v);
                }
        std::vector<TiffEntry> list = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, bits}, {259, 3, 1, compression},
                                       {262, 3, 1, 5}, {273, 4, 1, kTiffData}, {277, 3, 1, spp},
                                       {278, 4, 1, h}, {279, 4, 1, uint32_t(data.size())}};
        if (spp > 4) list.push_back({338, 3, 1, 2});
        return TiffOf(list, data);
    };
    const Decoded eight = Decode(cmyk(8, 4, 1));
    ASSERT_EQ(eight.rc, 0);
    // The reference is libtiff's own 8-bit reading: white where no ink is, black under full ink.
    ASSERT_EQ(eight.pixels.size(), size_t(w) * h * 4);
    EXPECT_EQ((std::vector<uint8_t>(eight.pixels.begin() + 4, eight.pixels.begin() + 8)),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ((std::vector<uint8_t>(eight.pixels.begin(), eight.pixels.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 255}));
    for (const uint32_t spp : {4u, 5u}) {
        SCOPED_TRACE(spp);
        const Decoded sixteen = Decode(cmyk(16, spp, 1));
        ASSERT_EQ(sixteen.rc, 0);
        EXPECT_TRUE(sixteen.pixels == eight.pixels);
    }
}

// The work a progressive JPEG's scan is charged is its share of the image's blocks: the 18 scans a
// common encoder writes for CMYK (two of all four components, sixteen of one) cost six walks of the
// image, within what a sound image's budget holds; the empty scans of a crafted file still cost a
// walk each.
TEST(DecoderWork, AProgressiveScanCostsTheComponentsItCarries)
{
    constexpr int w = 160, h = 96;
    struct Case {
        const char* what;
        Bytes file;
        int64_t walksTimesFour;
    };
    const Case cases[] = {
        {"CMYK, the standard 18 scans", testsupport::StandardProgressionJpeg(w, h, 4), 4 * 6},
        {"grey, 10 scans", ProgressiveJpeg(w, h, 1, 10), 4 * 10},
        {"CMYK, a scan of all and 9 of one", ProgressiveJpeg(w, h, 4, 10), 4 * 1 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        ASSERT_EQ(d.rc, 0);
        EXPECT_EQ(d.work * 4, c.walksTimesFour * w * h);
    }
}

// A tile's sides are counted as a header's are, at most what a decoder takes: a tile of 2^30 x 2^30
// holding a JPEG of 99 scans is refused by the budget, the charge no longer overflowing (a fuzzer's
// find), and so are tiles of sides near 2^32.
Bytes HugeJpegTiles() { return Tiff(16, 16, uint32_t(1) << 30, uint32_t(1) << 30, 1, 8, ProgressiveJpeg(16, 16, 1, 99)); }

TEST(DecoderWork, TilesOfSidesNearTwoToTheThirtyTwoAreRefused)
{
    const std::pair<const char*, Bytes> files[] = {
        {"2^30 x 2^30 tiles of a 99-scan JPEG", HugeJpegTiles()},
        {"2^32 - 16 x 2^32 - 16 tiles", Tiff(16, 16, 0xFFFFFFF0u, 0xFFFFFFF0u, 1, 8, Bytes(64, 0x40), 1)},
    };
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Decode(file).rc, 17);
    }
}

// A sound image of every format, decoded under a caller's budget: one of exactly the work the decode
// does lets it through, one a row short stops it with kCodecBadData, having done no more than it.
TEST(DecoderWork, EveryDecoderStopsWhereItsBudgetEnds)
{
    constexpr int w = 300, h = 200;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 13 + i / 1200);
    platform::PixelView view;
    view.width = w, view.height = h, view.strideBytes = w * 4, view.pixels = px.data();
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* format : {"BMP", "JPEG", "GIF", "TIFF", "PNG"}) {
        const platform::ImageCodecInfo* codec = platform::BuiltinImageCodecs::ByDescription(format);
        ASSERT_NE(codec, nullptr);
        MemoryCodecStream out;
        ASSERT_EQ(ImageCodecs::Get().Encode(out, codec->clsid, view, platform::EncodeOptions{}), 0);
        files.emplace_back(format, out.bytes);
    }
    files.emplace_back("interlaced PNG", GreyPng(w, h, 8, true));
    files.emplace_back("progressive JPEG", ProgressiveJpeg(w, h, 3, 12));
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        const Decoded free = Decode(file);
        ASSERT_EQ(free.rc, 0);
        ASSERT_GE(free.work, int64_t(w) * h);
        {
            const platform::DecodeBudget budget(free.work);
            const Decoded d = Decode(file);
            EXPECT_EQ(d.rc, 0);
            EXPECT_EQ(d.work, free.work);
            EXPECT_FALSE(budget.Spent());
        }
        const platform::DecodeBudget budget(free.work - w);
        const Decoded d = Decode(file);
        EXPECT_EQ(d.rc, platform::kCodecBadData);
        EXPECT_TRUE(budget.Spent());
        EXPECT_LE(d.work, free.work - w);
    }
}

// libpng inflates whatever compressed data follows the last row before it hands that row over: a
// 1 x 1 mask whose deflate stream goes on with 1 MB of deflated zeros (165 MB inflated) opens having
// read no further than the block after its row. Interlaced images, whose last row comes in the last
// of seven passes, still get every pixel.
TEST(DecoderWork, APngDecodeEndsAtItsLastRow)
{
    const Bytes tail = GreyPng(1, 1, 1, false, int64_t(1) << 19);
    ASSERT_GT(tail.size(), size_t(800) << 10);
    const Decoded mask = Decode(tail);
    EXPECT_EQ(mask.rc, 0);
    EXPECT_EQ(mask.work, 1);
    EXPECT_LT(mask.furthest, 32 << 10);
    ASSERT_EQ(mask.pixels.size(), 4u);
    EXPECT_EQ(mask.pixels, (std::vector<uint8_t>{0, 0, 0, 0xFF}));

    struct Size {
        int w, h, depth;
    };
    for (const Size s : {Size{1, 1, 8}, Size{3, 5, 8}, Size{7, 9, 1}, Size{9, 2, 8}, Size{1, 8, 8}, Size{8, 1, 1},
                         Size{13, 17, 8}, Size{2, 3, 1}}) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << " of " << s.depth << (interlaced ? ", interlaced" : ""));
            const Decoded d = Decode(GreyPng(s.w, s.h, s.depth, interlaced, 2000));
            ASSERT_EQ(d.rc, 0);
            ASSERT_EQ(d.pixels.size(), size_t(s.w) * s.h * 4);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    const uint8_t v = testsupport::GreyPngSample(x, y, s.depth);
                    const uint8_t* p = d.pixels.data() + (size_t(y) * s.w + x) * 4;
                    ASSERT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{v, v, v, 0xFF}))
                        << x << ", " << y;
                }
        }
    }
}

// Sizes refused for being too large say so (kCodecTooLarge); a side of 0 is damage.
TEST(DecoderWork, ASizeBeyondTheLimitIsTooLargeNotDamaged)
{
    struct Case {
        const char* what;
        Bytes file;
        int32_t rc;
    };
    const Case cases[] = {
        {"PNG of 20000 x 20000", testsupport::PngHeaderOnly(20000, 20000), platform::kCodecTooLarge},
        {"PNG of 2^25 x 1", testsupport::PngHeaderOnly(int32_t(1) << 25, 1), platform::kCodecTooLarge},
        {"PNG of 0 x 1", testsupport::PngHeaderOnly(0, 1), platform::kCodecBadData},
        {"TIFF of 20000 x 20000", Tiff(20000, 20000, 0, 0, 1, 8, Bytes(16, 0), 5), platform::kCodecTooLarge},
        {"JPEG of 65000 x 65000", ProgressiveJpeg(65000, 65000, 1, 1), platform::kCodecTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.file).rc, c.rc);
    }
}

// The decoder fuzz targets' seeds of the shapes above are these tests' own files. Run with
// TINTORA_WRITE_FUZZ_SEEDS=1 to write them after a change here.
TEST(DecoderWork, TheFuzzSeedsAreTheseFiles)
{
    const Bytes jbig = testsupport::JbigTiff();
    const Bytes arithmeticStrip = Tiff(64, 16, 0, 0, 1, 8, ProgressiveJpeg(64, 16, 1, 5, 0xCA));
    const Bytes smallInTiles = Tiff(100, 100, 256, 256);
    const Bytes arithmetic = ProgressiveJpeg(96, 40, 1, 50, 0xCA);
    const Bytes pngTail = GreyPng(1, 1, 1, false, 20000);
    const Bytes hugeTiles = HugeJpegTiles();
    const std::pair<const char*, const Bytes*> seeds[] = {
        {"TiffDecodeFuzz/jbig_strip.tif", &jbig},
        {"TiffDecodeFuzz/arithmetic_jpeg_strip.tif", &arithmeticStrip},
        {"TiffDecodeFuzz/small_image_in_big_tiles.tif", &smallInTiles},
        {"TiffDecodeFuzz/jpeg_tiles_of_2_to_30.tif", &hugeTiles},
        {"JpegDecodeFuzz/arithmetic_empty_scans.jpg", &arithmetic},
        {"PngDecodeFuzz/deflate_past_last_row.png", &pngTail},
        {"ImageLoadFuzz/jbig_strip.tif", &jbig},
        {"ImageLoadFuzz/arithmetic_empty_scans.jpg", &arithmetic},
        {"ImageLoadFuzz/deflate_past_last_row.png", &pngTail},
    };
    const std::filesystem::path corpus = std::filesystem::path(TINTORA_SOURCE_DIR) / "fuzz" / "corpus";
    const bool write = std::getenv("TINTORA_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        if (write) {
            std::ofstream out(corpus / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        }
        std::ifstream in(corpus / name, std::ios::binary);
        const Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(seed == *bytes);
    }
}

} // namespace
