/*
 * Runs CSampleLibrary::WriteAll against a test application and a temporary program folder, then
 * reads back what it wrote with the program's own readers: each paper through CCanvasInfo from
 * Canvases, and each size preset through CTZ3SizePreset from Size Presets. SampleStage gives the
 * application the English texts WriteAll needs, read straight from the shipped string source.
 * ShippedImageNames lists the images a paper's grain may name. Without those texts WriteAll must
 * fail and leave the folder empty.
 */
#include "devtools/samples/CSampleLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "app/paint/CCanvasInfo.h"
#include "app/ui/paper/CTZ3SizePreset.h"
#include "app/ui/paper/gSizeUnits.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "tests/app/ui/backdrop/BackdropReportKit.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"

namespace {

namespace fs = std::filesystem;

// The lines `<id> "<text>"` of a shipped source file, and the names of its `imag <id> "<name>"` records.
std::map<int64_t, std::string> ShippedTexts()
{
    std::ifstream in(std::string(TINTORA_SOURCE_DIR) + "/resources/Languages/EN/system.str.txt");
    std::map<int64_t, std::string> texts;
    // A line whose closing quote is followed by anything but spaces, such as a trailing comment,
    // does not match and is skipped; a later line with the same id overwrites an earlier one.
    const std::regex line(R"(^(\d+) \"(.*)\"\s*$)");
    std::smatch m;
    for (std::string text; std::getline(in, text);)
        if (std::regex_match(text, m, line)) texts[std::stoll(m[1])] = m[2];
    return texts;
}

std::set<std::string> ShippedImageNames()
{
    std::ifstream in(std::string(TINTORA_SOURCE_DIR) + "/resources/system.res.txt");
    std::set<std::string> names;
    const std::regex line(R"(^imag \d+ \"([^\"]+)\".*$)");
    std::smatch m;
    for (std::string text; std::getline(in, text);)
        if (std::regex_match(text, m, line)) names.insert(m[1]);
    return names;
}

// An application with the shipped texts the samples need, and a program folder of its own.
struct SampleStage {
    explicit SampleStage(bool withTexts = true)
    {
        if (withTexts) {
            const std::map<int64_t, std::string> texts = ShippedTexts();
            for (int64_t id : {int64_t(3000000057), int64_t(3000000060), kTextSizePresetFolder,
                               kTextSizePresetExtension, kTextSizePresetHeader}) {
                const auto text = texts.find(id);
                // A text missing from the source fails the test here but is simply not set, so the
                // stage is still built.
                EXPECT_NE(text, texts.end()) << id;
                if (text != texts.end()) tztest::SetAppText(app, id, gCString::FromUtf8(text->second));
            }
        }
        // The program member is declared first, and members are built before this body runs, so
        // its folder path is ready here.
        gCPathBases::SetProgramFolder(gCString::FromUtf8(program.Path().string() + "/"));
    }
    // Resets the path bases before the members go, so no later test sees this temporary folder as
    // the program folder.
    ~SampleStage() { gCPathBases::Reset(); }

