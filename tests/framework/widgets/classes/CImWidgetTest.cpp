#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/shell/gCImageList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RandomPixels.h"
#include "tests/support/WidgetBlockBytes.h"

namespace {

uint32_t PixelAt(CImageBase& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

void Fill(CImageBase& image, uint32_t value)
{
    CImNav nav(&image, nullptr);
    nav.Fill(value);
}

void Set(CImageBase& image, int32_t x, int32_t y, uint32_t value)
{
    CImNav nav(&image, nullptr);
    nav.Row(y)[x] = value;
}

CImage* Solid(int32_t w, int32_t h, uint32_t value)
{
    auto* image = new CImage(w, h);
    Fill(*image, value);
    return image;
}

// Transparent with opaque rectangles and a band of noise: encodes small enough to stay compressed.
CImage* Shapes(int32_t w, int32_t h)
{
    auto* image = new CImage(w, h);
    RandomPixels random;
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v = 0;
            if (x >= 5 && x < 25 && y >= 4 && y < 12) v = 0xFF336699u;
            else if (x >= 30 && y >= 10 && y < 14) v = random.Pixel();
            else if ((x - 20) * (x - 20) + (y - 24) * (y - 24) < 30) v = 0x80C08040u;
            nav.Row(y)[x] = v;
        }
    }
    return image;
}

// A widget that shows an image at the image's size, with no parent.
struct Shown {
    CImWidget widget;
    explicit Shown(CImageBase* image)
    {
        EXPECT_EQ(widget.SetImage(image, 1, 0), kResultSuccess);
    }
};

} // namespace

TEST(CImWidget, CrossFadeValues)
{
    struct Case {
        uint32_t p, q;
        int32_t m;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x80102030u, 0x40FFFFFFu, 0, 0x80102030u},
        {0x80102030u, 0x40FFFFFFu, 255, 0x40FFFFFFu},
        // Two opaque pixels: a + floor((b - a) x 32897 / 65536) per channel, falling and rising.
        {0xFF00FF10u, 0xFFFF0011u, 128, 0xFF807E10u},
        // One side transparent: the other's colour at its scaled alpha.
        {0x00123456u, 0xFFABCDEFu, 128, 0x80ABCDEFu},
        {0xFFABCDEFu, 0x00123456u, 128, 0x7EABCDEFu},
        // Both partial: mixed premultiplied, then divided by the mixed alpha.
        {0x80FF0000u, 0x400000FFu, 128, 0x5FA70055u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CImWidget::CrossFade(c.p, c.q, c.m), c.expected);
    }

    // Through the widget: fraction 0 and 1 give the images themselves; the weight is rounded.
    CImWidget widget;
    ASSERT_EQ(widget.SetImage(Solid(3, 2, 0), 1, 0), kResultSuccess);
    CImage a(3, 2), b(4, 4);
    Fill(a, 0xFF00FF10u);
    Fill(b, 0xFFFF0011u);
    for (auto [fraction, expected] : {std::pair{0.0f, 0xFF00FF10u}, std::pair{1.0f, 0xFFFF0011u},
                                      std::pair{0.5f, 0xFF807E10u}}) {
        ASSERT_EQ(widget.BlendImages(&a, &b, fraction, 0, 0), kResultSuccess);
        EXPECT_EQ(PixelAt(*widget.GetImage(), 2, 1), expected) << fraction;
    }
}

TEST(CImWidget, DrawScalesAlphaByOpacityAndCopiesWhenOpaque)
{
    const uint32_t under = 0xFF204060u;
    struct Case {
        int32_t opacity;
        uint32_t pixel;
        int32_t opaque;
        uint32_t expected;
    };
    const Case cases[] = {
        {255, 0x80FF8000u, 0, gMixRule(under, 128, 0x80FF8000u)},
        {127, 0xFFFF8000u, 0, gMixRule(under, 127, 0xFFFF8000u)}, // (255 x 128) >> 8 = 127
        {255, 0xFFFF8000u, 0, 0xFFFF8000u},                       // stored without blending
        {255, 0x00FF8000u, 0, under},                             // skipped
        {10, 0x00FF8000u, 1, 0x00FF8000u},                        // opaque: a plain copy
        {0, 0xFFFF8000u, 1, under},                               // opacity 0 draws nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        Shown shown(Solid(2, 2, c.pixel));
        shown.widget.SetOpaque(c.opaque);
        CImage target(2, 2);
        Fill(target, under);
        const gCRect all{0, 0, 2, 2};
        ASSERT_EQ(shown.widget.Draw(&all, &target, c.opacity), kResultSuccess);
        EXPECT_EQ(PixelAt(target, 1, 1), c.expected);
    }
}

