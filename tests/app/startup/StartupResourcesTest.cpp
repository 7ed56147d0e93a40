// The Resources folder the build makes, read the way the start-up reads it: every text, font, widget
// and image that the program looks up is there, in every language, and the test provider files hold
// what a provider ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/CEKXApp.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/startup/gStartupTexts.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/support/StartupKit.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuilt = fs::path(TINTORA_BINARY_DIR) / "bin" / "Resources";
const fs::path kProvider = fs::path(TINTORA_BINARY_DIR) / "tests" / "data" / "provider";

// The program's built-in addresses, which a provider's addresses replace in the texts.
constexpr std::u16string_view kSupportEmail = u"support@tintora.example";
constexpr std::u16string_view kSupportPage = u"https://support.tintora.example/";
// Where the support page's failure text sends the user: the same page, one address everywhere.
constexpr std::u16string_view kWebSite = kSupportPage;

// Without names the table keys on ids; with names (for look-ups by name) the records that have none
// count as one.
std::unique_ptr<gCStringTable> ReadStrings(const fs::path& path, gStringTableNames names = kStringTableNoNames)
{
    auto table = std::make_unique<gCStringTable>();
    table->keepNames = names;
    const gCFRef ref(gCString::FromUtf8(path.string()));
    gCFile file;
    EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess) << path;
    EXPECT_EQ(table->ReadFromStream(&file, 1), kResultSuccess) << path;
    return table;
}

std::u16string Text(const gCStringTable& table, int64_t id)
{
    return std::u16string(table.GetStringPart(gStartupTextId(id), 0).View());
}

std::u16string Named(const fs::path& path, const char16_t* name)
{
    return std::u16string(ReadStrings(path, kStringTableKeepNames)->GetStringPartByName(gCString(name), 0).View());
}

// The whole stored text, separators included.
std::u16string WholeText(const gCStringTable& table, int64_t id)
{
    for (int32_t i = 0; i < table.Count(); ++i)
        if (table.ids[i] == gStartupTextId(id)) return std::u16string(table.texts[i].View());
    return u"%%";
}

