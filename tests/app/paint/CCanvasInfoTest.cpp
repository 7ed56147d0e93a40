/*
 * Tests the paper record: its defaults, and the paper file byte for byte (a UTF-16 header line,
 * then chunks of a 32-bit type, a 64-bit length and the value). It covers read errors and skipped
 * chunks, refusing to write without the header text, and clamping of values read from a file. It
 * also covers grain loading from the paper-image folder, where a name from a file cannot leave the
 * folder and oversized image headers are refused before decoding. Helpers read and write raw files
 * with the C library, so bytes are checked apart from the stream classes.
 */
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CCanvasInfo.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/core/gFileSystem.h"
#include "framework/imaging/gImageFile.h"
#include "tests/app/paint/LayerTestDoubles.h"
#include "tests/support/ImageFiles.h"

using testsupport::MakeGrain;

namespace {

// Test files go in the build folder and each test removes its own.
std::string TempPath(const char* name) { return std::string(TINTORA_BINARY_DIR) + "/" + name; }

// Gives an empty vector when the file cannot be opened, so a missing file only matches an expected
// empty file.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
        std::fclose(f);
    }
    return out;
}

// The ASSERT returns from this helper only; the test goes on with whatever was written.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// An open error is returned as is, before Read runs.
int32_t ReadFile(CCanvasInfo& info, const std::string& path)
{
    gCFile file;
    gCFRef ref(gCString::FromUtf8(path));
    if (int32_t rc = file.Open(&ref, gCFile::kAccessRead)) return rc;
    return info.Read(&file);
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& b, uint64_t v)
{
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The paper file of a default record, byte by byte.
std::vector<uint8_t> DefaultPaperFile()
{
    // The header line is 20 UTF-16 units, 40 bytes, which the skip test uses to find the second
    // chunk.
    std::vector<uint8_t> b;
    for (char16_t c : std::u16string(u"Tintora Paper File\r\n")) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
    }
    // Every default chunk is 16 bytes: a 4-byte type, an 8-byte length of 4, and a 4-byte value.
    auto chunk32 = [&](uint32_t type, uint32_t v) {
        Put32(b, type);
        Put64(b, 4);
        Put32(b, v);
    };
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    chunk32(0, 1);
    chunk32(1, 0x000A000D); // an empty name is CR LF
    chunk32(2, 0x000A000D);
    chunk32(3, 0xFFFFFFFA);
    chunk32(4, 255);
    // Float values are stored as their IEEE bits. Types 5, 7, 8 and 9 are the scale, strength,
    // shine and second material that the clamping test overrides.
    chunk32(5, bits(0.5f));
    chunk32(6, bits(0.0f));
    chunk32(7, bits(0.5f));
    chunk32(8, bits(0.3f));
    chunk32(9, bits(0.0f));
    return b;
}

} // namespace

TEST(CCanvasInfo, Defaults)
{
    CCanvasInfo info;
    EXPECT_EQ(info.GetPaperColour(), 0xFFFFFFFAu);
    EXPECT_EQ(info.GetPaperOpacity255(), 255);
    EXPECT_EQ(info.GetGrainScale(), 0.5f);
    EXPECT_EQ(info.GetGrainStrength(), 0.5f);
    EXPECT_EQ(info.GetPaperShine(), 0.3f);
    EXPECT_EQ(info.GetPaperColourValue(), 0.0f);
    EXPECT_EQ(info.GetPaperReserved(), 0.0f);
    EXPECT_TRUE(info.GetPaperName().IsEmpty());
    EXPECT_EQ(info.GetPaperTexture(), nullptr);
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.GetKeepTexture(), 0);
}

TEST(CCanvasInfo, PaperFileIsByteExactAndRoundTrips)
{
    const std::string path = TempPath("h14_default.paper");
    CCanvasInfo info;
    info.version = 7; // always written as 1
    // The default record must match the hand-built bytes exactly.
    ASSERT_EQ(info.SaveToFile(gCFRef(gCString::FromUtf8(path))), kResultSuccess);
    EXPECT_EQ(FileBytes(path), DefaultPaperFile());

    CCanvasInfo named;
    named.name = u"Rough";
    named.grainName = u"rough.png";
    named.grainAmount = -0.7f;
    named.colour = 0x11223344;
    // Name, grain name, a negative amount and a colour survive a save and a read, and the version
    // reads back as 1.
    ASSERT_EQ(named.SaveToFile(gCFRef(gCString::FromUtf8(path))), kResultSuccess);
    CCanvasInfo back;
    ASSERT_EQ(ReadFile(back, path), kResultSuccess);
    EXPECT_EQ(back.name.View(), u"Rough");
    EXPECT_EQ(back.grainName.View(), u"rough.png");
    EXPECT_EQ(back.grainAmount, -0.7f);
    EXPECT_EQ(back.colour, 0x11223344);
    EXPECT_EQ(back.version, 1);
    std::remove(path.c_str());

    gCMemFile memory; // memory streams too
    ASSERT_EQ(named.Write(&memory), kResultSuccess);
    CCanvasInfo fromMemory;
    ASSERT_EQ(fromMemory.Read(&memory), kResultSuccess);
    EXPECT_EQ(fromMemory.name.View(), u"Rough");
    EXPECT_EQ(fromMemory.grainAmount, -0.7f);
}

