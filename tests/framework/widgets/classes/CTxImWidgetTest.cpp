// The text-image widget: its one text child, forwarding with relayout and flush, and its data block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CTxImWidget.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/WidgetBlockBytes.h"
#include "tests/support/WidgetTrees.h"

namespace {

// Font directory under the source tree, handed to the fixture's BundledFonts so the widgets have
// real faces to render with.
const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

// Gives the text child only when the widget has exactly one child and that child casts to
// CTxWidget, and nullptr otherwise, so one ASSERT_NE checks both the count and the type.
CTxWidget* ChildOf(CTxImWidget& widget)
{
    return widget.GetChildCount() == 1 ? dynamic_cast<CTxWidget*>(widget.GetChild(0)) : nullptr;
}

// The fonts and the captured reports live for the whole test; reports.All() is streamed after
// failed reads so the failure message shows what was reported.
class TxImWidgetTest : public testing::Test {
protected:
    tztest::BundledFonts fonts{kFonts};
    tztest::CapturedReports reports;
};

} // namespace

TEST_F(TxImWidgetTest, TextChildStaysTheOnlyChild)
{
    CTxImWidget widget;
    CTxWidget* child = ChildOf(widget);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, &widget);
    EXPECT_EQ(child->IsShown(), 1);
    EXPECT_EQ(child->GetFitToText(), 1);
    EXPECT_EQ(child->placement.xcnt, 1);
    EXPECT_EQ(child->placement.ycnt, 1);

    // One plain widget and one text widget are offered in turn: InsertChild still returns
    // kResultSuccess, but the child list and the offered widget's parent stay unchanged, so the
    // unique_ptrs keep ownership and free them.
    std::unique_ptr<CWidget> plain(new CWidget());
    std::unique_ptr<CWidget> text(new CTxWidget());
    for (CWidget* other : {plain.get(), text.get()}) {
        EXPECT_EQ(widget.InsertChild(other, 1), kResultSuccess);
        EXPECT_EQ(widget.GetChildCount(), 1);
        EXPECT_EQ(widget.GetChild(0), child);
        EXPECT_EQ(other->parent, nullptr);
    }
}

TEST_F(TxImWidgetTest, SettersRelayoutOrFlushAfterTheChild)
{
    // RecordingRoot counts flushes; Forget clears the count before each setter so only that call's
    // flushes are seen.
    auto* root = new RecordingRoot(200, 100);
    auto* widget = new CTxImWidget();
    ASSERT_EQ(root->InsertChild(widget, 0), kResultSuccess);
    widget->SetShown(1, 0);
    ASSERT_EQ(widget->SetSize(120, 50, 0), kResultSuccess);
    CTxWidget* child = ChildOf(*widget);
    ASSERT_NE(child, nullptr);

    // With relayout the child sits centred on its new text.
    ASSERT_EQ(widget->SetText(u"Hi", 1, 0), kResultSuccess);
    const int32_t w = child->GetWidth(), h = child->GetHeight();
    ASSERT_GT(w, 4);
    EXPECT_EQ(w, child->GetImage()->width);
    // Centring within the 120 x 50 widget: a 14-pixel-wide child should sit at left (120 - 14) / 2
    // = 53; the tolerance of 1 allows for rounding of odd differences.
    EXPECT_LE(std::abs(child->frameRect.left - (120 - w) / 2), 1);
    EXPECT_LE(std::abs(child->frameRect.top - (50 - h) / 2), 1);

    struct Case {
        int32_t relayout, flush;
        bool flushed;
    } const cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        // Traces 0, 1, 10 and 11 for the four relayout/flush pairs.
        SCOPED_TRACE(c.relayout * 10 + c.flush);
        root->Forget();
        ASSERT_EQ(widget->SetPixelSize(14 + c.relayout + 2 * c.flush, c.relayout, c.flush), kResultSuccess);
        EXPECT_EQ(root->flushes > 0, c.flushed);
        EXPECT_EQ(widget->GetPixelSize(), 14 + c.relayout + 2 * c.flush);
    }

    // The style setters always fit and flush the child.
    root->Forget();
    ASSERT_EQ(widget->SetBold(1, 0, 0), kResultSuccess);
    EXPECT_EQ(child->GetBold(), 1);
    EXPECT_GT(root->flushes, 0);
    // The three style flags come after the first argument: bold 0, italic 1, underline 1, as the
    // reads below show.
    ASSERT_EQ(widget->SetStyle(0, 1, 1, 1, 0), kResultSuccess);
    EXPECT_EQ(child->GetBold(), 0);
    EXPECT_EQ(child->GetItalic(), 1);
    EXPECT_EQ(child->GetUnderline(), 1);

    EXPECT_EQ(widget->SetTextColour(0xFFFFFFFFu, 0), kResultSuccess);
    EXPECT_EQ(widget->GetTextColour(), 0xFFFFFFFFu);
    // White averages 255, well above the threshold, so the child's renderer switches to the light
    // gamma table.
    EXPECT_EQ(child->GetRenderer()->light, 1);
    delete root;
}

