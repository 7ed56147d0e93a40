/*
 * Implements the base table widget: a list of CTableRow records, a list of CTableColumn spans laid
 * out left to right, two text renderers, and colour, grid and shadow settings. Setters that change
 * how cells look call RenderView to render the view again, then Redraw or Flush to show it.
 * Structural changes report to the listener through Notify. Text cells are owned gAlloc blocks.
 * Image cells are deleted only when the image reports itself owned. Rows are made through the
 * virtual MakeRow, so a derived table can supply its own row type and sizes.
 */
#include "framework/widgets/tables/CTableWidget.h"

#include <new>

#include "framework/core/gAlloc.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {

void SetUpRenderer(CTextRenderer& r, uint32_t colour)
{
    r.SetFaceName(u"Helvetica");
    r.size = 12.0f;
    r.pixelSize = 0;
    r.bold = 0;
    r.italic = 0;
    r.underline = 0;
    r.colour = colour;
    r.justification = kJustifyLeft;
}

} // namespace

CTableWidget::CTableWidget()
{
    SetTypeCode(kTableWidgetTypeCode);
    (void)columns.Add(CTableColumn{});
    SetUpRenderer(textRenderer, defaultTextColour);
    SetUpRenderer(selectedTextRenderer, defaultTextColour);
    eventMask |= eWheelEvent;
}

CTableWidget::~CTableWidget()
{
    // With no listener, Notify returns at once, so nothing is reported while the rows are torn
    // down.
    listener = nullptr;
    // The rows go without rendering: the widget is leaving the tree.
    for (CTableRow* row : rows) DestroyRow(row);
    rows.Release();
    FreeColumnImages();
}

CTableWidget* CTableWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CTableWidget>(id, file, index);
}

CTableWidget* CTableWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CTableWidget>(name, file, index);
}

int32_t CTableWidget::ReadFromStream(gCStream* file) { return ReadBlockAs<CTableWidget>(file); }

// The coloured widget's chunks without glow and border: a table carries only these effects.
int32_t CTableWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder)
{
    if (code == gFourCC("glow") || code == gFourCC("brde")) return CWidget::ReadChunk(code, block, holder);
    return CCoWidget::ReadChunk(code, block, holder);
}

// ---- Notification ----

int32_t CTableWidget::Notify(uint32_t message, int64_t parameter)
{
    if (!listener) return kResultSuccess;
    // Command delivery passes the table as the sender value; otherwise the listener gets a message
    // marked kMessageCommand.
    if (listenerDelivery == kDeliverByCommand) return listener->OnCommand(message, gMessageValue(this), parameter);
    return listener->OnMessage(message, this, parameter, kMessageCommand);
}

// ---- Appearance ----

int32_t CTableWidget::SetTextColour(uint32_t colour, int32_t applyToCells, int32_t flush)
{
    // The default also seeds rows made later by MakeRow. Each existing row's textColour changes,
    // but its cell colours change only with applyToCells, and nothing is rendered again, only
    // flushed.
    defaultTextColour = colour;
    for (CTableRow* row : rows) {
        row->textColour = colour;
        if (applyToCells)
            for (uint32_t& c : row->cellColours) c = colour;
    }
    if (flush) Flush();
    return kResultSuccess;
}

void CTableWidget::SetEvenRowColour(uint32_t colour, int32_t redraw)
{
    evenRowColour = colour;
    Redraw(redraw);
}

uint32_t* CTableWidget::GetEvenRowColour(uint32_t* out) const
{
    *out = evenRowColour;
    return out;
}

void CTableWidget::SetSelectionColour(uint32_t colour, int32_t redraw)
{
    selectionColour = colour;
    Redraw(redraw);
}

uint32_t* CTableWidget::GetSelectionColour(uint32_t* out) const
{
    *out = selectionColour;
    return out;
}

namespace {

// Renderer settings change how every text cell looks: the view is rendered again.
int32_t AssignRenderer(CTableWidget* table, CTextRenderer& into, const CTextRenderer* from, int32_t redraw)
{
    into.Assign(*from);
    const int32_t rc = table->RenderView();
    table->Redraw(redraw);
    return rc;
}

} // namespace

