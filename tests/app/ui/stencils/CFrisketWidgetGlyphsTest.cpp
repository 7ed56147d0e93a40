#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"

namespace {

CImage8* Solid8(int32_t w, int32_t h, uint8_t v)
{
    auto* image = new CImage8(w, h);
    CImNav8(image, nullptr).Fill(v);
    return image;
}

// A cache of n entries: glyph i is (i + 1) pixels wide and 3 high, all covered.
class SyntheticCache {
public:
    explicit SyntheticCache(int32_t n)
    {
        CFrisketWidget::ClearGlyphCache();
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(gRulerGlyphCache.Add(Solid8(i + 1, 3, 255)), 0);
    }
    ~SyntheticCache() { CFrisketWidget::ClearGlyphCache(); }
};

std::unique_ptr<CImage> Filled(int32_t w, int32_t h, uint32_t colour)
{
    auto image = std::make_unique<CImage>(w, h);
    CImNav(image.get(), nullptr).Fill(colour);
    return image;
}

uint32_t At(CImage& image, int32_t x, int32_t y) { return CImNav(&image, nullptr).Row(y)[x]; }

// The columns of row y that are not the fill colour.
std::vector<int32_t> Marked(CImage& image, int32_t y, uint32_t fill)
{
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < image.width; ++x)
        if (At(image, x, y) != fill) xs.push_back(x);
    return xs;
}

} // namespace

TEST(RulerGlyphs, MixPixel)
{
    struct Case {
        uint32_t d, s;
        int32_t w;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFF102030u, 0x80405060u, 0, 0xFF102030u},   // nothing of s
        {0xFF102030u, 0x80405060u, 255, 0x80405060u}, // s itself, its alpha included
        {0xFF000000u, 0x00FFFFFFu, 128, 0xFF808080u}, // halfway up, d's alpha kept
        {0x80FF00FFu, 0xFF000000u, 128, 0x80800080u}, // halfway down: floored
        {0x00FFFFFFu, 0xFF000000u, 64, 0x00BFBFBFu},   // -63.5 floors to -64
        {0xFF102030u, 0xFF102030u, 200, 0xFF102030u}, // the same colour stays
    };
    for (const Case& c : cases) EXPECT_EQ(CFrisketWidget::MixPixel(c.d, c.s, c.w), c.expected) << std::hex << c.d << " " << c.s;
    // The word arithmetic is the per-channel d + floor((s - d + 1) x w / 256) everywhere.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int32_t i = 0; i < 20000; ++i) {
        const uint32_t d = next(), s = next();
        const int32_t w = int32_t(next() % 254) + 1;
        uint32_t expected = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t dc = int32_t((d >> shift) & 0xFF), sc = int32_t((s >> shift) & 0xFF);
            const int32_t q = (sc - dc + 1) * w;
            expected |= uint32_t(dc + (q >= 0 ? q / 256 : -((-q + 255) / 256))) << shift;
        }
        ASSERT_EQ(CFrisketWidget::MixPixel(d, s, w), expected) << std::hex << d << " " << s << " " << std::dec << w;
    }
}

// A 3 x 1 glyph {255, 128, 0} drawn along (0, 1): its first texel lies at the top, its x axis points
// down. Coverage 255 makes a pixel opaque black; less keeps the pixel's alpha.
TEST(RulerGlyphs, QuarterTurnKeepsTheAlphaBelowFullCoverage)
{
    std::unique_ptr<CImage8> glyph(new CImage8(3, 1));
    CImNav8 g(glyph.get(), nullptr);
    g.Row(0)[0] = 255;
    g.Row(0)[1] = 128;
    g.Row(0)[2] = 0;
    auto dst = Filled(20, 20, 0x00FFFFFFu);
    CImNav nav(dst.get(), nullptr);
    const gCFPoint centre{10.0f, 10.0f}, down{0.0f, 1.0f};
    ASSERT_EQ(CFrisketWidget::DrawRotatedImage(&nav, glyph.get(), &centre, &down), kResultSuccess);
    EXPECT_EQ(At(*dst, 10, 9), 0xFF000000u);
    EXPECT_EQ(At(*dst, 10, 10), CFrisketWidget::MixPixel(0x00FFFFFFu, 0xFF000000u, 128));
    EXPECT_EQ(At(*dst, 10, 10) >> 24, 0u);
    EXPECT_EQ(At(*dst, 10, 11), 0x00FFFFFFu);
    EXPECT_EQ(At(*dst, 9, 9), 0x00FFFFFFu);
    EXPECT_EQ(At(*dst, 11, 10), 0x00FFFFFFu);
    // Far outside the destination nothing is drawn.
    const gCFPoint far{-5000.0f, 1.0e9f};
    EXPECT_EQ(CFrisketWidget::DrawRotatedImage(&nav, glyph.get(), &far, &down), kResultSuccess);
    EXPECT_EQ(CFrisketWidget::DrawRotatedImage(&nav, nullptr, &centre, &down), kResultSuccess);
}

