// The language choice at start-up: installed folders, the stored choice, the system language and the
// fallbacks; the folder of the current language, the language-name text ids and the choice file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/CEKXApp.h"
#include "framework/core/gResult.h"
#include "tests/support/StartupKit.h"

namespace {

namespace fs = std::filesystem;
using tztest::Bytes;
using tztest::ReadIfExists;
using tztest::StartupApp;
using tztest::StartupFolders;
using tztest::Utf16Bytes;

// How the language root looks before the choice.
enum class Root {
    kFolders,  // "Resources/Languages" with the row's folders
    kEmpty,    // "Resources/Languages" with nothing in it
    kMissing,  // no "Languages" folder
    // A plain file named "Languages" sits where the folder would be made, so ChooseLanguage can
    // neither use nor create the root; the "root that cannot be made" row expects no code and no
    // folder.
    kBlocked,  // a file named "Languages" where the folder would be made
    // Rows with this root run only where ReadOnlyFoldersHoldBack reports that permissions stop the
    // running user.
    kReadOnly, // no "Languages" folder, and the installed Resources folder is read-only
};

// Builds the Resources folder for one row: always a root system.gsf, then one folder per listed
// code, then the root's shape; the permissions are taken away last so the files above can still be
// written, and Unlock must follow.
void MakeRoot(const StartupFolders& folders, Root root, const std::vector<std::string>& languages)
{
    // This root-level file is the one systemStringFileName names when no language folder is
    // chosen.
    folders.PutResource("system.gsf", tztest::StringFile({{1, u"Name", u"Resources"}}));
    for (const std::string& code : languages) folders.PutLanguage(code, u"name", u"notice");
    if (root == Root::kEmpty) fs::create_directories(folders.ResourcesFolder() / "Languages");
    if (root == Root::kBlocked) folders.PutResource("Languages", Bytes{1});
    if (root == Root::kReadOnly) {
        // Both the Resources folder and the program folder lose write permission, so no
        // "Languages" folder can be created in either.
        fs::permissions(folders.ResourcesFolder(), fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(folders.Program(), fs::perms::owner_read | fs::perms::owner_exec);
    }
}

// Restores full owner access to both folders MakeRoot may have locked; each row calls it right
// after ChooseLanguage and before any check, so a failing ASSERT cannot leave locked folders
// behind.
void Unlock(const StartupFolders& folders)
{
    fs::permissions(folders.Program(), fs::perms::owner_all);
    fs::permissions(folders.ResourcesFolder(), fs::perms::owner_all);
}

std::string Utf8(const gCString& text) { return text.ToUtf8(); }

// A folder's full path is compared with a trailing slash, e.g. ".../Languages/FR/".
std::string FolderText(const fs::path& folder) { return folder.string() + "/"; }

// Each row gets its own StartupFolders and StartupApp, so no file or state carries over from one
// row to the next.
TEST(ChooseLanguage, StoredChoiceSystemLanguageAndFallbacks)
{
    struct Case {
        const char* name;
        Root root;
        std::vector<std::string> folders;
        // std::nullopt writes no choice file; a value is written as UTF-16 bytes.
        std::optional<std::u16string> stored; // "language.prs" before
        // The system language as StartupApp reports it; -1 and 15 appear in rows whose system
        // language has no installed folder.
        int32_t userLanguage;
        std::u16string code;                       // the language code afterwards
        // A folder keeps its case on disk: in the "no English" row the code becomes "DE" while the
        // folder stays "de".
        std::string folder;                        // the matching folder; "" for none
        std::optional<std::u16string> storedAfter; // "language.prs" afterwards
    };
    const std::vector<Case> cases = {
        {"stored lower-case code, capital folder", Root::kFolders, {"EN", "FR"}, u"fr", 0, u"fr", "FR", u"fr"},
        {"stored ?? follows an installed system language", Root::kFolders, {"DE", "EN"}, u"??", 2, u"DE", "DE", u"??"},
        {"stored ?? with the system language missing", Root::kFolders, {"EN", "FR"}, u"??", 15, u"EN", "EN", u"EN"},
        {"no choice, system language installed", Root::kFolders, {"EN", "FR"}, std::nullopt, 1, u"FR", "FR", std::nullopt},
        {"no choice, no English: first folder in capitals", Root::kFolders, {"de", "fr"}, std::nullopt, 15, u"DE", "de", u"DE"},
        {"unknown choice, Spanish of Latin America", Root::kFolders, {"EN", "ESLA"}, u"XX", 14, u"ESLA", "ESLA", u"ESLA"},
        {"unknown choice, system language missing", Root::kFolders, {"EN", "FR"}, u"XX", 14, u"EN", "EN", u"EN"},
        {"a path in the choice names no folder", Root::kFolders, {"DE", "FR"}, u"../DE", 0, u"DE", "DE", u"DE"},
        {"traditional Chinese", Root::kFolders, {"CH", "SCH"}, std::nullopt, 8, u"CH", "CH", std::nullopt},
        {"other Chinese", Root::kFolders, {"CH", "SCH"}, std::nullopt, 7, u"SCH", "SCH", std::nullopt},
        {"unlisted system language, no English", Root::kFolders, {"FR", "IT"}, std::nullopt, -1, u"FR", "FR", u"FR"},
        {"the first line of the choice counts", Root::kFolders, {"EN", "FR"}, u"FR\r\nDE", 0, u"FR", "FR", u"FR\r\nDE"},
        {"an empty choice follows the system", Root::kFolders, {"DE", "EN"}, u"", 2, u"DE", "DE", u""},
        {"empty root", Root::kEmpty, {}, u"DE", 2, u"", "", u"DE"},
        {"missing root", Root::kMissing, {}, std::nullopt, 0, u"", "", std::nullopt},
        {"root that cannot be made", Root::kBlocked, {}, std::nullopt, 0, u"", "", std::nullopt},
        {"read-only installed program", Root::kReadOnly, {}, std::nullopt, 0, u"", "", std::nullopt},
    };
    const bool readOnlyHolds = tztest::ReadOnlyFoldersHoldBack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.root == Root::kReadOnly && !readOnlyHolds) continue; // the super-user writes anywhere
        StartupFolders folders;
        if (c.stored) folders.PutSupport("language.prs", Utf16Bytes(*c.stored));
        MakeRoot(folders, c.root, c.folders);
        StartupApp app;
        app.userLanguage = c.userLanguage;

        // ChooseLanguage reports success in every row, even with no language at all; the outcome
        // shows only in the code, the file name, the choice file and the message box.
        const int32_t rc = app.ChooseLanguage();
        Unlock(folders);

        EXPECT_EQ(rc, kResultSuccess);
        EXPECT_EQ(Utf8(app.GetLanguageCode()), Utf8(gCString(c.code.c_str())));
        EXPECT_EQ(Utf8(app.systemStringFileName),
                  c.folder.empty() ? "system.gsf" : "Languages:" + c.folder + ":system.gsf");
        const std::optional<Bytes> expectedFile =
            c.storedAfter ? std::optional<Bytes>(Utf16Bytes(*c.storedAfter)) : std::nullopt;
        EXPECT_EQ(ReadIfExists(folders.Support() / "language.prs"), expectedFile);

        // GetLanguageFolder reads the state ChooseLanguage left and succeeds even with no
        // language, leaving the ref unset.
        gCFolderRef folder;
        EXPECT_EQ(GetLanguageFolder(&folder), kResultSuccess);
        if (c.folder.empty()) {
            EXPECT_FALSE(folder.IsSet());
            // With no language the name id is the one NameTextIdOfTheCode shows for "" and "EN".
            EXPECT_EQ(app.GetLanguageStringId(), 3000000038);
            // A failed choice shows exactly one message box.
            ASSERT_EQ(folders.Boxes().shown.size(), 1u);
            EXPECT_NE(folders.Boxes().shown[0].text.find("couldn't find any languages"), std::string::npos);
        } else {
            EXPECT_EQ(Utf8(folder.GetFullPath()), FolderText(folders.ResourcesFolder() / "Languages" / c.folder));
            EXPECT_TRUE(folders.Boxes().shown.empty());
        }
        if (c.root == Root::kMissing) {
            // ChooseLanguage creates the missing root, even though it then finds no language in
            // it.
            EXPECT_TRUE(fs::is_directory(folders.ResourcesFolder() / "Languages"));
        }
    }
}

