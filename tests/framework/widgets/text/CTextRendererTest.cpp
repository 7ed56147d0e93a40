// The text renderer on the bundled Helvetica faces: word wrap, measures, heights, fitting, the
// drawing modes and golden glyph images.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/GoldenImage.h"

namespace {

const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

std::vector<uint32_t> Pixels32(CImage& image)
{
    return tztest::PixelsOf(image);
}

std::vector<uint8_t> Pixels8(CImage8& image)
{
    CImNav8 nav(&image, nullptr);
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < nav.height; ++y) out.insert(out.end(), nav.Row(y), nav.Row(y) + nav.width);
    return out;
}

class TextRendererTest : public testing::Test {
protected:
    TextRendererTest() { text.size = 16.0f; }

    // positions of every character of s.
    std::vector<int32_t> Positions(const gCString& s)
    {
        std::vector<int32_t> p(size_t(s.Length()) + 1, -1);
        EXPECT_EQ(text.GetCharPositions(s, p.data(), 0), kResultSuccess);
        return p;
    }

    tztest::BundledFonts fonts{kFonts};
    CTextRenderer text;
};

TEST_F(TextRendererTest, HelloWorldBreaksAfterTheSpace)
{
    const gCString hello(u"Hello world");
    const std::vector<int32_t> p = Positions(hello);
    // Right edges grow; a character fits while its right edge is below width - 2.
    ASSERT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_EQ(text.FitChars(hello.Text(), p[7] + 2), 6); // "w" does not fit: break after the space
    EXPECT_EQ(text.FitChars(hello.Text(), p[11] + 2), 6);
    EXPECT_EQ(text.FitChars(hello.Text(), p[11] + 3), 11); // everything fits
    EXPECT_EQ(text.FitChars(hello.Text(), p[3] + 2), 2);   // no break yet: cut before the first misfit
    EXPECT_EQ(text.FitChars(hello.Text(), 0), 0);
}

TEST_F(TextRendererTest, FitStopsAtLineEndsAndBreakCharacters)
{
    struct Case {
        const char16_t* s;
        int32_t upTo; // width: right edge of this character + 2
        int32_t fit;
    } const cases[] = {
        {u"abc-defgh", 6, 4},    // after the hyphen
        {u"a/b.c,defg", 7, 6},   // after the last break that fits
        {u"ab\ncd", 4, 2},       // a line ends at a line feed
        {u"ab\rcd", 4, 2},       // and at a carriage return
        {u"WordsWithout", 5, 4}, // letters never break
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> p = Positions(c.s);
        EXPECT_EQ(text.FitChars(c.s, p[size_t(c.upTo)] + 2), c.fit) << std::string(gCString(c.s).ToUtf8());
    }
}

TEST_F(TextRendererTest, FitMeasuresLongLinesInRunsOf64)
{
    // 30 words of "ab " (90 characters): the runs after the first start from the width measured so
    // far, 1.5 pixels of slack included.
    std::u16string s;
    for (int i = 0; i < 30; ++i) s += u"ab ";
    const std::vector<int32_t> p = Positions(gCString(s.c_str()));
    const int32_t all = text.FitChars(s.c_str(), 100000);
    EXPECT_EQ(all, 90);
    // Inside the first run: a narrower line breaks after a space.
    const int32_t some = text.FitChars(s.c_str(), p[40]);
    EXPECT_GT(some, 0);
    EXPECT_EQ(s[size_t(some - 1)], u' ');
    // Past the first run, the break is a space beyond character 64.
    const int32_t more = text.FitChars(s.c_str(), p[89] - 10);
    EXPECT_GT(more, 64);
    EXPECT_EQ(s[size_t(more - 1)], u' ');
}

