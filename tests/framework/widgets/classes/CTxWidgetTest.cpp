// The text widget on the bundled Helvetica faces: fitting to the text, the gamma choice, quarter
// turns, text lists and its data block.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/CText.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/WidgetBlockBytes.h"

namespace {

// Font directory under the source tree, loaded by the fixture's BundledFonts.
const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

// A row-major copy of an 8-bit coverage image; At reads v[y * w + x], and the defaulted ==
// compares the size and every byte, so two renderings must match exactly.
struct Mask {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> v;
    uint8_t At(int32_t x, int32_t y) const { return v[size_t(y * w + x)]; }
    bool operator==(const Mask&) const = default;
};

// A null image gives an empty 0 x 0 mask; otherwise each row is read through CImNav8 and its first
// width bytes are appended.
Mask MaskOf(CImageBase* image)
{
    Mask m;
    if (!image) return m;
    CImNav8 nav(image, nullptr);
    m.w = nav.width;
    m.h = nav.height;
    for (int32_t y = 0; y < nav.height; ++y) m.v.insert(m.v.end(), nav.Row(y), nav.Row(y) + nav.width);
    return m;
}

// What the renderer alone makes of the text with the widget's settings.
Mask Rendered(CTxWidget& widget, const gCString& text)
{
    // Starts from a 4 x 4 image; the tests compare this with widget masks wider than 4, so they
    // rely on RenderText with its last argument 1 sizing the image to the text.
    CImage8 image(4, 4);
    EXPECT_EQ(widget.GetRenderer()->RenderText(text, &image, 1), kResultSuccess);
    return MaskOf(&image);
}

class TxWidgetTest : public testing::Test {
protected:
    // Writes the built resource bytes to widgets.grf in the temporary directory and opens them
    // into file; a failed ASSERT here returns only from this helper, not from the test.
    void OpenRecords(const tztest::GrfBuilder& grf)
    {
        ASSERT_EQ(tztest::OpenResourceBytes(dir, "widgets.grf", grf.bytes, &file), kResultSuccess);
    }

    tztest::BundledFonts fonts{kFonts};
    tztest::CapturedReports reports;
    tztest::TempDir dir{"txwidget"};
    gCFile file;
};

} // namespace

TEST_F(TxWidgetTest, ShortTextFitsMaskAndWidgetAndTakesTheColour)
{
    CTxWidget widget;
    // New widgets draw in opaque black until colour is set.
    EXPECT_EQ(widget.colour, 0xFF000000u);
    widget.colour = 0xFF2040C0u;
    ASSERT_EQ(widget.SetText(u"Hi", 1, 0), kResultSuccess);
    const Mask mask = MaskOf(widget.GetImage());
    EXPECT_EQ(mask, Rendered(widget, u"Hi"));
    ASSERT_GT(mask.w, 4);
    EXPECT_EQ(widget.GetWidth(), mask.w);
    EXPECT_EQ(widget.GetHeight(), mask.h);

    // Full coverage shows the colour; no coverage leaves the target alone.
    CImage target(mask.w, mask.h);
    CImNav(&target, nullptr).Fill(0xFFFFFFFFu);
    const gCRect all{0, 0, mask.w, mask.h};
    ASSERT_EQ(widget.Draw(&all, &target, 255), kResultSuccess);
    CImNav nav(&target, nullptr);
    int32_t full = 0;
    for (int32_t y = 0; y < mask.h; ++y)
        for (int32_t x = 0; x < mask.w; ++x) {
            if (mask.At(x, y) == 255) {
                EXPECT_EQ(nav.Row(y)[x], 0xFF2040C0u);
                ++full;
            }
            if (mask.At(x, y) == 0) {
                EXPECT_EQ(nav.Row(y)[x], 0xFFFFFFFFu);
            }
        }
    // Guards against a blank mask passing the loop with nothing checked.
    EXPECT_GT(full, 0);

    // Without fit to text the mask keeps its size.
    widget.SetFitToText(0);
    ASSERT_EQ(widget.SetText(u"Hi there, a longer text", 1, 0), kResultSuccess);
    EXPECT_EQ(MaskOf(widget.GetImage()).w, mask.w);
    gCString copy;
    ASSERT_EQ(widget.GetTextString(copy), kResultSuccess);
    EXPECT_EQ(copy.ToUtf8(), "Hi there, a longer text");
}

