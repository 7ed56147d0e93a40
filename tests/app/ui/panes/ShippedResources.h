#pragma once
// Sections of the program's own resource and string sources (resources/system.res.txt and the
// English texts), for a test to compile, so that the widget trees and texts under test are the
// shipped ones. A section runs from its line "# ---- <name> ----" to the next line of that shape;
// the pictures it names are found in the source folder.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "devtools/ResCompiler.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/shell/CAppBase.h"
#include "tests/support/PaneKit.h"
#include "tests/support/ResourceBytes.h"

namespace tztest {

inline std::string ShippedSections(const std::string& source, std::initializer_list<std::string_view> names)
{
    const std::string folder = std::string(TINTORA_SOURCE_DIR) + "/resources/";
    std::ifstream in(folder + source);
    std::ostringstream out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("# ---- ")) {
            inside = false;
            for (std::string_view name : names)
                inside = inside || line == "# ---- " + std::string(name) + " ----";
        }
        if (!inside) continue;
        const std::string::size_type file = line.find("file \"");
        if (file != std::string::npos) line.insert(file + 6, folder);
        out << line << '\n';
    }
    return out.str();
}

// The sections of the system resource source (its text lists carry ids).
inline std::string ShippedResourceSections(std::initializer_list<std::string_view> names)
{
    return "version 2\n" + ShippedSections("system.res.txt", names);
}

// Adds the sections of the texts of a language (English unless named) to the application's string
// table.
inline void LoadShippedTexts(CAppBase& app, std::initializer_list<std::string_view> names, const std::string& language = "EN")
{
    const tzres::CompileResult compiled =
        tzres::CompileStringSource(ShippedSections("Languages/" + language + "/system.str.txt", names), "texts.str.txt");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const TempDir folder("texts");
    const gCFRef ref(gCString::FromUtf8(folder.Put("texts.gsf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    EXPECT_EQ(app.stringTable.ReadFromStream(&file, 1), 0);
    (void)file.Close();
}

// A pane stage whose resource file is compiled from the source text given (shipped sections or a
// test's own), with the shipped texts of the sections named, the real picture decoders and an
// empty image cache.
struct PromptStage {
    PromptStage(const std::string& resources, std::initializer_list<std::string_view> texts) : stage(resources)
    {
        EXPECT_EQ(gBuildImageFileTypes(), 0);
        gClearImageResourceCache();
        LoadShippedTexts(stage.app, texts);
    }
    ~PromptStage()
    {
        gClearImageResourceCache();
        gFreeFileTypeTables();
    }
    PromptStage(const PromptStage&) = delete;
    PromptStage& operator=(const PromptStage&) = delete;

    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    PaneStage stage;
};

// The sections the prompts are built from, and their texts.
inline std::string ShippedPromptResources()
{
    return ShippedResourceSections(
        {"Controls", "Dial and radial selector", "Prompts: numeric entry, update prompt and progress pane"});
}
constexpr std::string_view kShippedPromptTexts = "Progress and update prompt";

// A pane whose root leaves the tree with it, so that no heartbeat reaches a pane that is gone.
template <class Pane>
class StagedPane : public Pane {
public:
    ~StagedPane() override
    {
        if (this->root && this->root->parent) (void)this->root->parent->DeleteChild(this->root, 0);
    }
};

} // namespace tztest