int32_t CTableWidget::SetTextRenderer(const CTextRenderer* renderer, int32_t redraw)
{
    return AssignRenderer(this, textRenderer, renderer, redraw);
}

CTextRenderer* CTableWidget::GetTextRenderer(CTextRenderer* out) const
{
    out->Assign(textRenderer);
    return out;
}

int32_t CTableWidget::SetSelectedTextRenderer(const CTextRenderer* renderer, int32_t redraw)
{
    return AssignRenderer(this, selectedTextRenderer, renderer, redraw);
}

CTextRenderer* CTableWidget::GetSelectedTextRenderer(CTextRenderer* out) const
{
    out->Assign(selectedTextRenderer);
    return out;
}

int32_t CTableWidget::SetImageShadow(int32_t on)
{
    imageShadow = on;
    return RenderView();
}

int32_t CTableWidget::SetTextShadow(int32_t on)
{
    textShadow = on;
    return RenderView();
}

namespace {

// A shadow setting shows only where a shadow is drawn.
template <class T>
int32_t ChangeShadow(CTableWidget* table, T& field, T value, int32_t redraw)
{
    field = value;
    if (!table->imageShadow && !table->textShadow) {
        // With neither shadow on, the new value changes nothing visible, so the view is not
        // rendered again.
        if (redraw) table->Flush();
        return kResultSuccess;
    }
    const int32_t rc = table->RenderView();
    table->Redraw(redraw);
    return rc;
}

} // namespace

int32_t CTableWidget::SetShadowOffset(const gCPoint* offset, int32_t redraw)
{
    return ChangeShadow(this, shadowOffset, *offset, redraw);
}

gCPoint* CTableWidget::GetShadowOffset(gCPoint* out) const
{
    *out = shadowOffset;
    return out;
}

int32_t CTableWidget::SetShadowColour(uint32_t colour, int32_t redraw)
{
    return ChangeShadow(this, shadowColour, colour, redraw);
}

uint32_t* CTableWidget::GetShadowColour(uint32_t* out) const
{
    *out = shadowColour;
    return out;
}

int32_t CTableWidget::SetShadowOpacity(int32_t value, int32_t redraw)
{
    return ChangeShadow(this, shadowOpacity, value, redraw);
}

int32_t CTableWidget::SetShadowBlur(float radius, int32_t redraw)
{
    return ChangeShadow(this, shadowBlur, radius, redraw);
}

void CTableWidget::SetGridColour(uint32_t colour, int32_t flush)
{
    gridColour = colour;
    // Grid colour shows only while grid lines are drawn, so only then is a redraw queued.
    if (gridLines) Redraw(0);
    if (flush) Flush();
}

uint32_t* CTableWidget::GetGridColour(uint32_t* out) const
{
    *out = gridColour;
    return out;
}

void CTableWidget::SetGridLines(int32_t on, int32_t redraw)
{
    gridLines = on;
    Redraw(redraw);
}

int32_t CTableWidget::SetCellMargin(int32_t margin, int32_t redraw)
{
    // Negative margins clamp to 0. The column images are rebuilt before rendering, and a build
    // failure returns before the view is touched.
    cellMargin = margin > 0 ? margin : 0;
    if (int32_t rc = BuildColumnImages()) return rc;
    const int32_t rc = RenderView();
    Redraw(redraw);
    return rc;
}

int32_t CTableWidget::SetRowPaddingTop(int32_t value, int32_t redraw)
{
    rowPaddingTop = value;
    // Padding reuses SetRowHeight with the current height, so the scroll position, column images
    // and view are recomputed in one place.
    return SetRowHeight(rowHeight, redraw);
}

int32_t CTableWidget::SetRowPaddingBottom(int32_t value, int32_t redraw)
{
    rowPaddingBottom = value;
    return SetRowHeight(rowHeight, redraw);
}