TEST_F(TxWidgetTest, ColourAverageChoosesTheGammaTable)
{
    struct Case {
        uint32_t colour;
        // The average is over red, green and blue only, and 127 or more is light: 0xFFFF0000 gives
        // (255 + 0 + 0) / 3 = 85, dark; 0xFFFFFF00 gives 510 / 3 = 170, light.
        int32_t light;
    } const cases[] = {
        {0xFF7E7E7Eu, 0}, // average 126: dark
        {0x007F7F7Fu, 1}, // 127: light, whatever the alpha
        {0xFFFF0000u, 0}, // 85
        {0xFFFFFF00u, 1}, // 170
        {0xFF000000u, 0},
    };
    // Cached glyphs keep the table of their first rendering: these widgets render uncached.
    gBuildTextGammaTables(2.2f);
    CTxWidget dark;
    // Every widget here uses the same metrics, so the masks can differ only by the gamma table the
    // colour picks.
    dark.GetRenderer()->fractionalMetrics = 1;
    ASSERT_EQ(dark.SetText(u"Ag", 1, 0), kResultSuccess);
    const Mask darkMask = MaskOf(dark.GetImage());
    for (const Case& c : cases) {
        CTxWidget widget;
        widget.GetRenderer()->fractionalMetrics = 1;
        widget.SetColour(c.colour, 0);
        ASSERT_EQ(widget.SetText(u"Ag", 1, 0), kResultSuccess);
        EXPECT_EQ(widget.GetRenderer()->light, c.light) << std::hex << c.colour;
        // A mask equals the dark reference exactly when the case is dark.
        EXPECT_EQ(MaskOf(widget.GetImage()) == darkMask, c.light == 0) << std::hex << c.colour;
    }
    // A colour change renders again with the other table; built for gamma 1.0 the two agree.
    dark.SetColour(0xFFFFFFFFu, 0);
    EXPECT_NE(MaskOf(dark.GetImage()), darkMask);
    // Both tables rebuilt for gamma 1.0 agree, so switching black to white now leaves the mask
    // unchanged.
    gBuildTextGammaTables(1.0f);
    dark.SetColour(0xFF000000u, 0);
    const Mask darkOne = MaskOf(dark.GetImage());
    dark.SetColour(0xFFFFFFFFu, 0);
    EXPECT_EQ(MaskOf(dark.GetImage()), darkOne);
}

