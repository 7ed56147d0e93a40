// The table widget: notifications and click rules, selection, index checks, ownership of cells and
// attachments, the cache after scrolling, cell placement, fades, shadows, drawing and the wheel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "framework/platform/EventTranslation.h"
#include "framework/widgets/tables/CTableWidget.h"
#include "tests/framework/widgets/tables/TableTestKit.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/WidgetTrees.h"

namespace {

using tztest::CountedImage;
using tztest::PixelAt;
using tztest::Snapshot;

const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

// A 100 x 80 table of 16-pixel rows inside a root, with a listener.
class TableTest : public testing::Test {
protected:
    TableTest()
    {
        table = AddWidget<CTableWidget>(&root, {10, 10, 110, 90});
        table->listener = &listener;
    }
    ~TableTest() override { table->listener = nullptr; }

    void AddRows(int32_t n, bool withText = false)
    {
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(table->AddRow(0), kResultSuccess);
            if (!withText) continue;
            const gCString text = gCString::FromNarrow(("Row " + std::to_string(i)).c_str());
            ASSERT_EQ(table->SetCellText(table->GetRowCount() - 1, 0, text, 0), 0);
        }
    }
    void Lay() { ASSERT_EQ(table->Prepare(), kResultSuccess); }
    int32_t Click(int32_t x, int32_t y)
    {
        CWidget* by = nullptr;
        const gCPoint p{x, y};
        const int32_t rc = table->OnLButtonDown(&by, &p);
        EXPECT_EQ(by, table);
        return rc;
    }
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> out;
        for (int32_t r = table->NextSelectedRow(0); r >= 0; r = table->NextSelectedRow(r + 1)) out.push_back(r);
        return out;
    }

    tztest::BundledFonts fonts{kFonts};
    // Deletions of CountedImages. The table deletes the images it still holds when the root goes,
    // after the test body has returned, so the count lives as long as the root does.
    int32_t deaths = 0;
    RecordingRoot root{200, 120};
    CTableWidget* table = nullptr;
    tztest::TableListener listener;
};

TEST_F(TableTest, NewTableHasOneColumnAsWideAsTheWidget)
{
    EXPECT_EQ(table->GetColumnCount(), 1);
    EXPECT_EQ(table->GetRowCount(), 0);
    EXPECT_EQ(table->GetColumnWidth(0), 100);
    for (const int32_t x : {0, 50, 99}) EXPECT_EQ(table->ColumnAtX(x), 0) << x;
    EXPECT_EQ(table->ColumnAtX(-1), -1);
    EXPECT_EQ(table->ColumnAtX(100), -1);
    EXPECT_NE(table->GetEventMask() & eWheelEvent, 0u);
}

TEST_F(TableTest, ClicksNotifyInOrderAndFollowTheListenersAnswers)
{
    struct Case {
        const char* name;
        int32_t selectable;
        int32_t delivery;
        int32_t y;                        // click at x 20
        std::map<uint32_t, int32_t> answers;
        std::vector<uint32_t> log;
        int32_t result;
        std::vector<int32_t> selected;    // rows 1 and 3 selected before the click
    };
    const Case cases[] = {
        {"hit", 1, 0, 40, {}, {kMsgTableClickBegins, kMsgTableSelectionClicked, kMsgTableCellClicked}, 0, {2}},
        {"hit by message", 1, 1, 40, {}, {kMsgTableClickBegins, kMsgTableSelectionClicked, kMsgTableCellClicked}, 0, {2}},
        {"not selectable", 0, 0, 40, {}, {kMsgTableClickBegins, kMsgTableCellClicked}, 0, {1, 3}},
        {"below the rows", 1, 0, 75, {}, {kMsgTableClickBegins, kMsgTableSelectionClicked}, 0, {}},
        {"below, not selectable", 0, 0, 75, {}, {kMsgTableClickBegins, kMsgTableSelectionClicked}, 0, {}},
        {"consumed", 1, 0, 40, {{kMsgTableClickBegins, 2}}, {kMsgTableClickBegins}, 0, {1, 3}},
        {"refused", 1, 0, 40, {{kMsgTableClickBegins, 9}}, {kMsgTableClickBegins}, 9, {1, 3}},
        {"selection answer", 1, 0, 40, {{kMsgTableSelectionClicked, 7}},
         {kMsgTableClickBegins, kMsgTableSelectionClicked}, 7, {2}},
    };
    AddRows(4, true);
    Lay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(table->SetAllSelected(0, 0), 0);
        ASSERT_EQ(table->SelectRow(1, 0), 0);
        ASSERT_EQ(table->SelectRow(3, 0), 0);
        table->selectable = c.selectable;
        table->listenerDelivery = eTableDelivery(c.delivery);
        listener.answers = c.answers;
        listener.Forget();
        EXPECT_EQ(Click(20, c.y), c.result);
        EXPECT_EQ(listener.log, c.log);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(listener.hit.column, 0);
        EXPECT_EQ(listener.hit.row, c.y / 16);
        for (const int64_t sender : listener.senders) EXPECT_EQ(sender, gMessageValue(static_cast<gCCmdTarget*>(table)));
    }
    EXPECT_GT(listener.messages, 0);
}