    tztest::TempDir program{"samples_program"};
    tztest::ShellServices services;
    tztest::TestApp app;
};

gCFRef Ref(const fs::path& path) { return gCFRef(gCString::FromUtf8(path.string())); }

TEST(CSampleLibrary, WritesPapersThatTheProgramReadsBack)
{
    SampleStage s;
    ASSERT_EQ(CSampleLibrary::WriteAll(), kResultSuccess);
    const std::set<std::string> images = ShippedImageNames();
    const fs::path folder = s.program.Path() / "Canvases";
    ASSERT_GE(CSampleLibrary::Papers().size(), 5u);
    ASSERT_LE(CSampleLibrary::Papers().size(), 8u);
    // The folder holds exactly one entry per sample paper, so WriteAll writes no other files
    // there.
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
              CSampleLibrary::Papers().size());
    for (const CSamplePaper& sample : CSampleLibrary::Papers()) {
        const std::string name = gCString(sample.name).ToUtf8();
        SCOPED_TRACE(name);
        gCFile file;
        const gCFRef path = Ref(folder / (name + ".tzpaper"));
        ASSERT_EQ(file.Open(&path, gCFile::kAccessRead), kResultSuccess);
        CCanvasInfo paper;
        ASSERT_EQ(paper.Read(&file), kResultSuccess);
        // The paper names its text, which English holds under the file's name.
        EXPECT_EQ(paper.name.ToUtf8(), gCString(sample.textName).ToUtf8());
        const std::string textName = paper.name.ToUtf8();
        // A text name is "$" followed by the id, which substr(1) hands to stoll to look up the
        // English text.
        ASSERT_TRUE(textName.size() > 1 && textName[0] == '$') << textName;
        const std::map<int64_t, std::string> texts = ShippedTexts();
        const auto english = texts.find(std::stoll(textName.substr(1)));
        ASSERT_NE(english, texts.end()) << textName;
        EXPECT_EQ(english->second, name);
        EXPECT_TRUE(images.count(paper.grainName.ToUtf8())) << paper.grainName.ToUtf8();
        // The top eight bits of the colour are all set; the next line then needs the stored colour
        // to equal the sample's.
        EXPECT_EQ(uint32_t(paper.colour) >> 24, 0xFFu);
        EXPECT_EQ(uint32_t(paper.colour), sample.colour);
        EXPECT_EQ(paper.opacity, 255);
        EXPECT_EQ(paper.grainAmount, sample.grainAmount);
        for (float unit : {paper.grainScale, paper.grainAmount, paper.shine, paper.secondMaterial}) {
            EXPECT_GE(unit, 0.0f);
            EXPECT_LE(unit, 1.0f);
        }
    }
}

TEST(CSampleLibrary, WritesSizePresetsThatAreValidAndFitAPainting)
{
    SampleStage s;
    ASSERT_EQ(CSampleLibrary::WriteAll(), kResultSuccess);
    const fs::path folder = s.program.Path() / "Size Presets";
    std::map<std::string, std::pair<int32_t, int32_t>> pixels;
    for (const CSampleSize& sample : CSampleLibrary::Sizes()) {
        const std::string name = gCString(sample.name).ToUtf8();
        SCOPED_TRACE(name);
        CTZ3SizePreset preset;
        gCFRef path = Ref(folder / (name + ".tzsize"));
        ASSERT_EQ(preset.Read(&path), kResultSuccess);
        EXPECT_TRUE(preset.IsValid());
        EXPECT_EQ(preset.name.ToUtf8(), name);
        EXPECT_EQ(preset.unit, sample.unit);
        const int32_t w = UnitsToPixels(preset.width, preset.resolution, preset.unit);
        const int32_t h = UnitsToPixels(preset.height, preset.resolution, preset.unit);
        // Within what a new painting accepts, so a preset is applied as it reads.
        EXPECT_GE(w, 1);
        EXPECT_LE(w, 32000);
        EXPECT_GE(h, 1);
        EXPECT_LE(h, 32000);
        EXPECT_GE(preset.resolution, 10.0f);
        EXPECT_LE(preset.resolution, 6000.0f);
        pixels[name] = {w, h};
    }
    // The value 2480 x 3508 agrees with 210 x 297 mm at 300 dpi rounded to the nearest pixel
    // (2480.3 and 3507.9), and 1275 x 1650 is 8.5 x 11 inches at 150 dpi exactly.
    EXPECT_EQ(pixels["A4 300 dpi"], std::make_pair(2480, 3508));
    EXPECT_EQ(pixels["Letter 150 dpi"], std::make_pair(1275, 1650));
    EXPECT_EQ(pixels["HD 1920x1080"], std::make_pair(1920, 1080));
}

TEST(CSampleLibrary, MissingTextsWriteNothing)
{
    SampleStage s(false);
    EXPECT_EQ(CSampleLibrary::WriteAll(), kResultCreateFailed);
    // Failing for want of texts leaves the program folder with no entry at all, so nothing is half
    // written.
    EXPECT_TRUE(fs::is_empty(s.program.Path()));
}

} // namespace