TEST_F(TxWidgetTest, OrientationsTurnTheRenderedText)
{
    CTxWidget upright;
    ASSERT_EQ(upright.SetText(u"Lo", 1, 0), kResultSuccess);
    const Mask up = MaskOf(upright.GetImage());
    // "Lo" is not square, so a swapped width and height is visible.
    ASSERT_NE(up.w, up.h);
    for (int32_t orientation : {1, 2, 3}) {
        SCOPED_TRACE(orientation);
        CTxWidget widget;
        ASSERT_EQ(widget.SetOrientation(orientation, 1, 0), kResultSuccess);
        ASSERT_EQ(widget.SetText(u"Lo", 1, 0), kResultSuccess);
        const Mask turned = MaskOf(widget.GetImage());
        // Orientations 1 and 3 are quarter turns that swap width and height; 2 is a half turn that
        // keeps them.
        const bool across = orientation != 2;
        ASSERT_EQ(turned.w, across ? up.h : up.w);
        ASSERT_EQ(turned.h, across ? up.w : up.h);
        EXPECT_EQ(widget.GetWidth(), turned.w);
        EXPECT_EQ(widget.GetHeight(), turned.h);
        for (int32_t y = 0; y < up.h; ++y)
            for (int32_t x = 0; x < up.w; ++x) {
                const uint8_t want = up.At(x, y);
                // Each upright pixel (x, y) must land at its turned place: with the upright mask
                // 20 wide and 12 high, orientation 1 is 12 wide and 20 high and puts (0, 0) at (0,
                // 19), the bottom left; orientation 3 puts it at (11, 0).
                const uint8_t got = orientation == 1   ? turned.At(y, turned.h - 1 - x)
                                    : orientation == 2 ? turned.At(turned.w - 1 - x, turned.h - 1 - y)
                                                       : turned.At(turned.w - 1 - y, x);
                ASSERT_EQ(got, want) << x << "," << y;
            }
    }
    // Reading upward, the first letter (the L's stem, at the upright left) lies at the bottom.
    CTxWidget upward;
    ASSERT_EQ(upward.SetOrientation(1, 0, 0), kResultSuccess);
    ASSERT_EQ(upward.SetText(u"Lo", 1, 0), kResultSuccess);
    const Mask turned = MaskOf(upward.GetImage());
    // firstInk is the leftmost upright column holding any coverage.
    int32_t firstInk = -1;
    for (int32_t x = 0; x < up.w && firstInk < 0; ++x)
        for (int32_t y = 0; y < up.h; ++y)
            if (up.At(x, y)) firstInk = x;
    ASSERT_GE(firstInk, 0);
    int32_t lowestInk = -1;
    for (int32_t y = turned.h - 1; y >= 0 && lowestInk < 0; --y)
        for (int32_t x = 0; x < turned.w; ++x)
            if (turned.At(x, y)) lowestInk = y;
    // Under orientation 1, upright column x becomes row h - 1 - x, so the lowest inked row must
    // mirror the first inked column.
    EXPECT_EQ(lowestInk, turned.h - 1 - firstInk);

    // Any other orientation renders nothing.
    CTxWidget odd;
    // The orientation 7 is accepted with success, yet the mask comes out all zero.
    ASSERT_EQ(odd.SetOrientation(7, 0, 0), kResultSuccess);
    ASSERT_EQ(odd.SetText(u"Lo", 1, 0), kResultSuccess);
    const Mask none = MaskOf(odd.GetImage());
    EXPECT_EQ(std::count(none.v.begin(), none.v.end(), 0), ptrdiff_t(none.v.size()));
}

