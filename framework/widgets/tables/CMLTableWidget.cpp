/*
 * Implements a table whose rows can each be a different height, because their text wraps.
 * MeasureRows sets each row's content height from its wrapped cells, and the top and bottom
 * padding are added to give the outer height. Vertical positions are running sums of outer heights
 * from row 0 (ContentHeight, RowAtY, RowTop), so these queries walk the rows one by one. Edits
 * that change a row's height move the rows below it through ShiftRowsBelow, redraw the row and
 * notify listeners. Draw walks the view line by line, counting down the lines left in the current
 * row to pick its background.
 */
#include "framework/widgets/tables/CMLTableWidget.h"

#include <cmath>
#include <new>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

namespace {

// Saturates instead of wrapping: 3,000,000,000 gives INT32_MAX.
int32_t Clamp32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v); }

} // namespace

CMLTableWidget::CMLTableWidget()
{
    SetTypeCode(kMLTableWidgetTypeCode);
    hoverHighlight = 1;
    // With wrapping on and 4 lines of padding above and below, an unmeasured row with rowHeight 20
    // is 28 lines tall.
    textRenderer.wrap = 1;
    selectedTextRenderer.wrap = 1;
    rowPaddingTop = 4;
    rowPaddingBottom = 4;
}

CMLTableWidget::~CMLTableWidget() = default;

CMLTableWidget* CMLTableWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CMLTableWidget>(id, file, index);
}

CMLTableWidget* CMLTableWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CMLTableWidget>(name, file, index);
}

// ---- Row geometry ----

int32_t CMLTableWidget::GetRowContentHeight(int32_t row) const
{
    const CMLTableRow* r = MLRow(row);
    // A row out of range has content height 0, but GetRowOuterHeight still adds the padding,
    // giving 8 with the defaults.
    return r ? r->contentHeight : 0;
}

int32_t CMLTableWidget::GetRowOuterHeight(int32_t row) const
{
    return GetRowContentHeight(row) + rowPaddingTop + rowPaddingBottom;
}

int32_t CMLTableWidget::ContentHeight(int32_t count) const
{
    // A negative or too-large count, -1 included, means all rows. The sum is kept in 64 bits and
    // then saturated.
    if (count < 0 || count > rows.Count()) count = rows.Count();
    int64_t sum = 0;
    for (int32_t r = 0; r < count; ++r) sum += GetRowOuterHeight(r);
    return Clamp32(sum);
}

int64_t CMLTableWidget::RowContentTop(int32_t row)
{
    // Rows above the first are extrapolated with rowHeight and padding: row -2 with rowHeight 20
    // gives -2 * 28 = -56. Row n starts at the sum of the outer heights of rows 0 to n-1.
    if (row < 0) return int64_t(row) * (int64_t(rowHeight) + rowPaddingTop + rowPaddingBottom);
    return ContentHeight(row);
}

int32_t CMLTableWidget::RowAtY(int32_t y)
{
    // y is in view coordinates. With scroll 0 and outer heights 28 and 40, y 27 gives row 0, y 28
    // gives row 1, and y 68 gives rows.Count(), meaning below the last row. A y above the content
    // gives -1.
    if (y < -scrollPosition) return -1;
    int64_t top = -int64_t(scrollPosition);
    for (int32_t r = 0; r < rows.Count(); ++r) {
        top += GetRowOuterHeight(r);
        if (y < top) return r;
    }
    return rows.Count();
}

// ---- Rows ----

CTableRow* CMLTableWidget::MakeRow(int32_t index)
{
    CMLTableRow* row = new (std::nothrow) CMLTableRow();
    if (!row) return nullptr;
    // Odd rows take colour and even rows evenRowColour. contentHeight starts at rowHeight until
    // MeasureRows replaces it.
    row->background = (index & 1) ? colour : evenRowColour;
    row->contentHeight = rowHeight;
    if (row->SetCellCount(columns.Count()) != kResultSuccess) {
        delete row;
        return nullptr;
    }
    return row;
}

int32_t CMLTableWidget::AddRow(int32_t redraw)
{
    const int32_t index = rows.Count();
    if (int32_t rc = PlaceNewRow(index)) return rc;
    (void)MeasureRows(index, -1);
    return Notify(kMsgTableRowsChanged, redraw);
}