// The run-length form gives exactly what the raw pixels give, into a target with an origin and a
// part rectangle, for both blending and copying.
TEST(CImWidget, CompressedImageDrawsHitsAndMasksAsRaw)
{
    Shown raw(Shapes(48, 32));
    Shown rle(Shapes(48, 32));
    ASSERT_EQ(rle.widget.CompressImage(), kResultSuccess);
    ASSERT_EQ(rle.widget.IsImageCompressed(), 1);
    ASSERT_EQ(raw.widget.IsImageCompressed(), 0);

    for (int32_t opaque : {0, 1}) {
        std::vector<uint32_t> results[2];
        int i = 0;
        for (CImWidget* w : {&raw.widget, &rle.widget}) {
            w->SetOpaque(opaque);
            CImage target(40, 30);
            Fill(target, 0xFF808080u);
            target.origin = gCPoint{-3, 2};
            const gCRect part{2, 1, 47, 29};
            ASSERT_EQ(w->Draw(&part, &target, 200), kResultSuccess);
            target.origin = gCPoint{};
            results[i++] = ImagePixels(target);
        }
        EXPECT_EQ(results[0], results[1]) << "opaque " << opaque;
    }
    raw.widget.SetOpaque(0);
    rle.widget.SetOpaque(0);

    for (int32_t threshold : {1, 128, 255}) {
        raw.widget.SetOpaqueThreshold(threshold);
        rle.widget.SetOpaqueThreshold(threshold);
        for (int32_t y = -1; y <= 32; ++y) {
            for (int32_t x = -1; x <= 48; ++x) {
                const gCPoint p{x, y};
                ASSERT_EQ(raw.widget.HitTest(&p), rle.widget.HitTest(&p)) << x << "," << y;
            }
        }
    }

    std::vector<uint32_t> masks[2];
    int i = 0;
    for (CImWidget* w : {&raw.widget, &rle.widget}) {
        CImage8 mask(30, 20);
        mask.origin = gCPoint{-20, -5}; // the mask shows local (20, 5) to (50, 25)
        ASSERT_EQ(w->BuildMask(&mask), kResultSuccess);
        mask.origin = gCPoint{};
        CImNav8 nav(&mask, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) masks[i].push_back(nav.Row(y)[x]);
        ++i;
    }
    EXPECT_EQ(masks[0], masks[1]);
    EXPECT_EQ(masks[0][(24 - 5) * 30 + 0], 0x80u); // the disc's alpha at local (20, 24)
}

// An image smaller than the widget (set without fit) draws only where it lies.
TEST(CImWidget, SmallImageDrawsOnlyItsOwnArea)
{
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        CImWidget widget;
        ASSERT_EQ(widget.SetSize(20, 20, 0), kResultSuccess);
        CImage* small = Shapes(6, 5);
        Set(*small, 5, 4, 0xFF0000FFu);
        ASSERT_EQ(widget.SetImage(small, 0, 0), kResultSuccess);
        if (compress) {
            ASSERT_EQ(widget.CompressImage(), kResultSuccess);
        }
        CImage target(20, 20);
        Fill(target, 0xFF111111u);
        const gCRect all{0, 0, 20, 20};
        ASSERT_EQ(widget.Draw(&all, &target, 255), kResultSuccess);
        EXPECT_EQ(PixelAt(target, 5, 4), 0xFF0000FFu);
        EXPECT_EQ(PixelAt(target, 6, 4), 0xFF111111u);
        EXPECT_EQ(PixelAt(target, 19, 19), 0xFF111111u);
    }
}