TEST_F(TxWidgetTest, TextListRowsSelectStepAndWrap)
{
    // Builds a list of the first rows names, each with its index as id.
    auto makeList = [](int32_t rows) {
        auto* list = new CTextList();
        const char16_t* names[] = {u"Zero", u"One", u"Two"};
        for (int32_t i = 0; i < rows; ++i) EXPECT_EQ(list->Add(names[i], i), kResultSuccess);
        return list;
    };
    struct Case {
        int32_t rows, current, expectRc, expectRow;
    } const cases[] = {
        {3, 2, kResultSuccess, 0}, // wraps
        {3, 0, kResultSuccess, 1},
        {1, 0, kResultBadParameter, -1},
        {0, 0, kResultBadParameter, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows * 10 + c.current);
        CTxWidget widget;
        CTextList* list = makeList(c.rows);
        list->current = c.current;
        ASSERT_EQ(widget.SetTextList(list), kResultSuccess);
        EXPECT_EQ(widget.NextTextListEntry(1, 0), c.expectRc);
        if (c.expectRow < 0) {
            EXPECT_EQ(widget.GetText(), nullptr);
            continue;
        }
        EXPECT_EQ(widget.GetTextListIndex(), c.expectRow);
        gCString shown;
        ASSERT_EQ(widget.GetTextString(shown), kResultSuccess);
        EXPECT_EQ(shown.ToUtf8(), list->texts[c.expectRow].ToUtf8());
    }
    CTxWidget widget;
    EXPECT_EQ(widget.GetTextListIndex(), -1);
    // A widget without a list refuses to step.
    EXPECT_EQ(widget.NextTextListEntry(0, 0), kResultBadParameter);
    EXPECT_EQ(widget.SetTextList(nullptr), kResultBadParameter);
    ASSERT_EQ(widget.SetTextList(makeList(3)), kResultSuccess);
    ASSERT_EQ(widget.SelectTextListEntry(1, 0, 0), kResultSuccess);
    // For three rows only 0 to 2 can be selected; 3 and -1 are refused and the index stays at 1.
    EXPECT_EQ(widget.SelectTextListEntry(3, 0, 0), kResultBadParameter);
    EXPECT_EQ(widget.SelectTextListEntry(-1, 0, 0), kResultBadParameter);
    EXPECT_EQ(widget.GetTextListIndex(), 1);

    // A pooled text object is never the widget's to delete; the image operations are refused quietly.
    CText pooled;
    pooled.SetShared(1);
    ASSERT_EQ(widget.SetTextObject(&pooled, 0, 0), kResultSuccess);
    // The pooled object lives on the stack, so replacing it by the widget's own text must leave it
    // undeleted.
    ASSERT_EQ(widget.SetText(u"own", 0, 0), kResultSuccess);
    CImage8 other(3, 3);
    EXPECT_EQ(widget.SetImage(&other, 1, 0), kResultSuccess);
    EXPECT_NE(widget.GetImage(), &other);
}

TEST_F(TxWidgetTest, DataBlockSettingsAndJustificationNames)
{
    using tztest::WidgetBlock;
    struct Case {
        const char16_t* name;
        int32_t justification;
    } const cases[] = {
        {u"left", kJustifyLeft},     {u"right", kJustifyRight}, {u"centre", kJustifyCentre},
        {u"center", kJustifyCentre}, {u"Centre", kJustifyLeft}, {u"", kJustifyLeft},
    };
    for (const Case& c : cases) {
        CTxWidget widget;
        gCMemFile stream;
        tztest::FillStream(stream, WidgetBlock().Code("fjst").Str(c.name).Code("vsbl").I32(1).Payload());
        ASSERT_EQ(widget.ReadFromStream(&stream), kResultSuccess) << reports.All();
        EXPECT_EQ(widget.GetJustification(), c.justification) << gCString(c.name).ToUtf8();
    }

    CTxWidget widget;
    gCMemFile stream;
    // fita 2 is not 1 and leaves italic off; fsiz 20.5 rounds to 20; txwr 5 reads back as wrap 1;
    // there is no text chunk, so the widget has no text.
    tztest::FillStream(stream, WidgetBlock()
                                   .Code("fbld").I32(1).Code("fita").I32(2).Code("fudl").I32(1)
                                   .Code("font").Str(u"Helvetica").Code("fsiz").F32(20.5f)
                                   .Code("txsz").I32(1).Code("txwr").I32(5).Code("vsbl").I32(1)
                                   .Payload());
    ASSERT_EQ(widget.ReadFromStream(&stream), kResultSuccess) << reports.All();
    EXPECT_EQ(widget.GetBold(), 1);
    EXPECT_EQ(widget.GetItalic(), 0); // only 1 turns a flag on
    EXPECT_EQ(widget.GetUnderline(), 1);
    EXPECT_EQ(widget.GetPixelSize(), 20); // ties round to even
    // With a pixel size read from the block, the point size reads back as 0.
    EXPECT_EQ(widget.GetPointSize(), 0.0f);
    EXPECT_EQ(widget.GetWrap(), 1);
    EXPECT_EQ(widget.GetText(), nullptr);
}

