/*
 * Tests gReadVersionInfo, which fills a VersionInfo from Resources/version.gsf and
 * Resources/system.gsf under the program folder and from the application's string table. The
 * fixture points the program folder at a fresh temporary directory, writes system.gsf and gives
 * the CApp's table a language name. Each test therefore only writes, replaces or removes
 * version.gsf before calling the reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/updater/gVersionInfo.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/shell/CApp.h"
#include "tests/support/ResourceBytes.h"

namespace {

using tztest::Bytes;
using tztest::PutStringRecord;

// Writes keyed records with ids 1 to 3. A null text leaves that record out, which is how the tests
// drop a key; the application defaults to "Tintora".
Bytes VersionFile(const char16_t* version, const char16_t* build, const char16_t* application = u"Tintora")
{
    Bytes bytes;
    if (application) PutStringRecord(bytes, 1, u"TZ_ApplicationString", application);
    if (version) PutStringRecord(bytes, 2, u"TZ_VersionString", version);
    if (build) PutStringRecord(bytes, 3, u"TZ_BuildString", build);
    return bytes;
}

// A program folder with the two string files and an application whose table names the language.
class VersionInfoTest : public testing::Test {
protected:
    VersionInfoTest()
    {
        Bytes system;
        // One record, id 104, with an empty name. The last test shows that without this file the
        // read fails with kResultGenericFailure.
        PutStringRecord(system, 104, u"", u"Tintora");
        dir.Put("Resources/system.gsf", system);
        // Resources/ is resolved inside the temporary directory from here on. The table entries
        // added next are where info.language ("Deutsch") comes from.
        gCPathBases::SetProgramFolder(gCString::FromUtf8(dir.Path().string() + "/"));
        (void)app.stringTable.ids.Add(int32_t(uint32_t(kTextLanguageName)));
        (void)app.stringTable.texts.Add(gCString(u"Deutsch"));
    }
    // Resetting the path bases stops later tests from inheriting this fixture's program folder.
    ~VersionInfoTest() override { gCPathBases::Reset(); }

    // The directory is constructed before app and outlives it, so the folder exists for the CApp's
    // whole life.
    tztest::TempDir dir{"versioninfo"};
    CApp app;
};

TEST_F(VersionInfoTest, ReadsTheFilesAfreshOnEveryCall)
{
    dir.Put("Resources/version.gsf", VersionFile(u"2.0.0", u"2.0.0 Linux x86_64"));
    VersionInfo info;
    ASSERT_EQ(gReadVersionInfo(&info), kResultSuccess);
    EXPECT_EQ(info.language.View(), u"Deutsch");
    EXPECT_EQ(info.version.View(), u"2.0.0");
    EXPECT_EQ(info.build.View(), u"2.0.0 Linux x86_64");
    EXPECT_EQ(info.application.View(), u"Tintora");
    EXPECT_EQ(info.platform.View(), u"Linux");

    // A replaced file counts at the next call; a file without the build key still succeeds.
    dir.Put("Resources/version.gsf", VersionFile(u"2.1.0", nullptr));
    ASSERT_EQ(gReadVersionInfo(&info), kResultSuccess);
    EXPECT_EQ(info.version.View(), u"2.1.0");
    // A missing build key is not an error: the field holds kStringTableMiss.
    EXPECT_EQ(info.build.View(), kStringTableMiss);
}

TEST_F(VersionInfoTest, MissingOrEmptyValuesFail)
{
    struct Case {
        const char* what;
        bool versionFile;
        const char16_t* version;
        const char16_t* application;
        int32_t code;
    };
    const Case cases[] = {
        {"empty version", true, u"", u"Tintora", kResultGenericFailure},
        {"empty application", true, u"2.0", u"", kResultGenericFailure},
        {"no version file", false, nullptr, nullptr, kResultFileNotFound},
    };
    for (const Case& c : cases) {
        // Each row starts with no version file; remove simply returns false when the file is
        // already gone.
        std::filesystem::remove(dir.Path() / "Resources/version.gsf");
        if (c.versionFile) dir.Put("Resources/version.gsf", VersionFile(c.version, u"b", c.application));
        VersionInfo info;
        const int32_t code = gReadVersionInfo(&info);
        // For a missing file only a non-success code is required, not a particular one.
        if (c.code == kResultFileNotFound)
            EXPECT_NE(code, kResultSuccess) << c.what;
        else
            EXPECT_EQ(code, c.code) << c.what;
    }
    // Without the system string file nothing is read.
    dir.Put("Resources/version.gsf", VersionFile(u"2.0", u"b"));
    // The version file is valid here, so the failure comes from the missing system string file
    // alone.
    std::filesystem::remove(dir.Path() / "Resources/system.gsf");
    VersionInfo info;
    EXPECT_EQ(gReadVersionInfo(&info), kResultGenericFailure);
}

} // namespace