// ---- Rows ----

CTableRow* CTableWidget::MakeRow(int32_t)
{
    CTableRow* row = new (std::nothrow) CTableRow();
    if (!row) return nullptr;
    // Must come before SetColumnCount, which copies textColour into every cell colour.
    row->textColour = defaultTextColour;
    if (row->SetColumnCount(columns.Count()) != kResultSuccess) {
        delete row;
        return nullptr;
    }
    return row;
}

int32_t CTableWidget::PlaceNewRow(int32_t index)
{
    CTableRow* row = MakeRow(index);
    if (!row) return kResultNoMemory;
    if (int32_t rc = rows.InsertAt(index, row)) {
        // A row that could not be inserted is destroyed here, so it never leaks.
        DestroyRow(row);
        return rc;
    }
    return kResultSuccess;
}

int32_t CTableWidget::AddRow(int32_t redraw)
{
    // Appending renders nothing; only the listener is told, with redraw passed as the message
    // parameter.
    if (int32_t rc = PlaceNewRow(rows.Count())) return rc;
    return Notify(kMsgTableRowsChanged, redraw);
}

int32_t CTableWidget::InsertRow(int32_t row, int32_t redraw)
{
    if (row < 0 || row > rows.Count()) return kResultBadParameter;
    if (int32_t rc = PlaceNewRow(row)) return rc;
    // The view is rendered again only when the new row lands in the visible range.
    if (IsRowVisible(row)) {
        if (int32_t rc = RenderView()) return rc;
        Redraw(redraw);
    }
    return Notify(kMsgTableRowsChanged, redraw);
}

int32_t CTableWidget::DeleteRow(int32_t row, int32_t redraw)
{
    if (!IsRow(row)) return kResultBadParameter;
    // Taken before removal, while the index still names this row.
    const int32_t wasVisible = IsRowVisible(row);
    DestroyRow(rows[row]);
    rows.RemoveAt(row);
    // Content height assumes every row is rowHeight tall. For example, 10 rows left of height 20
    // in a 150-high widget give content 200 and a last position of 50, so a scroll position of 60
    // moves to 50. When content fits the widget, the position is left alone.
    const int64_t content = int64_t(rows.Count()) * rowHeight;
    const int32_t visible = GetHeight();
    if (content > visible && scrollPosition > content - visible) {
        if (int32_t rc = ScrollTo(int32_t(content - visible), 0)) return rc;
    }
    if (wasVisible) {
        if (int32_t rc = RenderView()) return rc;
        Redraw(redraw);
    }
    return Notify(kMsgTableRowsChanged, redraw);
}

void CTableWidget::DeleteAllRows(int32_t redraw)
{
    for (CTableRow* row : rows) DestroyRow(row);
    rows.Release();
    scrollPosition = 0;
    // A render failure skips the redraw and both notifications; the scrolled notice is sent only
    // after the rows-changed one succeeded.
    if (RenderView() != kResultSuccess) return;
    Redraw(redraw);
    if (Notify(kMsgTableRowsChanged, redraw) == kResultSuccess) (void)Notify(kMsgTableScrolled, redraw);
}

void CTableWidget::ReleaseCell(CTableRow* row, int32_t column)
{
    // The slot is nulled before anything is freed, so the row never keeps a freed pointer; columns
    // past the row's own cell count are ignored.
    if (column < 0 || column >= row->cells.Count()) return;
    void* cell = row->cells[column];
    row->cells[column] = nullptr;
    if (!cell) return;
    // Text cells are gAlloc blocks. Image cells are deleted only when owned; shared images are
    // left to their holder.
    if (!columns[column].imageColumn) {
        gFree(cell);
        return;
    }
    CImage* image = static_cast<CImage*>(cell);
    if (image->GetShared() == kResourceOwned) delete image;
}

void CTableWidget::DestroyRow(CTableRow* row)
{
    if (!row) return;
    // Loops over the table's columns; ReleaseCell skips any index past this row's cell count.
    for (int32_t k = 0; k < columns.Count(); ++k) ReleaseCell(row, k);
    delete row;
}