size_t Occurrences(std::u16string_view text, std::u16string_view pattern)
{
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::u16string_view::npos; at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

struct Language {
    const char* file;
    const char16_t* ownName;
    const char16_t* untitled;
    const char* folder; // the language folder its help files are in
};

const Language kLanguages[] = {
    {"system.gsf", u"English", u"Untitled", "Languages/EN"},
    {"Languages/EN/system.gsf", u"English", u"Untitled", "Languages/EN"},
    {"Languages/DE/system.gsf", u"Deutsch", u"Unbenannt", "Languages/DE"},
};

// The Resources folder's file is read only when a language folder has none: every language must hold
// all of its texts, and the texts that a provider changes must keep the built-in addresses.
TEST(StartupResources, EveryLanguageHoldsTheTextsTheProgramLooksUp)
{
    const auto base = ReadStrings(kBuilt / "system.gsf");
    const auto english = ReadStrings(kBuilt / "Languages/EN/system.gsf");
    ASSERT_EQ(english->Count(), base->Count());
    for (int32_t i = 0; i < base->Count(); ++i)
        EXPECT_EQ(WholeText(*english, base->ids[i]), base->texts[i].View()) << uint32_t(base->ids[i]);

    std::vector<int64_t> ids = {kTextSplashTitle,          kTextSecondFontFile,        kTextNewPaintingName,
                                kTextFileNotOpened,           kTextMenuSeparator,         kTextPaintingNotSaved,
                                kTextLanguageChangeFailed, kTextSystemLanguageEntry,   kTextSystemLanguageNotice};
    for (int64_t id = kTextLanguageEnglish; id <= 3000000052; ++id) ids.push_back(id);
    for (int64_t code = 0; code < kResultCodeCount; ++code) ids.push_back(kTextErrorCaptionBase + code);
    const std::vector<int64_t> emailTexts = {3000000279, 3000000278, 3000000026, 3000000307,
                                             3000000480, 3000000485, 3000000486, 3000000508};

    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        const auto table = ReadStrings(kBuilt / language.file);
        for (int32_t i = 0; i < base->Count(); ++i)
            EXPECT_FALSE(gIsMissingText(table->GetStringPart(base->ids[i], 0))) << uint32_t(base->ids[i]);
        for (int64_t id : ids) {
            const std::u16string text = Text(*table, id);
            EXPECT_FALSE(text.empty() || text.starts_with(u"%%")) << id;
        }
        EXPECT_EQ(Text(*table, 3000000001), u"Tintora 2");
        EXPECT_EQ(Text(*table, kTextMenuSeparator), u"-");
        EXPECT_EQ(Text(*table, kTextSecondFontFile), u"Extras.grf");
        EXPECT_EQ(Text(*table, kTextNewPaintingName), language.untitled);
        EXPECT_EQ(Named(kBuilt / language.file, u"TZ3_StringFileLanguage"), language.ownName);
        const std::u16string notice = Named(kBuilt / language.file, u"TZ3_LanguageChangeNotification");
        EXPECT_FALSE(notice.empty() || notice.starts_with(u"%%"));

        // A provider's text replaces part 0 only: a '|' would cut the rest off.
        size_t mostMentions = 0;
        for (int64_t id : emailTexts) {
            EXPECT_GE(Occurrences(Text(*table, id), kSupportEmail), 1u) << id;
            mostMentions = std::max(mostMentions, Occurrences(Text(*table, id), kSupportEmail));
        }
        EXPECT_GE(mostMentions, 2u) << "one text names the address twice";
        EXPECT_EQ(Occurrences(Text(*table, 3000000028), kSupportPage), 1u);
        EXPECT_EQ(Occurrences(Text(*table, 3000000307), kWebSite), 1u);
        for (int64_t id : emailTexts) EXPECT_EQ(WholeText(*table, id).find(u'|'), std::u16string::npos) << id;
        EXPECT_EQ(WholeText(*table, 3000000028).find(u'|'), std::u16string::npos);
        EXPECT_EQ(Text(*table, 3000000028), kSupportPage) << "the help menu opens it as an address";

        // Paintings are written and found by this extension, whatever the language.
        EXPECT_EQ(Text(*table, 3000000003), u".tzp");
        // The manual is in the language's folder; the help document is a path from the program's
        // folder with ':' between folders.
        const std::string manual = gCString(Text(*table, 3000000405).c_str()).ToUtf8();
        EXPECT_TRUE(fs::is_regular_file(kBuilt / language.folder / manual)) << manual;
        std::string help = gCString(Text(*table, 3000000406).c_str()).ToUtf8();
        std::replace(help.begin(), help.end(), ':', '/');
        EXPECT_TRUE(help.starts_with("Resources/")) << help;
        EXPECT_TRUE(fs::is_regular_file(kBuilt.parent_path() / help)) << help;
    }
}

// The version file is merged without replacing: an id that a system.gsf also uses would lose its text.
TEST(StartupResources, VersionTextsKeepIdsOfTheirOwn)
{
    const fs::path path = kBuilt / "version.gsf";
    const auto version = ReadStrings(path);
    EXPECT_EQ(version->Count(), 3);
    for (const char16_t* name : {u"TZ_ApplicationString", u"TZ_VersionString", u"TZ_BuildString"}) {
        const std::u16string text = Named(path, name);
        EXPECT_FALSE(text.empty() || text.starts_with(u"%%")) << std::string(name, name + 3);
    }
    EXPECT_EQ(Named(path, u"TZ_BuildString").rfind(Named(path, u"TZ_VersionString"), 0), 0u);
    for (const Language& language : kLanguages) {
        const auto table = ReadStrings(kBuilt / language.file);
        for (int32_t i = 0; i < version->Count(); ++i)
            EXPECT_TRUE(gIsMissingText(table->GetStringPart(version->ids[i], 0)))
                << language.file << " " << version->ids[i];
    }
}

// A copy of the built Resources in a temporary program folder, and the application object on it.
class StartupResourcesApp : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(kBuilt, folders_.ResourcesFolder(), fs::copy_options::recursive);
        app_.userLanguage = 0;
        ASSERT_EQ(app_.Initialise(), kResultSuccess);
    }
    // A compiled file of the copied Resources folder, open for reading.
    static void Open(gCFile* file, const fs::path& path)
    {
        const gCFRef ref(gCString::FromUtf8(path.string()));
        ASSERT_EQ(file->Open(&ref, gCFile::kAccessRead), kResultSuccess) << path;
    }

    tztest::StartupFolders folders_;
    tztest::StartupApp app_;
};