int32_t CMLTableWidget::InsertRow(int32_t row, int32_t redraw)
{
    if (row < 0 || row > rows.Count()) return kResultBadParameter;
    if (int32_t rc = PlaceNewRow(row)) return rc;
    (void)MeasureRows(row, -1);
    const int32_t top = RowTop(row), outer = GetRowOuterHeight(row);
    // The lines from the new row's top down are pushed down by its outer height, and the band this
    // opens is rendered.
    if (int32_t rc = ScrollBand(top, GetHeight() - top - outer, outer, 1, 0)) return rc;
    return Notify(kMsgTableRowsChanged, redraw);
}

int32_t CMLTableWidget::ShiftRowsBelow(int32_t row, int32_t oldOuter)
{
    const int32_t top = RowTop(row), outer = GetRowOuterHeight(row), view = GetHeight();
    // The lines the move exposes are rendered unless the row's own redraw covers them: a shrinking row
    // pulls rows from below the view into it, and a row that starts above the view pushes down lines
    // the cache never held.
    const int32_t render = outer < oldOuter || top < 0 ? 1 : 0;
    // The shift is outer - oldOuter and is negative for a shrinking row: top 100, old 40, new 28
    // and view 300 move the 160 lines from 140 up by 12.
    if (int64_t(top) + oldOuter < view || outer >= oldOuter)
        return ScrollBand(top + oldOuter, view - top - oldOuter, outer - oldOuter, render, 0);
    // The old row reached past the view: nothing to move, the rows below come into view.
    const gCRect below = gCRect{0, top + outer, GetWidth(), view} & WidgetArea();
    if (gRectIsEmpty(below)) return kResultSuccess;
    if (int32_t rc = RenderRange(&below)) return rc;
    InvalidateChildRect(&below, 0);
    return kResultSuccess;
}

int32_t CMLTableWidget::SetCellText(int32_t row, int32_t column, const gCString& text, int32_t flush)
{
    if (!IsRow(row) || !IsColumn(column) || columns[column].imageColumn) return kResultBadParameter;
    const int32_t oldOuter = GetRowOuterHeight(row);
    if (int32_t rc = StoreCellText(row, column, text)) return rc;
    (void)MeasureRows(row, -1);
    // A widget with no area stores and measures the text but has nothing to draw.
    if (GetWidth() < 1 || GetHeight() < 1) return kResultSuccess;
    if (int32_t rc = ShiftRowsBelow(row, oldOuter)) return rc;
    if (int32_t rc = RedrawRow(row, 0)) return rc;
    return Notify(kMsgTableRowsChanged, flush);
}

int32_t CMLTableWidget::SetRowContentHeight(int32_t row, int32_t height, int32_t flush)
{
    if (!IsRow(row)) return kResultBadParameter;
    const int32_t oldOuter = GetRowOuterHeight(row);
    MLRow(row)->contentHeight = height;
    // The last row has nothing below it to move. Otherwise the next row is redrawn as well, since
    // its top edge moved.
    if (row != rows.Count() - 1) {
        if (int32_t rc = ShiftRowsBelow(row, oldOuter)) return rc;
        if (int32_t rc = RedrawRow(row + 1, 0)) return rc;
    }
    if (int32_t rc = RedrawRow(row, 0)) return rc;
    return Notify(kMsgTableRowsChanged, flush);
}

int32_t CMLTableWidget::SetRowOuterHeight(int32_t row, int32_t height, int32_t)
{
    // Turns an outer height into a content height: 40 becomes 32 with the default padding.
    return SetRowContentHeight(row, height - rowPaddingBottom - rowPaddingTop, 1);
}

bool CMLTableWidget::SetRowColour(int32_t row, uint32_t CMLTableRow::*field, uint32_t colour, int32_t flush)
{
    if (!IsRow(row)) return false;
    MLRow(row)->*field = colour;
    // Only the band is invalidated. The row is not re-rendered into the cache here.
    const gCRect band = RowBand(row);
    InvalidateChildRect(&band, flush);
    return true;
}

// The text shows the colour when the row is next rendered (its text set again, for example).
int32_t CMLTableWidget::SetRowTextColour(int32_t row, uint32_t colour, int32_t flush)
{
    // The two setters report a missing row differently: generic failure here, bad parameter for
    // the background.
    return SetRowColour(row, &CMLTableRow::rowTextColour, colour, flush) ? kResultSuccess : kResultGenericFailure;
}

int32_t CMLTableWidget::SetRowBackground(int32_t row, uint32_t colour, int32_t flush)
{
    return SetRowColour(row, &CMLTableRow::background, colour, flush) ? kResultSuccess : kResultBadParameter;
}

uint32_t* CMLTableWidget::GetRowBackground(uint32_t* out, int32_t row) const
{
    const CMLTableRow* r = MLRow(row);
    *out = r ? r->background : 0;
    return out;
}

