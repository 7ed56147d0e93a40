// The multi-line table: measured rows, row geometry, insertion and text changes that move the cache
// instead of rendering it again, backgrounds, scrolling and the thumb helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/widgets/tables/CMLTableWidget.h"
#include "tests/framework/widgets/tables/TableTestKit.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/WidgetTrees.h"

namespace {

using tztest::PixelAt;
using tztest::Snapshot;

// Fonts directory under the source tree, loaded so that wrapped text heights can be measured.
const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

const char16_t* const kShort = u"Short";
// Long enough to wrap onto three or more lines at the table's text width.
const char16_t* const kLong = u"A longer line of text that wraps over several lines in a narrow column";

// A 120 x 100 multi-line table with one full-width column.
class MLTableTest : public testing::Test {
protected:
    // The table covers 120 x 100 of a 200 x 150 root.
    MLTableTest() { table = AddWidget<CMLTableWidget>(&root, {0, 0, 120, 100}); }

    // Rows whose texts alternate short and long (every third one long).
    void Fill(int32_t n)
    {
        // Rows 1, 4, 7 and so on get the long text; every other row gets the short one.
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(table->AddRow(0), kResultSuccess);
            ASSERT_EQ(table->SetCellText(i, 0, i % 3 == 1 ? kLong : kShort, 0), kResultSuccess);
        }
    }
    void ExpectCacheAsRendered()
    {
        // The cache after an incremental change must equal, pixel for pixel, the one produced by a
        // full RenderView.
        const std::vector<uint32_t> moved = Snapshot(table->cache);
        ASSERT_EQ(table->RenderView(), 0);
        EXPECT_EQ(moved, Snapshot(table->cache));
    }
    // Measures text at width 120 − 8, the same width the table uses to measure its rows.
    int32_t Wrapped(const char16_t* text) { return table->textRenderer.GetTextHeight(text, 120 - 8); }

    tztest::BundledFonts fonts{kFonts};
    RecordingRoot root{200, 150};
    CMLTableWidget* table = nullptr;
};

TEST_F(MLTableTest, RowsAreAsTallAsTheirWrappedText)
{
    ASSERT_EQ(table->Prepare(), 0);
    Fill(3);
    const int32_t tall = Wrapped(kLong);
    ASSERT_GT(tall, 2 * 16); // three lines or more
    EXPECT_EQ(table->GetRowContentHeight(0), 16);
    // Each row's outer height is its content height plus 8, so a short row with 16 of content
    // takes 24.
    EXPECT_EQ(table->GetRowOuterHeight(0), 24);
    EXPECT_EQ(table->GetRowContentHeight(1), tall);
    EXPECT_EQ(table->GetRowOuterHeight(1), tall + 8);
    // Row tops are running sums of outer heights: row 2 starts after 24 for row 0 and tall + 8 for
    // row 1.
    EXPECT_EQ(table->RowTop(2), 24 + tall + 8);
    EXPECT_EQ(table->ContentHeight(-1), 24 + tall + 8 + 24);
    // A row with no text keeps the row height.
    ASSERT_EQ(table->AddRow(0), 0);
    EXPECT_EQ(table->GetRowOuterHeight(3), 24);
    // Below the last row: the row count.
    EXPECT_EQ(table->RowAtY(table->ContentHeight(-1)), 4);
    EXPECT_EQ(table->RowAtY(23), 0);
    // Row 0 covers y from 0 to 23, so y = 24 is the first pixel of row 1.
    EXPECT_EQ(table->RowAtY(24), 1);
    // Asking for a row that does not exist gives a content height of 0.
    EXPECT_EQ(table->GetRowContentHeight(9), 0);
}

TEST_F(MLTableTest, InsertingAndChangingTextMoveTheCacheAsARenderWould)
{
    ASSERT_EQ(table->Prepare(), 0);
    Fill(12);
    // The view is scrolled to 60 first, so the changes below fall above, inside and below the
    // visible part.
    ASSERT_EQ(table->ScrollTo(60, 0), 0);
    ExpectCacheAsRendered();
    struct Step {
        const char* name;
        std::function<int32_t()> change;
    };
    const Step steps[] = {
        {"insert in view", [&] { return table->InsertRow(3, 0); }},
        {"insert above the view", [&] { return table->InsertRow(0, 0); }},
        {"insert at the end", [&] { return table->InsertRow(table->GetRowCount(), 0); }},
        {"text grows", [&] { return table->SetCellText(3, 0, kLong, 0); }},
        {"text shrinks, rows come up from below", [&] { return table->SetCellText(3, 0, kShort, 0); }},
        {"text above the view grows", [&] { return table->SetCellText(0, 0, kLong, 0); }},
        {"text shrinks at the top", [&] { return table->SetCellText(table->RowAtY(0), 0, u"", 0); }},
        {"content height", [&] { return table->SetRowContentHeight(4, 50, 0); }},
        {"content height shrinks", [&] { return table->SetRowContentHeight(4, 10, 0); }},
    };
    // Each step builds on the one before it, and the cache is checked after every step.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(s.change(), 0);
        ExpectCacheAsRendered();
    }
}

