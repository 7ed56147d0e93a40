#pragma once
// An application whose resource file holds the bundled "Helvetica" faces (Liberation Sans files of
// resources/fonts), FreeType started, identity text gamma, and a table of system fonts in place of
// the machine's, so font and text tests never depend on the fonts installed.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/platform/SystemFonts.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"

namespace tztest {

inline Bytes ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens bytes as a read-only resource file in the folder.
inline int32_t OpenResourceBytes(const TempDir& dir, const std::string& name, const Bytes& bytes, gCFile* file)
{
    const gCFRef ref(gCString::FromUtf8(dir.Put(name, bytes)));
    return file->Open(&ref, gCFile::kAccessRead);
}

// The bundled font files, by style.
struct BundledFontFiles {
    explicit BundledFontFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::string Regular() const { return (folder_ / "LiberationSans-Regular.ttf").string(); }
    std::string Bold() const { return (folder_ / "LiberationSans-Bold.ttf").string(); }
    std::string Italic() const { return (folder_ / "LiberationSans-Italic.ttf").string(); }
    std::string BoldItalic() const { return (folder_ / "LiberationSans-BoldItalic.ttf").string(); }

private:
    std::filesystem::path folder_;
};

class BundledFonts {
public:
    // faces: the 'font' resources of the application's file, {name, font file}; by default the four
    // Helvetica faces.
    explicit BundledFonts(const std::filesystem::path& fontFolder,
                          std::vector<std::pair<std::u16string, std::string>> faces = {})
        : files(fontFolder)
    {
        if (faces.empty()) {
            faces = {{u"Helvetica", files.Regular()},
                     {u"Helvetica Bold", files.Bold()},
                     {u"Helvetica Italic", files.Italic()},
                     {u"Helvetica Bold Italic", files.BoldItalic()}};
        }
        GrfBuilder grf;
        grf.Version(2);
        int32_t id = 5001;
        for (const auto& [name, path] : faces) {
            const Bytes font = ReadWholeFile(path);
            Bytes data;
            PutU32(data, uint32_t(font.size()));
            data.insert(data.end(), font.begin(), font.end());
            grf.Chunk(FourCC("font"), id++, name, data);
        }
        (void)OpenResourceBytes(folder, "fonts.grf", grf.bytes, &resourceFile);
        gSetResourceFallback(kResourceFallbackApplication, &resourceFile, nullptr);
        (void)gInitFreeType();
        gBuildTextGammaTables(1.0f);
    }
    ~BundledFonts() { gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr); }
    BundledFonts(const BundledFonts&) = delete;
    BundledFonts& operator=(const BundledFonts&) = delete;

    BundledFontFiles files;
    ShellServices services;
    platform::FakeSystemFonts systemFonts;
    platform::ScopedService<platform::SystemFonts> installedFonts{systemFonts};
    TempDir folder{"fonts"};
    gCFile resourceFile;
    TestApp app; // last: its pools (and the fonts in them) go first
};

} // namespace tztest