TEST_F(TxWidgetTest, StringTablePartsAndFormatLikeTextsStayLiteral)
{
    using tztest::WidgetBlock;
    (void)fonts.app.stringTable.texts.Add(gCString(u"First|Second %s%n|Third"));
    (void)fonts.app.stringTable.ids.Add(7);
    struct Case {
        WidgetBlock block;
        const char* shown;
    } const cases[] = {
        {WidgetBlock().Code("tex+").I32(7).I32(1).Code("vsbl").I32(1), "Second %s%n"},
        {WidgetBlock().Code("tex+").I32(7).I32(0).Code("vsbl").I32(1), "First"},
        {WidgetBlock().Code("text").Str(u"100% %x%s").Code("vsbl").I32(1), "100% %x%s"},
    };
    for (const Case& c : cases) {
        CTxWidget widget;
        gCMemFile stream;
        tztest::FillStream(stream, c.block.Payload());
        ASSERT_EQ(widget.ReadFromStream(&stream), kResultSuccess) << reports.All();
        gCString shown;
        ASSERT_EQ(widget.GetTextString(shown), kResultSuccess);
        EXPECT_EQ(shown.ToUtf8(), c.shown);
    }
}

TEST_F(TxWidgetTest, BlockRendersOnceAfterAllChunks)
{
    using tztest::WidgetBlock;
    // The size chunk after the text still applies: the text is rendered after the whole block.
    CTxWidget widget;
    gCMemFile stream;
    tztest::FillStream(stream, WidgetBlock().Code("text").Str(u"Hi").Code("fsiz").F32(30.0f).Code("vsbl").I32(1)
                                   .Payload());
    ASSERT_EQ(widget.ReadFromStream(&stream), kResultSuccess) << reports.All();
    // The read leaves updates resumed once the block is done.
    EXPECT_EQ(widget.updatesSuspended, 0);
    const Mask mask = MaskOf(widget.GetImage());
    EXPECT_EQ(mask, Rendered(widget, u"Hi"));
    EXPECT_EQ(widget.GetWidth(), mask.w);

    // A block that breaks after its text: the setter kept the text in an unrendered 4 x 4 mask.
    CTxWidget broken;
    gCMemFile cut;
    // fbld gets only two bytes where an int32 is expected, so the read fails at that chunk and
    // reports "TxWidget fbld.".
    tztest::FillStream(cut, WidgetBlock().Code("text").Str(u"Hi").Code("fbld").Raw({1, 0}).Payload());
    EXPECT_NE(broken.ReadFromStream(&cut), kResultSuccess);
    EXPECT_TRUE(reports.Has("TxWidget fbld.")) << reports.All();
    const Mask unrendered = MaskOf(broken.GetImage());
    EXPECT_EQ(unrendered.w, 4);
    // The text was taken but never rendered, so the 4 x 4 mask holds 16 zero bytes.
    EXPECT_EQ(std::count(unrendered.v.begin(), unrendered.v.end(), 0), 16);
}

