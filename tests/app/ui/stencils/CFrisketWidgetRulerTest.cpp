#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "app/ui/stencils/gRulerTicks.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/app/ui/stencils/FrisketOwnerDouble.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/GoldenImage.h"

namespace {

using frisket::OwnerDouble;

// The document target: answers the resolution query with a value and a result.
class ResolutionTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message != kMsgResolution) return 0;
        *gMessagePointer<float>(value) = resolution;
        return answer;
    }
    float resolution = 300.0f;
    int32_t answer = 0;
};

class ScopedBackbone {
public:
    explicit ScopedBackbone(gCCmdTarget* target) { gSetBackboneTarget(target); }
    ~ScopedBackbone() { gSetBackboneTarget(nullptr); }
};

CImage8* Solid8(int32_t w, int32_t h)
{
    auto* image = new CImage8(w, h);
    CImNav8(image, nullptr).Fill(255);
    return image;
}

// Digits and the point 3 x 10, labels 12 x 4, all fully covered: where their insides land the
// picture is exactly opaque black, which nothing else draws.
class SyntheticGlyphs {
public:
    SyntheticGlyphs()
    {
        CFrisketWidget::ClearGlyphCache();
        for (int32_t i = 0; i < CFrisketWidget::kGlyphCacheSize; ++i)
            EXPECT_EQ(gRulerGlyphCache.Add(i < CFrisketWidget::kGlyphFirstLabel ? Solid8(3, 10) : Solid8(12, 4)), 0);
    }
    ~SyntheticGlyphs() { CFrisketWidget::ClearGlyphCache(); }
};

struct RulerOnCanvas {
    explicit RulerOnCanvas(float zoom = 1.0f)
    {
        owner.view.zoom = zoom;
        ruler.manager = &owner;
        EXPECT_EQ(ruler.SetKind(CFrisketWidget::kKindRuler), kResultSuccess);
    }
    ~RulerOnCanvas() { ruler.manager = nullptr; }
    CImage& Draw()
    {
        ruler.dirty = 1;
        EXPECT_EQ(ruler.UpdateGeometry(0), kResultSuccess);
        return *dynamic_cast<CImage*>(ruler.GetImage());
    }
    OwnerDouble owner;
    CFrisketWidget ruler;
};

uint32_t At(CImage& image, int32_t x, int32_t y) { return CImNav(&image, nullptr).Row(y)[x]; }

// The first row whose middle pixel is mostly opaque: the top edge of an unturned bar.
int32_t TopRow(CImage& image)
{
    for (int32_t y = 0; y < image.height; ++y)
        if ((At(image, image.width / 2, y) >> 24) > 128) return y;
    return -1;
}

int32_t BlackIn(CImage& image, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    int32_t n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(image.width, x1); ++x) n += At(image, x, y) == 0xFF000000u ? 1 : 0;
    return n;
}

// Separate runs of darkened pixels along a row, away from the grey rim at the ends: the ticks it
// crosses (a tick between two columns darkens each by half).
int32_t TicksInRow(CImage& image, int32_t y)
{
    int32_t runs = 0;
    bool in = false;
    for (int32_t x = 5; x < image.width - 5; ++x) {
        const uint32_t p = At(image, x, y);
        const bool dark = (p >> 24) != 0 && ((p >> 16) & 0xFF) < 0xC0;
        if (dark && !in) ++runs;
        in = dark;
    }
    return runs;
}

} // namespace

TEST(RulerPicture, StepLadder)
{
    const std::pair<float, float> cases[] = {{0.0f, 0.001f}, {0.0011f, 0.002f}, {0.26f, 0.5f}, {0.25f, 0.25f},
                                             {3.0f, 4.0f},   {20.0f, 20.0f},    {26.0f, 40.0f}, {600.0f, 1000.0f},
                                             {5000.0f, 1000.0f}};
    for (const auto& [minimum, step] : cases) EXPECT_EQ(CFrisketWidget::RulerStep(minimum), step) << minimum;
}

// At zoom 1 a pixel scale numbers every 20 pixels, so only every other number (0, 40, 80, ...) shows.
TEST(RulerPicture, CloseNumbersAreThinned)
{
    SyntheticGlyphs glyphs;
    RulerOnCanvas r;
    CImage& picture = r.Draw();
    const int32_t top = TopRow(picture);
    const int32_t zeroX = 2 + 20;
    for (int32_t v = 0; v <= 15; ++v) {
        const int32_t x = zeroX + 20 * v;
        EXPECT_EQ(BlackIn(picture, x - 2, x + 3, top + 6, top + 18) > 0, v % 2 == 0) << "number " << v * 20;
    }
}

