// The installed fonts through fontconfig: full names, bare family names, absent faces and the
// configuration's substitute. Needs the Liberation Sans faces (fonts-liberation2, a build dependency).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/platform/SystemFonts.h"

namespace {

// Only the file name is compared, because install directories differ between systems.
std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

TEST(SystemFonts, FindsFacesByFullOrFamilyNameOnly)
{
    platform::SystemFonts& fonts = platform::SystemFonts::Real();
    std::string path;
    // Skips instead of failing on machines without the font.
    if (!fonts.FindFaceFile("Liberation Sans", &path)) GTEST_SKIP() << "Liberation Sans is not installed";
    EXPECT_EQ(FileName(path), "LiberationSans-Regular.ttf");
    struct Case {
        const char* name;
        const char* file; // null: absent
    } const cases[] = {
        {"liberation sans bold", "LiberationSans-Bold.ttf"},
        {"Liberation Sans Bold Italic", "LiberationSans-BoldItalic.ttf"},
        {"Liberation", nullptr},
        {"No Such Face Anywhere", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The sentinel shows that a failed lookup never writes to the output.
        std::string found = "unchanged";
        // Lowercase full names still match, but a bare family prefix such as "Liberation" and an
        // empty name do not.
        EXPECT_EQ(fonts.FindFaceFile(c.name, &found), c.file != nullptr) << c.name;
        // Found faces are compared by file name, and absent ones must still hold the sentinel.
        EXPECT_EQ(c.file ? FileName(found) : found, c.file ? c.file : "unchanged") << c.name;
    }
}

TEST(SystemFonts, SubstituteIsAlwaysSomeInstalledFile)
{
    std::string path;
    // Even an unknown name gets the configuration's substitute, so the lookup succeeds and the
    // path must exist.
    ASSERT_TRUE(platform::SystemFonts::Real().FindSubstituteFile("No Such Face Anywhere", &path));
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

} // namespace