TEST_F(TextRendererTest, HeightsCountWrappedLines)
{
    ASSERT_EQ(text.GetTextWidth(u"x") > 0, true); // prepares the face and the line height
    const float lh = text.lineHeight;
    EXPECT_EQ(lh, std::trunc(lh));
    EXPECT_EQ(text.GetTextHeight(u"Hello world", 10), int32_t(std::nearbyint(lh + 0.5f)));
    text.wrap = 1;
    const std::vector<int32_t> p = Positions(u"Hello world");
    auto lines = [&](int32_t n) { return int32_t(std::nearbyint(lh * float(n) + 1.5f)); };
    EXPECT_EQ(text.GetTextHeight(u"Hello world", p[11] + 3), lines(1));
    EXPECT_EQ(text.GetTextHeight(u"Hello world", p[7] + 2), lines(2));
    EXPECT_EQ(text.GetTextHeight(u"Hello\nworld", 1000), lines(2));
    text.lineSpacing = 1.5f;
    EXPECT_EQ(text.GetTextHeight(u"Hello\nworld", 1000), int32_t(std::nearbyint(lh * 1.5f * 2.0f + 1.5f)));
}

TEST_F(TextRendererTest, HeightEndsWhenACharacterIsWiderThanTheLine)
{
    // "i " fits the width, each W alone does not: every W then takes a line of its own.
    text.wrap = 1;
    const std::vector<int32_t> p = Positions(u"i WWW");
    const int32_t width = p[2] + 3;
    ASSERT_EQ(text.FitChars(u"WWW", width), 0);
    ASSERT_EQ(text.GetTextHeight(u"x", 10), int32_t(std::nearbyint(text.lineHeight + 1.5f)));
    EXPECT_EQ(text.GetTextHeight(u"i WWW", width), int32_t(std::nearbyint(text.lineHeight * 4.0f + 1.5f)));
    // Drawing with no line step to reach the bottom ends too.
    text.lineSpacing = 0.0f;
    CImage image(width, 40);
    EXPECT_EQ(text.DrawTextBlock(u"i WWW", &image), kResultSuccess);
}

TEST_F(TextRendererTest, FitSizesIgnoreEmptyLinesAtTheEnd)
{
    ASSERT_GT(text.GetTextWidth(u"A"), 0);
    const int32_t oneLine = int32_t(std::nearbyint(text.lineHeight + 1.5f));
    struct Case {
        const char16_t* s;
        int32_t lines;
        const char16_t* widest;
    } const cases[] = {
        {u"A\n\n", 1, u"A"},
        {u"A\n   \n \t", 1, u"A"},
        {u"A\n\nBB", 3, u"BB"},
        {u"  Wide line  \nA", 2, u"Wide line"},
    };
    for (int32_t justify : {kJustifyLeft, kJustifyRight, kJustifyCentre}) {
        text.justification = justify;
        for (const Case& c : cases) {
            CImage image(1, 1);
            ASSERT_EQ(text.RenderText(c.s, &image, 1), kResultSuccess);
            EXPECT_EQ(image.width, text.GetTextWidth(c.widest));
            EXPECT_EQ(image.height, int32_t(std::nearbyint((text.lineHeight + 1.5f) * float(c.lines))));
        }
    }
    EXPECT_EQ(oneLine, int32_t(std::nearbyint((text.lineHeight + 1.5f) * 1.0f)));
    // Wrapped: the width stays, the height follows the lines.
    text.wrap = 1;
    CImage wrapped(60, 1);
    ASSERT_EQ(text.RenderText(u"Hello world, hello", &wrapped, 1), kResultSuccess);
    EXPECT_EQ(wrapped.width, 60);
    EXPECT_EQ(wrapped.height, text.GetTextHeight(u"Hello world, hello", 60));
    EXPECT_GT(wrapped.height, 2 * oneLine);
}

TEST_F(TextRendererTest, RightJustificationEndsAtTheRightEdge)
{
    const gCString s(u"Hello");
    const int32_t w = text.GetTextWidth(s);
    const int32_t W = w + 23;
    CImage left(W, 24), right(W, 24);
    ASSERT_EQ(text.RenderText(s, &left, 0), kResultSuccess);
    text.justification = kJustifyRight;
    ASSERT_EQ(text.RenderText(s, &right, 0), kResultSuccess);
    const std::vector<uint32_t> a = Pixels32(left), b = Pixels32(right);
    // The same pixels, moved right by exactly the room left over.
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t expected = x >= W - w ? a[size_t(y * W + x - (W - w))] : 0u;
            ASSERT_EQ(b[size_t(y * W + x)], expected) << x << "," << y;
        }
}