TEST(CCanvasInfo, ReadFailuresAndSkips)
{
    const std::string path = TempPath("h14_bad.paper");
    std::vector<uint8_t> extra = DefaultPaperFile();
    // An unknown type 10 with a 2-byte payload is skipped, and the read still succeeds.
    Put32(extra, 10);
    Put64(extra, 2);
    extra.push_back(1);
    extra.push_back(2);
    WriteFileBytes(path, extra);
    CCanvasInfo a;
    EXPECT_EQ(ReadFile(a, path), kResultSuccess);

    std::vector<uint8_t> zeroSecond = DefaultPaperFile();
    const size_t second = 40 + 16; // header line, then the first chunk
    // Zeroes the second chunk's 8-byte length, which the read refuses with kResultInvalidFile.
    std::memset(zeroSecond.data() + second + 4, 0, 8);
    WriteFileBytes(path, zeroSecond);
    CCanvasInfo b;
    EXPECT_EQ(ReadFile(b, path), kResultInvalidFile);

    std::vector<uint8_t> foreign = DefaultPaperFile();
    // A changed header gives kResultBadParameter and leaves the existing colour untouched.
    foreign[0] = 'X';
    WriteFileBytes(path, foreign);
    CCanvasInfo c;
    c.colour = 5;
    EXPECT_EQ(ReadFile(c, path), kResultBadParameter);
    EXPECT_EQ(c.colour, 5);
    std::remove(path.c_str());
    // Null streams are refused for both reading and writing.
    EXPECT_EQ(c.Read(nullptr), kResultBadParameter);
    EXPECT_EQ(c.Write(nullptr), kResultBadParameter);
}

TEST(CCanvasInfo, MissingHeaderTextWritesNothing)
{
    const std::string path = TempPath("h17_kept.paper");
    CCanvasInfo info;
    ASSERT_EQ(info.SaveToFile(gCFRef(gCString::FromUtf8(path))), kResultSuccess);
    // With every lookup returning this error text, Write gives kResultCreateFailed and the memory
    // stream stays empty.
    gSetPaperTextLookup([](int64_t) { return gCString(u"%%String Table Error"); });
    gCMemFile out;
    EXPECT_EQ(info.Write(&out), kResultCreateFailed);
    EXPECT_EQ(out.size, 0);
    // A failed save leaves the paper file that was there.
    EXPECT_EQ(info.SaveToFile(gCFRef(gCString::FromUtf8(path))), kResultCreateFailed);
    EXPECT_EQ(FileBytes(path), DefaultPaperFile());
    gSetPaperTextLookup(nullptr);
    std::remove(path.c_str());
}

TEST(CCanvasInfo, HeldGrainImageGivesPreviewAndCopy)
{
    // Pixel value is 10x + y on a 3 by 2 grid. Index 4 is x 1, y 1, value 11, seen in the preview
    // as opaque grey 0B0B0B; index 5 is x 2, y 1, value 21.
    CImage8* held = MakeGrain(3, 2, [](int x, int y) { return 10 * x + y; });
    CCanvasInfo info;
    EXPECT_EQ(info.LoadGrain(), nullptr);
    EXPECT_EQ(info.CreatePreviewImage(), nullptr);
    info.grainImage = held;
    std::unique_ptr<CImage> preview(info.CreatePreviewImage());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(preview->pixels)[4], 0xFF0B0B0Bu);
    // LoadGrain gives a new copy of the held image, not the held pointer.
    std::unique_ptr<CImage8> grain(info.LoadGrain());
    ASSERT_NE(grain, nullptr);
    EXPECT_NE(grain.get(), held);
    EXPECT_EQ(grain->pixels[5], 21);
    {
        CCanvasInfo copy;
        copy.Assign(info);
        // Assign shares the held pointer rather than copying the pixels.
        EXPECT_EQ(copy.grainImage, held);
    } // deleting the copy leaves the image alone
    EXPECT_EQ(held->pixels[1], 10);
    // With this name set, LoadGrain gives null for the missing file even though an image is still
    // held.
    info.grainName = u"/no/such/folder/none.png";
    EXPECT_EQ(info.LoadGrain(), nullptr);
    delete held;
}