TEST(ChooseLanguage, NameTextIdOfTheCode)
{
    struct Case {
        const char16_t* code;
        int64_t id;
    };
    const Case cases[] = {{u"", 3000000038}, {u"EN", 3000000038}, {u"fr", 3000000039}, {u"CN", 3000000046},
                          {u"SCN", 3000000046}, {u"CH", 3000000046}, {u"sch", 3000000046}, {u"esla", 3000000051},
                          {u"KO", 3000000052}, {u"XX", 0}, {u"??", 0}};
    StartupFolders folders;
    StartupApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(gCString(c.code)));
        // The code is set directly, without ChooseLanguage, so only the id mapping is exercised.
        app.languageCode = c.code;
        EXPECT_EQ(app.GetLanguageStringId(), c.id);
    }
}

TEST(ChooseLanguage, FolderOfTheCurrentLanguage)
{
    StartupFolders folders;
    MakeRoot(folders, Root::kFolders, {"EN", "FR"});
    StartupApp app;
    // ChooseLanguage records the installed folders that the lookups below resolve codes against.
    ASSERT_EQ(app.ChooseLanguage(), kResultSuccess);
    EXPECT_EQ(GetLanguageFolder(nullptr), kResultBadParameter);

    // Each ref starts on the program folder, to show that a failed lookup leaves it as it was.
    const std::string untouched = FolderText(folders.Program());
    struct Case {
        const char16_t* code;
        int32_t rc;
        std::string path; // the folder afterwards
    };
    const std::vector<Case> cases = {
        {u"fr", kResultSuccess, FolderText(folders.ResourcesFolder() / "Languages" / "FR")},
        {u"??", kResultCreateFailed, untouched},
        {u"../FR", kResultCreateFailed, untouched},
        {u"DE", kResultCreateFailed, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(gCString(c.code)));
        app.languageCode = c.code;
        gCFolderRef folder;
        ASSERT_EQ(folder.SetFolder(gCString::FromUtf8(untouched)), kResultSuccess);
        EXPECT_EQ(GetLanguageFolder(&folder), c.rc);
        EXPECT_EQ(Utf8(folder.GetFullPath()), c.path);
    }

    // A listed folder that went away: still named, but reported missing.
    fs::remove_all(folders.ResourcesFolder() / "Languages" / "FR");
    app.languageCode = u"FR";
    gCFolderRef folder;
    // Unlike an unlisted code, a listed code whose folder went away still writes its path into the
    // ref, yet reports kResultCreateFailed.
    EXPECT_EQ(GetLanguageFolder(&folder), kResultCreateFailed);
    EXPECT_EQ(Utf8(folder.GetFullPath()), FolderText(folders.ResourcesFolder() / "Languages" / "FR"));
}