TEST_F(TextRendererTest, GlyphStartingPastTheRightEdgeEndsTheLine)
{
    // With letter spacing of -9 pixels the first "i" starts past the 4-pixel image's edge (about 6
    // pixels in) and the second comes back to about 0.6: the line ended at the first, so the second
    // is not drawn either.
    text.letterSpacing = -9 * 64;
    CImage8 w(4, 24), wii(4, 24), i(4, 24);
    ASSERT_EQ(text.DrawTextBlock(u"W", &w), kResultSuccess);
    ASSERT_EQ(text.DrawTextBlock(u"Wii", &wii), kResultSuccess);
    EXPECT_EQ(Pixels8(wii), Pixels8(w));
    // An "i" there shows when nothing ended the line before it.
    ASSERT_EQ(text.DrawTextBlock(u"i", &i), kResultSuccess);
    std::vector<uint8_t> both = Pixels8(w);
    const std::vector<uint8_t> alone = Pixels8(i);
    for (size_t k = 0; k < both.size(); ++k) both[k] = std::max(both[k], alone[k]);
    EXPECT_NE(both, Pixels8(w));
}

TEST_F(TextRendererTest, CoverageTakesTheMaximumAndSetModeIsIdempotent)
{
    CImage8 first(60, 24), second(60, 24), both(60, 24);
    ASSERT_EQ(text.DrawTextBlock(u"oo", &first), kResultSuccess);
    text.offsetX = 3.0f;
    ASSERT_EQ(text.DrawTextBlock(u"cc", &second), kResultSuccess);
    ASSERT_EQ(text.DrawTextBlock(u"cc", &both), kResultSuccess);
    text.offsetX = 0.0f;
    ASSERT_EQ(text.DrawTextBlock(u"oo", &both), kResultSuccess);
    const std::vector<uint8_t> a = Pixels8(first), b = Pixels8(second), ab = Pixels8(both);
    for (size_t i = 0; i < ab.size(); ++i) ASSERT_EQ(ab[i], std::max(a[i], b[i])) << i;

    text.colour = 0x80336699u;
    CImage image(60, 24);
    ASSERT_EQ(text.DrawTextBlock(u"Set twice", &image), kResultSuccess);
    const std::vector<uint32_t> once = Pixels32(image);
    ASSERT_EQ(text.DrawTextBlock(u"Set twice", &image), kResultSuccess);
    EXPECT_EQ(Pixels32(image), once);
    EXPECT_NE(std::count(once.begin(), once.end(), 0u), ptrdiff_t(once.size()));
}

TEST_F(TextRendererTest, FullJustificationToItsOwnWidthAddsNothing)
{
    const gCString s(u"a b c");
    const std::vector<int32_t> plain = Positions(s);
    text.justification = kJustifyFull;
    std::vector<int32_t> full(plain.size(), -1);
    ASSERT_EQ(text.GetCharPositions(s, full.data(), text.GetTextWidth(s)), kResultSuccess);
    EXPECT_EQ(full, plain);
    ASSERT_EQ(text.GetCharPositions(s, full.data(), text.GetTextWidth(s) + 10), kResultSuccess);
    EXPECT_EQ(full[5], plain[5] + 10); // two spaces, five pixels each
    EXPECT_EQ(full[1], plain[1] + 5);  // widened before the space
}

TEST_F(TextRendererTest, AssignKeepsSpacingAndComputedFields)
{
    CTextRenderer other;
    other.SetFaceName(u"Other");
    other.size = 30.0f;
    other.bold = 1;
    other.colour = 0xFF00FF00u;
    other.justification = kJustifyCentre;
    other.offsetX = 4.0f;
    other.lineSpacing = 2.0f;
    other.letterSpacing = 64;
    other.light = 1;
    text.lineSpacing = 1.25f;
    text.letterSpacing = 3;
    text.Assign(other);
    EXPECT_EQ(text.faceName.View(), u"Other");
    EXPECT_EQ(text.size, 30.0f);
    EXPECT_EQ(text.bold, 1);
    EXPECT_EQ(text.colour, 0xFF00FF00u);
    EXPECT_EQ(text.justification, kJustifyCentre);
    EXPECT_EQ(text.offsetX, 4.0f);
    EXPECT_EQ(text.lineSpacing, 1.25f);
    EXPECT_EQ(text.letterSpacing, 3);
    EXPECT_EQ(text.light, 0);
}

