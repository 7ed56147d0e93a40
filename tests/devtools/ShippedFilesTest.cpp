// The files the build puts into the Resources folder, as shipped: each one dumps back to a source that
// compiles to the same bytes; the texts that are file-format or wire constants agree across the
// languages; the sounds are short 16-bit PCM drawn by their generator; the fonts come with their
// licence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devtools/ResCompiler.h"
#include "devtools/ResDump.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gWaveHeader.h"
#include "tests/support/ResourceBytes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuilt = fs::path(TINTORA_BINARY_DIR) / "bin" / "Resources";
const fs::path kSources = fs::path(TINTORA_SOURCE_DIR) / "resources";

tzres::Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return tzres::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::unique_ptr<gCStringTable> ReadStrings(const fs::path& path)
{
    auto table = std::make_unique<gCStringTable>();
    const gCFRef ref(gCString::FromUtf8(path.string()));
    gCFile file;
    EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess) << path;
    EXPECT_EQ(table->ReadFromStream(&file, 1), kResultSuccess) << path;
    return table;
}

// The whole stored text of an id, parts and separators included; nullopt-like "%%" when absent.
std::u16string WholeText(const gCStringTable& table, uint32_t id)
{
    for (int32_t i = 0; i < table.Count(); ++i)
        if (uint32_t(table.ids[i]) == id) return std::u16string(table.texts[i].View());
    return u"%%";
}

bool IsAscii(std::u16string_view text)
{
    for (char16_t c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string Narrow(std::u16string_view text) { return gCString(std::u16string(text).c_str()).ToUtf8(); }

// Every compiled file of the Resources folder, found by its extension.
std::vector<fs::path> ShippedFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kBuilt)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".grf" || ext == ".gsf")) files.push_back(entry.path());
    }
    return files;
}

// What the program ships comes back from the dump tool: the dump (with the embedded files written
// beside it) compiles to exactly the shipped bytes.
TEST(ShippedFiles, EveryFileDumpsToASourceThatCompilesToTheSameBytes)
{
    const std::vector<fs::path> files = ShippedFiles();
    for (const char* name : {"system.grf", "system.gsf", "TextSupport.grf", "Extras.grf", "version.gsf",
                             "Languages/EN/system.gsf", "Languages/DE/system.gsf"})
        EXPECT_TRUE(fs::is_regular_file(kBuilt / name)) << name;

    tztest::TempDir dir("shipped");
    int index = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        const fs::path extracted = dir.Path() / std::to_string(index++);
        fs::create_directories(extracted);
        const tzres::DumpResult dumped = tzres::DumpFile(path, &extracted);
        ASSERT_TRUE(dumped.ok) << dumped.error;
        const bool strings = path.extension() == ".gsf";
        const tzres::CompileResult again = strings ? tzres::CompileStringSource(dumped.text, "dump")
                                                   : tzres::CompileResourceSource(dumped.text, "dump", extracted);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_TRUE(again.bytes == ReadBytes(path)) << "the recompiled dump differs";
    }
}

// Texts the program writes into files or sends away. A file written under one language must read
// under another, so they are the same in every string file; those that leave the program as bytes are
// plain ASCII. The language's name for update requests is the one text of this kind that is the
// language's own: it only has to travel unescaped in a query.
TEST(ShippedFiles, ConstantTextsAgreeAcrossLanguages)
{
    struct Constant {
        uint32_t id;
        bool ascii; // written into files or sent as 8-bit text
    };
    const Constant constants[] = {
        {3000000001, true},  // product line of painting files
        {3000000057, false}, // paper folder
        {3000000059, true},  // paper file header
        {3000000060, false}, // paper file extension
        {3000000064, true},  // swatch file header
        {3000000065, false}, // paper picture folder
        {3000000282, true},  // swatch list label
        {3000000283, false}, // size preset folder
        {3000000284, false}, // size preset extension
        {3000000285, true},  // size preset header
        {3000000287, false}, // stencil collection folder
    };
    const fs::path files[] = {kBuilt / "system.gsf", kBuilt / "Languages/EN/system.gsf",
                              kBuilt / "Languages/DE/system.gsf"};
    std::vector<std::unique_ptr<gCStringTable>> tables;
    for (const fs::path& file : files) tables.push_back(ReadStrings(file));

    for (const Constant& constant : constants) {
        SCOPED_TRACE(constant.id);
        const std::u16string first = WholeText(*tables[0], constant.id);
        EXPECT_NE(first, u"%%") << "missing";
        EXPECT_FALSE(first.empty());
        if (constant.ascii) EXPECT_TRUE(IsAscii(first)) << Narrow(first);
        for (size_t i = 1; i < tables.size(); ++i)
            EXPECT_EQ(Narrow(WholeText(*tables[i], constant.id)), Narrow(first)) << files[i];
    }
    // The paper picture folder is the paper folder, as a relative folder.
    EXPECT_EQ(WholeText(*tables[0], 3000000065), WholeText(*tables[0], 3000000057) + u":");

    constexpr uint32_t kLanguageName = 3000000037;
    EXPECT_EQ(WholeText(*tables[0], kLanguageName), WholeText(*tables[1], kLanguageName));
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::u16string name = WholeText(*tables[i], kLanguageName);
        EXPECT_NE(name, u"%%") << files[i];
        EXPECT_FALSE(name.empty()) << files[i];
        EXPECT_TRUE(IsAscii(name) && name.find_first_of(u" &=#%+?|/") == std::u16string::npos)
            << files[i] << ": " << Narrow(name);
    }
}