TEST_F(TxWidgetTest, RecordsLoadTextListsAndGoOnWithoutThem)
{
    using tztest::WidgetBlock;
    tztest::GrfBuilder grf;
    tztest::Bytes listData;
    // List data: a leading 0, then 2 and one line for each of the two rows.
    tztest::PutU32(listData, 0);
    tztest::PutU32(listData, 2);
    tztest::PutLine(listData, u"Open");
    tztest::PutLine(listData, u"Save");
    // The list record is named "verbs"; widget records find it through txls and pick a row through
    // txlx.
    grf.Chunk(tztest::FourCC("txlt"), 3, u"verbs", listData);
    grf.Chunk(tztest::FourCC("txwg"), 10, u"listed",
              WidgetBlock().Code("txls").Str(u"verbs").Code("txlx").I32(1).Code("vsbl").I32(1).Payload());
    grf.Chunk(tztest::FourCC("txwg"), 11, u"outside",
              WidgetBlock().Code("txls").Str(u"verbs").Code("txlx").I32(2).Code("vsbl").I32(1).Payload());
    grf.Chunk(tztest::FourCC("txwg"), 12, u"unlisted",
              WidgetBlock().Code("text").Str(u"Hi").Code("txls").Str(u"none").Code("vsbl").I32(1).Payload());
    // The hier chunk names one child, "listed", of type txwg, so the generic factory must build it
    // as a text widget.
    grf.Chunk(tztest::FourCC("wdgt"), 20, u"parent",
              WidgetBlock().Code("hier").I32(1).Str(u"listed").U32(tztest::FourCC("txwg")).Code("vsbl").I32(1)
                  .Payload());
    OpenRecords(grf);

    const gCString listed(u"listed"), outside(u"outside"), unlisted(u"unlisted"), parentName(u"parent");
    std::unique_ptr<CTxWidget> a(CTxWidget::CreateByName(&listed, &file, nullptr));
    ASSERT_NE(a, nullptr) << reports.All();
    gCString shown;
    ASSERT_EQ(a->GetTextString(shown), kResultSuccess);
    EXPECT_EQ(shown.ToUtf8(), "Save");
    EXPECT_EQ(a->GetTextListIndex(), 1);
    // Row 1 is "Save", and the loaded widget's mask matches a fresh rendering of it.
    EXPECT_EQ(MaskOf(a->GetImage()), Rendered(*a, u"Save"));

    // A row outside the list leaves the widget without text; the read still succeeds.
    std::unique_ptr<CTxWidget> b(CTxWidget::CreateByName(&outside, &file, nullptr));
    ASSERT_NE(b, nullptr) << reports.All();
    EXPECT_EQ(b->GetText(), nullptr);

    // A list that cannot be loaded is reported; the widget is still rendered.
    std::unique_ptr<CTxWidget> c(CTxWidget::CreateByName(&unlisted, &file, nullptr));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(reports.Has("TxWidget text list failed.")) << reports.All();
    EXPECT_EQ(MaskOf(c->GetImage()), Rendered(*c, u"Hi"));

    // The factory makes text widgets.
    std::unique_ptr<CWidget> parent(gCreateWidget(parentName, gFourCC("wdgt"), nullptr, &file));
    ASSERT_NE(parent, nullptr) << reports.All();
    ASSERT_EQ(parent->GetChildCount(), 1);
    EXPECT_EQ(parent->GetChild(0)->GetTypeCode(), kTxWidgetTypeCode);
}

TEST_F(TxWidgetTest, TextReplacementAndAWidgetWithoutText)
{
    // The widget's own string given back to it: copied before the old text object goes.
    CTxWidget widget;
    ASSERT_EQ(widget.SetText(u"Same", 1, 0), kResultSuccess);
    ASSERT_EQ(widget.SetText(widget.GetText()->text, 1, 0), kResultSuccess);
    gCString shown;
    ASSERT_EQ(widget.GetTextString(shown), kResultSuccess);
    EXPECT_EQ(shown.ToUtf8(), "Same");

    // A text object given to a widget with a mask is rendered.
    auto* object = new CText();
    ASSERT_EQ(object->text.SetWide(u"Other"), kResultSuccess);
    ASSERT_EQ(widget.SetTextObject(object, 1, 0), kResultSuccess);
    EXPECT_EQ(MaskOf(widget.GetImage()), Rendered(widget, u"Other"));

    // Sized without text, the widget shows nothing, not a block of its colour.
    CTxWidget empty;
    ASSERT_EQ(empty.SetSize(30, 10, 0), kResultSuccess);
    const Mask blank = MaskOf(empty.GetImage());
    ASSERT_EQ(blank.w, 30);
    // 30 x 10 gives 300 mask bytes, and all of them must be zero.
    EXPECT_EQ(std::count(blank.v.begin(), blank.v.end(), 0), 300);
}
