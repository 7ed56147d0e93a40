/*
 * Tests of the about pane's helpers and of its shipped layout. ProviderLogoText picks a logo line
 * by language code, and ApplyProviderLogo wraps that line in a logo pane and grows the pane to
 * fit. ApplyLanguage changes fonts and positions on boxes found by id, OnRootKeyDown closes the
 * pane on Enter or Escape, and DrawBackground reduces the window picture without writing into it.
 * The last test loads the built resource and text files, creates and shows the pane, and checks
 * every looked-up widget and its placement. Global state (the resource fallback, the language
 * sources) is set per test and put back afterwards.
 */
#include "app/ui/backdrop/CTZ2About.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/app/ui/panes/ProgressPaneKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/RenderedLines.h"

namespace {

// The three arrays are parallel: entry k has id k + 1, with its text and name at the same index.
// ASSERT inside a void helper returns only from the helper, so the calling test keeps running.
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
    // With no entry at all the result is the missing-text value, checked with gIsMissingText
    // rather than by comparing strings.
    EXPECT_TRUE(gIsMissingText(CTZ2About::ProviderLogoText(none, gCString(u"EN"))));
}

TEST(CTZ2AboutTest, LanguageCodeComesFromTheHookAndUnknownIsEnglish)
{
    struct Case {
        gAboutLanguageCodeSource source;
        const char16_t* expected;
    };
    // A null source and an unrecognised code both give EN; only a known code such as JA passes
    // through unchanged.
    const Case cases[] = {
        {nullptr, u"EN"},
        {[] { return gCString(u"??"); }, u"EN"},
        {[] { return gCString(u"JA"); }, u"JA"},
    };
    for (const Case& c : cases) {
        CTZ2About::SetLanguageCodeSource(c.source);
        EXPECT_EQ(CTZ2About::LanguageCode().View(), std::u16string_view(c.expected));
    }
    // The source is process-wide, so it is cleared to leave later tests on the default.
    CTZ2About::SetLanguageCodeSource(nullptr);
}