// A red square in a transparent black border, drawn off the pixel grid over green: every pixel is a
// mix of red and green, none darker (the border lends its neighbours' colour, not black).
TEST(RulerGlyphs, NoDarkFringeAroundA32BitImage)
{
    CImage mark(5, 5);
    CImNav(&mark, nullptr).Fill(0x00000000u);
    const gCRect inner{1, 1, 4, 4};
    CImNav(&mark, &inner).Fill(0xFFFF0000u);
    auto dst = Filled(20, 20, 0xFF00FF00u);
    CImNav nav(dst.get(), nullptr);
    const gCFPoint centre{10.3f, 9.6f}, along{0.8f, 0.6f};
    ASSERT_EQ(CFrisketWidget::DrawRotatedImage(&nav, &mark, &centre, &along), kResultSuccess);
    int32_t reddened = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint32_t p = At(*dst, x, y);
            const int32_t r = int32_t((p >> 16) & 0xFF), g = int32_t((p >> 8) & 0xFF);
            EXPECT_GE(r + g, 253) << x << ", " << y;
            EXPECT_EQ(p >> 24, 0xFFu);
            reddened += r > 0 ? 1 : 0;
        }
    EXPECT_GT(reddened, 9);
}

TEST(RulerGlyphs, NumbersUseOnlyDigitsAndPointsCentredOnThePoint)
{
    SyntheticCache cache(CFrisketWidget::kGlyphCacheSize);
    const gCFPoint right{1.0f, 0.0f};
    struct Case {
        const char16_t* text;
        int32_t first, last; // the marked columns of the middle row, centred on x = 30
    };
    // Digit i is i + 1 wide and the point 11: glyphs off the pixel grid touch one more column.
    const Case cases[] = {
        {u"0", 30, 30},
        {u"1e+06", 25, 35}, // only 1, 0 and 6: 2 + 1 + 7 wide
        {u"0.25", 20, 40},  // 1 + 11 + 3 + 6 wide, on the grid
    };
    for (const Case& c : cases) {
        auto dst = Filled(64, 9, 0xFFFFFFFFu);
        CImNav nav(dst.get(), nullptr);
        const gCString text(c.text);
        const gCFPoint centre{30.0f, 4.0f};
        ASSERT_EQ(CFrisketWidget::DrawRulerText(&text, &centre, &right, &nav), kResultSuccess);
        const std::vector<int32_t> marked = Marked(*dst, 4, 0xFFFFFFFFu);
        ASSERT_FALSE(marked.empty());
        EXPECT_EQ(marked.front(), c.first) << text.ToUtf8();
        EXPECT_EQ(marked.back(), c.last) << text.ToUtf8();
        EXPECT_EQ(int32_t(marked.size()), c.last - c.first + 1) << text.ToUtf8();
    }
}

TEST(RulerGlyphs, ACacheOfThirteenDrawsNothing)
{
    SyntheticCache cache(13);
    auto dst = Filled(64, 9, 0xFFFFFFFFu);
    CImNav nav(dst.get(), nullptr);
    const gCString text(u"12");
    const gCFPoint centre{30.0f, 4.0f}, right{1.0f, 0.0f};
    EXPECT_EQ(CFrisketWidget::DrawRulerText(&text, &centre, &right, &nav), kResultBadParameter);
    EXPECT_TRUE(Marked(*dst, 4, 0xFFFFFFFFu).empty());
}