int32_t CTableWidget::SetRowId(int32_t row, int32_t id)
{
    if (!IsRow(row)) return kResultBadParameter;
    rows[row]->id = id;
    return kResultSuccess;
}

int32_t CTableWidget::GetRowId(int32_t row) const { return IsRow(row) ? rows[row]->id : 0; }

int32_t CTableWidget::FindRowById(int32_t id) const
{
    // The first row with that id wins; -1 when none has it.
    for (int32_t r = 0; r < rows.Count(); ++r)
        if (rows[r]->id == id) return r;
    return -1;
}

CTableRow* CTableWidget::GetRow(int32_t row) const { return IsRow(row) ? rows[row] : nullptr; }

int32_t CTableWidget::SetRowTextColour(int32_t row, uint32_t colour, int32_t flush)
{
    // Unlike most row setters, a bad row gives the generic failure code.
    if (!IsRow(row)) return kResultGenericFailure;
    // Only the cell colours change, not the row's textColour; just that row's band is rendered and
    // invalidated.
    for (uint32_t& c : rows[row]->cellColours) c = colour;
    const gCRect band = RowBand(row);
    const int32_t rc = RenderRange(&band);
    InvalidateChildRect(&band, flush);
    if (flush) Flush();
    return rc;
}

int32_t CTableWidget::GetRowTextColour(int32_t row, uint32_t* out) const
{
    if (!IsRow(row)) return kResultGenericFailure;
    const CTableRow* r = rows[row];
    *out = r->cellColours.Count() ? r->cellColours[0] : 0;
    return kResultSuccess;
}

int32_t CTableWidget::SetRowHeight(int32_t height, int32_t redraw)
{
    // Heights below 1 are refused, which keeps rowHeight a non-zero divisor.
    if (height < 1) return kResultBadParameter;
    // Keeps the same top row using the old rowHeight: at height 20, position 45 is row 2, so a new
    // height of 30 gives 60. The result is then clamped to 0..rows*height minus the widget height,
    // ending at 0 when the rows do not fill the widget.
    scrollPosition = height * (scrollPosition / rowHeight);
    rowHeight = height;
    const int64_t last = int64_t(rows.Count()) * height - GetHeight();
    if (scrollPosition > last) scrollPosition = int32_t(last);
    if (scrollPosition < 0) scrollPosition = 0;
    if (int32_t rc = BuildColumnImages()) return rc;
    if (int32_t rc = RenderView()) return rc;
    Redraw(redraw);
    return Notify(kMsgTableRowsChanged, redraw);
}

// ---- Columns ----

int32_t CTableWidget::AddColumn(int32_t width, int32_t textColumn, int32_t redraw)
{
    // The new column starts at the right edge of the current last column.
    const CTableColumn& last = columns[columns.Count() - 1];
    CTableColumn column;
    column.left = last.left + last.width;
    column.width = width;
    // A non-zero textColumn makes a text column; zero makes an image column.
    column.imageColumn = textColumn ? 0 : 1;
    // Every row grows by one cell or, when memory runs out, every row that grew shrinks back.
    auto shrink = [this](int32_t grown) {
        for (int32_t r = 0; r < grown; ++r) {
            CTableRow* row = rows[r];
            (void)row->cells.SetCount(row->cells.Count() - 1);
            (void)row->cellData.SetCount(row->cellData.Count() - 1);
            (void)row->cellColours.SetCount(row->cellColours.Count() - 1);
        }
    };
    for (int32_t r = 0; r < rows.Count(); ++r) {
        // A failing row has already restored itself, so only rows 0..r-1 shrink.
        if (int32_t rc = rows[r]->AddColumn()) {
            shrink(r);
            return rc;
        }
    }
    // If the column list cannot grow, every row shrinks back so cell counts still match the
    // columns.
    if (int32_t rc = columns.Add(column)) {
        shrink(rows.Count());
        return rc;
    }
    // From here on, failures leave the column in place.
    if (int32_t rc = BuildColumnImages()) return rc;
    if (int32_t rc = RenderView()) return rc;
    Redraw(redraw);
    return Notify(kMsgTableColumnsChanged, 0);
}

