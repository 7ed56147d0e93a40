#include "framework/imaging/gCPsdIO.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPackBits.h"
#include "framework/platform/DecodeBudget.h"
#include "tests/support/ImageFiles.h"

namespace {

using imagefiles::Bytes;
using imagefiles::ImageFiles;
using imagefiles::Paint;
using imagefiles::Pixels;
using Row = std::vector<uint8_t>;

Row Pack(const Row& row)
{
    Row out(size_t(gPackBitsSize(row.data(), int32_t(row.size()))));
    EXPECT_EQ(gPackBitsEncode(row.data(), int32_t(row.size()), out.data(), int32_t(out.size())), int32_t(out.size()));
    return out;
}

TEST(PackBits, PacketsFollowTheRunAndLiteralRules)
{
    struct Case {
        Row row;
        Row packed;
    };
    const Case cases[] = {
        {Row(200, 7), {0x82, 7, 0xB8, 7}},                 // runs of 127 and 73
        {{1, 2, 2}, {1, 1, 2, 0, 2}},                       // a two-byte literal ends at the pair
        {{9, 9, 1}, {0xFF, 9, 0, 1}},
        {{5}, {0, 5}},
        {{'A', 'B', 'C', 'C', 'C'}, {2, 'A', 'B', 'C', 0xFF, 'C'}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pack(c.row), c.packed);

    Row alternating(300);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = uint8_t(i & 1);
    const Row packed = Pack(alternating);
    ASSERT_EQ(packed.size(), 303u);
    EXPECT_EQ(packed[0], 126);
    EXPECT_EQ(packed[128], 126);
    EXPECT_EQ(packed[256], 45);

    // The channel form packs one byte of each pixel; packing stops before a packet that does not fit.
    const uint32_t pixels[4] = {0x11223344, 0x11223344, 0x55223344, 0x66223344};
    uint8_t out[8];
    EXPECT_EQ(gPackBitsSizeChannel(pixels, 4, 24), 5);
    ASSERT_EQ(gPackBitsEncodeChannel(pixels, 4, 24, out, 8), 5);
    EXPECT_EQ(Row(out, out + 5), (Row{0xFF, 0x11, 1, 0x55, 0x66}));
    EXPECT_EQ(gPackBitsEncodeChannel(pixels, 4, 24, out, 4), 2);
}

int32_t Unpack(const Row& packed, Row& row, int32_t sampleBytes = 1)
{
    gCMemFile file;
    if (!packed.empty()) {
        EXPECT_EQ(file.WriteBytes(packed.data(), uint32_t(packed.size())), 0);
    }
    EXPECT_EQ(file.Rewind(), 0);
    CMemBlock block;
    EXPECT_TRUE(block.SetSize(int32_t(row.size()), true));
    const int32_t rc = gPsdUnpackRow(&file, &block, sampleBytes, int32_t(packed.size()));
    row.assign(block.data, block.data + block.count);
    return rc;
}

TEST(PackBits, UnpackingIsBoundedByTheRowAndThePackedBytes)
{
    Row row(6);
    EXPECT_EQ(Unpack({2, 'a', 'b', 'c', 0xFE, 'z', 0x80}, row), 0);
    EXPECT_EQ(row, (Row{'a', 'b', 'c', 'z', 'z', 'z'}));
    // 16-bit rows are packed bytes too: three 2-byte samples.
    EXPECT_EQ(Unpack({1, 0x12, 0x34, 0xFD, 0xAB}, row, 2), 0);
    EXPECT_EQ(row, (Row{0x12, 0x34, 0xAB, 0xAB, 0xAB, 0xAB}));

    // A packet overflowing its row, or reaching past the packed bytes, is 16; an empty packed row 5.
    EXPECT_EQ(Unpack({0xF9, 1}, row), kResultReadWriteFailed);       // a run of 8 in a row of 6
    EXPECT_EQ(Unpack({6, 1, 2, 3, 4, 5, 6, 7}, row), kResultReadWriteFailed); // a literal of 7
    EXPECT_EQ(Unpack({3, 1, 2}, row), kResultReadWriteFailed);       // a literal past the packed bytes
    EXPECT_EQ(Unpack({0xFE}, row), kResultReadWriteFailed);          // a run without its byte
    EXPECT_EQ(Unpack({}, row), kResultNoMemory);                     // an empty packed row
}

// A PSD file assembled by hand: header, empty colour data and resources, a layer section and the
// merged image data.
Row Psd(int channels, int32_t height, int32_t width, int depth, int mode, const Row& layers, const Row& merged)
{
    Row f = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    auto be = [&f](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) f.push_back(uint8_t(v >> (8 * i)));
    };
    be(uint32_t(channels), 2);
    be(uint32_t(height), 4);
    be(uint32_t(width), 4);
    be(uint32_t(depth), 2);
    be(uint32_t(mode), 2);
    be(0, 4);
    be(0, 4);
    be(layers.size(), 4);
    f.insert(f.end(), layers.begin(), layers.end());
    f.insert(f.end(), merged.begin(), merged.end());
    return f;
}

int32_t ReadPsd(const Row& file, CImageBase& image)
{
    gCMemFile stream;
    EXPECT_EQ(stream.WriteBytes(file.data(), uint32_t(file.size())), 0);
    EXPECT_EQ(stream.Rewind(), 0);
    gCPsdIO psd;
    return psd.Read(&stream, &image);
}

TEST(PsdRead, RejectsWhatDoesNotFit)
{
    const Row raw = {0, 0, 1, 2, 3};
    struct Case {
        const char* what;
        Row file;
        int32_t code;
    };
    Row badSignature = Psd(1, 1, 3, 8, 1, {}, raw);
    badSignature[0] = 'X';
    Row badVersion = Psd(1, 1, 3, 8, 1, {}, raw);
    badVersion[5] = 2;
    Row shortResources = Psd(1, 1, 3, 8, 1, {}, raw);
    shortResources[32] = 1; // 256 bytes of resources that the file does not hold
    // A layer count of -1 asks for one more plane than the file's three channels hold. The one layer
    // record ends the walk at its blend signature.
    Row layers = {0, 0, 0, 24, 0xFF, 0xFF};
    layers.resize(layers.size() + 18, 0); // bounds and a channel count of 0
    layers.insert(layers.end(), {'X', 'X', 'X', 'X'});
    const Case cases[] = {
        {"signature", badSignature, kResultInvalidFile},
        {"version", badVersion, kResultInvalidFile},
        {"too wide", Psd(3, 10, 30001, 8, 3, {}, raw), kResultInvalidFile},
        {"too tall", Psd(3, 30001, 10, 8, 3, {}, raw), kResultInvalidFile},
        {"CMYK", Psd(4, 1, 3, 8, 4, {}, raw), kResultNotWritten},
        {"depth 32", Psd(3, 1, 3, 32, 3, {}, raw), kResultNotWritten},
        {"empty", Psd(3, 0, 3, 8, 3, {}, raw), kResultNotWritten},
        {"more pixels than any outside image may have", Psd(3, 20000, 20000, 8, 3, {}, raw), kResultInvalidFile},
        {"25 channels", Psd(25, 1, 3, 8, 3, {}, raw), kResultInvalidFile},
        {"fewer channels than planes", Psd(3, 1, 1, 8, 3, layers, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}),
         kResultInvalidFile},
        {"no channels", Psd(0, 1, 3, 8, 1, {}, raw), kResultInvalidFile},
        {"truncated rows", Psd(1, 2, 3, 8, 1, {}, raw), kResultReadWriteFailed},
        {"resources beyond the end", shortResources, kResultReadWriteFailed},
        {"packed row longer than the row", Psd(1, 1, 2, 8, 1, {}, {0, 1, 0, 4, 3, 1, 2, 3, 4}), kResultReadWriteFailed},
        {"packed row of length 0", Psd(1, 1, 2, 8, 1, {}, {0, 1, 0, 0}), kResultNoMemory},
        {"packed table cut short", Psd(1, 2, 2, 8, 1, {}, {0, 1, 0}), kResultReadWriteFailed},
    };
    for (const Case& c : cases) {
        CImage image;
        EXPECT_EQ(ReadPsd(c.file, image), c.code) << c.what;
    }
    gCPsdIO psd;
    gCMemFile empty;
    EXPECT_EQ(psd.Read(&empty, nullptr), kResultBadParameter);
}

