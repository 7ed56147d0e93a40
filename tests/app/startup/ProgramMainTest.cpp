// The program's entry point installs the codecs that decode every TIFF in the helper beside the
// program: while the program runs, no TIFF is decoded in the program itself. The entry point's own
// text (app/startup/main.cpp) is compiled here, its shell replaced by this test's, which reads
// pictures as the running program would. Every header it includes comes first, so that the two
// names below are changed in its own text alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/startup/gStartupTables.h"
#include "framework/core/gResult.h"
#include "framework/core/gSanitizerDefaults.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"
#include "framework/platform/IsolatedImageCodecs.h"
#include "framework/platform/SessionEnd.h"
#include "framework/platform/WorkingFiles.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gShellMain.h"
#include "tests/support/StartupKit.h"

int ShellOfThisTest(int argc, char** argv);

#define main TintoraProgramMain
#define gShellMain ShellOfThisTest
#include "app/startup/main.cpp"
#undef gShellMain
#undef main

namespace {

using platform::ImageCodecs;
using platform::MemoryCodecStream;
using platform::PixelFormat;

// A small picture in the format of that description, written by the built-in encoder.
std::vector<uint8_t> Encoded(const char* description)
{
    const std::vector<uint8_t> px(6 * 4 * 4, 0x9C);
    platform::PixelView view;
    view.width = 6;
    view.height = 4;
    view.strideBytes = 6 * 4;
    view.pixels = px.data();
    MemoryCodecStream file;
    EXPECT_EQ(ImageCodecs::Real().Encode(file, platform::BuiltinImageCodecs::ByDescription(description)->clsid, view, {}),
              platform::kCodecOk);
    return file.bytes;
}

// What the program's codecs made of a TIFF and a PNG while it ran.
int32_t gTiffRead = -1;
int32_t gPngRead = -1;

int32_t Read(const std::vector<uint8_t>& file)
{
    MemoryCodecStream in(file.data(), int64_t(file.size()));
    platform::CodecImage out;
    return ImageCodecs::Get().Decode(in, PixelFormat::kArgb32, out);
}

} // namespace

int ShellOfThisTest(int, char**)
{
    gTiffRead = Read(Encoded("TIFF"));
    gPngRead = Read(Encoded("PNG"));
    return 0;
}

// No helper stands beside this test program: a TIFF the running program reads is refused, where a
// decode in the program would have opened it. Other formats open as before.
TEST(ProgramMain, EveryTiffGoesToTheHelperBesideTheProgram)
{
    const tztest::StartupFolders folders;
    ASSERT_FALSE(std::filesystem::exists(platform::IsolatedDecoder::HelperBesideProgram()));
    ASSERT_EQ(Read(Encoded("TIFF")), platform::kCodecOk); // in the program itself, it opens
    char name[] = "tintora";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(TintoraProgramMain(1, argv), 0);
    EXPECT_EQ(gTiffRead, platform::kCodecReadWriteFailed);
    EXPECT_EQ(gPngRead, platform::kCodecOk);
}
