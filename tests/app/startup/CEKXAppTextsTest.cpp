// The language submenu, the language change with its notice, values put into texts, and the error box.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/CEKXApp.h"
#include "app/startup/gStartupTexts.h"
#include "framework/core/gResult.h"
#include "framework/shell/CTextList.h"
#include "tests/support/StartupKit.h"

namespace {

namespace fs = std::filesystem;
using tztest::Bytes;
using tztest::StartupApp;
using tztest::StartupFolders;
using tztest::StringRecord;

// The ids exceed INT32_MAX, so they are held as uint32_t; the tests compare rows with
// int32_t(kSystemEntry), the value that the conversion wraps to modulo 2^32, which is the value
// the list stores as a row id.
constexpr uint32_t kSystemEntry = 3000000519;
constexpr uint32_t kSeparator = 3000000083;
constexpr uint32_t kChangeFailed = 3000000441;
constexpr uint32_t kSystemNotice = 3000000520;
// This is the notice expected when the chosen entry has no notice text of its own: the system
// entry without kSystemNotice, or DE, whose string file holds no notice. Its caption is then
// "Message".
constexpr const char* kFixedNotice = "Please restart Tintora for changes to take effect.";

// Languages DE, EN, FR, NL, XX (listed in that order): DE's string file has no name and no notice, XX has no string file.
void PutLanguages(const StartupFolders& folders)
{
    // Folder indexes follow the listed order, not the order of these calls: DE 0, EN 1, FR 2, NL
    // 3, XX 4. These are the ids that SetLanguage and the language menu use.
    folders.PutLanguage("EN", u"English", u"Restart in English");
    // DE's file holds only record 1, so DE gets no row in FillLanguageList, and SetLanguage(0)
    // falls back to kFixedNotice.
    folders.PutResource("Languages/DE/system.gsf", tztest::StringFile({{1, u"Other", u"nothing"}}));
    folders.PutLanguage("FR", u"Fran\u00e7ais|ignored", u"Red\u00e9marrez|Avis");
    folders.PutLanguage("NL", u"Nederlands", u"Herstart");
    // XX is an empty folder. It still takes index 4, but it never gets a menu row, and choosing it
    // stores "XX" with no box shown.
    fs::create_directories(folders.ResourcesFolder() / "Languages" / "XX");
}

// The languages above installed and English chosen, with the given application texts; no box recorded.
struct InstalledLanguages {
    explicit InstalledLanguages(const std::vector<StringRecord>& texts)
    {
        PutLanguages(folders);
        EXPECT_EQ(app.ChooseLanguage(), kResultSuccess);
        tztest::PutAppTexts(app, folders, texts);
        // Boxes are cleared last, so each case checks only the boxes that its own calls show.
        folders.Boxes().shown.clear();
    }
    // folders is declared before app, so it is built first and destroyed last.
    StartupFolders folders;
    StartupApp app;
};

// Pairs a row's UTF-8 text with its id, so whole lists compare with the defaulted ==.
struct Entry {
    std::string text;
    int32_t id = 0;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(CTextList& list)
{
    std::vector<Entry> out;
    // Rows are read in list order, so the comparisons also check the order of the rows.
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back({list.GetText(i).ToUtf8(), list.GetID(i)});
    return out;
}

TEST(LanguageMenu, SystemEntrySeparatorAndInstalledLanguages)
{
    struct Case {
        const char* name;
        std::vector<StringRecord> texts;
        std::vector<Entry> entries;
    };
    // The system entry and its separator appear only when kSystemEntry has a text. The second case
    // holds the separator text yet expects no separator row. Language rows carry folder indexes 1
    // to 3, and DE and XX are skipped because they have no name.
    const std::vector<Case> cases = {
        {"with the system entry",
         {{kSystemEntry, u"", u"System language"}, {kSeparator, u"", u"-"}},
         {{"System language", int32_t(kSystemEntry)}, {"-", int32_t(kSeparator)}, {"English", 1},
          {"Fran\xc3\xa7" "ais", 2}, {"Nederlands", 3}}},
        {"without it no separator", {{kSeparator, u"", u"-"}}, {{"English", 1}, {"Fran\xc3\xa7" "ais", 2}, {"Nederlands", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledLanguages installed(c.texts);
        StartupApp& app = installed.app;
        CTextList list;
        // The expected entries never contain this row, so FillLanguageList must empty the list
        // before it fills it.
        ASSERT_EQ(list.Add(gCString(u"stale"), 7), kResultSuccess);
        EXPECT_EQ(app.FillLanguageList(&list), kResultSuccess);
        EXPECT_EQ(Entries(list), c.entries);
        EXPECT_EQ(app.FillLanguageList(nullptr), kResultBadParameter);
    }
}

TEST(LanguageMenu, LanguageChangeStoresTheChoiceAndShowsTheNotice)
{
    struct Case {
        const char* name;
        int32_t id;
        std::vector<StringRecord> texts;
        std::u16string code;                  // the running language afterwards: the old one until the restart
        std::optional<std::u16string> stored; // "language.prs" afterwards
        std::optional<std::string> notice;    // the box shown
        std::string caption;                  // its caption: the notice's second part, else "Message"
    };
    // The part before '|' is the notice and the part after it is the caption. The second case
    // passes no texts, so kFixedNotice and "Message" are used.
    const std::vector<StringRecord> texts = {{kChangeFailed, u"", u"Change failed"},
                                             {kSystemNotice, u"", u"Follows the system|Note"}};
    const std::vector<Case> cases = {
        {"system entry", int32_t(kSystemEntry), texts, u"EN", u"??", "Follows the system", "Note"},
        {"system entry without its notice", int32_t(kSystemEntry), {}, u"EN", u"??", kFixedNotice, "Message"},
        {"a language's own notice and caption", 2, texts, u"EN", u"FR", "Red\xc3\xa9marrez", "Avis"},
        {"a language's notice without a caption", 3, texts, u"EN", u"NL", "Herstart", "Message"},
        {"a language without a notice", 0, texts, u"EN", u"DE", kFixedNotice, "Message"},
        {"a language without a string file", 4, texts, u"EN", u"XX", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledLanguages installed(c.texts);
        StartupApp& app = installed.app;
        StartupFolders& folders = installed.folders;
        EXPECT_EQ(app.SetLanguage(c.id), kResultSuccess);
        EXPECT_EQ(app.GetLanguageCode().ToUtf8(), gCString(c.code.c_str()).ToUtf8());
        EXPECT_EQ(app.GetLanguageStringId(), 3000000038); // the shortcuts keep the running language
        // The stored choice is the code as UTF-16 bytes, for example "FR" for id 2.
        EXPECT_EQ(tztest::ReadIfExists(folders.Support() / "language.prs"), tztest::Utf16Bytes(*c.stored));
        // Only the XX case has no notice. It stores its code but shows nothing, so the box checks
        // are skipped.
        if (!c.notice) {
            EXPECT_TRUE(folders.Boxes().shown.empty());
            continue;
        }
        ASSERT_EQ(folders.Boxes().shown.size(), 1u);
        EXPECT_EQ(folders.Boxes().shown[0].text, *c.notice);
        EXPECT_EQ(folders.Boxes().shown[0].caption, c.caption);
        EXPECT_EQ(folders.Boxes().shown[0].owner, nullptr);
    }
}

TEST(LanguageMenu, HelpMenuListsAndSwitchesOnlyInstalledLanguages)
{
    // English and French are installed with their names; German's folder names no language.
    const int32_t sep = int32_t(kSeparator);
    // The addition is done unsigned before the conversion, so id(409) is 3000000409 wrapped to a
    // negative int32_t, matching how the list stores such ids.
    const auto id = [](uint32_t n) { return int32_t(3000000000u + n); };
    InstalledLanguages installed({{kChangeFailed, u"", u"Change failed"}});
    StartupApp& app = installed.app;
    StartupFolders& folders = installed.folders;
    CTextList help;
    // The rows are: a leading row, the separator, then the English, French and German rows (408,
    // 409, 410).
    for (const int32_t row : {id(122), sep, id(408), id(409), id(410)}) ASSERT_EQ(help.Add(gCString(u"row"), row), 0);
    EXPECT_EQ(app.FillHelpLanguageRows(&help), kResultSuccess);
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < help.Count(); ++i) rows.push_back(help.GetID(i));
    // Only row 410 goes, because DE has no name. The leading row and the separator stay.
    EXPECT_EQ(rows, (std::vector<int32_t>{id(122), sep, id(408), id(409)}));

    // Without any installed language row the separator before them goes too.
    CTextList germanOnly;
    for (const int32_t row : {id(122), sep, id(410)}) ASSERT_EQ(germanOnly.Add(gCString(u"row"), row), 0);
    EXPECT_EQ(app.FillHelpLanguageRows(&germanOnly), kResultSuccess);
    // With 410 gone, no language row follows the separator, so it is dropped too and only the
    // leading row is left.
    EXPECT_EQ(germanOnly.Count(), 1);
    EXPECT_EQ(app.FillHelpLanguageRows(nullptr), kResultBadParameter);

    // French from the help menu is stored for the next start; the running language stays.
    EXPECT_EQ(app.SetLanguageFromMenu(8045, id(409)), kResultSuccess);
    EXPECT_EQ(tztest::ReadIfExists(folders.Support() / "language.prs"), tztest::Utf16Bytes(u"FR"));
    EXPECT_EQ(app.GetLanguageCode().ToUtf8(), "EN");
    // The language menu's rows are folder indexes.
    EXPECT_EQ(app.SetLanguageFromMenu(54200, 1), kResultSuccess);
    EXPECT_EQ(tztest::ReadIfExists(folders.Support() / "language.prs"), tztest::Utf16Bytes(u"EN"));
    // A language without its folder stores nothing and is reported.
    folders.Boxes().shown.clear();
    EXPECT_EQ(app.SetLanguageFromMenu(8045, id(410)), kResultSuccess);
    // The file still holds "EN" from the call at 161, so nothing was written; the single box is
    // the report.
    EXPECT_EQ(tztest::ReadIfExists(folders.Support() / "language.prs"), tztest::Utf16Bytes(u"EN"));
    ASSERT_EQ(folders.Boxes().shown.size(), 1u);
}

TEST(LanguageMenu, FailedLanguageChangeIsReported)
{
    // The reported text is the result's text, a newline, then the kChangeFailed text. Its caption
    // is "Error.".
    const std::string reported = std::string(gResultText(kResultBadParameter)) + "\nChange failed";
    // These are below the first index, one past the last index (4), and both int32_t extremes.
    // Each is refused with kResultBadParameter, yet SetLanguage itself returns success.
    for (int32_t id : {-1, 5, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(id);
        InstalledLanguages installed({{kChangeFailed, u"", u"Change failed"}});
        StartupApp& app = installed.app;
        StartupFolders& folders = installed.folders;
        EXPECT_EQ(app.SetLanguage(id), kResultSuccess);
        EXPECT_EQ(app.GetLanguageCode().ToUtf8(), "EN");
        // No file is written at all, not even an empty one.
        EXPECT_FALSE(tztest::ReadIfExists(folders.Support() / "language.prs"));
        ASSERT_EQ(folders.Boxes().shown.size(), 1u);
        EXPECT_EQ(folders.Boxes().shown[0].text, reported);
        EXPECT_EQ(folders.Boxes().shown[0].caption, "Error.");
    }

    // The choice cannot be stored: reported as 24, and the running language stays.
    InstalledLanguages installed({{kChangeFailed, u"", u"Change failed"}});
    StartupApp& app = installed.app;
    StartupFolders& folders = installed.folders;
    // The support folder's parent is removed and a one-byte file is written under the folders'
    // directory. The valid choice at 193 (FR) then cannot be stored, and the box carries the
    // create-failed text instead of the bad-parameter one.
    fs::remove_all(folders.Support().parent_path());
    folders.Dir().Put("data/Quillmoor Labs", Bytes{1});
    folders.Boxes().shown.clear();
    EXPECT_EQ(app.SetLanguage(2), kResultSuccess);
    EXPECT_EQ(app.GetLanguageCode().ToUtf8(), "EN");
    ASSERT_EQ(folders.Boxes().shown.size(), 1u);
    EXPECT_EQ(folders.Boxes().shown[0].text, std::string(gResultText(kResultCreateFailed)) + "\nChange failed");
}

TEST(ApplicationTexts, SubstituteStringPutsTheValueIn)
{
    struct Case {
        const char* name;
        std::u16string pattern;
        std::u16string value;
        std::string text; // part 0 afterwards
        bool partsKept;   // part 1 is still there
    };
    // Record 5 is "mail a@b or a@b|second part". Replacing a@b with x@y gives "mail x@y or x@y".
    // The second case shows the inserted value is not searched again. An empty pattern replaces
    // the whole text. The missing-text marker as value leaves the text alone and keeps part 1,
    // while the other cases lose it.
    const std::vector<Case> cases = {
        {"every occurrence", u"a@b", u"x@y", "mail x@y or x@y", false},
        {"a value holding the pattern", u"a@b", u"a@b.a@b", "mail a@b.a@b or a@b.a@b", false},
        {"empty pattern", u"", u"whole", "whole", false},
        {"value of a missing text", u"a@b", u"%%String Table Error", "mail a@b or a@b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupFolders folders;
        StartupApp app;
        tztest::PutAppTexts(app, folders, {{5, u"", u"mail a@b or a@b|second part"}});
        EXPECT_EQ(app.SubstituteString(5, gCString(c.pattern.c_str()), gCString(c.value.c_str())), kResultSuccess);
        EXPECT_EQ(app.GetString(5, 0).ToUtf8(), c.text);
        EXPECT_EQ(app.GetString(5, 1).ToUtf8(), c.partsKept ? "second part" : "%%String Table Error");
    }
    // A missing text stays missing.
    StartupFolders folders;
    StartupApp app;
    // Record 6 was never put. Substituting into it still returns success, and it stays missing.
    EXPECT_EQ(app.SubstituteString(6, gCString(u""), gCString(u"value")), kResultSuccess);
    EXPECT_EQ(app.GetString(6, 0).ToUtf8(), "%%String Table Error");
}

TEST(ApplicationTexts, ErrorBoxTakesItsCaptionFromTheCode)
{
    struct Case {
        int32_t code;
        std::optional<std::string> caption; // nullopt: nothing shown
    };
    // Code 16 takes its caption from the first part of record 110016. Codes 6 and INT32_MAX find
    // no text, so nothing is shown.
    const Case cases[] = {{16, "Read or write failed"}, {6, std::nullopt}, {INT32_MAX, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        StartupFolders folders;
        StartupApp app;
        tztest::PutAppTexts(app, folders, {{110016, u"", u"Read or write failed|more"}});
        // The state set before the call must hold again afterwards: heartbeat on and cursor count
        // 0, whether or not a box is shown.
        app.SetModeFlag();
        app.systemCursorShown = 0;
        int32_t heartbeatWhileShown = -1;
        int32_t pointerWhileShown = -1;
        // Records the state while the box is up. The expectations at 260 and 261 show the
        // heartbeat off and the cursor shown only during the box.
        folders.Boxes().whileShowing = [&] {
            heartbeatWhileShown = app.heartbeatEnabled;
            pointerWhileShown = app.systemCursorShown;
        };
        EXPECT_EQ(app.ShowErrorMessage(c.code, gCString(u"the detail")), kResultSuccess);
        EXPECT_EQ(app.heartbeatEnabled, 1);
        EXPECT_EQ(app.systemCursorShown, 0);
        if (!c.caption) {
            EXPECT_TRUE(folders.Boxes().shown.empty());
            continue;
        }
        ASSERT_EQ(folders.Boxes().shown.size(), 1u);
        EXPECT_EQ(folders.Boxes().shown[0].caption, *c.caption);
        EXPECT_EQ(folders.Boxes().shown[0].text, "the detail");
        EXPECT_EQ(heartbeatWhileShown, 0);
        EXPECT_EQ(pointerWhileShown, 1);
    }
}

} // namespace