int32_t CTableWidget::SetColumnWidth(int32_t column, int32_t width, int32_t redraw)
{
    if (!IsColumn(column)) return kResultBadParameter;
    columns[column].width = width;
    // Columns to the right are moved to stay contiguous. For example, widths 50, 80 and 40
    // starting at 0, with column 0 set to 60, give lefts 0, 60 and 140.
    for (int32_t k = column + 1; k < columns.Count(); ++k) columns[k].left = columns[k - 1].left + columns[k - 1].width;
    if (int32_t rc = BuildColumnImages()) return rc;
    if (int32_t rc = RenderView()) return rc;
    Redraw(redraw);
    return Notify(kMsgTableColumnsChanged, 0);
}

int32_t CTableWidget::GetColumnWidth(int32_t column) const
{
    if (!IsColumn(column)) return 0;
    // A lone column reports the widget's width whatever width is stored.
    return columns.Count() == 1 ? GetWidth() : columns[column].width;
}

int32_t CTableWidget::DrawnWidth(int32_t column) const
{
    // The widget width is used only for a lone column stored with width 0. The column index is not
    // checked, so callers pass a valid one.
    if (columns.Count() == 1 && columns[0].width == 0) return GetWidth();
    return columns[column].width;
}

int32_t CTableWidget::SetColumnImageFlag(int32_t column, int32_t flag, int32_t redraw)
{
    if (!IsColumn(column)) return kResultBadParameter;
    // Flags are compared as truth values, so 1 and 2 count alike; no change means just a flush.
    if ((flag != 0) == (columns[column].imageColumn != 0)) {
        if (redraw) Flush();
        return kResultSuccess;
    }
    // Existing cells hold the other kind of content, so they are released before the flag flips.
    for (CTableRow* row : rows) ReleaseCell(row, column);
    columns[column].imageColumn = flag;
    const int32_t rc = RenderView();
    Redraw(redraw);
    return rc;
}

int32_t CTableWidget::GetColumnImageFlag(int32_t column) const
{
    return IsColumn(column) ? columns[column].imageColumn : 0;
}

namespace {

// Stores a column setting that changes what cells show, then renders the view again.
int32_t ChangeColumn(CTableWidget* table, int32_t column, int32_t CTableColumn::*field, int32_t value,
                     int32_t redraw)
{
    if (column < 0 || column >= table->columns.Count()) return kResultBadParameter;
    table->columns[column].*field = value;
    const int32_t rc = table->RenderView();
    table->Redraw(redraw);
    return rc;
}

} // namespace

int32_t CTableWidget::SetColumnLeftFade(int32_t column, int32_t width, int32_t redraw)
{
    return ChangeColumn(this, column, &CTableColumn::leftFade, width, redraw);
}

int32_t CTableWidget::SetColumnRightFade(int32_t column, int32_t width, int32_t redraw)
{
    return ChangeColumn(this, column, &CTableColumn::rightFade, width, redraw);
}

int32_t CTableWidget::SetColumnJustification(int32_t column, int32_t justification, int32_t redraw)
{
    return ChangeColumn(this, column, &CTableColumn::justification, justification, redraw);
}

int32_t CTableWidget::GetColumnLeftFade(int32_t column) const { return IsColumn(column) ? columns[column].leftFade : 0; }

int32_t CTableWidget::GetColumnRightFade(int32_t column) const
{
    return IsColumn(column) ? columns[column].rightFade : 0;
}

int32_t CTableWidget::GetColumnJustification(int32_t column) const
{
    return IsColumn(column) ? columns[column].justification : 0;
}

int32_t CTableWidget::SetColumnTextOffset(int32_t column, float x, float y)
{
    if (!IsColumn(column)) return kResultBadParameter;
    columns[column].textOffsetX = x;
    columns[column].textOffsetY = y;
    // Stored without rendering; the offset shows at the next render.
    return kResultSuccess;
}