TEST_F(TextRendererTest, StylesFallBackToThePlainFace)
{
    fonts.systemFonts.faces["Optima"] = fonts.files.Regular();
    text.bold = 1;
    text.italic = 1;
    ASSERT_GT(text.GetTextWidth(u"x"), 0);
    EXPECT_EQ(text.font->GetName().View(), u"Helvetica Bold Italic");
    text.SetFaceName(u"Optima");
    ASSERT_GT(text.GetTextWidth(u"x"), 0);
    EXPECT_EQ(text.font->GetName().View(), u"Optima");
}

TEST_F(TextRendererTest, MissingFaceAnswersPerOperation)
{
    text.SetFaceName(u"Nowhere"); // neither a resource nor a system face, no fallback either
    CImage image(10, 10);
    int32_t positions[4] = {7, 7, 7, 7};
    EXPECT_EQ(text.GetTextWidth(u"abc"), 0);
    EXPECT_EQ(text.FitChars(u"abc", 100), 0);
    EXPECT_EQ(text.GetTextHeight(u"abc", 100), kResultPreferenceFailed);
    EXPECT_EQ(text.RenderText(u"abc", &image, 1), kResultPreferenceFailed);
    EXPECT_EQ(text.GetCharPositions(u"abc", positions, 0), kResultPreferenceFailed);
    EXPECT_EQ(positions[0], 7);
}

TEST(TextGamma, TablesFollowTheirExponents)
{
    gBuildTextGammaTables(2.0f);
    EXPECT_EQ(gTextGammaTable[0], 0);
    EXPECT_EQ(gTextGammaTable[255], 255);
    EXPECT_EQ(gTextGammaTable[128], 64);        // 255 (128/255)^2 = 64.25
    EXPECT_EQ(gTextInverseGammaTable[64], 128); // 255 (64/255)^0.5 = 127.75
    gBuildTextGammaTables(1.0f);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(gTextGammaTable[i], i);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(gTextInverseGammaTable[i], i);
}

// ---------------------------------------------------------------------------------------------------
// Golden glyph images of the bundled faces

TEST_F(TextRendererTest, GoldenPlainLabel)
{
    text.colour = 0xFF203040u;
    CImage image(1, 1);
    ASSERT_EQ(text.RenderText(u"Hello world", &image, 1), kResultSuccess);
    tztest::ExpectGolden(image, "widgets/text/hello_16");
}

TEST_F(TextRendererTest, GoldenStyledLineBlendedOntoABackground)
{
    CImage image(170, 30);
    {
        CImNav nav(&image, nullptr);
        nav.Fill(0xFFF0E0C0u);
    }
    text.size = 20.0f;
    text.bold = 1;
    text.italic = 1;
    text.underline = 1;
    text.colour = 0xC0102080u;
    text.justification = kJustifyCentre;
    ASSERT_EQ(text.DrawText(u"Ångström ÿ 2€", &image, gCFPoint{85.0f, 2.0f}, 0), kResultSuccess);
    tztest::ExpectGolden(image, "widgets/text/styled_20");
}

TEST_F(TextRendererTest, GoldenWrappedCoverage)
{
    text.size = 12.0f;
    text.wrap = 1;
    text.justification = kJustifyCentre;
    CImage8 coverage(90, 1);
    ASSERT_EQ(text.RenderText(u"The quick brown fox jumps over the lazy dog.", &coverage, 1), kResultSuccess);
    CImage image(coverage.width, coverage.height);
    {
        CImNav nav(&image, nullptr);
        CImNav8 source(&coverage, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = 0xFF000000u | source.Row(y)[x] * 0x010101u;
    }
    tztest::ExpectGolden(image, "widgets/text/wrapped_12");
}

} // namespace