namespace {
class CanvasInfoFiles : public imagefiles::ImageFiles {};

// A PNG file of w x h pixels, pixel i (row by row) from f(i).
template <class F>
void WritePng(const std::string& path, int32_t w, int32_t h, F&& f)
{
    CImage picture(w, h);
    for (int i = 0; i < w * h; ++i) reinterpret_cast<uint32_t*>(picture.pixels)[i] = f(i);
    gCFile file;
    gCFRef ref(gCString::FromUtf8(path));
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessWrite), kResultSuccess);
    ASSERT_EQ(gSaveImage(&file, &picture, gCString(u"PNG"), gDefaultImageSaveParams), kResultSuccess);
}
} // namespace

TEST_F(CanvasInfoFiles, GrainFromThePaperImageFolder)
{
    const std::string base = std::string(TINTORA_BINARY_DIR) + "/h14_program/";
    const std::string folder = base + "Canvases";
    std::filesystem::create_directories(folder);
    // Red rises by 30 per pixel, so pixel 3 has red 90 with green and blue 0.
    WritePng(folder + "/grainy.png", 4, 2, [](int i) { return 0xFF000000u | uint32_t(i * 30) << 16; });
    gCPathBases::SetProgramFolder(gCString::FromUtf8(base));
    CCanvasInfo info;
    // The absolute folder does not exist, yet grainy.png is found in the program folder's
    // Canvases, so only the file name is used.
    info.grainName = u"/no/such/folder/grainy.png";
    std::unique_ptr<CImage8> grain(info.LoadGrain());
    std::unique_ptr<CImage> preview(info.CreatePreviewImage());
    // Folder settings are reset and files removed before the checks, so a failing ASSERT leaves
    // nothing behind.
    gCPathBases::Reset();
    std::filesystem::remove_all(base);
    ASSERT_NE(grain, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(grain->width, 4);
    EXPECT_EQ(grain->pixels[3], 90 / 3); // (R + G + B) / 3
}

// Counts the decodes the image codecs are asked for.
class CountingCodecs : public platform::BuiltinImageCodecs {
public:
    int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want, platform::CodecImage& out) override
    {
        ++decodes;
        return BuiltinImageCodecs::Decode(stream, want, out);
    }
    int decodes = 0;
};