// A logo pane as a distributor would ship it: the text widget inside a framed pane.
struct LogoPane {
    // The logo's face, standing in for the program's own.
    tztest::BundledFontFiles files{std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts"};
    // Both face names the logo may ask for map to the bundled regular face, so measuring does not
    // depend on the fonts installed on the machine.
    tztest::BundledFonts fonts{std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts",
                               {{u"Helvetica", files.Regular()}, {u"VO2_Vazid", files.Regular()}}};
    CImWidget pane;
    CTxWidget* text = new CTxWidget;

    LogoPane()
    {
        EXPECT_EQ(pane.SetSize(320, 60, 0), 0);
        // Gives the text widget the name a shipped logo pane's text carries.
        EXPECT_EQ(text->SetName(gCString(u"OEM_Text")), 0);
        // The resource text and the 320 x 60 size are what the test without a logo string expects
        // to find unchanged.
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

    // One short word's height at the logo text width is a single line's height; more than twice
    // that shows the long line wrapped onto at least three lines.
    const int32_t oneLine = logo.text->GetRenderer()->GetTextHeight(gCString(u"Shipped"), CTZ2About::kLogoTextWidth);
    EXPECT_GT(logo.text->GetHeight(), 2 * oneLine);
    EXPECT_EQ(logo.text->GetWidth(), CTZ2About::kLogoTextWidth);
    // The pane's height is derived from the text: the wrapped text's height plus
    // kLogoPaneExtraHeight.
    EXPECT_EQ(logo.pane.GetHeight(), logo.text->GetHeight() + CTZ2About::kLogoPaneExtraHeight);
}

TEST(CTZ2AboutTest, LogoPaneWithoutALogoStringKeepsItsResourceText)
{
    gCStringTable empty;
    empty.keepNames = kStringTableKeepNames;
    LogoPane logo;
    // With nothing to apply, the text and the pane's height of 60 stay as the constructor set
    // them.
    CTZ2About::ApplyProviderLogo(&logo.pane, empty, gCString(u"FR"));
    gCString text;
    ASSERT_EQ(logo.text->GetTextString(text), 0);
    EXPECT_EQ(text.View(), std::u16string_view(u"Resource text"));
    EXPECT_EQ(logo.pane.GetHeight(), 60);
}

// The boxes of the about pane with one text of each kind the languages change.
struct AboutBoxes {
    // Members are initialised in declaration order: fonts first, then root before the Box calls
    // insert into it, so every box and text exists before any test reads it.
    tztest::BundledFonts fonts{std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts"};
    CWidget root;
    CTxWidget* title = Add(Box(1110), 1111);
    CWidget* table = Box(1120);
    CTxWidget* label = Add(table, 1121);
    CTxWidget* value = Add(table, 1125);
    CWidget* info = Box(1150);
    CTxWidget* infoLine = Add(info, 1151);
    CTxWidget* paragraph = Add(info, 1154);

    // Each box is 300 wide, which is where the right-aligned x positions in FontsFollowTheLanguage
    // come from.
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
        // Each text starts at y 30; the language cases expect the label to stay there except in
        // Japanese, where it moves to 32.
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
    // Sizes read from a set no language has touched are the defaults, so a case naming kAsIs or
    // kParagraph means that language leaves the size alone.
    const float kAsIs = plain.value->GetPointSize();
    const float kParagraph = plain.paragraph->GetPointSize();
    // Worked: a value 40 wide gives an expected value x of 300 - 50 = 250 and a label x of 240, so
    // the label sits 10 to the left of the value's left edge in every language.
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
        // A fresh set of boxes for each case, so one language's sizes cannot carry into the next.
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
        // Every key answers 0 and names the root as its handler, so no key goes further. A closing
        // key hides the root and shrinks it to width 1, which gives up its full-window image; any
        // other key leaves it shown at 200.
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
    // The picture is black with a white bottom-right quarter.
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
        // Copies every pixel in row order, so pixel (x, y) is found at y * kW + x.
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
    // Only the low 8 bits, one colour channel, are compared: bright where the white quarter
    // reduces to, dark at the opposite corner.
    EXPECT_GT(out.Row(kH - 1)[kW - 1] & 0xFF, 0x80u);
    EXPECT_LT(out.Row(0)[0] & 0xFF, 0x80u);
}

// The about pane as the program ships it: the built system.grf and a language's built texts, in a
// window of 1280 x 800.
struct ShippedAbout {
    explicit ShippedAbout(const char* language)
    {
        // Reads from the build tree: system.grf becomes the resource fallback, and the image
        // types, FreeType and gamma tables are set up before any text is drawn. Then the
        // language's texts are read, followed by version.gsf.
        const std::filesystem::path built = std::filesystem::path(TINTORA_BINARY_DIR) / "bin" / "Resources";
        Open(&system, built / "system.grf");
        gSetResourceFallback(kResourceFallbackApplication, &system, nullptr);
        EXPECT_EQ(gBuildImageFileTypes(), 0);
        gClearImageResourceCache();
        (void)gInitFreeType();
        gBuildTextGammaTables(1.0f);
        gCFile texts, version;
        Open(&texts, built / "Languages" / language / "system.gsf");
        EXPECT_EQ(stage.app.stringTable.ReadFromStream(&texts, 1), 0);
        Open(&version, built / "version.gsf");
        EXPECT_EQ(stage.app.stringTable.ReadFromStream(&version, 0), 0);
    }
    // The pane is released first, before the image cache and file-type tables are cleared; left to
    // itself, the member would be destroyed only after this body has run.
    ~ShippedAbout()
    {
        pane.reset();
        gClearImageResourceCache();
        gFreeFileTypeTables();
    }
    static void Open(gCFile* file, const std::filesystem::path& path)
    {
        const gCFRef ref(gCString::FromUtf8(path.string()));
        EXPECT_EQ(file->Open(&ref, gCFile::kAccessRead), 0) << path;
    }

    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    // The window is 1280 x 800, the size the fit checks below measure against.
    tztest::PaneStage stage{"version 2\n", 1280, 800};
    gCFile system;
    std::unique_ptr<tztest::StagedPane<CTZ2About>> pane = std::make_unique<tztest::StagedPane<CTZ2About>>();
};

// True when the widget's rectangle, from its position, lies within 0..width and 0..height; box
// children are measured against their box's own size.
bool Inside(CWidget* inner, int32_t width, int32_t height)
{
    const gCPoint at = inner->GetPosition();
    return at.x >= 0 && at.y >= 0 && at.x + inner->GetWidth() <= width && at.y + inner->GetHeight() <= height;
}

// Every widget the pane looks up is in the shipped tree, the texts read as the pane composes them,
// and, shown, everything lies inside the window with every text inside its box, in each language.
TEST(CTZ2AboutTest, ShippedPaneHoldsWhatThePaneLooksUpAndFitsTheWindow)
{
    struct Case {
        const char* language;
        int64_t languageText;
        const char* title;
        const char* programLine;
    };
    const Case cases[] = {
        {"EN", 3000000038, "Tintora 2", "You are using Tintora 2.0 on Linux."},
        {"DE", 3000000040, "Tintora 2", "Sie verwenden Tintora 2.0 unter Linux."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The lambda captures nothing, so the case's language reaches it through a static that it
        // reads.
        static int64_t current = 0;
        current = c.languageText;
        gSetInterfaceLanguageSource([] { return current; });
        ShippedAbout about(c.language);
        CTZ2About& pane = *about.pane;
        ASSERT_EQ(pane.Create(nullptr, nullptr), 0);
        CWidget* root = pane.root;
        ASSERT_NE(root, nullptr);

        // pane.boxes must hold exactly these five boxes, in this order.
        const int32_t boxIds[] = {1110, 1120, 1130, 1150, 1160};
        ASSERT_EQ(pane.boxes.Count(), 5);
        for (int32_t i = 0; i < 5; ++i) {
            ASSERT_NE(pane.boxes.GetAt(i), nullptr) << boxIds[i];
            EXPECT_EQ(pane.boxes.GetAt(i)->GetID(), boxIds[i]);
        }
        for (int32_t id : {1101, 15, 1102, 1104}) EXPECT_NE(root->FindById(id), nullptr) << id;
        for (int32_t id : {1111, 1121, 1122, 1123, 1124, 1125, 1126, 1127, 1128, 1151, 1152, 1153, 1154})
            EXPECT_NE(dynamic_cast<CTxWidget*>(root->FindById(id)), nullptr) << id;
        // No text fell back to the string table's miss.
        for (int32_t id : {1111, 1121, 1124, 1125, 1126, 1127, 1128, 1131, 1132, 1151, 1152, 1153, 1154, 1161}) {
            const std::string text = tztest::TextOf(root->FindById(id));
            EXPECT_FALSE(text.empty() || text.starts_with("%%")) << id;
        }
        EXPECT_EQ(tztest::TextOf(root->FindById(1111)), c.title);
        EXPECT_EQ(tztest::TextOf(root->FindById(1151)), c.programLine);
        EXPECT_TRUE(tztest::TextOf(root->FindById(1153)).starts_with("Copyright"));
        // The paragraph is broken as the prompts break their texts: as drawn, on several lines, none
        // starting with a space, every word kept.
        {
            auto* paragraph = dynamic_cast<CTxWidget*>(root->FindById(1154));
            gCString text;
            ASSERT_EQ(paragraph->GetTextString(text), 0);
            // Breaks the text as the renderer draws it at the widget's width.
            const std::vector<std::u16string> lines =
                tztest::RenderedLines(*paragraph->GetRenderer(), text, paragraph->GetWidth());
            EXPECT_GT(lines.size(), 2u);
            std::u16string joined;
            for (const std::u16string& line : lines) {
                EXPECT_FALSE(line.starts_with(u" ")) << gCString(line.c_str()).ToUtf8();
                joined += line + u"\n";
            }
            // Comparing words, not characters, shows the breaking dropped or merged no word,
            // whatever spaces the breaks replaced.
            EXPECT_EQ(tztest::WordsOf(joined), tztest::WordsOf(text.View()));
            EXPECT_GE(paragraph->GetHeight(), paragraph->GetRenderer()->GetTextHeight(text, paragraph->GetWidth()));
        }

        ASSERT_EQ(pane.Show(1, 0, 0, nullptr), 0);
        ASSERT_TRUE(root->IsShown());
        EXPECT_EQ(root->GetWidth(), 1280);
        EXPECT_EQ(root->GetHeight(), 800);
        CWidget* logo = root->FindById(1101);
        EXPECT_TRUE(Inside(logo, 1280, 800));
        // The logo must stay in the window's left half, and every box starts in the right half.
        EXPECT_LE(logo->GetPosition().x + logo->GetWidth(), 640);
        for (CWidget* box : {pane.boxes.GetAt(0), pane.boxes.GetAt(1), pane.boxes.GetAt(2), pane.boxes.GetAt(3),
                             pane.boxes.GetAt(4)}) {
            SCOPED_TRACE(box->GetID());
            EXPECT_TRUE(Inside(box, 1280, 800));
            EXPECT_GE(box->GetPosition().x, 640);
            for (int32_t i = 0; i < box->GetChildCount(); ++i)
                EXPECT_TRUE(Inside(box->GetChild(i), box->GetWidth(), box->GetHeight())) << box->GetChild(i)->GetID();
        }
        // Each label ends before its value begins.
        for (int32_t k = 0; k < 4; ++k) {
            CWidget* label = root->FindById(1121 + k);
            // Label 1121 + k must end at or before the left edge of its value 1125 + k, for each
            // of the four rows.
            EXPECT_LE(label->GetPosition().x + label->GetWidth(), root->FindById(1125 + k)->GetPosition().x) << k;
        }
        for (int32_t id : {1102, 1104}) EXPECT_TRUE(Inside(root->FindById(id), 1280, 800)) << id;
        gSetInterfaceLanguageSource(nullptr);
    }
}

} // namespace
