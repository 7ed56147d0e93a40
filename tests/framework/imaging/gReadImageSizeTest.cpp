#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/ImageFiles.h"

namespace {

using imagefiles::Bytes;
using imagefiles::ImageFiles;
using imagefiles::Paint;

const int32_t kParams[3] = {85, 72, 72};
constexpr int32_t kPrefix = 5; // the image starts after other data, as inside a larger file

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
}

std::vector<uint8_t> Saved(const char16_t* type, int32_t w, int32_t h)
{
    CImage picture(w, h);
    Paint(picture, false);
    gCMemFile file;
    EXPECT_EQ(gSaveImageAsType(&file, &picture, gCString(type), kParams), kResultSuccess);
    return Bytes(file);
}

// An icon with one entry of the given bytes (the directory claims 16 x 16).
std::vector<uint8_t> Icon(const std::vector<uint8_t>& entry)
{
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    Put32(ico, uint32_t(entry.size()));
    Put32(ico, 22);
    ico.insert(ico.end(), entry.begin(), entry.end());
    return ico;
}

// A DIB entry of w x h: the info header holds twice the height (colour rows and mask).
std::vector<uint8_t> IconDib(int32_t w, int32_t h)
{
    std::vector<uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, uint32_t(w));
    Put32(dib, uint32_t(2 * h));
    dib.insert(dib.end(), {1, 0, 32, 0});
    dib.resize(40 + size_t(w * h * 4) + size_t(h * 4), 0);
    return dib;
}

// Reads the size of bytes placed after a prefix, from the image's first byte.
int32_t ProbeAfterPrefix(const std::vector<uint8_t>& bytes, int32_t* w, int32_t* h, int64_t* positionAfter)
{
    gCMemFile file;
    const uint8_t junk[kPrefix] = {1, 2, 3, 4, 5};
    EXPECT_EQ(file.WriteBytes(junk, kPrefix), kResultSuccess);
    if (!bytes.empty()) {
        EXPECT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), kResultSuccess);
    }
    EXPECT_EQ(file.Seek(kPrefix), kResultSuccess);
    const int32_t rc = gReadImageSize(&file, w, h);
    *positionAfter = file.GetPosition();
    return rc;
}

// The length of a JPEG up to the middle of its first frame header's sides.
size_t JpegCutInFrameHeader(const std::vector<uint8_t>& jpeg)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 7;
    ADD_FAILURE() << "no frame header";
    return 0;
}

TEST_F(ImageFiles, SizeComesFromTheHeaderOfEveryFormat)
{
    const std::vector<uint8_t> png = Saved(u"PNG", 29, 17);
    const std::vector<uint8_t> jpeg = Saved(u"JPG", 29, 17);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t cutHeader; // a length that ends inside the header's sides, yet still identifies
    } cases[] = {
        {"PNG", png, 23},
        {"BMP", Saved(u"BMP", 29, 17), 25},
        {"TIFF", Saved(u"TIFF", 29, 17), 8},
        {"JPEG", jpeg, JpegCutInFrameHeader(jpeg)},
        {"GIF", Saved(u"GIF", 29, 17), 9},
        {"PSD", Saved(u"psd", 29, 17), 25},
        {"ICO with a DIB", Icon(IconDib(29, 17)), 22 + 11},
        {"ICO with a PNG", Icon(png), 22 + 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = -1, h = -1;
        int64_t after = -1;
        ASSERT_EQ(ProbeAfterPrefix(c.bytes, &w, &h, &after), kResultSuccess);
        EXPECT_EQ(w, 29);
        EXPECT_EQ(h, 17);
        EXPECT_EQ(after, kPrefix);

        const std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(c.cutHeader));
        EXPECT_EQ(ProbeAfterPrefix(cut, &w, &h, &after), kResultInvalidFile);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(after, kPrefix);
    }
    int32_t w = -1, h = -1;
    int64_t after = -1;
    const std::string text = "no picture in here, only words";
    EXPECT_EQ(ProbeAfterPrefix(std::vector<uint8_t>(text.begin(), text.end()), &w, &h, &after), kResultBadParameter);
    EXPECT_EQ(ProbeAfterPrefix({}, &w, &h, &after), kResultBadParameter);
    EXPECT_EQ(after, kPrefix);
    EXPECT_EQ(gReadImageSize(nullptr, &w, &h), kResultBadParameter);
}

// Headers that claim sizes no decoder would take are reported as they are (the caller judges them);
// sides of 0 or beyond 2^31-1, and malformed headers, are damage.
TEST_F(ImageFiles, SizeProbeReportsHugeClaimsAndRefusesDamage)
{
    std::vector<uint8_t> png = Saved(u"PNG", 3, 2);
    auto setBE = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    std::vector<uint8_t> bmp = Saved(u"BMP", 3, 2);
    std::vector<uint8_t> gif = Saved(u"GIF", 3, 2);
    std::vector<uint8_t> jpeg = Saved(u"JPG", 3, 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t rc, w, h;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = png;
        setBE(b, 16, 100000), setBE(b, 20, 100000);
        cases.push_back({"PNG claiming 100000 x 100000", b, 0, 100000, 100000});
        setBE(b, 16, 0x80000000u);
        cases.push_back({"PNG wider than 2^31-1", b, 17, 0, 0});
        b = png, b[12] = 'X';
        cases.push_back({"PNG without IHDR first", b, 17, 0, 0});
    }
    {
        std::vector<uint8_t> b = bmp;
        b[22] = 0xFE, b[23] = 0xFF, b[24] = 0xFF, b[25] = 0xFF; // height -2: top-down
        cases.push_back({"top-down BMP", b, 0, 3, 2});
        b = bmp, b[14] = 13;
        cases.push_back({"BMP with an unknown header size", b, 17, 0, 0});
        b = bmp, b[18] = b[19] = b[20] = b[21] = 0;
        cases.push_back({"BMP of width 0", b, 17, 0, 0});
    }
    {
        std::vector<uint8_t> b = gif;
        b[8] = b[9] = 0;
        cases.push_back({"GIF of height 0", b, 17, 0, 0});
    }
    {
        // A segment whose length runs past the end before any frame header.
        std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 1, 2, 3};
        cases.push_back({"JPEG segment past the end", b, 17, 0, 0});
        b = {0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 2, 3, 4, 5, 6, 0xFF, 0xC0, 0, 11, 8, 0, 2, 0, 3};
        cases.push_back({"JPEG scan before its frame", b, 17, 0, 0});
        // Stray bytes and fill bytes between segments are passed over.
        b = {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'h', 'i', 0x00, 0x17, 0xFF, 0xFF};
        b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
        cases.push_back({"JPEG with stray bytes", b, 0, 3, 2});
    }
    {
        std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 4, 0, 1, 0, 0, 0, 7, 0, 0, 0};
        cases.push_back({"TIFF without a height", tiff, 17, 0, 0});
        tiff = {'M', 'M', 0, 42, 0, 0, 0, 0xF0, 0, 2};
        cases.push_back({"TIFF directory past the end", tiff, 17, 0, 0});
    }
    {
        std::vector<uint8_t> b = Icon(IconDib(2, 2));
        b[14] = 0xFF; // the entry's bytes run past the end
        cases.push_back({"ICO entry past the end", b, 17, 0, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = -1, h = -1;
        int64_t after = -1;
        EXPECT_EQ(ProbeAfterPrefix(c.bytes, &w, &h, &after), c.rc);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(after, kPrefix);
    }
}

} // namespace
