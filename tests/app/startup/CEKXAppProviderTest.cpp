// The provider's support address and page replace the program's own in the texts that name them.
#include <gtest/gtest.h>

#include <string>

#include "app/startup/gStartupTexts.h"
#include "framework/core/gResult.h"
#include "tests/support/StartupKit.h"

namespace {

// Puts four texts into the app's string table, each naming the built-in address, page or web site;
// LoadProviderTexts then rewrites them from a provider.gsf.
struct ProviderFixture : ::testing::Test {
    tztest::StartupFolders folders;
    tztest::StartupApp app;

    void SetUp() override
    {
        const std::u16string email(kBuiltInSupportEmail);
        const std::u16string page(kBuiltInSupportPage);
        const std::u16string site(kBuiltInWebSite);
        // Id 3000000279 names the address twice, to show every mention is replaced; 3000000307
        // pairs the address with the web site, which the provider's page replaces.
        Put(3000000279, u"Write to " + email + u" or " + email + u".");
        Put(3000000026, u"Support: " + email);
        Put(3000000307, u"Mail " + email + u", visit " + site);
        Put(3000000028, u"Help: " + page);
    }
    // The id and its text go into two parallel lists, so both Adds must happen together to keep
    // their positions in step.
    void Put(int64_t id, const std::u16string& text)
    {
        (void)app.stringTable.ids.Add(gStartupTextId(id));
        (void)app.stringTable.texts.Add(gCString(text.c_str()));
    }
    std::u16string Text(int64_t id) const { return std::u16string(app.GetString(gStartupTextId(id), 0).View()); }
    // Installs the language EN (its folder and the current code).
    void UseEnglish()
    {
        folders.PutLanguage("EN", u"English", u"Restart");
        auto* folder = new gCFolderRef();
        // Relative to the program folder, ':' separated, pointing at the folder PutLanguage just
        // made.
        ASSERT_EQ(folder->SetRelative(gCString(u"Resources:Languages:EN"), kPathBaseProgram), kResultSuccess);
        ASSERT_EQ(app.languageFolders.Add(folder), kResultSuccess);
        app.languageCode = gCString(u"EN");
    }
    // Only non-empty arguments become records, so an empty one leaves its key out of the file
    // entirely.
    static tztest::Bytes Provider(const std::u16string& email, const std::u16string& page)
    {
        std::vector<tztest::StringRecord> records;
        if (!email.empty()) records.push_back({1, u"OEM_SupportEmail", email});
        if (!page.empty()) records.push_back({2, u"OEM_SupportPage", page});
        return tztest::StringFile(records);
    }
};

TEST_F(ProviderFixture, BothEntriesReplaceEveryMention)
{
    UseEnglish();
    (void)folders.PutResource("provider.gsf", Provider(u"help@maker.example", u"https://maker.example/help"));
    EXPECT_EQ(app.LoadProviderTexts(), kResultSuccess);
    EXPECT_EQ(Text(3000000279), u"Write to help@maker.example or help@maker.example.");
    EXPECT_EQ(Text(3000000026), u"Support: help@maker.example");
    EXPECT_EQ(Text(3000000307), u"Mail help@maker.example, visit https://maker.example/help");
    EXPECT_EQ(Text(3000000028), u"Help: https://maker.example/help");
}

TEST_F(ProviderFixture, PageOnlyLeavesTheAddress)
{
    UseEnglish();
    (void)folders.PutResource("provider.gsf", Provider(u"", u"https://maker.example/"));
    EXPECT_EQ(app.LoadProviderTexts(), kResultSuccess);
    EXPECT_EQ(Text(3000000026), u"Support: " + std::u16string(kBuiltInSupportEmail));
    EXPECT_EQ(Text(3000000028), u"Help: https://maker.example/");
    EXPECT_EQ(Text(3000000307), u"Mail " + std::u16string(kBuiltInSupportEmail) + u", visit https://maker.example/");
}

TEST_F(ProviderFixture, LanguageFolderWinsAndNoLanguageMeansNoProvider)
{
    (void)folders.PutResource("provider.gsf", Provider(u"shared@maker.example", u""));
    // No language installed: not even the Resources folder's file is read.
    EXPECT_EQ(app.LoadProviderTexts(), kResultSuccess);
    EXPECT_EQ(Text(3000000026), u"Support: " + std::u16string(kBuiltInSupportEmail));

    UseEnglish();
    (void)folders.PutResource("Languages/EN/provider.gsf", Provider(u"english@maker.example", u""));
    EXPECT_EQ(app.LoadProviderTexts(), kResultSuccess);
    EXPECT_EQ(Text(3000000026), u"Support: english@maker.example");
}

TEST_F(ProviderFixture, MissingValueIsIgnored)
{
    UseEnglish();
    (void)folders.PutResource("provider.gsf", Provider(u"%%not a value", u""));
    EXPECT_EQ(app.LoadProviderTexts(), kResultSuccess);
    EXPECT_EQ(Text(3000000026), u"Support: " + std::u16string(kBuiltInSupportEmail));
}

} // namespace
