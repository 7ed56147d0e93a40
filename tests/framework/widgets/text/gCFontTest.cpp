// Fonts: the pool, resource fonts before system fonts, the fallback face, sizes and the glyph cache,
// broken font resources, and the FreeType library's life.
#include <gtest/gtest.h>

#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/text/CGlyphCache.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/support/BundledFonts.h"

namespace {

// The folder of the bundled font files; it also holds a LICENSE file, which one test offers as a
// font that FreeType cannot open.
const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

// Gives an empty style when there is no font or no face, so a failed lookup fails the comparison
// instead of dereferencing null.
std::string StyleOf(gCFont* font)
{
    return font && font->GetFace() ? font->GetFace()->style_name : "";
}

class FontTest : public testing::Test {
protected:
    // Built anew for each test: the four Helvetica resources (ids from 5001 up), FreeType started
    // and a fake table of system fonts.
    tztest::BundledFonts fonts{kFonts};
};

TEST_F(FontTest, ResourceFontBeatsSystemFontOfTheSameName)
{
    // The system offers a Bold face under the same name, so getting Regular with id 5001, and an
    // empty list of asked names, shows that the resource won.
    fonts.systemFonts.faces["Helvetica"] = fonts.files.Bold();
    gCFont* font = nullptr;
    ASSERT_EQ(gFindFont(&font, u"Helvetica"), kResultSuccess);
    EXPECT_EQ(StyleOf(font), "Regular");
    EXPECT_EQ(font->GetID(), 5001);
    EXPECT_TRUE(fonts.systemFonts.asked.empty());
    gCFont* again = nullptr;
    // A second request for the same name gets back the very same pooled pointer.
    ASSERT_EQ(gFindFont(&again, u"Helvetica"), kResultSuccess);
    EXPECT_EQ(again, font);
}

TEST_F(FontTest, SystemFaceThenFallbackKeepTheRequestedName)
{
    fonts.systemFonts.faces["Optima"] = fonts.files.Bold();
    // The substitute entry is the fallback face: an unknown name takes the Italic file but keeps
    // the requested name.
    fonts.systemFonts.substitutes["Arial"] = fonts.files.Italic();
    gCFont* optima = nullptr;
    ASSERT_EQ(gFindFont(&optima, u"Optima"), kResultSuccess);
    EXPECT_EQ(StyleOf(optima), "Bold");

    gCFont* futura = nullptr;
    ASSERT_EQ(gFindFont(&futura, u"Futura"), kResultSuccess);
    EXPECT_EQ(StyleOf(futura), "Italic");
    EXPECT_EQ(futura->GetName().View(), u"Futura");
    // Names are asked in request order, and the fallback request is recorded with a leading tilde.
    EXPECT_EQ(fonts.systemFonts.asked, (std::vector<std::string>{"Optima", "Futura", "~Arial"}));

    // The second request finds the pooled font without asking the system.
    gCFont* again = nullptr;
    ASSERT_EQ(gFindFont(&again, u"Futura"), kResultSuccess);
    EXPECT_EQ(again, futura);
    EXPECT_EQ(fonts.systemFonts.asked.size(), 3u);
}

TEST_F(FontTest, SystemWithoutFacesOrUnreadableFileFails)
{
    gCFont* font = nullptr;
    // With neither a face nor a substitute in the table, the lookup fails before any file is read.
    EXPECT_EQ(gFindFont(&font, u"Nothing"), kResultPreferenceFailed);
    // A file that is not a font makes the fallback fail at creation, and the failed font is not
    // left in the pool.
    fonts.systemFonts.substitutes["Arial"] = (kFonts / "LICENSE").string();
    EXPECT_EQ(gFindFont(&font, u"Nothing"), kResultCreateFailed);
    EXPECT_EQ(fonts.app.FindResourceByName(kPoolFonts, u"Nothing"), nullptr);
}

TEST_F(FontTest, SizesReachFreeTypeOnlyWhenTheyChange)
{
    gCFont* font = nullptr;
    ASSERT_EQ(gFindFont(&font, u"Helvetica"), kResultSuccess);
    FT_Face face = font->GetFace();
    ASSERT_EQ(font->SetCharSize(16.0f, 1.0f), kResultSuccess);
    CGlyphCache* cache = CGlyphCache::Of(face);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(font->SetCharSize(16.0f, 1.0f), kResultSuccess);
    EXPECT_EQ(face->generic.data, cache); // same size: the cache stays
    // At 16 points and a scale of 1.5, FreeType gets 16 × 1.5 = 24 pixels per em, and the glyph
    // cache kept in generic.data is dropped.
    ASSERT_EQ(font->SetCharSize(16.0f, 1.5f), kResultSuccess);
    EXPECT_EQ(face->generic.data, nullptr); // only the scale changed: the cache goes
    EXPECT_EQ(face->size->metrics.x_ppem, 24);

    ASSERT_EQ(font->SetPixelSize(20, 1.0f), kResultSuccess);
    // Setting a pixel size marks the stored character size as unset (-1), so a later character
    // size differs from it.
    EXPECT_EQ(font->GetCharSize(), -1.0f);
    EXPECT_EQ(face->size->metrics.y_ppem, 20);
    // The pixel setter reset the stored character size: any character size reaches FreeType again.
    ASSERT_EQ(font->SetCharSize(16.0f, 1.5f), kResultSuccess);
    EXPECT_EQ(face->size->metrics.y_ppem, 16);
    // The reverse also holds: a character size marks the pixel size as unset.
    EXPECT_EQ(font->GetPixelSize(), -1);
}

TEST_F(FontTest, EmptyKerningTableAnswersAbsent)
{
    gCFont* font = nullptr;
    ASSERT_EQ(gFindFont(&font, u"Helvetica"), kResultSuccess);
    // The zero pair is included too; each pair must answer 1 and leave the output untouched.
    const std::pair<int32_t, int32_t> pairs[] = {{'A', 'V'}, {'T', 'o'}, {0, 0}};
    for (auto [a, b] : pairs) {
        // The sentinel shows that GetKerning did not write the output when it answered absent.
        int32_t out = 12345;
        EXPECT_EQ(font->GetKerning(font->GetFace(), a, b, &out), 1);
        EXPECT_EQ(out, 12345);
    }
}

TEST_F(FontTest, FailedLoadLeavesTheFontWithoutAFace)
{
    gCFont font;
    ASSERT_EQ(font.LoadByName(u"Helvetica Bold", nullptr, nullptr), kResultSuccess);
    ASSERT_NE(font.GetFace(), nullptr);
    ASSERT_EQ(font.SetCharSize(12.0f, 1.0f), kResultSuccess);
    // A failed load drops the old face and its size, so SetCharSize then has no face to size and
    // fails.
    EXPECT_EQ(font.LoadByName(u"Missing", nullptr, nullptr), kResultResourceNotFound);
    EXPECT_EQ(font.GetFace(), nullptr);
    EXPECT_EQ(font.GetCharSize(), -1.0f);
    EXPECT_EQ(font.SetCharSize(12.0f, 1.0f), kResultCreateFailed);
}

TEST(FontResource, BrokenResourcesAreRefusedWithTheirReports)
{
    const tztest::Bytes ttf = tztest::ReadWholeFile(kFonts / "LiberationSans-Regular.ttf");
    struct Case {
        const char* what;
        tztest::Bytes data;
        int32_t result;
        const char* report; // null: none
    };
    // Font resource data starts with a 32-bit byte count, as BundledFonts writes it. The cases
    // claim a giant count, claim 100 bytes with only 50 present, give a correct count over bytes
    // that are not a font, or give no bytes at all.
    tztest::Bytes huge, past, notFont, cut;
    tztest::PutU32(huge, 0x7FFFFFF0u);
    tztest::PutU32(past, 100);
    past.resize(past.size() + 50);
    tztest::PutU32(notFont, 8);
    for (char c : std::string("notafont")) notFont.push_back(uint8_t(c));
    const Case cases[] = {
        {"giant count", huge, kResultReadWriteFailed, "Font failed to load from resources."},
        {"count past the end", past, kResultReadWriteFailed, "Font failed to load from resources."},
        {"not a font", notFont, kResultCreateFailed, "Font failed to create from loaded resources."},
        {"no count", cut, kResultReadWriteFailed, "Font load size failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own services, application and recorded message boxes, so it must show
        // exactly one report of its own.
        tztest::ShellServices services;
        tztest::TestApp app;
        platform::RecordingMessageBoxes boxes;
        platform::ScopedService<platform::MessageBoxes> installed{boxes};
        // There is no BundledFonts here, so the case starts FreeType itself.
        ASSERT_EQ(gInitFreeType(), kResultSuccess);
        tztest::GrfBuilder grf;
        grf.Chunk(tztest::FourCC("font"), 1, u"Broken", c.data);
        tztest::TempDir dir{"brokenfont"};
        gCFile file;
        ASSERT_EQ(tztest::OpenResourceBytes(dir, "broken.grf", grf.bytes, &file), kResultSuccess);
        EXPECT_EQ(gCFont::CreateByName(u"Broken", &file, nullptr), c.result);
        EXPECT_EQ(app.FindResourceByName(kPoolFonts, u"Broken"), nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(c.report), std::string::npos) << boxes.shown[0].text;
    }
}

TEST(FreeTypeLibrary, StartsOnceAndFontsOutliveItsEnd)
{
    tztest::BundledFonts fonts{kFonts};
    ASSERT_EQ(gInitFreeType(), kResultSuccess);
    FT_Library library = gGetFreeTypeLibrary();
    // A second start keeps the running library instead of making a new one.
    ASSERT_EQ(gInitFreeType(), kResultSuccess);
    EXPECT_EQ(gGetFreeTypeLibrary(), library);

    gCFont* font = nullptr;
    ASSERT_EQ(gFindFont(&font, u"Helvetica"), kResultSuccess);
    ASSERT_EQ(font->SetCharSize(12.0f, 1.0f), kResultSuccess);
    ASSERT_NE(CGlyphCache::Of(font->GetFace()), nullptr);
    // Ending the library frees its faces (and their caches); the pooled font only forgets its face
    // when the pool deletes it afterwards.
    gDoneFreeType();
    // Ending the library leaves the pooled font without a face.
    EXPECT_EQ(font->GetFace(), nullptr);
    gCFont* none = nullptr;
    // Without a library, both a pooled lookup and a direct system load fail at creation.
    EXPECT_EQ(gFindFont(&none, u"Helvetica Bold"), kResultCreateFailed);
    EXPECT_EQ(gLoadSystemFont(u"Helvetica Bold", 0), kResultCreateFailed);
    // Restarting leaves FreeType running, as it was when the test began.
    ASSERT_EQ(gInitFreeType(), kResultSuccess);
}

} // namespace