int32_t CMLTableWidget::MeasureRows(int32_t first, int32_t last)
{
    // A last of -1 means only first, and the range is clipped to the rows that exist. A row's
    // height is the larger of rowHeight and each text cell's wrapped height at its column width
    // less cellMargin. Image columns and empty cells do not count.
    if (last == -1) last = first;
    if (first < 0) first = 0;
    if (last >= rows.Count()) last = rows.Count() - 1;
    for (int32_t r = first; r <= last; ++r) {
        CMLTableRow* row = MLRow(r);
        int32_t height = rowHeight;
        for (int32_t k = 0; k < columns.Count(); ++k) {
            const auto* text = static_cast<const char16_t*>(row->cells[k]);
            if (columns[k].imageColumn || !text) continue;
            const int32_t h = textRenderer.GetTextHeight(gCString(text), GetColumnWidth(k) - cellMargin);
            if (h > height) height = h;
        }
        row->contentHeight = height;
    }
    return kResultSuccess;
}

// ---- Layout and settings ----

int32_t CMLTableWidget::SetRowHeight(int32_t height, int32_t redraw)
{
    if (height < 1) return kResultBadParameter;
    // The first visible row is taken before the change so that the view stays at that row's new
    // top, capped at the last scroll position. Content 1000 and view 300 cap it at 700, and a
    // negative result becomes 0.
    const int32_t first = RowAtY(0);
    rowHeight = height;
    if (rows.Count()) {
        (void)MeasureRows(0, rows.Count() - 1);
        const int64_t last = int64_t(ContentHeight(-1)) - GetHeight();
        int64_t position = ContentHeight(first);
        if (position > last) position = last;
        scrollPosition = position > 0 ? int32_t(position) : 0;
        if (int32_t rc = RenderView()) return rc;
        Redraw(0);
    }
    return Notify(kMsgTableRowsChanged, redraw);
}

int32_t CMLTableWidget::SetTextRenderer(const CTextRenderer* renderer, int32_t redraw)
{
    textRenderer.Assign(*renderer);
    // The same height is set again only to re-measure every row, since wrapping depends on the
    // renderer and on column widths.
    return SetRowHeight(rowHeight, redraw);
}

int32_t CMLTableWidget::SetColumnWidth(int32_t column, int32_t width, int32_t redraw)
{
    if (int32_t rc = CTableWidget::SetColumnWidth(column, width, 0)) return rc;
    return SetRowHeight(rowHeight, redraw);
}

int32_t CMLTableWidget::SetColumnImageFlag(int32_t column, int32_t flag, int32_t redraw)
{
    if (int32_t rc = CTableWidget::SetColumnImageFlag(column, flag, 0)) return rc;
    return SetRowHeight(rowHeight, redraw);
}

int32_t CMLTableWidget::Prepare()
{
    // The cache is sized before anything renders into it, and the view is re-rendered before both
    // notifications go out.
    if (int32_t rc = cache.SetSize(GetWidth(), GetHeight())) return rc;
    if (int32_t rc = ScrollRowIntoView(RowAtY(0), 0)) return rc;
    if (columns.Count() == 1) {
        if (int32_t rc = BuildColumnImages()) return rc;
        if (int32_t rc = SetRowHeight(rowHeight, 0)) return rc;
    }
    if (int32_t rc = RenderView()) return rc;
    if (int32_t rc = Notify(kMsgTableRowsChanged, 0)) return rc;
    return Notify(kMsgTableColumnsChanged, 0);
}

// ---- Scrolling ----

int32_t CMLTableWidget::ScrollToContentFraction(float fraction, int32_t flush)
{
    // Clamps to the range 0 to 1. A NaN fails both comparisons and becomes 0.
    fraction = fraction > 1.0f ? 1.0f : (fraction > 0.0f ? fraction : 0.0f);
    const int32_t content = ContentHeight(-1), view = GetHeight();
    if (content > view && fraction != 0.0f)
        return ScrollTo(int32_t(std::nearbyint(fraction * float(content - view))), flush);
    return ScrollTo(0, flush);
}

int32_t CMLTableWidget::GetScrollThumbSize(int32_t track)
{
    const int32_t content = ContentHeight(-1), view = GetHeight();
    // The thumb is proportional to the visible part: track 200, view 300 and content 1000 give 60.
    // The product is computed in 64 bits.
    return view < content ? int32_t(int64_t(track) * view / content) : track;
}

int32_t CMLTableWidget::GetScrollThumbPos(int32_t track, int32_t thumb)
{
    const int32_t content = ContentHeight(-1), view = GetHeight();
    // Continuing the example at scroll 350: (200 - 60) * 350 / 700 = 70.
    return view < content ? int32_t(int64_t(track - thumb) * scrollPosition / (content - view)) : 0;
}

