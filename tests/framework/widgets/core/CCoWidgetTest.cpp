#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gBlendFunction.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/core/CFrameWidget.h"
#include "framework/widgets/core/CShadWidget.h"
#include "tests/support/PixelProcDoubles.h"
#include "tests/support/RandomPixels.h"
#include "tests/support/WidgetBlockBytes.h"

namespace {

uint32_t PixelAt(CImage& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

void FillImage(CImage& image, uint32_t value)
{
    CImNav nav(&image, nullptr);
    nav.Fill(value);
}

} // namespace

TEST(CCoWidget, ColourScalingAndOpaqueForcing)
{
    struct Case {
        uint32_t colour;
        int32_t alpha;
        int32_t opaque;
        uint32_t scaled;
    } cases[] = {
        {0x80FF0000u, 255, 0, 0x80FF0000u}, {0x80FF0000u, 127, 0, 0x40FF0000u},
        {0xFFFFFFFFu, 10, 0, 0x0AFFFFFFu},  {0xFFFFFFFFu, 10, 1, 0xFFFFFFFFu},
        {0x00123456u, 255, 1, 0xFF123456u}, {0xFF123456u, 0, 0, 0x00123456u},
    };
    for (const Case& c : cases) {
        CCoWidget w;
        w.opaque = c.opaque;
        EXPECT_EQ(w.ScaledColour(c.colour, c.alpha), c.scaled) << std::hex << c.colour << " alpha " << c.alpha;
    }
}

TEST(CCoWidget, DrawBlendsStoresOrSkips)
{
    CImage image(6, 4);
    const gCRect area{1, 1, 4, 3};
    struct Case {
        const char* what;
        uint32_t colour;
        int32_t opaque;
        int32_t alpha;
        uint32_t inside;
    } cases[] = {
        // Half red over opaque blue: each channel moves half way (arithmetic shifts).
        {"partial alpha blends", 0x80FF0000u, 0, 255, 0xFF800080u},
        {"opaque forces a store", 0xFFFFFFFFu, 1, 10, 0xFFFFFFFFu},
        {"alpha 0 paints nothing", 0xFFFFFFFFu, 1, 0, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillImage(image, 0xFF0000FFu);
        CCoWidget w;
        w.colour = c.colour;
        w.opaque = c.opaque;
        ASSERT_EQ(w.Draw(&area, &image, c.alpha), kResultSuccess);
        EXPECT_EQ(PixelAt(image, 1, 1), c.inside);
        EXPECT_EQ(PixelAt(image, 3, 2), c.inside);
        EXPECT_EQ(PixelAt(image, 4, 1), 0xFF0000FFu); // right and bottom edges are outside
        EXPECT_EQ(PixelAt(image, 1, 3), 0xFF0000FFu);
    }

    CImage empty;
    CCoWidget w;
    EXPECT_EQ(w.Draw(&area, &empty, 255), kResultNoMemory);
}

// The blend function takes the widget's colour as source and the pixel as destination.
TEST(CCoWidget, BlendModePassesColourAsSource)
{
    const uint32_t colour = 0xC0336699u;
    const uint32_t pixel = 0xFFCC8844u;
    for (int32_t mode = 1; mode < kBlendModeCount; ++mode) {
        if (mode == 4) continue; // dissolve draws from a generator
        const gWidgetBlendProc blend = gGetBlendFunction(mode);
        uint32_t expect = 0;
        blend(&expect, colour, pixel);
        CImage image(2, 1);
        FillImage(image, pixel);
        CCoWidget w;
        w.colour = colour;
        ASSERT_EQ(w.SetBlendMode(mode, 0), kResultSuccess);
        const gCRect area{0, 0, 2, 1};
        ASSERT_EQ(w.Draw(&area, &image, 255), kResultSuccess);
        EXPECT_EQ(PixelAt(image, 0, 0), expect) << "mode " << mode;
    }

    // A mode without a blend function paints as mode 0 instead of calling nothing.
    CImage image(1, 1), normal(1, 1);
    FillImage(image, pixel);
    FillImage(normal, pixel);
    CCoWidget w;
    w.colour = colour;
    const gCRect area{0, 0, 1, 1};
    ASSERT_EQ(w.Draw(&area, &normal, 255), kResultSuccess);
    ASSERT_EQ(w.SetBlendMode(kBlendModeCount, 0), kResultSuccess);
    ASSERT_EQ(w.Draw(&area, &image, 255), kResultSuccess);
    EXPECT_EQ(PixelAt(image, 0, 0), PixelAt(normal, 0, 0));
}

// The usual pixel procedure is inlined over rows; a procedure installed in its place is called per
// pixel. Both must give the same pixels.
TEST(CCoWidget, InlinedRowsMatchThePixelProcedure)
{
    RandomPixels random;
    for (int round = 0; round < 40; ++round) {
        const int32_t w = 1 + int32_t(random.Next() % 19), h = 1 + int32_t(random.Next() % 5);
        CImage fast(w, h), slow(w, h);
        {
            CImNav a(&fast, nullptr), b(&slow, nullptr);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) a.Row(y)[x] = b.Row(y)[x] = random.Pixel();
        }
        CCoWidget widget;
        widget.colour = random.Pixel();
        const int32_t alpha = int32_t(random.Next() % 256);
        const gCRect area{int32_t(random.Next() % 3), 0, w, h}; // misaligned starts
        ASSERT_EQ(widget.Draw(&area, &fast, alpha), kResultSuccess);
        ScopedForwardingPixelProc perPixel;
        ASSERT_EQ(widget.Draw(&area, &slow, alpha), kResultSuccess);
        EXPECT_EQ(ImagePixels(fast), ImagePixels(slow)) << "round " << round;
    }
}

TEST(CCoWidget, HitTestComparesOpacityWithThreshold)
{
    struct Case {
        int32_t opacity, threshold, hit;
    } cases[] = {{255, 0, 1}, {100, 128, 0}, {128, 128, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        CCoWidget w;
        w.opacity = c.opacity;
        (void)w.SetOpaqueThreshold(c.threshold);
        const gCPoint far{-1000, 5000}; // the point is not looked at
        EXPECT_EQ(w.HitTest(&far) != 0, c.hit != 0) << c.opacity << " vs " << c.threshold;
    }
}

TEST(CCoWidget, BuildMaskWritesCoverageOverLocalFrame)
{
    CCoWidget w;
    w.frameRect = {20, 30, 24, 33};
    w.colour = 0x80123456u;
    CImage8 mask(6, 5);
    ASSERT_EQ(w.BuildMask(&mask), kResultSuccess);
    CImNav8 nav(&mask, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(nav.Row(y)[x], (x < 4 && y < 3) ? 0x80 : 0) << x << "," << y;
    nav.Fill(0);
    (void)w.SetOpaque(1);
    ASSERT_EQ(w.BuildMask(&mask), kResultSuccess);
    EXPECT_EQ(nav.Row(2)[3], 0xFF);
    EXPECT_EQ(w.BuildMask(nullptr), kResultSuccess);
    CImage8 none;
    EXPECT_EQ(w.BuildMask(&none), kResultSuccess);
}

// A payload that cannot be read is reported with the chunk's own text; an effect item the factory
// cannot make is reported as that effect's failure and fails the load with 23.
TEST(CCoWidget, ChunkFailuresReportTheirText)
{
    tztest::CapturedReports reports;
    CCoWidget coloured;
    CShadWidget shadow;
    CFrameWidget frame;
    using Parse = int32_t (*)(CWidget*, uint32_t, gCStream*, CWidget::CWidgetDataHolder*);
    const Parse co = [](CWidget* w, uint32_t c, gCStream* s, CWidget::CWidgetDataHolder* h) {
        return static_cast<CCoWidget*>(w)->ReadChunk(c, s, h);
    };
    const Parse sh = [](CWidget* w, uint32_t c, gCStream* s, CWidget::CWidgetDataHolder* h) {
        return static_cast<CShadWidget*>(w)->ReadChunk(c, s, h);
    };
    const Parse fr = [](CWidget* w, uint32_t c, gCStream* s, CWidget::CWidgetDataHolder* h) {
        return static_cast<CFrameWidget*>(w)->ReadChunk(c, s, h);
    };
    struct Case {
        CWidget* widget;
        Parse parse;
        uint32_t code;
        const char* text;
        int32_t result; // 0: the stream's read error
    } cases[] = {
        {&coloured, co, gFourCC("colr"), "CoWidget colr.", 0},
        {&coloured, co, gFourCC("brde"), "Widget border effect failed.", kResultResourceRead},
        {&coloured, co, gFourCC("ctot"), "Widget cutout effect failed.", kResultResourceRead},
        {&coloured, co, gFourCC("glow"), "Widget glow effect failed.", kResultResourceRead},
        {&coloured, co, gFourCC("grdf"), "Widget gradient effect failed.", kResultResourceRead},
        {&frame, fr, gFourCC("shad"), "Widget shadow effect failed.", kResultResourceRead},
        {&shadow, sh, gFourCC("swrd"), "ShadWidget swrd.", 0},
        {&shadow, sh, gFourCC("swst"), "ShadWidget swst.", 0},
        {&shadow, sh, gFourCC("swsb"), "ShadWidget swsb.", 0},
        {&shadow, sh, gFourCC("swsl"), "ShadWidget swsl.", 0},
        {&shadow, sh, gFourCC("swsr"), "ShadWidget swsr.", 0},
        {&frame, fr, gFourCC("frcl"), "FrameWidget frcl.", 0},
        {&shadow, sh, gFourCC("colr"), "CoWidget colr.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reports.boxes.shown.clear();
        gCMemFile empty;
        CWidget::CWidgetDataHolder holder;
        const int32_t rc = c.parse(c.widget, c.code, &empty, &holder);
        if (c.result) EXPECT_EQ(rc, c.result);
        else EXPECT_NE(rc, kResultSuccess);
        ASSERT_EQ(reports.Count(), c.result ? 2u : 1u) << reports.All(); // the factory reports first
        EXPECT_NE(reports.boxes.shown.back().text.find(c.text), std::string::npos) << reports.All();
    }
    EXPECT_EQ(coloured.GetEffectUnder(0), nullptr);
}

// Whole data blocks: each class parses its own chunks and hands the rest down its chain.
TEST(CCoWidget, DataBlocksOfTheThreeClasses)
{
    using tztest::WidgetBlock;
    tztest::CapturedReports reports;
    auto load = [](CWidget& w, const WidgetBlock& block) {
        gCMemFile stream;
        tztest::FillStream(stream, block.Payload());
        return w.ReadFromStream(&stream);
    };

    CShadWidget shadow;
    ASSERT_EQ(load(shadow, WidgetBlock().Code("swrd").F32(3.0f).Code("swsl").I32(1).Code("swsb").I32(0)
                               .Code("swst").I32(1).Code("swst").I32(2).Code("colr").U32(0x80102030u)
                               .Code("vsbl").I32(1)),
              kResultSuccess)
        << reports.All();
    EXPECT_EQ(shadow.GetRadius(), 3.0f);
    EXPECT_EQ(shadow.GetSides(), uint32_t(kShadowLeft)); // a value other than 1 clears the side
    EXPECT_EQ(shadow.colour, 0x80102030u);
    EXPECT_EQ(shadow.IsShown(), 1);

    CFrameWidget frame;
    ASSERT_EQ(load(frame, WidgetBlock().Code("frcl").U32(0xFF445566u).Code("colr").U32(0xFF000001u)), kResultSuccess);
    EXPECT_EQ(frame.frameColour, 0xFF445566u);
    EXPECT_EQ(frame.colour, 0xFF000001u);
    EXPECT_EQ(reports.Count(), 0u) << reports.All();

    struct Case {
        const char* what;
        CWidget* widget;
        WidgetBlock block;
        const char* detail;
    };
    CCoWidget plain;
    CFrameWidget third;
    const Case failures[] = {
        {"texture item", &plain, WidgetBlock().Code("txtr").I32(0), "Unrecognised chunk in widget."},
        {"frame colour on a coloured widget", &plain, WidgetBlock().Code("frcl").U32(1), "Unrecognised chunk in widget."},
        {"shadow side on a frame", &third, WidgetBlock().Code("swsb").I32(1), "Unrecognised chunk in widget."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        reports.boxes.shown.clear();
        EXPECT_NE(load(*c.widget, c.block), kResultSuccess);
        EXPECT_TRUE(reports.Has(c.detail)) << reports.All();
        EXPECT_TRUE(reports.Has("Error parsing widget data chunk type.")) << reports.All();
    }
}

// Each class finds the records of its own type code.
TEST(CCoWidget, CreationFunctionsLoadTheirOwnRecords)
{
    using tztest::WidgetBlock;
    tztest::CapturedReports reports;
    tztest::GrfBuilder grf;
    grf.Chunk(tztest::FourCC("cowg"), 5, u"fill", WidgetBlock().Code("colr").U32(0x01020304u).Payload());
    grf.Chunk(tztest::FourCC("shwg"), 6, u"shade", WidgetBlock().Code("swsr").I32(1).Payload());
    grf.Chunk(tztest::FourCC("fmwg"), 7, u"frame", WidgetBlock().Code("frcl").U32(7).Payload());
    tztest::TempDir dir{"cowidget"};
    gCFile file;
    const gCFRef ref(gCString::FromUtf8(dir.Put("widgets.grf", grf.bytes)));
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);

    std::unique_ptr<CCoWidget> byId(CCoWidget::CreateByID(5, &file, nullptr));
    ASSERT_NE(byId, nullptr) << reports.All();
    EXPECT_EQ(byId->colour, 0x01020304u);
    const gCString fill(u"fill"), shade(u"shade"), frameName(u"frame");
    std::unique_ptr<CCoWidget> byName(CCoWidget::CreateByName(&fill, &file, nullptr));
    ASSERT_NE(byName, nullptr) << reports.All();
    std::unique_ptr<CShadWidget> shadow(CShadWidget::CreateByName(&shade, &file, nullptr));
    ASSERT_NE(shadow, nullptr) << reports.All();
    EXPECT_EQ(shadow->GetSides(), uint32_t(kShadowBottom | kShadowRight));
    std::unique_ptr<CFrameWidget> frame(CFrameWidget::CreateByName(&frameName, &file, nullptr));
    ASSERT_NE(frame, nullptr) << reports.All();
    EXPECT_EQ(frame->frameColour, 7u);
    EXPECT_EQ(reports.Count(), 0u) << reports.All();
    // A shadow widget does not take the frame's record.
    EXPECT_EQ(CShadWidget::CreateByName(&frameName, &file, nullptr), nullptr);
}
