// The stream adapter on the program's road to its TIFF helper: a picture in a file reaches the helper
// as that file, at the picture's place in it, never as a copy of the file read through the adapter.
#include "framework/imaging/CStreamer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/IsolatedImageCodecs.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceBytes.h"

namespace {

using imagefiles::ImageFiles;
using imagefiles::Paint;
using imagefiles::Pixels;

// The bytes this process has read through read calls so far (/proc/self/io), or -1.
int64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    int64_t value = -1;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// A TIFF 10 bytes into a file of 4 GB (sparse: a few kilobytes of disk), loaded from the stream's
// place with the program's codecs: the helper reads the file where the picture lies, and the program
// reads no more of it than the header. Handed over as a copy, the file would be read through the
// adapter from the picture on, more than any copy may hold.
TEST_F(ImageFiles, AFilesPictureReachesTheTiffHelperAsTheFile)
{
    CImage image(24, 16);
    Paint(image, true);
    gCMemFile tiff;
    ASSERT_EQ(gSaveImageAsType(&tiff, &image, u"TIFF", gDefaultImageSaveParams), 0);
    tztest::Bytes bytes(10, 0x5A);
    const tztest::Bytes encoded = imagefiles::Bytes(tiff);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    const tztest::TempDir dir("streamer");
    const std::string path = dir.Put("far.tif", bytes);
    std::filesystem::resize_file(path, std::uintmax_t(4) << 30);

    gCFile file;
    const gCFRef ref(gCString::FromUtf8(path));
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    ASSERT_EQ(file.Seek(10), 0);
    platform::IsolatedImageCodecs isolated(TINTORA_ISOLATED_DECODER, {});
    const platform::ScopedService<platform::ImageCodecs> installed(isolated);
    const int64_t before = BytesReadSoFar();
    CImage back;
    ASSERT_EQ(gLoadImageFromStream(&file, &back, nullptr), 0);
    const int64_t read = BytesReadSoFar() - before;
    EXPECT_EQ(Pixels(back), Pixels(image));
    if (before >= 0) EXPECT_LT(read, 1 << 20);
}

} // namespace