gCFPoint* CTableWidget::GetColumnTextOffset(gCFPoint* out, int32_t column) const
{
    *out = IsColumn(column) ? gCFPoint{columns[column].textOffsetX, columns[column].textOffsetY} : gCFPoint{};
    return out;
}

int32_t CTableWidget::ColumnLeft(int32_t column) const { return IsColumn(column) ? columns[column].left : 0; }

int32_t CTableWidget::ColumnAtX(int32_t x) const
{
    if (x < 0) return -1;
    for (int32_t k = 0; k < columns.Count(); ++k) {
        // Left is widened to 64 bits so left plus width cannot overflow; the first column whose
        // span holds x wins.
        const int64_t left = columns[k].left;
        if (x >= left && x < left + DrawnWidth(k)) return k;
    }
    return -1;
}

// ---- Cells ----

int32_t CTableWidget::StoreCellText(int32_t row, int32_t column, const gCString& text)
{
    // The old content is released first, so on allocation failure the cell is left null.
    ReleaseCell(rows[row], column);
    // Room for the terminator: a 5-character text takes 6 char16_t, which is 12 bytes.
    const int32_t length = text.Length() > 0 ? text.Length() : 0;
    auto* block = static_cast<char16_t*>(gAlloc(size_t(length + 1) * sizeof(char16_t)));
    if (!block) return kResultNoMemory;
    for (int32_t i = 0; i < length; ++i) block[i] = text.At(i);
    block[length] = u'\0';
    rows[row]->cells[column] = block;
    return kResultSuccess;
}

int32_t CTableWidget::SetCellText(int32_t row, int32_t column, const gCString& text, int32_t flush)
{
    // Text is refused for image columns, since their cells are read as CImage pointers.
    if (!IsRow(row) || !IsColumn(column) || columns[column].imageColumn) return kResultBadParameter;
    if (int32_t rc = StoreCellText(row, column, text)) return rc;
    return RedrawCell(row, column, flush);
}

const char16_t* CTableWidget::GetCellText(int32_t row, int32_t column) const
{
    if (!IsRow(row) || !IsColumn(column) || columns[column].imageColumn) return nullptr;
    return static_cast<const char16_t*>(rows[row]->cells[column]);
}

int32_t CTableWidget::SetCellImage(int32_t row, int32_t column, CImage* image, int32_t flush)
{
    if (!IsRow(row) || !IsColumn(column) || !columns[column].imageColumn) return kResultBadParameter;
    // Setting the same image again does not release it.
    if (rows[row]->cells[column] != image) ReleaseCell(rows[row], column);
    rows[row]->cells[column] = image;
    return RedrawCell(row, column, flush);
}

CImage* CTableWidget::GetCellImage(int32_t row, int32_t column) const
{
    if (!IsRow(row) || !IsColumn(column) || !columns[column].imageColumn) return nullptr;
    return static_cast<CImage*>(rows[row]->cells[column]);
}

int32_t CTableWidget::SetCellData(int32_t row, int32_t column, int64_t value)
{
    // Bounded by the row's own cellData count, so rows keeping no cell data reject every column.
    if (!IsRow(row) || column < 0 || column >= rows[row]->cellData.Count()) return kResultBadParameter;
    rows[row]->cellData[column] = value;
    return kResultSuccess;
}

int64_t CTableWidget::GetCellData(int32_t row, int32_t column) const
{
    if (!IsRow(row) || column < 0 || column >= rows[row]->cellData.Count()) return 0;
    return rows[row]->cellData[column];
}

// ---- Selection ----

namespace {

// Deselects every selected row but keep, redrawing each; the first error stops.
int32_t DeselectOthers(CTableWidget* table, int32_t keep)
{
    for (int32_t r = 0; r < table->rows.Count(); ++r) {
        if (r == keep || !table->rows[r]->selected) continue;
        table->rows[r]->selected = 0;
        if (int32_t rc = table->RedrawRow(r, 0)) return rc;
    }
    return kResultSuccess;
}

} // namespace