TEST(PsdRead, SixteenBitRowsAndUnknownCompression)
{
    // Grey, 16 bits, one packed row of two samples: the high bytes are the pixels.
    CImage8 grey;
    ASSERT_EQ(ReadPsd(Psd(1, 1, 2, 16, 1, {}, {0, 1, 0, 5, 3, 0x12, 0x34, 0xAB, 0xCD}), grey), 0);
    EXPECT_EQ(Pixels(grey), (Row{0x12, 0xAB}));
    CImage raw;
    ASSERT_EQ(ReadPsd(Psd(1, 1, 2, 16, 1, {}, {0, 0, 0x12, 0x34, 0xAB, 0xCD}), raw), 0);
    EXPECT_EQ(Pixels(raw), (Row{0x12, 0x12, 0x12, 0xFF, 0xAB, 0xAB, 0xAB, 0xFF}));

    // Compression 2 is not read: refused like other formats the reader lacks, the image untouched.
    CImage unknown;
    ASSERT_EQ(ReadPsd(Psd(3, 1, 1, 8, 3, {}, {0, 2, 9, 9, 9}), unknown), kResultNotWritten);
    EXPECT_EQ(unknown.allocated, 0);

    // RGB into an 8-bit image: (B + 2 x ((R + G) >> 1)) / 3.
    CImage8 mixed;
    ASSERT_EQ(ReadPsd(Psd(3, 1, 1, 8, 3, {}, {0, 0, 10, 21, 200}), mixed), 0);
    EXPECT_EQ(Pixels(mixed), (Row{uint8_t((200 + 2 * ((10 + 21) >> 1)) / 3)}));
}