TEST_F(TxImWidgetTest, NextListEntryGivesTheChildAMaskFirst)
{
    CTxImWidget widget;
    ASSERT_EQ(ChildOf(widget)->GetImage(), nullptr);
    // With no list set yet, stepping is refused.
    EXPECT_EQ(widget.NextTextListEntry(1, 0), kResultBadParameter);
    auto* list = new CTextList();
    ASSERT_EQ(list->Add(u"A", 1), kResultSuccess);
    ASSERT_EQ(list->Add(u"B", 2), kResultSuccess);
    ASSERT_EQ(widget.SetTextList(list), kResultSuccess);
    ASSERT_EQ(widget.NextTextListEntry(1, 0), kResultSuccess);
    // Stepping gives the child a mask where it had none; from the list's first row it moves to row
    // 1, "B", and the next step wraps back to "A".
    ASSERT_NE(ChildOf(widget)->GetImage(), nullptr);
    gCString shown;
    ASSERT_EQ(widget.GetTextString(shown), kResultSuccess);
    EXPECT_EQ(shown.ToUtf8(), "B");
    ASSERT_EQ(widget.NextTextListEntry(1, 0), kResultSuccess);
    ASSERT_EQ(widget.GetTextString(shown), kResultSuccess);
    EXPECT_EQ(shown.ToUtf8(), "A");
}

TEST_F(TxImWidgetTest, DataBlockRendersAtOnceAndPlacesTheChild)
{
    using tztest::WidgetBlock;
    struct Case {
        // "Centre" with a capital matches no name, so it is not centred, like "left" and "right".
        const char16_t* justify; // null: no fjst chunk
        bool centred;
    } const cases[] = {{nullptr, true}, {u"centre", true}, {u"left", false}, {u"right", false}, {u"Centre", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justify ? gCString(c.justify).ToUtf8() : "none");
        CTxImWidget widget;
        WidgetBlock block;
        block.Code("text").Str(u"Hi").Code("fsiz").F32(18.0f);
        if (c.justify) block.Code("fjst").Str(c.justify);
        block.Code("vsbl").I32(1);
        gCMemFile stream;
        tztest::FillStream(stream, block.Payload());
        ASSERT_EQ(widget.ReadFromStream(&stream), kResultSuccess) << reports.All();
        CTxWidget* child = ChildOf(widget);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetPixelSize(), 18);
        ASSERT_NE(child->GetImage(), nullptr);
        // A width above 4 shows the text was really rendered, not left in the 4 x 4 placeholder
        // mask.
        EXPECT_GT(child->GetImage()->width, 4); // rendered by the chunk's own setter
        ASSERT_EQ(widget.SetSize(100, 40, 0), kResultSuccess);
        const int32_t w = child->GetWidth();
        if (c.centred) EXPECT_LE(std::abs(child->frameRect.left - (100 - w) / 2), 1);
        else EXPECT_EQ(child->frameRect.left, 0);
    }
}