// A small paper image whose header claims sides beyond the grain limit is refused from its header:
// the decoder never sees it, so it cannot buy the pixels the header asks for.
TEST_F(CanvasInfoFiles, OversizedGrainHeadersAreRefusedBeforeDecoding)
{
    const std::string base = std::string(TINTORA_BINARY_DIR) + "/h14_program3/";
    const std::string folder = base + "Canvases/";
    std::filesystem::create_directories(folder);
    WritePng(folder + "fine.png", 2, 1, [](int) { return 0xFF404040u; });
    // The same file with its IHDR sides rewritten.
    auto claim = [&](const char* name, uint32_t w, uint32_t h) {
        std::vector<uint8_t> png = FileBytes(folder + "fine.png");
        for (int i = 0; i < 4; ++i) {
            // The IHDR width is big-endian at bytes 16 to 19, and the height at 20 to 23.
            png[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i));
            png[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
        }
        WriteFileBytes(folder + name, png);
    };
    claim("huge.png", 100000, 100000);
    claim("wide.png", uint32_t(kMaxGrainSide) + 1, 1);
    // A zero side is refused as well as an oversized one.
    claim("empty.png", 0, 1);
    gCPathBases::SetProgramFolder(gCString::FromUtf8(base));
    CountingCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> installed(codecs);
    struct Case {
        std::string name;
        int32_t userPath;
        bool loads;
    } cases[] = {
        {"fine.png", 0, true},
        {"huge.png", 0, false},
        {"wide.png", 0, false},
        {"empty.png", 0, false},
        {folder + "huge.png", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCanvasInfo info;
        info.grainName = gCString::FromUtf8(c.name);
        info.grainNameIsUserPath = c.userPath;
        codecs.decodes = 0;
        std::unique_ptr<CImage8> grain(info.LoadGrain());
        EXPECT_EQ(grain != nullptr, c.loads);
        // Refused files are never decoded, including the huge file given as a user path; the one
        // good file is decoded exactly once.
        EXPECT_EQ(codecs.decodes, c.loads ? 1 : 0);
    }
    gCPathBases::Reset();
    std::filesystem::remove_all(base);
}

// Values from a paper file feed per-cell integer arithmetic: each is brought into its range, and NaN
// gives the default.
TEST(CCanvasInfo, HostilePaperFileValuesAreClamped)
{
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        uint32_t type;
        uint32_t raw;
        float CCanvasInfo::* field; // null: the opacity
        float expect;
    } cases[] = {
        {4, 1000, nullptr, 255}, {4, uint32_t(-7), nullptr, 0},
        {5, bits(1e10f), &CCanvasInfo::grainScale, 1.0f}, {5, bits(-3.0f), &CCanvasInfo::grainScale, 0.0f},
        {5, bits(nan), &CCanvasInfo::grainScale, 0.5f},
        {7, bits(1e10f), &CCanvasInfo::grainAmount, kMaxGrainStrength},
        {7, bits(-inf), &CCanvasInfo::grainAmount, -kMaxGrainStrength},
        {7, bits(nan), &CCanvasInfo::grainAmount, 0.5f}, {7, bits(-0.3f), &CCanvasInfo::grainAmount, -0.3f},
        {8, bits(inf), &CCanvasInfo::shine, 1.0f}, {8, bits(nan), &CCanvasInfo::shine, 0.3f},
        {9, bits(-1e10f), &CCanvasInfo::secondMaterial, 0.0f}, {9, bits(0.25f), &CCanvasInfo::secondMaterial, 0.25f},
    };
    const std::string path = TempPath("h14_hostile.paper");
    // Each case appends one chunk to the default file. Opacity clamps to 0..255, scale and shine
    // to 0..1, and strength to plus or minus kMaxGrainStrength. The type-9 value goes no lower
    // than 0, infinities clamp like large values, and NaN gives each field's default.
    for (const Case& c : cases) {
        std::vector<uint8_t> file = DefaultPaperFile();
        Put32(file, c.type); // a later chunk of a type overrides the earlier one
        Put64(file, 4);
        Put32(file, c.raw);
        WriteFileBytes(path, file);
        CCanvasInfo info;
        ASSERT_EQ(ReadFile(info, path), kResultSuccess);
        if (c.field) EXPECT_EQ(info.*c.field, c.expect) << c.type << " " << std::hex << c.raw;
        else EXPECT_EQ(info.opacity, int32_t(c.expect)) << c.raw;
    }
    std::remove(path.c_str());
}

// A grain name from a file is only a file name inside the paper-image folder: an absolute path or a
// way out of the folder opens nothing there. Only a path the user chose is opened as it is.
TEST_F(CanvasInfoFiles, GrainNamesFromFilesDoNotLeaveThePaperFolder)
{
    const std::string base = std::string(TINTORA_BINARY_DIR) + "/h14_program2/";
    const std::string elsewhere = std::string(TINTORA_BINARY_DIR) + "/h14_elsewhere/";
    std::filesystem::create_directories(base + "Canvases");
    std::filesystem::create_directories(elsewhere);
    WritePng(elsewhere + "secret.png", 3, 3, [](int) { return 0xFF808080u; });
    gCPathBases::SetProgramFolder(gCString::FromUtf8(base));
    CCanvasInfo info;
    // A name read from a file, even an absolute one, is not opened outside the folder.
    info.grainName = gCString::FromUtf8(elsewhere + "secret.png");
    std::unique_ptr<CImage8> fromFile(info.LoadGrain());
    // A relative name that climbs out through .. gives no preview either.
    info.grainName = gCString::FromUtf8("Canvases/../../h14_elsewhere/secret.png");
    std::unique_ptr<CImage> climbing(info.CreatePreviewImage());
    info.grainName = gCString::FromUtf8(elsewhere + "secret.png");
    // Marked as the user's own path, the same absolute name opens.
    info.grainNameIsUserPath = 1;
    std::unique_ptr<CImage8> chosen(info.LoadGrain());
    // Cleanup runs before the checks here too, so a failing ASSERT leaves no folders behind.
    gCPathBases::Reset();
    std::filesystem::remove_all(base);
    std::filesystem::remove_all(elsewhere);
    EXPECT_EQ(fromFile, nullptr);
    EXPECT_EQ(climbing, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->width, 3);
}