// Sounds 90000 to 90004: each a short 16-bit PCM wave in the shipped file, and the source names a
// file that the generator beside it writes.
TEST(ShippedFiles, InterfaceSoundsAreShort16BitPcmFromTheirGenerator)
{
    tztest::TempDir dir("sounds");
    const tzres::DumpResult dumped = tzres::DumpFile(kBuilt / "system.grf", &dir.Path());
    ASSERT_TRUE(dumped.ok) << dumped.error;
    const std::string source = ReadText(kSources / "system.res.txt");
    const std::string generator = ReadText(kSources / "art" / "make_sounds.py");

    for (int32_t id = 90000; id <= 90004; ++id) {
        SCOPED_TRACE(id);
        // The dump names the resource and its extracted file: audi <id> "<name>" / file "<file>".
        const std::string head = "audi " + std::to_string(id) + " \"";
        const size_t at = dumped.text.find(head);
        ASSERT_NE(at, std::string::npos);
        const size_t nameEnd = dumped.text.find('"', at + head.size());
        const std::string name = dumped.text.substr(at + head.size(), nameEnd - at - head.size());
        const size_t fileAt = dumped.text.find("file \"", nameEnd) + 6;
        const std::string file = dumped.text.substr(fileAt, dumped.text.find('"', fileAt) - fileAt);

        const gCFRef ref(gCString::FromUtf8((dir.Path() / file).string()));
        gCFile wave;
        ASSERT_EQ(wave.Open(&ref, gCFile::kAccessRead), kResultSuccess) << file;
        gWaveFormat format;
        uint32_t dataLength = 0;
        ASSERT_EQ(gReadWaveHeader(&wave, &format, &dataLength), kResultSuccess) << file;
        EXPECT_EQ(format.bits, 16);
        ASSERT_GT(format.rate, 0);
        const double seconds = double(dataLength) / (double(format.rate) * format.channels * 2);
        EXPECT_GT(seconds, 0.0);
        EXPECT_LE(seconds, 0.25) << "an interface sound stays short";

        EXPECT_NE(source.find(head + name + "\"\n    file \"art/sounds/" + name + ".wav\""), std::string::npos)
            << "the source names the generated file";
        EXPECT_NE(generator.find("(\"" + name + "\","), std::string::npos) << "the generator draws " << name;
    }
}

// The faces the start-up loads by name and by id are in the files it reads, and their licence ships.
TEST(ShippedFiles, FontsAreWhereTheStartLooksAndCarryTheirLicence)
{
    const tzres::DumpResult support = tzres::DumpFile(kBuilt / "TextSupport.grf", nullptr);
    ASSERT_TRUE(support.ok) << support.error;
    EXPECT_NE(support.text.find("\"VO2_Vazid\"\n    file "), std::string::npos);

    // Text 4054 names the file of font 4050.
    const auto english = ReadStrings(kBuilt / "Languages/EN/system.gsf");
    const std::string extras = Narrow(english->GetStringPart(4054, 0).View());
    ASSERT_TRUE(fs::is_regular_file(kBuilt / extras)) << extras;
    const tzres::DumpResult second = tzres::DumpFile(kBuilt / extras, nullptr);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_NE(second.text.find("font 4050 \""), std::string::npos);

    const std::string licence = ReadText(kBuilt / "fonts" / "LICENSE");
    EXPECT_NE(licence.find("SIL Open Font License"), std::string::npos);
    EXPECT_EQ(licence, ReadText(kSources / "fonts" / "LICENSE"));
}

} // namespace
