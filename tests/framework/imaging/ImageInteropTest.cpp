// Our PSD and PNG files read by an independent image tool (ImageMagick, a test-only dependency that
// the test script installs), and its PSD files read by us. The tool must be present: without it the
// tests fail.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/imaging/gCPsdIO.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/ImageFiles.h"

namespace {

namespace fs = std::filesystem;
using imagefiles::Bytes;
using imagefiles::ImageFiles;
using imagefiles::Paint;
using imagefiles::Pixels;
using Row = std::vector<uint8_t>;

// "magick" (version 7) or "convert" (version 6); empty when neither is on PATH.
std::string Tool()
{
    // "command -v" exits with status 0 only when the name resolves to a command, and std::system
    // hands that status back, so magick is chosen when both are installed; output is discarded so
    // only the status counts.
    if (std::system("command -v magick >/dev/null 2>&1") == 0) return "magick";
    if (std::system("command -v convert >/dev/null 2>&1") == 0) return "convert";
    return "";
}

class Interop : public ImageFiles {
protected:
    void SetUp() override
    {
        tool = Tool();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // an empty tool name.
        ASSERT_FALSE(tool.empty()) << "ImageMagick (magick or convert) is not on PATH; scripts/install-deps.sh test "
                                      "installs it";
        // Each test gets a directory named after itself under the build tree, so tests never share
        // or overwrite each other's files.
        dir = fs::path(TINTORA_BINARY_DIR) / "tmp" /
              (std::string("interop-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first drops whatever an interrupted earlier run of the same test left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!dir.empty()) fs::remove_all(dir);
    }

    void Save(const fs::path& path, const Row& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Row Load(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Row((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Runs the tool with arguments; true on success.
    bool Run(const std::string& arguments)
    {
        // The tool's stderr goes to a file in the test directory, overwritten on each call, so a
        // failure can report what the tool said.
        const std::string command = tool + " " + arguments + " 2>" + (dir / "stderr.txt").string();
        const bool ok = std::system(command.c_str()) == 0;
        // A failed run adds a non-fatal failure with the command and the tool's messages and still
        // returns false, so the caller chooses whether to stop with ASSERT or carry on.
        if (!ok) ADD_FAILURE() << command << "\n" << std::string(reinterpret_cast<const char*>(Load(dir / "stderr.txt").data()), Load(dir / "stderr.txt").size());
        return ok;
    }
    // Single quotes make the shell pass a path with spaces or brackets as one argument, with no
    // globbing.
    static std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

    // The tool's reading of a file as 8-bit samples in the given layout ("rgba" or "gray").
    Row Decode(const fs::path& file, const char* layout, const char* frame = "")
    {
        const fs::path raw = dir / "out.raw";
        // The frame suffix goes inside the quotes so the tool reads it as an image index, and the
        // "layout:" output prefix makes it write bare 8-bit samples with no header, e.g. 23 x 11 x
        // 4 = 1012 bytes for rgba; a failed run gives an empty row, which then fails the
        // comparison.
        if (!Run(Q(file.string() + frame) + " -depth 8 " + layout + ":" + Q(raw))) return {};
        return Load(raw);
    }

    static Row Rgba(CImage& image)
    {
        Row out;
        const Row argb = Pixels(image);
        // Swaps the first and third byte of each 4-byte pixel from Pixels, to match the sample
        // order of the tool's rgba output.
        for (size_t i = 0; i < argb.size(); i += 4) out.insert(out.end(), {argb[i + 2], argb[i + 1], argb[i], argb[i + 3]});
        return out;
    }

    std::string tool;
    fs::path dir;
};

Row WritePsd(CImageBase& image)
{
    gCMemFile file;
    // 72 << 16 is 72 as a 16.16 fixed value, given twice.
    const gPsdResolutionInfo resolution{72 << 16, 1, 5, 72 << 16, 1, 5};
    gCPsdIO psd;
    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void; after a failed write the bytes are still returned and the comparison that follows
    // fails too.
    EXPECT_EQ(psd.Write(&file, &image, &resolution), 0);
    return Bytes(file);
}

TEST_F(Interop, ToolReadsOurPsdFiles)
{
    CImage opaque(23, 11);
    Paint(opaque, false);
    Save(dir / "opaque.psd", WritePsd(opaque));
    // Index [0] is the tool's merged image of the file; an opaque picture must match it byte for
    // byte.
    EXPECT_EQ(Decode(dir / "opaque.psd", "rgba", "[0]"), Rgba(opaque));

    CImage alpha(23, 11);
    Paint(alpha, true);
    Save(dir / "alpha.psd", WritePsd(alpha));
    // With transparency the picture is the "Background " layer; the tool takes the merged image of
    // such a file as matted against white, which ours is not, so the layer is what must agree.
    EXPECT_EQ(Decode(dir / "alpha.psd", "rgba", "[1]"), Rgba(alpha));
    Row alphas;
    for (size_t i = 3; i < Rgba(alpha).size(); i += 4) alphas.push_back(Rgba(alpha)[i]);
    // The merged image's alpha is compared on its own: "-alpha extract" turns it into a grey
    // image, one byte per pixel, built from every fourth byte of the expected rgba row.
    ASSERT_TRUE(Run(Q(dir.string() + "/alpha.psd[0]") + " -alpha extract -depth 8 gray:" + Q(dir / "a.raw")));
    EXPECT_EQ(Load(dir / "a.raw"), alphas);

    CImage8 grey(40, 9);
    Paint(grey);
    Save(dir / "grey.psd", WritePsd(grey));
    // Grey holds one byte per pixel on both sides, so Pixels compares with the tool's gray output
    // with no reordering.
    EXPECT_EQ(Decode(dir / "grey.psd", "gray", "[0]"), Pixels(grey));
}

TEST_F(Interop, ToolReadsOurPngFiles)
{
    const int32_t params[3] = {85, 72, 72};
    CImage colour(19, 13);
    Paint(colour, true);
    gCMemFile png;
    ASSERT_EQ(gSaveImageAsType(&png, &colour, u"PNG", params), 0);
    Save(dir / "colour.png", Bytes(png));
    EXPECT_EQ(Decode(dir / "colour.png", "rgba"), Rgba(colour));

    CImage8 grey(19, 13);
    Paint(grey);
    gCMemFile greyPng;
    ASSERT_EQ(gSaveImageAsType(&greyPng, &grey, u"PNG", params), 0);
    Save(dir / "grey.png", Bytes(greyPng));
    EXPECT_EQ(Decode(dir / "grey.png", "gray"), Pixels(grey));
}

TEST_F(Interop, WeReadTheToolsPsdFiles)
{
    const int32_t params[3] = {85, 72, 72};
    CImage opaque(21, 8);
    Paint(opaque, false);
    gCMemFile png;
    ASSERT_EQ(gSaveImageAsType(&png, &opaque, u"PNG", params), 0);
    Save(dir / "opaque.png", Bytes(png));
    // The tool chooses PSD output from the extension of the second path.
    ASSERT_TRUE(Run(Q(dir / "opaque.png") + " " + Q(dir / "opaque.psd")));
    {
        Row bytes = Load(dir / "opaque.psd");
        CMemBlock block;
        // The block is sized to the whole file before the bytes are copied in, so the loader sees
        // the file exactly as the tool wrote it.
        ASSERT_TRUE(block.SetSize(int32_t(bytes.size()), false));
        block.CopyFrom(bytes.data(), int32_t(bytes.size()));
        CImage back;
        ASSERT_EQ(gLoadImageFromMemBlock(&block, &back, nullptr), 0);
        EXPECT_EQ(Pixels(back), Pixels(opaque));
    }

    // With transparency.
    CImage alpha(21, 8);
    Paint(alpha, true);
    gCMemFile alphaPng;
    ASSERT_EQ(gSaveImageAsType(&alphaPng, &alpha, u"PNG", params), 0);
    Save(dir / "alpha.png", Bytes(alphaPng));
    ASSERT_TRUE(Run(Q(dir / "alpha.png") + " " + Q(dir / "alpha.psd")));
    {
        Row bytes = Load(dir / "alpha.psd");
        gCMemFile file;
        ASSERT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
        // Rewind puts the position back at the first byte so the loader reads the file from its
        // start.
        ASSERT_EQ(file.Rewind(), 0);
        CImage back;
        ASSERT_EQ(gLoadImageFromStream(&file, &back, nullptr), 0);
        EXPECT_EQ(Pixels(back), Pixels(alpha));
    }

    // Grey, and packed (the tool compresses with PackBits when asked).
    CImage8 grey(33, 7);
    Paint(grey);
    gCMemFile greyPng;
    ASSERT_EQ(gSaveImageAsType(&greyPng, &grey, u"PNG", params), 0);
    Save(dir / "grey.png", Bytes(greyPng));
    // "-colorspace Gray" gives a single-channel file, which CImage8 must take as one byte per
    // pixel equal to the grey source.
    ASSERT_TRUE(Run(Q(dir / "grey.png") + " -colorspace Gray -compress RLE " + Q(dir / "grey.psd")));
    {
        Row bytes = Load(dir / "grey.psd");
        gCMemFile file;
        ASSERT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
        ASSERT_EQ(file.Rewind(), 0);
        CImage8 back;
        ASSERT_EQ(gLoadImageFromStream(&file, &back, nullptr), 0);
        EXPECT_EQ(Pixels(back), Pixels(grey));
    }
}

} // namespace