size_t largestRequest = 0;

void* WatchedAlloc(size_t bytes)
{
    if (bytes > largestRequest) largestRequest = bytes;
    return gDefaultAlloc(bytes);
}

void* WatchedRealloc(void* block, size_t bytes)
{
    if (bytes > largestRequest) largestRequest = bytes;
    return gDefaultRealloc(block, bytes);
}

TEST(PsdRead, AHeaderAloneBuysNoPixels)
{
    // 10000 x 10000 RGB whose raw rows, packed rows or known compression are not in the file.
    Row packedTable = {0, 1};
    packedTable.resize(2 + 3 * 10000 * 2, 0);
    packedTable[3] = 200; // the first row promises 200 packed bytes that are not there
    struct Case {
        const char* what;
        Row merged;
        int32_t code;
    };
    const Case cases[] = {
        {"raw rows missing", {0, 0, 1, 2, 3}, kResultReadWriteFailed},
        {"packed table cut short", {0, 1, 0, 5}, kResultReadWriteFailed},
        {"packed rows missing", packedTable, kResultReadWriteFailed},
        {"compression that is not read", {0, 2, 9, 9, 9}, kResultNotWritten},
    };
    for (const Case& c : cases) {
        CImage image;
        largestRequest = 0;
        {
            gCScopedAllocHooks hooks(WatchedAlloc, WatchedRealloc, gDefaultFree);
            EXPECT_EQ(ReadPsd(Psd(3, 10000, 10000, 8, 3, {}, c.merged), image), c.code) << c.what;
        }
        EXPECT_LT(largestRequest, size_t(1) << 20) << c.what;
        EXPECT_EQ(image.allocated, 0) << c.what;
    }
}

class PsdFiles : public ImageFiles {
protected:
    Row Write(CImageBase& image, int32_t dpi = 72)
    {
        gCMemFile file;
        const gPsdResolutionInfo resolution{dpi * 65536, 1, 5, dpi * 65536, 1, 5};
        gCPsdIO psd;
        EXPECT_EQ(psd.Write(&file, &image, &resolution), 0);
        return Bytes(file);
    }
};

uint32_t BE32(const Row& f, size_t at) { return (uint32_t(f[at]) << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) | f[at + 3]; }
uint32_t BE16(const Row& f, size_t at) { return uint32_t((f[at] << 8) | f[at + 1]); }