// ---- Hover ----

void CMLTableWidget::SetHoverHighlight(int32_t on, int32_t flush)
{
    hoverHighlight = on;
    if (!on && IsRow(hoverRow)) {
        const gCRect band = RowBand(hoverRow);
        InvalidateChildRect(&band, flush);
    }
    // The hover row is cleared even when turning highlighting on, so the next heartbeat paints the
    // row under the pointer.
    hoverRow = kNoHoverRow;
}

int32_t CMLTableWidget::OnHeartbeat()
{
    if (!hoverHighlight) return kResultSuccess;
    const int32_t row = PointerRow();
    if (row == hoverRow) return kResultSuccess;
    // Both the old and new hover rows are invalidated, each only if it is a real row, and then
    // flushed once.
    for (const int32_t r : {hoverRow, row}) {
        if (!IsRow(r)) continue;
        const gCRect band = RowBand(r);
        InvalidateChildRect(&band, 0);
    }
    hoverRow = row;
    Flush();
    return kResultSuccess;
}

// ---- Rendering ----

int32_t CMLTableWidget::RenderCell(int32_t row, int32_t column, const gCRect* clip)
{
    if (!IsRow(row) || !IsColumn(column)) return kResultBadParameter;
    CMLTableRow* r = MLRow(row);
    const int32_t w = GetColumnWidth(column);
    const int32_t x0 = ColumnLeft(column), y0 = Clamp32(int64_t(RowTop(row)) + rowPaddingTop);
    // The cell starts below the top padding, and its height includes the bottom padding but not
    // the top.
    const int32_t tall = r->contentHeight + rowPaddingBottom;
    if (tall < 1) return kResultSuccess;
    const gCRect cell = gCRect{x0, y0, Clamp32(int64_t(x0) + w), Clamp32(int64_t(y0) + tall)} & *clip;
    if (gRectIsEmpty(cell)) return kResultSuccess;
    // Rows differ in height, so each cell renders into an image of its own.
    CImage content(w - cellMargin > 1 ? w - cellMargin : 1, tall, kImageHeap);
    if (!content.allocated) return kResultNoMemory;
    CTextRenderer* renderer = r->selected ? &selectedTextRenderer : &textRenderer;
    if (!columns[column].imageColumn) ConfigureRenderer(renderer, column, r->rowTextColour);
    bool shadow = false;
    if (int32_t rc = RenderContent(r, column, &content, renderer, &shadow)) return rc;
    if (shadow) return RenderShadowFromImage(column, &cell, x0, y0, &content);
    return PlaceContent(column, &content, nullptr, false, cell, clip, x0, y0);
}

int32_t CMLTableWidget::RenderShadowFromImage(int32_t column, const gCRect* area, int32_t cellX, int32_t cellY,
                                              CImage* content)
{
    const int32_t w = GetColumnWidth(column);
    CImage scratch(w > 1 ? w : 1, content->height, kImageHeap);
    if (!scratch.allocated) return kResultNoMemory;
    return CompositeShadow(column, content, &scratch, area, cellX, cellY);
}

int32_t CMLTableWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha)
{
    const int32_t view = GetHeight();
    // The rows are followed by their outer heights from the first line down.
    bool started = false;
    int32_t row = 0;
    int64_t left = 0; // lines of the row left, this one included
    return DrawLines(local, image, alpha, [&](int32_t line, const CTableDrawColours& c) {
        if (!started) {
            started = true;
            row = RowAtY(line);
            // Past the last row, left starts above the number of lines in the view, so it never
            // reaches 1: no grid line is drawn and no row advance happens below the rows.
            left = IsRow(row) ? int64_t(RowTop(row + 1)) - line : int64_t(view) + 1;
        }
        uint32_t background = c.odd; // past the last row: no banding
        if (IsRow(row)) {
            const CMLTableRow* r = MLRow(row);
            if (r->selected) background = c.selection;
            else if (hoverHighlight && row == hoverRow) background = c.hover;
            else background = ScaledColour(r->background, alpha);
            // The last line of each row takes the grid colour when grid lines are on.
            if (gridLines && left == 1) background = c.grid;
        }
        if (left == 1) {
            ++row;
            // After the last row, left is set to the full view height. Fewer lines than that
            // remain, so it again never reaches 1.
            left = IsRow(row) ? GetRowOuterHeight(row) : view;
        } else {
            --left;
        }
        return background;
    });
}