TEST(CImWidget, HitTestThresholdsAndDeepRing)
{
    // A 40 x 40 square ring two pixels wide, kept by the test (pooled) so that two widgets can show it.
    CImage ring(40, 40);
    ring.SetShared(kResourceShared);
    for (int32_t i = 5; i < 35; ++i) {
        for (int32_t t : {5, 6, 33, 34}) {
            Set(ring, i, t, 0xFF000000u);
            Set(ring, t, i, 0xFF000000u);
        }
    }
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        CImWidget widget;
        ASSERT_EQ(widget.SetImage(&ring, 1, 0), kResultSuccess);
        const gCPoint centre{20, 20}, offCentre{9, 30}, outside{-5, 40}, corner{2, 2}, edge{20, 37};
        EXPECT_EQ(widget.HitTest(&outside), 1); // threshold 0 hits everywhere
        widget.SetOpaqueThreshold(1);
        if (compress) {
            ASSERT_EQ(widget.CompressImage(), kResultSuccess);
            ASSERT_EQ(widget.IsImageCompressed(), 1);
        }
        EXPECT_EQ(widget.HitTest(&outside), 0);
        EXPECT_EQ(widget.HitTest(&centre), 0);
        EXPECT_EQ(widget.HitTestDeep(&centre), 1);
        EXPECT_EQ(widget.HitTestDeep(&offCentre), 1);
        EXPECT_EQ(widget.HitTestDeep(&corner), 0);
        EXPECT_EQ(widget.HitTestDeep(&edge), 0);
        ASSERT_EQ(widget.DecompressImage(), kResultSuccess);
    }

    // A notch: opaque pixels only to the left of the point.
    CImage* notch = new CImage(40, 40);
    for (int32_t x = 0; x < 10; ++x) Set(*notch, x, 20, 0xFF000000u);
    Shown n(notch);
    n.widget.SetOpaqueThreshold(1);
    const gCPoint right{30, 20};
    EXPECT_EQ(n.widget.HitTestDeep(&right), 0);
}

TEST(CImWidget, LayoutGeneratesAndRefillsTheImage)
{
    CImWidget widget;
    widget.SetColour(0x40112233u, 0);
    ASSERT_EQ(widget.SetSize(40, 20, 0), kResultSuccess);
    ASSERT_NE(widget.GetImage(), nullptr);
    EXPECT_EQ(widget.GetImage()->width, 40);
    EXPECT_EQ(widget.GetImage()->height, 20);
    EXPECT_EQ(PixelAt(*widget.GetImage(), 39, 19), 0xFF112233u);

    // A picture is replaced by the colour when the size changes.
    Set(*widget.GetImage(), 0, 0, 0x12345678u);
    widget.SetColour(0x00445566u, 0);
    ASSERT_EQ(widget.SetSize(50, 20, 0), kResultSuccess);
    EXPECT_EQ(widget.GetImage()->width, 50);
    EXPECT_EQ(PixelAt(*widget.GetImage(), 0, 0), 0xFF445566u);
    EXPECT_EQ(PixelAt(*widget.GetImage(), 49, 19), 0xFF445566u);

    // Scale to fit: the given image is resampled into one of the widget's size.
    widget.SetScaleToFit(1);
    ASSERT_EQ(widget.SetImage(Solid(5, 5, 0xFF0000FFu), 0, 0), kResultSuccess);
    EXPECT_EQ(widget.GetImage()->width, 50);
    EXPECT_EQ(PixelAt(*widget.GetImage(), 25, 10), 0xFF0000FFu);
    EXPECT_EQ(widget.SetImage(nullptr, 0, 0), kResultBadParameter);
}