TEST_F(PsdFiles, OpaqueImageHeaderResourcesAndRoundTrip)
{
    CImage image(200, 100);
    Paint(image, false);
    const Row f = Write(image, 96);
    const Row header = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 100, 0, 0, 0, 200, 0, 8, 0, 3};
    ASSERT_GT(f.size(), 200u);
    EXPECT_EQ(Row(f.begin(), f.begin() + 26), header);
    EXPECT_EQ(BE32(f, 26), 0u); // colour mode data
    const uint32_t resources = BE32(f, 30);
    size_t at = 34;
    // 1005: resolution 96 dpi in 16.16, units 1 and 5.
    EXPECT_EQ(std::string(f.begin() + at, f.begin() + at + 4), "8BIM");
    EXPECT_EQ(BE16(f, at + 4), 1005u);
    EXPECT_EQ(BE32(f, at + 8), 16u);
    EXPECT_EQ(BE32(f, at + 12), 96u * 65536);
    EXPECT_EQ(BE16(f, at + 16), 1u);
    EXPECT_EQ(BE16(f, at + 18), 5u);
    at += 12 + 16;
    EXPECT_EQ(BE16(f, at + 4), 1037u);
    EXPECT_EQ(BE32(f, at + 12), 30u);
    at += 12 + 4;
    // 1034: one byte, padded to two.
    EXPECT_EQ(BE16(f, at + 4), 1034u);
    EXPECT_EQ(BE32(f, at + 8), 2u);
    EXPECT_EQ(BE16(f, at + 12), 0u);
    at += 12 + 2;
    // 1036: a 112 x 56 JPEG thumbnail.
    EXPECT_EQ(BE16(f, at + 4), 1036u);
    const uint32_t thumb = BE32(f, at + 8);
    EXPECT_EQ(thumb % 2, 0u);
    EXPECT_EQ(BE32(f, at + 12), 1u);
    EXPECT_EQ(BE32(f, at + 16), 112u);
    EXPECT_EQ(BE32(f, at + 20), 56u);
    EXPECT_EQ(BE32(f, at + 24), 336u);
    EXPECT_EQ(BE32(f, at + 28), 336u * 56);
    const uint32_t jpegBytes = BE32(f, at + 32);
    EXPECT_EQ(BE16(f, at + 36), 24u);
    EXPECT_EQ(BE16(f, at + 38), 1u);
    EXPECT_EQ(f[at + 40], 0xFF);
    EXPECT_EQ(f[at + 41], 0xD8);
    EXPECT_EQ(28 + jpegBytes + (jpegBytes & 1), thumb);
    at += 12 + thumb;
    EXPECT_EQ(at, 34 + resources);
    EXPECT_EQ(BE32(f, at), 0u); // no layer section

    CImage back;
    ASSERT_EQ(ReadPsd(f, back), 0);
    EXPECT_EQ(Pixels(back), Pixels(image));
}