TEST(ChooseLanguage, ChoiceFileHoldsTheCodeAlone)
{
    StartupFolders folders;
    folders.PutSupport("language.prs", Utf16Bytes(u"ESLA"));
    StartupApp app;
    app.languageCode = u"EN";
    EXPECT_EQ(app.SaveLanguageChoice(), kResultSuccess);
    // The old eight-byte "ESLA" is replaced entirely by the four UTF-16 little-endian bytes of
    // "EN", with no byte-order mark.
    EXPECT_EQ(ReadIfExists(folders.Support() / "language.prs"), (Bytes{0x45, 0x00, 0x4E, 0x00}));
    // Nothing of the write is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders.Support()), fs::directory_iterator()), 1);
}

TEST(ChooseLanguage, FailedChoiceWriteKeepsTheOldFile)
{
    {
        // No support folder can be made: a file stands in its way.
        StartupFolders folders;
        // A plain file takes the place of the folder the support folder would be made under.
        folders.Dir().Put("data/Quillmoor Labs", Bytes{1});
        StartupApp app;
        app.languageCode = u"EN";
        EXPECT_EQ(app.SaveLanguageChoice(), kResultReadWriteFailed);
    }
    if (!tztest::ReadOnlyFoldersHoldBack()) GTEST_SKIP() << "read-only folders do not hold back this user";
    StartupFolders folders;
    folders.PutSupport("language.prs", Utf16Bytes(u"FR"));
    // The support folder stays readable but not writable, so no new file can be written over or
    // beside the old one.
    fs::permissions(folders.Support(), fs::perms::owner_read | fs::perms::owner_exec);
    StartupApp app;
    app.languageCode = u"EN";
    const int32_t rc = app.SaveLanguageChoice();
    // Write access comes back before the checks, so the temporary folder can be removed.
    fs::permissions(folders.Support(), fs::perms::owner_all);
    EXPECT_EQ(rc, kResultReadWriteFailed);
    EXPECT_EQ(ReadIfExists(folders.Support() / "language.prs"), Utf16Bytes(u"FR"));
}

} // namespace
