#include "app/ui/backdrop/CTZ2About.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/support/BundledFonts.h"

namespace {

void AddEntry(gCStringTable& table, const char16_t* name, const char16_t* text)
{
    ASSERT_EQ(table.ids.Add(table.Count() + 1), 0);
    ASSERT_EQ(table.texts.Add(gCString(text)), 0);
    ASSERT_EQ(table.names.Add(gCString(name)), 0);
}

TEST(CTZ2AboutTest, ProviderLogoTextPrefersTheLanguageAndReadsUnknownAsEnglish)
{
    gCStringTable both;
    both.keepNames = kStringTableKeepNames;
    AddEntry(both, u"OEM_LogoString", u"common");
    AddEntry(both, u"OEM_LogoString_FR", u"francais");
    AddEntry(both, u"OEM_LogoString_EN", u"english");
    gCStringTable common;
    common.keepNames = kStringTableKeepNames;
    AddEntry(common, u"OEM_LogoString", u"common");
    gCStringTable none;
    none.keepNames = kStringTableKeepNames;

    struct Case {
        const gCStringTable* table;
        const char16_t* code;
        const char16_t* expected;
    };
    const Case cases[] = {
        {&both, u"FR", u"francais"}, {&both, u"??", u"english"}, {&both, u"DE", u"common"},
        {&common, u"FR", u"common"}, {&common, u"??", u"common"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTZ2About::ProviderLogoText(*c.table, gCString(c.code)).View(), std::u16string_view(c.expected))
            << int(c.code[0]);
    EXPECT_TRUE(gIsMissingText(CTZ2About::ProviderLogoText(none, gCString(u"EN"))));
}

TEST(CTZ2AboutTest, LanguageCodeComesFromTheHookAndUnknownIsEnglish)
{
    struct Case {
        gAboutLanguageCodeSource source;
        const char16_t* expected;
    };
    const Case cases[] = {
        {nullptr, u"EN"},
        {[] { return gCString(u"??"); }, u"EN"},
        {[] { return gCString(u"JA"); }, u"JA"},
    };
    for (const Case& c : cases) {
        CTZ2About::SetLanguageCodeSource(c.source);
        EXPECT_EQ(CTZ2About::LanguageCode().View(), std::u16string_view(c.expected));
    }
    CTZ2About::SetLanguageCodeSource(nullptr);
}

// A logo pane as a distributor would ship it: the text widget inside a framed pane.
struct LogoPane {
    // The logo's face, standing in for the program's own.
    tztest::BundledFontFiles files{std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts"};
    tztest::BundledFonts fonts{std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts",
                               {{u"Helvetica", files.Regular()}, {u"VO2_Vazid", files.Regular()}}};
    CImWidget pane;
    CTxWidget* text = new CTxWidget;

    LogoPane()
    {
        EXPECT_EQ(pane.SetSize(320, 60, 0), 0);
        EXPECT_EQ(text->SetName(gCString(u"OEM_Text")), 0);
        EXPECT_EQ(text->SetText(gCString(u"Resource text"), 1, 0), 0);
        EXPECT_EQ(pane.InsertChild(text, 0), 0);
    }
};

TEST(CTZ2AboutTest, LogoPaneIsItsWrappedTextPlusRoomForTheLogo)
{
    const char16_t* kLong = u"Shipped with care by a distributor who wrote a logo line long enough to wrap "
                            u"over several lines at the width of the logo pane's text";
    gCStringTable table;
    table.keepNames = kStringTableKeepNames;
    AddEntry(table, u"OEM_LogoString_EN", kLong);
    LogoPane logo;
    CTZ2About::ApplyProviderLogo(&logo.pane, table, gCString(u"??"));

    const int32_t oneLine = logo.text->GetRenderer()->GetTextHeight(gCString(u"Shipped"), CTZ2About::kLogoTextWidth);
    EXPECT_GT(logo.text->GetHeight(), 2 * oneLine);
    EXPECT_EQ(logo.text->GetWidth(), CTZ2About::kLogoTextWidth);
    EXPECT_EQ(logo.pane.GetHeight(), logo.text->GetHeight() + CTZ2About::kLogoPaneExtraHeight);
}

TEST(CTZ2AboutTest, LogoPaneWithoutALogoStringKeepsItsResourceText)
{
    gCStringTable empty;
    empty.keepNames = kStringTableKeepNames;
    LogoPane logo;
    CTZ2About::ApplyProviderLogo(&logo.pane, empty, gCString(u"FR"));
    gCString text;
    ASSERT_EQ(logo.text->GetTextString(text), 0);
    EXPECT_EQ(text.View(), std::u16string_view(u"Resource text"));
    EXPECT_EQ(logo.pane.GetHeight(), 60);
}

// The boxes of the about pane with one text of each kind the languages change.
struct AboutBoxes {
    tztest::BundledFonts fonts{std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts"};
    CWidget root;
    CTxWidget* title = Add(Box(1110), 1111);
    CWidget* table = Box(1120);
    CTxWidget* label = Add(table, 1121);
    CTxWidget* value = Add(table, 1125);
    CWidget* info = Box(1150);
    CTxWidget* infoLine = Add(info, 1151);
    CTxWidget* paragraph = Add(info, 1154);

    CWidget* Box(int32_t id)
    {
        auto* box = new CImWidget;
        box->SetID(id);
        EXPECT_EQ(box->SetSize(300, 100, 0), 0);
        EXPECT_EQ(root.InsertChild(box, 0), 0);
        return box;
    }
    static CTxWidget* Add(CWidget* box, int32_t id)
    {
        auto* text = new CTxWidget;
        text->SetID(id);
        EXPECT_EQ(text->SetText(gCString(u"Text"), 1, 0), 0);
        EXPECT_EQ(text->SetPosition(0, 30, 0), 0);
        EXPECT_EQ(box->InsertChild(text, 0), 0);
        return text;
    }
};

TEST(CTZ2AboutTest, FontsFollowTheLanguage)
{
    struct Case {
        int64_t language;
        float title;
        int32_t titleY;
        float value, label;
        int32_t labelY;
        float infoLine, paragraph;
    };
    AboutBoxes plain;
    const float kAsIs = plain.value->GetPointSize();
    const float kParagraph = plain.paragraph->GetPointSize();
    const int32_t kValueWidth = plain.value->GetWidth(); // measured before any font changes
    const Case cases[] = {
        {3000000038, 33.0f, 8, kAsIs, kAsIs, 30, kAsIs, kParagraph},  // EN
        {3000000040, 33.0f, 8, kAsIs, kAsIs, 30, kAsIs, 12.0f},       // DE
        {3000000041, 33.0f, 8, 13.0f, 13.0f, 30, kAsIs, 12.0f},       // NL
        {3000000043, 33.0f, 8, 13.0f, 13.0f, 30, kAsIs, 13.0f},       // ES
        {3000000044, 24.0f, 15, 12.0f, 10.0f, 32, 10.0f, 11.0f},      // JA
        {3000000046, 24.0f, 15, kAsIs, kAsIs, 30, 10.0f, kParagraph}, // the Chinese group
        {3000000052, 33.0f, 8, kAsIs, kAsIs, 30, kAsIs, 13.0f},       // KO
    };
    for (const Case& c : cases) {
        AboutBoxes about;
        CTZ2About::ApplyLanguage(&about.root, c.language);
        SCOPED_TRACE(c.language);
        EXPECT_EQ(about.title->GetPointSize(), c.title);
        EXPECT_EQ(about.title->GetPosition().y, c.titleY);
        EXPECT_EQ(about.value->GetPointSize(), c.value);
        EXPECT_EQ(about.label->GetPointSize(), c.label);
        EXPECT_EQ(about.label->GetPosition().y, c.labelY);
        EXPECT_EQ(about.infoLine->GetPointSize(), c.infoLine);
        EXPECT_EQ(about.paragraph->GetPointSize(), c.paragraph);
        // The labels stand left of the right-aligned values.
        EXPECT_EQ(about.value->GetPosition().x, 300 - (kValueWidth + 10));
        EXPECT_EQ(about.label->GetPosition().x, 300 - (kValueWidth + 20));
    }
}

// Enter and Escape close the pane, giving up its full-window image; every other key stops at the root.
TEST(CTZ2AboutTest, OnlyEnterAndEscapeCloseThePane)
{
    struct Case {
        int32_t key;
        bool closes;
    };
    const Case cases[] = {{13, true}, {27, true}, {'a', false}, {32, false}, {-260, false}};
    for (const Case& c : cases) {
        CTZ2About pane;
        CImWidget root;
        pane.root = &root;
        ASSERT_EQ(root.SetSize(200, 100, 0), 0);
        root.SetShown(1, 0);
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ2About::OnRootKeyDown(gMessageValue(&pane), &root, &handledBy, c.key), 0);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(handledBy, &root);
        EXPECT_EQ(root.IsShown() != 0, !c.closes);
        EXPECT_EQ(root.GetWidth(), c.closes ? 1 : 200);
    }
}

// The window's picture stays as it was: the reduction must not land in a part of it that is still
// to be read. A picture with a bright bottom-right corner shows it: scaled into its own top-left
// third, the corner's colour would be overwritten before being read.
TEST(CTZ2AboutTest, BackgroundLeavesTheWindowPictureUntouched)
{
    constexpr int32_t kW = 64, kH = 48;
    CImage window;
    ASSERT_EQ(window.SetSize(kW, kH), 0);
    {
        CImNav nav(&window, nullptr);
        nav.Fill(0xFF000000);
        const gCRect corner{kW / 2, kH / 2, kW, kH};
        CImNav part(&window, &corner);
        part.Fill(0xFFFFFFFF);
    }
    std::vector<uint32_t> before;
    {
        CImNav nav(&window, nullptr);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) before.push_back(nav.Row(y)[x]);
    }
    CImage target;
    ASSERT_EQ(target.SetSize(kW, kH), 0);
    ASSERT_EQ(CTZ2About::DrawBackground(&window, kW, kH, &target), 0);

    CImNav nav(&window, nullptr);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) ASSERT_EQ(nav.Row(y)[x], before[size_t(y * kW + x)]) << x << "," << y;
    // The bright corner reaches the background, dark on the other side.
    CImNav out(&target, nullptr);
    EXPECT_GT(out.Row(kH - 1)[kW - 1] & 0xFF, 0x80u);
    EXPECT_LT(out.Row(0)[0] & 0xFF, 0x80u);
}

} // namespace