TEST_F(MLTableTest, BackgroundsFollowTheRowsNotTheirPlaces)
{
    table->SetColour(0xFF202020u, 0);
    // Row banding: the table colour is the odd-row colour, and even rows take the even-row colour.
    table->SetEvenRowColour(0xFFE0E0E0u, 0);
    table->SetGridLines(0, 0);
    ASSERT_EQ(table->Prepare(), 0);
    ASSERT_EQ(table->AddRow(0), 0);
    ASSERT_EQ(table->AddRow(0), 0);
    ASSERT_EQ(table->InsertRow(0, 0), 0);
    uint32_t c[3] = {};
    for (int32_t r = 0; r < 3; ++r) (void)table->GetRowBackground(&c[r], r);
    // The inserted row 0 is even. Old rows 0 and 1 move to 1 and 2 and keep their colours, so rows
    // 0 and 1 are both light.
    EXPECT_EQ(c[0], 0xFFE0E0E0u);
    EXPECT_EQ(c[1], 0xFFE0E0E0u);
    EXPECT_EQ(c[2], 0xFF202020u);
    ASSERT_EQ(table->SelectRow(1, 0), 0);
    table->SetSelectionColour(0xFF0000FFu, 0);
    ASSERT_EQ(table->SetRowBackground(2, 0xFF00FF00u, 0), 0);
    CImage target(120, 100);
    const gCRect all{0, 0, 120, 100};
    // Hover highlighting is off, so drawn pixels show only the row, selection and custom
    // backgrounds.
    table->hoverHighlight = 0;
    ASSERT_EQ(table->Draw(&all, &target, 255), 0);
    EXPECT_EQ(PixelAt(target, 60, 0), 0xFFE0E0E0u);
    // Row 1 starts at y = 24 and is selected; row 2 at y = 48 has its own green background.
    EXPECT_EQ(PixelAt(target, 60, 24), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(target, 60, 48), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(target, 60, 72), 0xFF202020u); // below the rows: the odd-row colour, no banding
    EXPECT_EQ(PixelAt(target, 60, 99), 0xFF202020u);
}

TEST_F(MLTableTest, ScrollingByContentAndByRows)
{
    ASSERT_EQ(table->Prepare(), 0);
    Fill(9);
    const int32_t content = table->ContentHeight(-1);
    ASSERT_GT(content, 9 * 24); // taller than rows x row height
    // The plain arithmetic of ScrollToBottom stops short; the thumb at the end of its track does not.
    ASSERT_EQ(table->ScrollToBottom(0), 0);
    // ScrollToBottom uses 9 rows of 16 each against the view height, which gives 9 × 16 − 100 =
    // 44, short of the true end.
    EXPECT_EQ(table->GetScrollPosition(), 9 * 16 - 100);
    const gCPoint end{0, 80};
    // Dragging the thumb to the end of its track scrolls to content − 100, the real bottom.
    ASSERT_EQ(table->ScrollToThumb(100, 20, &end, 0), 0);
    EXPECT_EQ(table->GetScrollPosition(), content - 100);
    EXPECT_EQ(table->GetScrollThumbSize(100), 100 * 100 / content);
    for (int32_t position = 0; position <= content - 100; position += 7) {
        ASSERT_EQ(table->ScrollTo(position, 0), 0);
        const int32_t thumb = table->GetScrollThumbSize(100);
        // At every position, the thumb stays inside its 100-pixel track.
        EXPECT_LE(table->GetScrollThumbPos(100, thumb), 100 - thumb) << position;
    }
    // A row below the view comes to the bottom edge; one above goes to the top.
    ASSERT_EQ(table->ScrollTo(0, 0), 0);
    ASSERT_EQ(table->ScrollRowIntoView(6, 0), 0);
    // A row below the view is scrolled up until its bottom edge meets the view's bottom edge at
    // 100.
    EXPECT_EQ(table->RowTop(6) + table->GetRowOuterHeight(6), 100);
    ASSERT_EQ(table->ScrollRowIntoView(1, 0), 0);
    EXPECT_EQ(table->RowTop(1), 0);
    ASSERT_EQ(table->ScrollToContentFraction(0.5f, 0), 0);
    // Half of the maximum rounds ties to even: a maximum of 303 gives 151.5, which rounds to 152,
    // and 301 gives 150.5, which rounds to 150.
    EXPECT_EQ(table->GetScrollPosition(), (content - 100) / 2 + ((content - 100) % 2 && ((content - 100) / 2) % 2));
}

TEST_F(MLTableTest, AWidthChangeMeasuresAgainAndKeepsTheTopRow)
{
    ASSERT_EQ(table->Prepare(), 0);
    Fill(9);
    ASSERT_EQ(table->ScrollRowIntoView(4, 0), 0);
    // Scrolling by the height above row 4 puts row 4 at the top of the view.
    ASSERT_EQ(table->ScrollTo(table->ContentHeight(4), 0), 0);
    const int32_t before = table->GetRowContentHeight(1);
    // At width 70, the long rows wrap more and are measured at 70 − 8 on the next Prepare.
    ASSERT_EQ(table->SetSize(70, 100, 0), 0);
    ASSERT_EQ(table->Prepare(), 0);
    EXPECT_GT(table->GetRowContentHeight(1), before);
    EXPECT_EQ(table->GetRowContentHeight(1), table->textRenderer.GetTextHeight(kLong, 70 - 8));
    // After the re-measure, row 4 is still the top row, at y = 0.
    EXPECT_EQ(table->RowAtY(0), 4);
    EXPECT_EQ(table->RowTop(4), 0);
    ExpectCacheAsRendered();
}

} // namespace