// Numbers of 1000 and more are long: of two long numbers in a row the second is left out.
TEST(RulerPicture, LongNumbersAreNotDrawnSideBySide)
{
    SyntheticGlyphs glyphs;
    RulerOnCanvas r(1.0f / 30.0f);
    ASSERT_EQ(r.ruler.SetScale(15.0f, 0, 0), kResultSuccess);
    ASSERT_EQ(r.ruler.SetRulerLength(800.0f, 0), kResultSuccess);
    CImage& picture = r.Draw();
    const int32_t top = TopRow(picture);
    // Steps of 1000 pixels, 33.3 view pixels apart, from 10 pixels in.
    const std::vector<int32_t> shown{0, 1, 3, 5, 7, 9, 11};
    for (int32_t v = 0; v <= 11; ++v) {
        const int32_t x = 2 + 10 + int32_t(33.333f * float(v));
        const bool expected = std::find(shown.begin(), shown.end(), v) != shown.end();
        EXPECT_EQ(BlackIn(picture, x - 2, x + 3, top + 6, top + 18) > 0, expected) << "number " << v * 1000;
    }
}

TEST(RulerPicture, ThicknessAndLengthDecideWhatShows)
{
    SyntheticGlyphs glyphs;
    struct Case {
        float thickness, length;
        bool numbers, label, secondScale;
    };
    const Case cases[] = {
        {23.8f, 350.0f, false, false, false}, {24.2f, 350.0f, true, false, false},
        {35.8f, 350.0f, true, false, false},  {36.2f, 350.0f, true, true, false},
        {49.8f, 350.0f, true, true, false},   {50.2f, 350.0f, true, true, true},
        {65.0f, 89.8f, true, false, true},    {65.0f, 90.2f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thickness " << c.thickness << ", length " << c.length);
        RulerOnCanvas r;
        const float s = c.thickness / 65.0f;
        ASSERT_EQ(r.ruler.SetScale(s, 0, 0), kResultSuccess);
        ASSERT_EQ(r.ruler.SetRulerLength(c.length / s, 0), kResultSuccess);
        CImage& picture = r.Draw();
        const int32_t top = TopRow(picture);
        const int32_t bottom = top + int32_t(c.thickness);
        EXPECT_EQ(BlackIn(picture, 0, picture.width, top + 6, top + 18) > 0, c.numbers);
        EXPECT_EQ(BlackIn(picture, 0, picture.width, top + 19, top + 24) > 0, c.label);
        EXPECT_EQ(TicksInRow(picture, bottom - 3) > 0, c.secondScale);
    }
}

// Inches on the first scale: 300 dots per inch number every 0.1 inch (21 ticks over the scale),
// the fallback of 75 every 0.5 inch (17 ticks).
TEST(RulerPicture, ResolutionFallsBackTo75)
{
    SyntheticGlyphs glyphs;
    ResolutionTarget document;
    ScopedBackbone scope(&document);
    struct Case {
        int32_t answer;
        int32_t ticks;
    };
    for (const Case& c : {Case{0, 21}, Case{5, 17}}) {
        document.answer = c.answer;
        RulerOnCanvas r;
        r.ruler.firstEdgeUnit = 1;
        CImage& picture = r.Draw();
        EXPECT_EQ(TicksInRow(picture, TopRow(picture) + 3), c.ticks) << "answer " << c.answer;
    }
}

// The ruler with the bundled bold face as font 4050 and the English unit names, at four turns.
TEST(RulerPicture, Goldens)
{
    const std::filesystem::path folder = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";
    tztest::BundledFonts fonts{folder};
    tztest::TempDir dir{"ruler-font"};
    gCFile extras;
    {
        tztest::GrfBuilder grf;
        grf.Version(2);
        const tztest::Bytes face = tztest::ReadWholeFile(fonts.files.Bold());
        tztest::Bytes data;
        tztest::PutU32(data, uint32_t(face.size()));
        data.insert(data.end(), face.begin(), face.end());
        grf.Chunk(tztest::FourCC("font"), 4050, u"Helvetica Extra", data);
        ASSERT_EQ(tztest::OpenResourceBytes(dir, "Extras.grf", grf.bytes, &extras), 0);
        ASSERT_EQ(gCFont::CreateByID(4050, &extras, nullptr), 0);
    }
    const std::pair<uint32_t, const char16_t*> units[] = {{3000000023u, u"pixel|pixels|px"},
                                                          {3000000299u, u"inch|inches|in"},
                                                          {3000000300u, u"centimetre|centimetres|cm"},
                                                          {3000000301u, u"millimetre|millimetres|mm"}};
    for (const auto& [id, text] : units) {
        ASSERT_EQ(fonts.app.stringTable.ids.Add(int32_t(id)), 0);
        ASSERT_EQ(fonts.app.stringTable.texts.Add(gCString(text)), 0);
    }
    CFrisketWidget::ClearGlyphCache();
    ASSERT_EQ(CFrisketWidget::BuildGlyphCache(), kResultSuccess);
    ASSERT_EQ(gRulerGlyphCache.Count(), CFrisketWidget::kGlyphCacheSize);
    for (int32_t i = 0; i < CFrisketWidget::kGlyphCacheSize; ++i) {
        ASSERT_NE(gRulerGlyphCache[i], nullptr) << i;
        EXPECT_GT(gRulerGlyphCache[i]->width, 0) << i;
    }
    // The labels are wider than any digit.
    EXPECT_GT(gRulerGlyphCache[CFrisketWidget::kGlyphFirstLabel]->width, 3 * gRulerGlyphCache[0]->width);

    const std::pair<float, const char*> turns[] = {
        {0.0f, "ruler_turn_0"}, {0.125f, "ruler_turn_0125"}, {0.25f, "ruler_turn_025"}, {0.5f, "ruler_turn_05"}};
    for (const auto& [turn, name] : turns) {
        RulerOnCanvas r;
        ASSERT_EQ(r.ruler.SetRotation(turn, 0, 0), kResultSuccess);
        tztest::ExpectGolden(r.Draw(), std::string("stencils/") + name);
    }
    CFrisketWidget::ClearGlyphCache();
}

// Rulers of any stored scale, length and turn draw their picture: the view bounds it, and the walk
// along each scale (below) is bounded by the picture, not by the scale's length.
TEST(RulerPicture, StoredExtremesDraw)
{
    SyntheticGlyphs glyphs;
    struct Case {
        float scale, length, rotation;
    };
    const Case cases[] = {
        {1.0f, 350.0f, 0.0f},   {1e20f, 1e20f, 0.1f}, {1.0f, 1e20f, 0.1f},  {1.0f, 1e20f, 0.0f},
        {1e20f, 350.0f, 0.3f},  {3.0f, 1e7f, 0.37f},  {1e-3f, 1e20f, 0.6f}, {1.0f, 1e9f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", length " << c.length << ", turn " << c.rotation);
        RulerOnCanvas r;
        r.ruler.scale = c.scale;
        r.ruler.rulerLength = c.length;
        r.ruler.rotation = c.rotation;
        CImage& picture = r.Draw();
        EXPECT_GT(picture.width, 0);
    }
}

// The walk along a scale visits, in order, every tick whose place lies in the picture, and no more
// places than the picture's diagonal holds plus a few at each end, however far the scale's zero lies
// and however many ticks it has. A case's scale runs through the picture point "through" after
// "before" pixels (its zero that far back along the direction).
TEST(RulerPicture, TheTickWalkIsBoundedByThePictureAndMissesNoTickInIt)
{
    constexpr float kMaxX = 399.0f, kMaxY = 99.0f;
    struct Case {
        gCFPoint through;
        float turn;    // of the direction, in whole turns
        float before;  // pixels from the zero to "through"
        float spacing;
        int32_t count;
    };
    const Case cases[] = {
        {{20.0f, 50.0f}, 0.0f, 0.0f, 10.0f, 30},            // a plain scale, whole in the picture
        {{200.0f, 50.0f}, 0.0f, 1e9f, 10.0f, 200000000},    // zero far to the left, ticks without end
        {{200.0f, 50.0f}, 0.5f, 1e9f, 10.0f, 200000000},    // the same from the right
        {{150.0f, 60.0f}, 0.37f, 3e8f, 10.0f, 200000000},   // turned
        {{0.0f, 0.0f}, 0.125f, 4e7f, 10.0f, 200000000},     // through a corner
        {{300.0f, 10.0f}, 0.25f, 1e6f, 3.5f, 2000000},      // across the short side, close ticks
        {{200.0f, 50.0f}, 0.0f, 5e5f, 10.0f, 40000},        // the picture past the scale's last tick
        {{200.0f, 50.0f}, 0.0f, -30.0f, 10.0f, 200000000},  // the zero in the picture, ticks without end
    };
    const double diagonal = std::hypot(double(kMaxX + 1.0f), double(kMaxY + 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "through " << c.through.x << "," << c.through.y << ", turn " << c.turn
                                        << ", before " << c.before << ", count " << c.count);
        const double angle = double(c.turn) * 2.0 * M_PI;
        const gCFPoint d{float(std::cos(angle)), float(std::sin(angle))};
        const gCFPoint origin = c.through - d * c.before;
        std::vector<int32_t> walked;
        gWalkRulerTicks(origin, d, c.spacing, c.count, kMaxX, kMaxY, [&walked](int32_t k) { walked.push_back(k); });
        EXPECT_LE(double(walked.size()), diagonal / double(c.spacing) + 64.0);
        for (size_t i = 1; i < walked.size(); ++i) ASSERT_LT(walked[i - 1], walked[i]);
        // Every tick around the picture whose place lies in it, found one by one, was walked.
        const int64_t near = int64_t(double(c.before) / double(c.spacing));
        const int64_t reach = int64_t(diagonal / double(c.spacing)) + 8;
        int64_t seen = 0;
        for (int64_t k = std::max<int64_t>(0, near - reach); k <= std::min<int64_t>(c.count, near + reach); ++k) {
            const gCFPoint q = origin + d * (float(k) * c.spacing);
            if (q.x < 0.0f || q.y < 0.0f || q.x > kMaxX || q.y > kMaxY) continue;
            ++seen;
            EXPECT_TRUE(std::binary_search(walked.begin(), walked.end(), int32_t(k))) << "tick " << k;
        }
        if (c.before >= 0.0f && c.before / c.spacing <= float(c.count)) {
            EXPECT_GT(seen, 0) << "the case misses the picture";
        }
    }
}