TEST_F(PsdFiles, TransparencyIsWrittenAsABackgroundLayer)
{
    CImage image(31, 9);
    Paint(image, false);
    {
        CImNav nav(&image, nullptr);
        nav.Row(4)[7] = (nav.Row(4)[7] & 0x00FFFFFF) | 0x80000000;
    }
    const Row f = Write(image);
    EXPECT_EQ(BE16(f, 12), 4u);
    const std::string text(f.begin(), f.end());
    const size_t name = text.find("Background ");
    ASSERT_NE(name, std::string::npos);
    EXPECT_EQ(f[name - 1], 11);
    // The layer section: M, N, then the layer count -1.
    const size_t m = 34 + BE32(f, 30);
    EXPECT_EQ(BE16(f, m + 8), 0xFFFFu);
    EXPECT_EQ(BE32(f, m + 4) + 4, BE32(f, m) - 4); // N ends where the global mask length starts
    // The layer record: bounds, four channels (alpha, red, green, blue), blending, extra data, name.
    const Row bounds = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 31, 0, 4};
    EXPECT_EQ(Row(f.begin() + long(m) + 10, f.begin() + long(m) + 28), bounds);
    const int16_t ids[4] = {-1, 0, 1, 2};
    size_t data = m + 88;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(BE16(f, m + 28 + 6 * c), uint16_t(ids[c])) << c;
        const uint32_t length = BE32(f, m + 30 + 6 * c);
        // Each channel's data length covers its compression, its length table and its rows.
        const uint32_t compression = BE16(f, data);
        uint32_t rows = 0;
        for (int y = 0; y < 9; ++y) rows += BE16(f, data + 2 + 2 * y);
        EXPECT_EQ(length, compression == 1 ? 2 + 18 + rows : 2 + 31 * 9u) << c;
        data += length;
    }
    const Row blending = {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 8, 0, 0, 0, 0, 20,
                          0, 0, 0, 0, 0, 0, 0, 0, 11, 'B', 'a', 'c', 'k', 'g', 'r', 'o', 'u', 'n', 'd', ' '};
    EXPECT_EQ(Row(f.begin() + long(m) + 52, f.begin() + long(m) + 88), blending);
    EXPECT_EQ(BE32(f, data), 0u);                 // global layer mask info
    EXPECT_EQ(m + 8 + BE32(f, m + 4), data);      // N: count, record and channel data
    EXPECT_EQ(m + 4 + BE32(f, m), data + 4);      // M: the whole section
    EXPECT_LE(BE16(f, data + 4), 1u);             // the merged data's compression follows
    CImage back;
    ASSERT_EQ(ReadPsd(f, back), 0);
    EXPECT_EQ(Pixels(back), Pixels(image));

    // Varied alpha everywhere.
    Paint(image, true);
    ASSERT_EQ(ReadPsd(Write(image), back), 0);
    EXPECT_EQ(Pixels(back), Pixels(image));
}

TEST_F(PsdFiles, GreyIsWrittenInGreyModeWithOneChannel)
{
    CImage8 grey(300, 20);
    Paint(grey);
    const Row f = Write(grey);
    EXPECT_EQ(BE16(f, 12), 1u);
    EXPECT_EQ(BE16(f, 24), 1u);
    CImage8 back;
    ASSERT_EQ(ReadPsd(f, back), 0);
    EXPECT_EQ(Pixels(back), Pixels(grey));

    // Flat rows pack; noisy ones are stored raw.
    CImage8 flat(300, 20);
    CImage8 noisy(300, 20);
    {
        CImNav8 nav(&noisy, nullptr);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 300; ++x) nav.Row(y)[x] = uint8_t((x * 7919 + y * 104729) >> 3);
    }
    const Row packed = Write(flat), raw = Write(noisy);
    // Compression follows the empty layer section.
    EXPECT_EQ(BE16(packed, 34 + BE32(packed, 30) + 4), 1u);
    EXPECT_EQ(packed.size(), 34 + BE32(packed, 30) + 4 + 2 + 20 * 2 + 20 * 6u); // 3 runs of 100 per row
    EXPECT_EQ(BE16(raw, 34 + BE32(raw, 30) + 4), 0u);
    EXPECT_EQ(raw.size(), 34 + BE32(raw, 30) + 4 + 2 + 300 * 20u);
    ASSERT_EQ(ReadPsd(raw, back), 0);
    EXPECT_EQ(Pixels(back), Pixels(noisy));
}

TEST_F(PsdFiles, WriterRefusesSidesBeyondItsLimitAndWritesNothingForNoImage)
{
    CImage8 wide(30001, 1);
    ASSERT_TRUE(wide.allocated);
    gCMemFile file;
    gCPsdIO psd;
    EXPECT_EQ(psd.Write(&file, &wide, nullptr), kResultBadParameter);
    EXPECT_EQ(psd.Write(&file, nullptr, nullptr), 0);
    CImage empty;
    EXPECT_EQ(psd.Write(&file, &empty, nullptr), 0);
    EXPECT_EQ(file.GetSize(), 0);
}