int32_t CTableWidget::SelectRow(int32_t row, int32_t flush)
{
    if (!IsRow(row)) return kResultBadParameter;
    // In single-select mode, every other selected row is cleared and redrawn first.
    if (!multiSelect)
        if (int32_t rc = DeselectOthers(this, row)) return rc;
    rows[row]->selected = 1;
    return RedrawRow(row, flush);
}

int32_t CTableWidget::SelectOnlyRow(int32_t row, int32_t flush)
{
    if (!IsRow(row)) return kResultBadParameter;
    if (int32_t rc = DeselectOthers(this, row)) return rc;
    rows[row]->selected = 1;
    return RedrawRow(row, flush);
}

int32_t CTableWidget::DeselectRow(int32_t row, int32_t flush)
{
    if (!IsRow(row)) return kResultBadParameter;
    rows[row]->selected = 0;
    return RedrawRow(row, flush);
}

int32_t CTableWidget::SetAllSelected(int32_t select, int32_t flush)
{
    for (int32_t r = 0; r < rows.Count(); ++r) {
        int32_t rc = kResultSuccess;
        if (select && !rows[r]->selected) rc = SelectRow(r, 0);
        else if (!select && rows[r]->selected) rc = DeselectRow(r, 0);
        if (rc) return rc;
    }
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CTableWidget::GetSelectedCount() const
{
    int32_t n = 0;
    for (const CTableRow* row : rows) n += row->selected ? 1 : 0;
    return n;
}

int32_t CTableWidget::NextSelectedRow(int32_t from) const
{
    // A negative start is treated as 0.
    for (int32_t r = from > 0 ? from : 0; r < rows.Count(); ++r)
        if (rows[r]->selected) return r;
    return -1;
}

int32_t CTableWidget::SetMultiSelect(int32_t on, int32_t flush)
{
    const int32_t was = multiSelect;
    multiSelect = on;
    const int32_t first = NextSelectedRow(0);
    // Turning multi-select off keeps only the first selected row.
    if (was && !on && first >= 0) return SelectOnlyRow(first, flush);
    if (flush) Flush();
    return kResultSuccess;
}

// ---- Clicks ----

int32_t CTableWidget::OnLButtonDown(CWidget** handledBy, const gCPoint* local)
{
    *handledBy = this;
    // ColumnAtX gives -1 left of or beyond every column; the listener sees the hit before any
    // selection change.
    CTableCellHit hit{ColumnAtX(local->x), RowAtY(local->y)};
    const int32_t r = Notify(kMsgTableClickBegins, gMessageValue(&hit));
    // A listener answering kResultHandled cancels the default handling; any other non-zero result
    // is passed back.
    if (r == kResultHandled) return kResultSuccess;
    if (r != kResultSuccess) return r;
    // A click outside the cells clears and flushes the selection.
    if (!IsColumn(hit.column) || !IsRow(hit.row)) {
        (void)SetAllSelected(0, 1);
        return Notify(kMsgTableSelectionClicked, 0);
    }
    if (selectable) {
        CAppBase* app = CAppBase::Get();
        int32_t rc = kResultSuccess;
        // Control-click toggles the row in multi-select mode. Without multi-select, it selects the
        // row like a plain click, which also clears the others.
        if (app && app->IsControlDown()) {
            if (multiSelect) {
                rows[hit.row]->selected = rows[hit.row]->selected ? 0 : 1;
                rc = RedrawRow(hit.row, 1);
            } else {
                rc = SelectRow(hit.row, 1);
            }
        } else {
            rc = SelectOnlyRow(hit.row, 1);
        }
        if (rc) return rc;
        // A non-zero result from the selection notice stops before the cell-clicked notice.
        if (int32_t n = Notify(kMsgTableSelectionClicked, 0)) return n;
    }
    return Notify(kMsgTableCellClicked, gMessageValue(&hit));
}