TEST_F(TableTest, SelectionRules)
{
    AddRows(6, true);
    Lay();
    // Ctrl+click with multi-select toggles only the clicked row; a plain click selects only it.
    ASSERT_EQ(table->SelectRow(1, 0), 0);
    ASSERT_EQ(table->SelectRow(3, 0), 0);
    fonts.services.input.keys[platform::kVkControl] = true;
    EXPECT_EQ(Click(5, 3 * 16 + 2), 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Click(5, 4 * 16 + 2), 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 4}));
    fonts.services.input.keys[platform::kVkControl] = false;
    EXPECT_EQ(Click(5, 2 * 16 + 2), 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));

    // Turning multi-select off keeps the first selected row only.
    ASSERT_EQ(table->SelectRow(5, 0), 0);
    ASSERT_EQ(table->SetMultiSelect(0, 0), 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    // Ctrl+click without multi-select selects the row alone.
    fonts.services.input.keys[platform::kVkControl] = true;
    EXPECT_EQ(Click(5, 0 * 16 + 2), 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0}));
    fonts.services.input.keys[platform::kVkControl] = false;
    // Selecting all without multi-select leaves the last row.
    ASSERT_EQ(table->SetAllSelected(1, 0), 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{5}));
    EXPECT_EQ(table->GetSelectedCount(), 1);
    EXPECT_EQ(table->NextSelectedRow(6), -1);
}