TEST_F(PsdFiles, LoaderAndSaverRoutePsd)
{
    CImage image(12, 12);
    Paint(image, true);
    gCMemFile file;
    const int32_t params[3] = {85, 150, 150};
    ASSERT_EQ(gSaveImageAsType(&file, &image, u"psd", params), 0);
    ASSERT_EQ(file.Rewind(), 0);
    EXPECT_EQ(gIdentifyImageStream(&file), 8);
    EXPECT_EQ(file.GetPosition(), 0);
    int32_t resolution[2] = {-5, -5};
    CImage back;
    ASSERT_EQ(gLoadImageFromStream(&file, &back, resolution), 0);
    EXPECT_EQ(resolution[0], -5); // not touched for PSD
    EXPECT_EQ(Pixels(back), Pixels(image));
    const Row f = Bytes(file);
    EXPECT_EQ(BE32(f, 34 + 12), 150u * 65536);
}

// FNV-1a over the header and everything after the image resources: the thumbnail's JPEG bytes belong
// to the codec, the rest is the writer's own.
uint64_t WriterBytesHash(const Row& f)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (size_t i = 0; i < 30 && i < f.size(); ++i) add(f[i]);
    for (size_t i = 34 + BE32(f, 30); i < f.size(); ++i) add(f[i]);
    return h;
}

// The writer's bytes are fixed: these hashes were taken from files written row by row, each plane
// packed on its own, and every later writer must give the same files.
TEST_F(PsdFiles, WrittenBytesStayTheSame)
{
    CImage opaque(37, 23), varied(37, 23), runs(300, 7), blocks(64, 16), dot(1, 1), line(1, 3);
    Paint(opaque, false);
    Paint(varied, true);
    {
        // Long runs (more than 127 equal bytes), short literals and a few transparent pixels.
        CImNav nav(&runs, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x)
                nav.Row(y)[x] = x < 200 ? 0xFF102030u : (x % 3 == 0 ? 0x80FFFFFFu : 0xFF000000u | uint32_t(x * y));
    }
    {
        // Noisy colour that does not pack beside an alpha plane that does.
        CImNav nav(&blocks, nullptr);
        uint32_t seed = 99;
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                nav.Row(y)[x] = ((x / 32 + y / 8) % 2 ? 0xFF000000u : 0x80000000u) | (seed >> 8);
            }
    }
    CImNav(&dot, nullptr).Fill(0xFF123456u);
    Paint(line, true);
    CImage8 grey(300, 20), noisy(300, 20);
    Paint(grey);
    {
        CImNav8 nav(&noisy, nullptr);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 300; ++x) nav.Row(y)[x] = uint8_t((x * 7919 + y * 104729) >> 3);
    }
    CImage16 deep(29, 5, kImageHeap), padded(7, 3, kImageDIB);
    Paint(deep);
    Paint(padded);
    struct Case {
        const char* what;
        CImageBase* image;
        uint64_t hash;
    };
    const Case cases[] = {
        {"opaque", &opaque, 9177729070190718247ull},
        {"varied alpha", &varied, 7574381454419894229ull},
        {"runs", &runs, 7469654493148984862ull},
        {"blocks", &blocks, 16945561511972701121ull},
        {"one pixel", &dot, 1116536572599961585ull},
        {"one column", &line, 686034356452325321ull},
        {"grey", &grey, 14581693797702823158ull},
        {"noisy grey", &noisy, 4127144849247166302ull},
        {"16-bit", &deep, 10242158004300779434ull},
        {"16-bit padded rows", &padded, 3941404065671086373ull},
    };
    for (const Case& c : cases) EXPECT_EQ(WriterBytesHash(Write(*c.image)), c.hash) << c.what;
}

} // namespace

namespace {

// Every row of every plane the reader walks is charged to the read's decode budget: a budget spent
// stops the read as a damaged file.
TEST(PsdRead, RowsAreChargedToTheReadsBudget)
{
    // 4 x 3, RGB, 8-bit, raw rows: 3 planes of 3 rows of 4 pixels.
    Row merged = {0, 0};
    merged.resize(2 + 3 * 3 * 4, 0x40);
    const Row file = Psd(3, 3, 4, 8, 3, {}, merged);
    for (const int64_t budget : {int64_t(36), int64_t(35)}) {
        const platform::DecodeBudget read(budget);
        CImage image;
        EXPECT_EQ(ReadPsd(file, image), budget == 36 ? kResultSuccess : kResultInvalidFile) << budget;
    }
}

} // namespace