TEST(CImWidget, ListSelectionAndBlending)
{
    auto* list = new gCImageList();
    const uint32_t colours[] = {0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (uint32_t c : colours) ASSERT_EQ(list->AddImage(Solid(4, 4, c)), kResultSuccess);
    CImWidget widget;
    EXPECT_EQ(widget.SelectListImage(0, 0, 0), kResultBadParameter);
    ASSERT_EQ(widget.SetImageList(list), kResultSuccess);
    EXPECT_EQ(widget.GetImage(), nullptr); // no image is selected yet

    ASSERT_EQ(widget.SelectListImage(2, 1, 0), kResultSuccess);
    EXPECT_EQ(widget.GetListIndex(), 2);
    EXPECT_EQ(widget.GetWidth(), 4);
    EXPECT_EQ(widget.SelectListImage(3, 0, 0), kResultBadParameter);
    EXPECT_EQ(widget.SelectListImage(-1, 0, 0), kResultBadParameter);
    EXPECT_EQ(widget.GetImage(), list->GetImage(2));
    ASSERT_EQ(widget.NextListImage(0, 0), kResultSuccess);
    EXPECT_EQ(widget.GetListIndex(), 0);
    EXPECT_EQ(widget.GetImage(), list->GetImage(0));

    // Cross-fading writes into the widget's own image: give it one of its own first.
    ASSERT_EQ(widget.SetImage(Solid(4, 4, 0), 0, 0), kResultSuccess);
    EXPECT_EQ(widget.BlendListImages(1, 3, 0.5f, 0, 0), kResultSuccess); // out of the list: nothing
    EXPECT_EQ(PixelAt(*widget.GetImage(), 0, 0), 0u);
    ASSERT_EQ(widget.BlendListImages(1, 2, 0.5f, 1, 0), kResultSuccess);
    EXPECT_EQ(PixelAt(*widget.GetImage(), 3, 3), CImWidget::CrossFade(colours[1], colours[2], 128));
    EXPECT_EQ(list->current, 1);
    EXPECT_EQ(widget.GetListIndex(), 0);

    auto* single = new gCImageList();
    ASSERT_EQ(single->AddImage(Solid(1, 1, 0)), kResultSuccess);
    ASSERT_EQ(widget.SetImageList(single), kResultSuccess); // the first list is deleted
    EXPECT_EQ(widget.NextListImage(0, 0), kResultBadParameter);
    EXPECT_EQ(widget.SetImageList(nullptr), kResultBadParameter);
}

namespace {

struct LoadFixture : ::testing::Test {
    tztest::ShellServices services;
    tztest::CapturedReports reports;
    tztest::TestApp app;
    tztest::TempDir dir{"imwidget"};
    gCFile file;

    void SetUp() override { ASSERT_EQ(gBuildImageFileTypes(), 0); }

    void Open(const tztest::GrfBuilder& grf)
    {
        const gCFRef ref(gCString::FromUtf8(dir.Put("widgets.grf", grf.bytes)));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
    }
};

} // namespace

// The image widget and the mask widget read the same image chunks: each cut short is reported with
// the widget's own name (the colour chunk by the image widget's parser for both), and the codes of
// the classes below still reach their parsers.
template <class Widget>
struct ImageChunks;
template <>
struct ImageChunks<CImWidget> {
    static constexpr const char* kName = "ImWidget";
    // The image widget also names the chunk type that failed.
    static constexpr bool kNamesTheChunkType = true;
};
template <>
struct ImageChunks<CMaskWidget> {
    static constexpr const char* kName = "MaskWidget";
    static constexpr bool kNamesTheChunkType = false;
};

template <class Widget>
struct ChunkFailures : LoadFixture {};
using ImageChunkWidgets = ::testing::Types<CImWidget, CMaskWidget>;
TYPED_TEST_SUITE(ChunkFailures, ImageChunkWidgets);

TYPED_TEST(ChunkFailures, ReportTheirTexts)
{
    using tztest::WidgetBlock;
    using Chunks = ImageChunks<TypeParam>;
    tztest::CapturedReports& reports = this->reports;
    // Each chunk cut short: an int32 with two bytes, a string without its end.
    const tztest::Bytes twoBytes{1, 0};
    const tztest::Bytes openText{'a', 0, 'b', 0};
    struct Case {
        const char code[5];
        const tztest::Bytes* payload;
        std::string detail;
    };
    const std::string name = Chunks::kName;
    const Case cases[] = {
        {"imag", &openText, name + " imag."}, {"imcm", &twoBytes, "ImWidget imcm."},
        {"imls", &openText, name + " imls."}, {"imlx", &twoBytes, name + " imlx."},
        {"imsh", &twoBytes, name + " imsh."}, {"stim", &twoBytes, name + " stim."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        reports.boxes.shown.clear();
        TypeParam widget;
        gCMemFile stream;
        tztest::FillStream(stream, WidgetBlock().Code(c.code).Raw(*c.payload).Payload());
        EXPECT_NE(widget.ReadFromStream(&stream), kResultSuccess);
        EXPECT_TRUE(reports.Has(c.detail)) << reports.All();
        if (Chunks::kNamesTheChunkType) {
            EXPECT_TRUE(reports.Has("Error parsing widget data chunk type.")) << reports.All();
        }
    }
    // The base classes' codes still reach their parsers.
    reports.boxes.shown.clear();
    TypeParam widget;
    gCMemFile stream;
    tztest::FillStream(stream, WidgetBlock().Code("imcm").I32(1).Code("colr").U32(0x01020304u).Code("vsbl").I32(1)
                                   .Payload());
    ASSERT_EQ(widget.ReadFromStream(&stream), kResultSuccess) << reports.All();
    EXPECT_EQ(widget.colour, 0x01020304u);
    EXPECT_EQ(widget.IsShown(), 1);
    EXPECT_EQ(widget.GetImage(), nullptr);
}

TEST_F(LoadFixture, RecordsLoadImagesSharedImagesAndLists)
{
    using tztest::WidgetBlock;
    tztest::GrfBuilder grf;
    grf.Chunk(tztest::FourCC("imag"), 1, u"dot", imagefiles::PngResource(3, 2));
    grf.Chunk(tztest::FourCC("imag"), 2, u"bar", imagefiles::PngResource(5, 1));
    tztest::Bytes listData;
    tztest::PutU32(listData, 1);
    tztest::PutU32(listData, 2);
    tztest::PutLine(listData, u"dot");
    tztest::PutLine(listData, u"bar");
    grf.Chunk(tztest::FourCC("imlt"), 3, u"pair", listData);
    grf.Chunk(tztest::FourCC("imwg"), 10, u"own", WidgetBlock().Code("imag").Str(u"dot").Code("stim").I32(1).Payload());
    grf.Chunk(tztest::FourCC("imwg"), 11, u"pooled",
              WidgetBlock().Code("imag").Str(u"bar").Code("imsh").I32(1).Code("stim").I32(1).Payload());
    grf.Chunk(tztest::FourCC("imwg"), 12, u"listed",
              WidgetBlock().Code("imls").Str(u"pair").Code("imlx").I32(1).Code("stim").I32(1).Payload());
    grf.Chunk(tztest::FourCC("imwg"), 13, u"missing", WidgetBlock().Code("imag").Str(u"none").Payload());
    grf.Chunk(tztest::FourCC("imwg"), 14, u"badindex",
              WidgetBlock().Code("imls").Str(u"pair").Code("imlx").I32(2).Payload());
    grf.Chunk(tztest::FourCC("wdgt"), 20, u"parent",
              WidgetBlock().Code("hier").I32(1).Str(u"pooled").U32(tztest::FourCC("imwg")).Code("vsbl").I32(1).Payload());
    // A name that looks like a format is reported as it stands.
    grf.Chunk(tztest::FourCC("wdgt"), 21, u"odd",
              WidgetBlock().Code("hier").I32(1).Str(u"%s%n%x").U32(tztest::FourCC("imwg")).Code("vsbl").I32(1).Payload());
    Open(grf);

    const gCString own(u"own"), pooled(u"pooled"), listed(u"listed"), missing(u"missing"), badIndex(u"badindex");
    std::unique_ptr<CImWidget> a(CImWidget::CreateByName(&own, &file, nullptr));
    ASSERT_NE(a, nullptr) << reports.All();
    EXPECT_EQ(a->GetWidth(), 3);
    EXPECT_EQ(a->GetImage()->GetShared(), kResourceOwned);

    // A shared image is loaded once; the second widget finds it in the pool, and the factory makes
    // an image widget from its record.
    std::unique_ptr<CImWidget> b(CImWidget::CreateByName(&pooled, &file, nullptr));
    ASSERT_NE(b, nullptr) << reports.All();
    EXPECT_EQ(b->GetWidth(), 5);
    EXPECT_EQ(b->GetImage()->GetShared(), kResourceShared);
    std::unique_ptr<CWidget> parent(gCreateWidget(gCString(u"parent"), kWidgetTypeCode, nullptr, &file));
    ASSERT_NE(parent, nullptr) << reports.All();
    ASSERT_EQ(parent->GetChildCount(), 1);
    auto* made = dynamic_cast<CImWidget*>(parent->GetChild(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeCode(), kImWidgetTypeCode);
    EXPECT_EQ(made->GetImage(), b->GetImage());

    std::unique_ptr<CImWidget> c(CImWidget::CreateByName(&listed, &file, nullptr));
    ASSERT_NE(c, nullptr) << reports.All();
    EXPECT_EQ(c->GetListIndex(), 1);
    EXPECT_EQ(c->GetImageList()->Count(), 2);
    EXPECT_EQ(c->GetWidth(), 5);
    EXPECT_EQ(reports.Count(), 0u) << reports.All();

    EXPECT_EQ(CImWidget::CreateByName(&missing, &file, nullptr), nullptr);
    EXPECT_TRUE(reports.Has("ImWidget image load failed!")) << reports.All();
    EXPECT_EQ(CImWidget::CreateByName(&badIndex, &file, nullptr), nullptr);
    EXPECT_TRUE(reports.Has("ImWidget change image idx failed.")) << reports.All();
    EXPECT_EQ(gCreateWidget(gCString(u"odd"), kWidgetTypeCode, nullptr, &file), nullptr);
    EXPECT_TRUE(reports.Has("%s%n%x")) << reports.All();
}