TEST_F(TableTest, IndexesOutsideTheTableAreRefused)
{
    AddRows(2, true);
    ASSERT_EQ(table->AddColumn(30, 0, 0), 0); // column 1 holds images
    Lay();
    const std::vector<uint32_t> before = Snapshot(table->cache);
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        int32_t expected;
    };
    const Case cases[] = {
        {"SetCellText row", [&] { return table->SetCellText(2, 0, u"x", 0); }, 6},
        {"SetCellText column", [&] { return table->SetCellText(0, 2, u"x", 0); }, 6},
        {"SetCellText negative", [&] { return table->SetCellText(-1, 0, u"x", 0); }, 6},
        {"SetCellText image column", [&] { return table->SetCellText(0, 1, u"x", 0); }, 6},
        {"SetCellImage text column", [&] { return table->SetCellImage(0, 0, nullptr, 0); }, 6},
        {"SetCellImage row", [&] { return table->SetCellImage(5, 1, nullptr, 0); }, 6},
        {"SetCellData", [&] { return table->SetCellData(0, 7, 1); }, 6},
        {"SetRowId", [&] { return table->SetRowId(9, 1); }, 6},
        {"InsertRow", [&] { return table->InsertRow(3, 0); }, 6},
        {"DeleteRow", [&] { return table->DeleteRow(2, 0); }, 6},
        {"SelectRow", [&] { return table->SelectRow(2, 0); }, 6},
        {"SelectOnlyRow", [&] { return table->SelectOnlyRow(-3, 0); }, 6},
        {"DeselectRow", [&] { return table->DeselectRow(2, 0); }, 6},
        {"RedrawRow", [&] { return table->RedrawRow(2, 0); }, 6},
        {"RedrawCell", [&] { return table->RedrawCell(0, 2, 0); }, 6},
        {"RenderCell", [&] { return table->RenderCell(2, 0, nullptr); }, 6},
        {"SetColumnWidth", [&] { return table->SetColumnWidth(2, 5, 0); }, 6},
        {"SetColumnImageFlag", [&] { return table->SetColumnImageFlag(-1, 1, 0); }, 6},
        {"SetColumnLeftFade", [&] { return table->SetColumnLeftFade(2, 5, 0); }, 6},
        {"SetColumnRightFade", [&] { return table->SetColumnRightFade(2, 5, 0); }, 6},
        {"SetColumnJustification", [&] { return table->SetColumnJustification(2, 1, 0); }, 6},
        {"SetColumnTextOffset", [&] { return table->SetColumnTextOffset(2, 1, 1); }, 6},
        {"SetRowHeight 0", [&] { return table->SetRowHeight(0, 0); }, 6},
        {"SetRowTextColour", [&] { return table->SetRowTextColour(2, 0xFF00FF00u, 0); }, 1},
        {"GetRowTextColour", [&] { uint32_t c = 0; return table->GetRowTextColour(2, &c); }, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(table->GetRowHeight(), 16);
    EXPECT_EQ(table->GetColumnWidth(0), 0);
    EXPECT_EQ(std::u16string(table->GetCellText(0, 0)), u"Row 0");
    EXPECT_EQ(table->GetCellText(0, 1), nullptr);
    EXPECT_EQ(table->GetCellText(5, 0), nullptr);
    EXPECT_EQ(table->GetCellImage(0, 0), nullptr);
    EXPECT_EQ(table->GetRow(2), nullptr);
    EXPECT_EQ(table->GetCellData(2, 0), 0);
    EXPECT_EQ(table->GetColumnImageFlag(4), 0);
    EXPECT_EQ(Snapshot(table->cache), before);
}

TEST_F(TableTest, CellImagesHeldByAPoolSurviveAndOwnedOnesAreDeleted)
{
    ASSERT_EQ(table->SetColumnImageFlag(0, 1, 0), 0);
    AddRows(3);
    Lay();
    auto* pooled = new CountedImage(4, 4, 0xFF0000FFu, &deaths);
    pooled->SetShared(kResourceShared);
    // Replacing, deleting the row, changing the column's kind.
    ASSERT_EQ(table->SetCellImage(0, 0, pooled, 0), 0);
    ASSERT_EQ(table->SetCellImage(0, 0, new CountedImage(4, 4, 0xFF00FF00u, &deaths), 0), 0);
    EXPECT_EQ(deaths, 0);
    ASSERT_EQ(table->SetCellImage(0, 0, pooled, 0), 0);
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(table->SetCellImage(1, 0, new CountedImage(4, 4, 0xFF00FF00u, &deaths), 0), 0);
    ASSERT_EQ(table->DeleteRow(1, 0), 0);
    EXPECT_EQ(deaths, 2);
    ASSERT_EQ(table->SetCellImage(1, 0, new CountedImage(4, 4, 0xFF00FF00u, &deaths), 0), 0);
    ASSERT_EQ(table->DeleteRow(0, 0), 0); // the pooled one
    EXPECT_EQ(deaths, 2);
    ASSERT_EQ(table->SetCellImage(0, 0, pooled, 0), 0);
    ASSERT_EQ(table->SetColumnImageFlag(0, 0, 0), 0);
    EXPECT_EQ(deaths, 3);
    // Setting the same image again keeps it.
    ASSERT_EQ(table->SetColumnImageFlag(0, 1, 0), 0);
    auto* owned = new CountedImage(4, 4, 0xFF00FF00u, &deaths);
    ASSERT_EQ(table->SetCellImage(0, 0, owned, 0), 0);
    ASSERT_EQ(table->SetCellImage(0, 0, owned, 0), 0);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(table->GetCellImage(0, 0), owned);
    delete pooled;
}

// Counts the blocks freed through the allocation hooks.
std::vector<void*>* gFreed = nullptr;
void CountingFree(void* block)
{
    if (gFreed && block) gFreed->push_back(block);
    gDefaultFree(block);
}

TEST(TableRowTest, AttachmentsArePointersTheRowOwns)
{
    std::vector<void*> freed;
    gFreed = &freed;
    gCScopedAllocHooks hooks(gDefaultAlloc, gDefaultRealloc, CountingFree);
    void* a = gAlloc(8);
    void* b = gAlloc(8);
    void* c = gAlloc(8);
    {
        CTableRow row;
        EXPECT_EQ(row.SetItemAt(1, a), kResultBadParameter);
        EXPECT_EQ(row.SetItemAt(-1, a), kResultBadParameter);
        ASSERT_EQ(row.SetItemAt(0, a), 0);
        ASSERT_EQ(row.SetItemAt(1, b), 0);
        EXPECT_EQ(row.GetItemAt(0), a); // the whole pointer comes back
        ASSERT_EQ(row.SetItemAt(0, a), 0);
        EXPECT_TRUE(freed.empty());     // storing the same block again frees nothing
        ASSERT_EQ(row.SetItemAt(0, c), 0);
        EXPECT_EQ(freed, (std::vector<void*>{a})); // the replaced block is freed
        ASSERT_EQ(row.SetItemAt(2, nullptr), 0);
        EXPECT_EQ(row.GetItemCount(), 3);
    }
    freed.resize(3); // then the list's own block
    EXPECT_EQ(freed, (std::vector<void*>{a, b, c})); // last to first, nulls skipped
    gFreed = nullptr;
}

TEST_F(TableTest, ScrollingLeavesTheCacheAsAFullRenderWould)
{
    ASSERT_EQ(table->SetColumnWidth(0, 60, 0), 0);
    ASSERT_EQ(table->AddColumn(40, 0, 0), 0);
    ASSERT_EQ(table->SetRowHeight(13, 0), 0);
    AddRows(20, true);
    for (int32_t r = 0; r < 20; r += 3)
        ASSERT_EQ(table->SetCellImage(r, 1, new CountedImage(12 + r, 30, 0xC0FF8000u | uint32_t(r), &deaths), 0), 0);
    ASSERT_EQ(table->SetColumnRightFade(0, 6, 0), 0);
    Lay();
    for (const int32_t position : {1, 13, 14, 40, 39, 120, 500, 170, 0, 26, 200, 181}) {
        SCOPED_TRACE(position);
        ASSERT_EQ(table->ScrollTo(position, 0), 0);
        const std::vector<uint32_t> scrolled = Snapshot(table->cache);
        ASSERT_EQ(table->RenderView(), 0);
        EXPECT_EQ(scrolled, Snapshot(table->cache));
    }
    EXPECT_EQ(table->GetScrollPosition(), 20 * 13 - 80);
}

TEST_F(TableTest, ScrollPositionsAndThumb)
{
    AddRows(3);
    Lay();
    listener.Forget();
    // The content fits: every position is 0, and the listener still hears of it.
    EXPECT_EQ(table->ScrollTo(30, 1), 0);
    EXPECT_EQ(table->GetScrollPosition(), 0);
    EXPECT_EQ(listener.log, (std::vector<uint32_t>{kMsgTableScrolled}));
    EXPECT_EQ(listener.parameters, (std::vector<int64_t>{1}));

    ASSERT_EQ(table->SetSize(100, 100, 0), 0);
    AddRows(22); // 25 rows: 400 lines
    Lay();
    EXPECT_EQ(table->ScrollTo(1000, 0), 0);
    EXPECT_EQ(table->GetScrollPosition(), 300);
    EXPECT_EQ(table->ScrollUpPage(0), 0);
    EXPECT_EQ(table->GetScrollPosition(), 220); // 16 x (100 / 16 - 1)
    ASSERT_EQ(table->ScrollTo(75, 0), 0);
    // A resize rounds the position down to a row.
    ASSERT_EQ(table->SetSize(100, 50, 0), 0);
    Lay();
    EXPECT_EQ(table->GetScrollPosition(), 64);
    // Deleting rows until the content fits leaves the position; the next scroll clamps it.
    // (Until then each deletion keeps the position inside the content: 4 rows leave 64 - 50.)
    while (table->GetRowCount() > 2) ASSERT_EQ(table->DeleteRow(0, 0), 0);
    EXPECT_EQ(table->GetScrollPosition(), 14);
    ASSERT_EQ(table->ScrollDownRow(0), 0);
    EXPECT_EQ(table->GetScrollPosition(), 0);
}

TEST_F(TableTest, ThumbHelpers)
{
    ASSERT_EQ(table->SetSize(100, 50, 0), 0);
    AddRows(25);
    ASSERT_EQ(table->SetRowHeight(8, 0), 0); // 200 lines
    Lay();
    ASSERT_EQ(table->ScrollTo(75, 0), 0);
    EXPECT_EQ(table->GetScrollThumbSize(100), 25);
    EXPECT_EQ(table->GetScrollThumbPos(100, 25), 37);
    ASSERT_EQ(table->ScrollTo(150, 0), 0);
    EXPECT_EQ(table->GetScrollThumbPos(100, 25), 75);
    const gCPoint end{0, 75};
    ASSERT_EQ(table->ScrollToThumb(100, 25, &end, 0), 0);
    EXPECT_EQ(table->GetScrollPosition(), 150);
}

TEST_F(TableTest, ImageCellsAreFittedJustifiedAndFaded)
{
    // Column content image: 100 - 8 = 92 x 16. Shadows off: the content is copied as it is.
    ASSERT_EQ(table->SetColumnImageFlag(0, 1, 0), 0);
    ASSERT_EQ(table->SetImageShadow(0), 0);
    AddRows(3);
    Lay();
    const uint32_t red = 0xFFFF0000u;
    // Larger than the cell: 46 x 32 becomes 8 x 16 (ratio 0.5), centred vertically needs nothing.
    ASSERT_EQ(table->SetCellImage(0, 0, new CountedImage(46, 32, red, &deaths), 0), 0);
    EXPECT_EQ(PixelAt(table->cache, 8 + 22, 15), red);
    EXPECT_EQ(PixelAt(table->cache, 8 + 23, 0) >> 24, 0u);
    // Smaller: kept at 10 x 4, right-justified, 6 lines down.
    ASSERT_EQ(table->SetColumnJustification(0, 1, 0), 0);
    ASSERT_EQ(table->SetCellImage(1, 0, new CountedImage(10, 4, red, &deaths), 0), 0);
    EXPECT_EQ(PixelAt(table->cache, 91, 16 + 6), red);
    EXPECT_EQ(PixelAt(table->cache, 82, 16 + 9), red);
    EXPECT_EQ(PixelAt(table->cache, 81, 16 + 6) >> 24, 0u);
    EXPECT_EQ(PixelAt(table->cache, 91, 16 + 5) >> 24, 0u);
    EXPECT_EQ(PixelAt(table->cache, 91, 16 + 10) >> 24, 0u);

    // Fades on a full-width image: left fade 5 reaches full strength at x 4; right fade 6 keeps the
    // pixel at Cw - 1 - 6 and clears the last.
    ASSERT_EQ(table->SetColumnJustification(0, 0, 0), 0);
    ASSERT_EQ(table->SetCellImage(2, 0, new CountedImage(92, 16, red, &deaths), 0), 0);
    ASSERT_EQ(table->SetColumnLeftFade(0, 5, 0), 0);
    ASSERT_EQ(table->SetColumnRightFade(0, 6, 0), 0);
    const int32_t y = 32 + 3, x0 = 8;
    EXPECT_EQ(PixelAt(table->cache, x0 + 0, y) >> 24, ((0xFFFF00u * 52u) >> 24)); // scaled by 51
    EXPECT_EQ(PixelAt(table->cache, x0 + 4, y), red);
    EXPECT_EQ(PixelAt(table->cache, x0 + 91 - 6, y), red);
    EXPECT_LT(PixelAt(table->cache, x0 + 91 - 5, y) >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(table->cache, x0 + 91, y) >> 24, 0u);
}

TEST_F(TableTest, ShadowsNeedRoomInTheRow)
{
    AddRows(2, true);
    Lay();
    const std::vector<uint32_t> blank(size_t(100 * 80), 0);
    EXPECT_NE(Snapshot(table->cache), blank);
    // A row of one line has no room for a shadow offset by one line: nothing is drawn.
    ASSERT_EQ(table->SetRowHeight(1, 0), 0);
    EXPECT_EQ(Snapshot(table->cache), blank);
    ASSERT_EQ(table->SetTextShadow(0), 0);
    ASSERT_EQ(table->SetRowHeight(16, 0), 0);
    EXPECT_NE(Snapshot(table->cache), blank);
}

TEST_F(TableTest, DrawingPaintsBandsSelectionAndGridLines)
{
    table->SetColour(0xFF102030u, 0); // odd rows
    AddRows(2);
    Lay();
    ASSERT_EQ(table->SelectRow(1, 0), 0);
    table->SetSelectionColour(0xFF0000FFu, 0);
    CImage target(100, 80);
    {
        CImNav nav(&target, nullptr);
        nav.Fill(0xFF000000u);
    }
    const gCRect all{0, 0, 100, 80};
    ASSERT_EQ(table->Draw(&all, &target, 255), 0);
    // Row 0: even colour and grid at line 15; row 1: selection with grid at 31; below: banding without
    // grid. The translucent grid colour replaces the row's colour and is blended onto the target.
    const uint32_t grid = gMixRule(0xFF000000u, 0x80, 0x80808080u);
    struct Line {
        int32_t y;
        uint32_t colour;
    };
    for (const Line& l : {Line{0, 0xFFFFFFFFu}, Line{15, grid}, Line{16, 0xFF0000FFu},
                          Line{31, grid}, Line{32, 0xFFFFFFFFu},
                          Line{47, 0xFFFFFFFFu}, Line{48, 0xFF102030u}, Line{63, 0xFF102030u}})
        EXPECT_EQ(PixelAt(target, 50, l.y), l.colour) << l.y;
    // The opaque flag makes the backgrounds solid but not the grid.
    table->SetEvenRowColour(0x40FFFFFFu, 0);
    table->SetOpaque(1);
    CImage black(100, 80);
    {
        CImNav nav(&black, nullptr);
        nav.Fill(0xFF000000u);
    }
    ASSERT_EQ(table->Draw(&all, &black, 255), 0);
    EXPECT_EQ(PixelAt(black, 50, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(black, 50, 15), grid);
    // Without grid lines the last line keeps the row's colour.
    table->SetGridLines(0, 0);
    ASSERT_EQ(table->Draw(&all, &black, 255), 0);
    EXPECT_EQ(PixelAt(black, 50, 15), 0xFFFFFFFFu);
}

TEST_F(TableTest, TheWheelBelongsToALiveFocusTakingRolloverWidget)
{
    AddRows(20);
    Lay();
    CWidget* other = AddWidget<PaintedWidget>(&root, {120, 10, 180, 90});
    root.rolloverWidget = other;
    CWidget* by = nullptr;
    const gCPoint p{5, 5};
    EXPECT_EQ(table->ScrollByWheel(&by, -120, &p), 0);
    EXPECT_EQ(by, nullptr);
    EXPECT_EQ(table->GetScrollPosition(), 0);
    // Once that widget is gone the root has forgotten it: the wheel scrolls the table.
    ASSERT_EQ(root.DeleteChild(other, 0), 0);
    EXPECT_EQ(root.rolloverWidget, nullptr);
    EXPECT_EQ(table->ScrollByWheel(&by, -120, &p), 0);
    EXPECT_EQ(by, table);
    EXPECT_EQ(table->GetScrollPosition(), 64);
    const gCPoint up{0, 120};
    EXPECT_EQ(table->OnMouseWheel(&by, up, &p), 0);
    EXPECT_EQ(table->GetScrollPosition(), 0);
}

TEST_F(TableTest, HoverFollowsTheRolloverWidget)
{
    table->EnableEvents(eHeartbeatEvent);
    table->SetHoverHighlight(1, 0);
    AddRows(4);
    Lay();
    root.rolloverWidget = table;
    fonts.services.input.cursorX = 20;
    fonts.services.input.cursorY = 10 + 2 * 16 + 3; // row 2 (the root's screen origin is 0, 0)
    EXPECT_EQ(table->OnHeartbeat(), 0);
    EXPECT_EQ(table->hoverRow, 2);
    root.rolloverWidget = nullptr;
    EXPECT_EQ(table->OnHeartbeat(), 0);
    EXPECT_EQ(table->hoverRow, kNoHoverRow);
}

TEST_F(TableTest, RowNotificationsCarryTheCallersFlag)
{
    listener.Forget();
    ASSERT_EQ(table->AddRow(1), 0);
    ASSERT_EQ(table->InsertRow(0, 0), 0);
    ASSERT_EQ(table->AddColumn(10, 1, 1), 0);
    ASSERT_EQ(table->DeleteRow(0, 1), 0);
    table->DeleteAllRows(1);
    EXPECT_EQ(listener.log, (std::vector<uint32_t>{kMsgTableRowsChanged, kMsgTableRowsChanged, kMsgTableColumnsChanged,
                                                   kMsgTableRowsChanged, kMsgTableRowsChanged, kMsgTableScrolled}));
    EXPECT_EQ(listener.parameters, (std::vector<int64_t>{1, 0, 0, 1, 1, 1}));
    // An empty text is stored as an empty string, not as nothing.
    ASSERT_EQ(table->AddRow(0), 0);
    ASSERT_EQ(table->SetCellText(0, 0, gCString(), 0), 0);
    ASSERT_NE(table->GetCellText(0, 0), nullptr);
    EXPECT_EQ(table->GetCellText(0, 0)[0], u'\0');
}

} // namespace
