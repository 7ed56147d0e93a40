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
#include "framework/shell/CAppBase.h"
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

// Adds the sections of the English texts to the application's string table.
inline void LoadShippedTexts(CAppBase& app, std::initializer_list<std::string_view> names)
{
    const tzres::CompileResult compiled =
        tzres::CompileStringSource(ShippedSections("Languages/EN/system.str.txt", names), "texts.str.txt");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const TempDir folder("texts");
    const gCFRef ref(gCString::FromUtf8(folder.Put("texts.gsf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    EXPECT_EQ(app.stringTable.ReadFromStream(&file, 1), 0);
    (void)file.Close();
}

} // namespace tztest