// The initialisation (in the fixture) finds its fonts, strings and menu in the shipped files.
TEST_F(StartupResourcesApp, InitialisationLoadsTheShippedFiles)
{
    EXPECT_NE(app_.FindResourceByName(kPoolFonts, u"VO2_Vazid"), nullptr);
    EXPECT_NE(app_.FindResourceByName(kPoolFonts, u"Helvetica Extra"), nullptr) << "the font 4050 of Extras.grf";
    EXPECT_EQ(app_.GetString(gStartupTextId(kTextSplashTitle), 0).View(), u"Tintora");
    EXPECT_EQ(app_.GetString(gStartupTextId(kTextNewPaintingName), 0).View(), u"Untitled");
    EXPECT_NE(CTextList::Acquire(kLanguageListId, nullptr, nullptr), nullptr) << "the language menu";
    EXPECT_TRUE(folders_.Boxes().shown.empty());
}

// The splash screen: the picture at its own size with the two texts on it, clear of the logo's box
// (11, 11, 155 x 55); the main window's root with the canvas view following its size; the icon.
TEST_F(StartupResourcesApp, SplashBackdropAndIconAreInTheSystemResourceFile)
{
    gCFile file;
    Open(&file, folders_.ResourcesFolder() / "system.grf");

    std::unique_ptr<CImWidget> splash(CImWidget::CreateByID(108201, &file, nullptr));
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetWidth(), 480);
    EXPECT_EQ(splash->GetHeight(), 300);
    struct Line {
        int32_t id;
        const char16_t* text;
    };
    for (const Line& line : {Line{108202, u"Tintora"}, Line{108203, u"Natural-media painting"}}) {
        auto* text = dynamic_cast<CTxWidget*>(splash->FindById(line.id));
        ASSERT_NE(text, nullptr) << line.id;
        gCString shown;
        ASSERT_EQ(text->GetTextString(shown), kResultSuccess);
        EXPECT_EQ(shown.View(), line.text);
        EXPECT_GT(text->GetPointSize(), 16.0f) << "French and German make it 16";
        const gCPoint at = text->GetPosition();
        EXPECT_GE(at.y, 11 + 55) << line.id;
        EXPECT_LE(at.x + text->GetWidth(), 480);
        EXPECT_LE(at.y + text->GetHeight(), 300);
    }

    auto root = std::make_unique<CEKXBackdrop>();
    const gCString name(u"Tintora");
    ASSERT_EQ(file.Rewind(), kResultSuccess);
    ASSERT_EQ(root->CreateFromResource(&name, &file, nullptr), kResultSuccess);
    auto* view = dynamic_cast<CCoWidget*>(root->FindById(5));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsOpaque());
    uint32_t colour = 0;
    EXPECT_EQ(*view->GetColour(&colour), CEKXBackdrop::kDeskColour);
    for (const gCPoint size : {gCPoint{800, 600}, gCPoint{1234, 567}}) {
        ASSERT_EQ(root->SetSize(size.x, size.y, 0), kResultSuccess);
        ASSERT_EQ(root->Layout(0), kResultSuccess);
        EXPECT_EQ(view->GetWidth(), size.x);
        EXPECT_EQ(view->GetHeight(), size.y);
    }

    std::unique_ptr<CImage> icon(CImage::CreateByID(130, &file, nullptr));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE((icon->width == 64 && icon->height == 64) || (icon->width == 48 && icon->height == 48));
}

// The test provider: a gsf with both addresses, one with the page only, a grf with the logo.
TEST_F(StartupResourcesApp, TestProviderFilesHoldWhatAProviderShips)
{
    const fs::path both = kProvider / "provider.gsf";
    const fs::path pageOnly = kProvider / "page-only" / "provider.gsf";
    for (const fs::path& path : {both, pageOnly}) EXPECT_FALSE(Named(path, u"OEM_SupportPage").starts_with(u"%%"));
    EXPECT_FALSE(Named(both, u"OEM_SupportEmail").starts_with(u"%%"));
    EXPECT_TRUE(Named(pageOnly, u"OEM_SupportEmail").starts_with(u"%%"));

    gCFile file;
    Open(&file, kProvider / "provider.grf");
    std::unique_ptr<CImage> logo(CImage::CreateByName(gCString(u"OEM_LogoIm"), &file, nullptr));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 310);
    EXPECT_EQ(logo->height, 55);
}

} // namespace
