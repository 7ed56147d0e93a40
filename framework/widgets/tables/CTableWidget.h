#pragma once
// CTableWidget: the toolkit's list and table control. A vertical list of rows divided into columns,
// each column holding texts or images. Cell contents are rendered into a cache image the size of the
// widget (texts, images, fades and drop shadows on a transparent ground) only when something changes;
// drawing paints the row backgrounds (banding, selection, hover, grid lines) and composites the cache
// over them. Rows scroll vertically by pixels; the table draws no scroll bar but tells its listener
// what changed (gTableMessages.h) so that an owner can drive one.
//
// The operations are spread over files by concern: rows, columns, cells, selection, clicks and
// settings (CTableWidget.cpp), the cache and drawing (CTableWidgetRender.cpp), scrolling, the wheel
// and hover tracking (CTableWidgetScroll.cpp).
//
// Index arguments are checked: an operation given a row or column outside the table changes nothing
// and returns 6 (getters answer 0 or null).
#include <cstdint>
#include <functional>

#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/tables/CTableRow.h"
#include "framework/widgets/tables/gTableMessages.h"
#include "framework/widgets/text/CTextRenderer.h"

class gCCmdTarget;

constexpr uint32_t kTableWidgetTypeCode = gFourCC("tbwg");
// The hover row when the pointer is over no row.
constexpr int32_t kNoHoverRow = -1000000;

// How notifications reach the listener.
enum eTableDelivery : int32_t {
    kDeliverByCommand = 0, // gCCmdTarget::OnCommand (message, the table, parameter)
    kDeliverByMessage = 1, // gCCmdTarget::OnMessage (message, the table, parameter, command)
};

// The colours of one drawing, scaled by its alpha.
struct CTableDrawColours {
    uint32_t odd = 0;
    uint32_t even = 0;
    uint32_t selection = 0;
    uint32_t hover = 0;
    uint32_t grid = 0;
};

struct CTableColumn {
    int32_t width = 0; // 0 on the only column: the widget's width
    int32_t justification = kJustifyLeft; // 0 left, 1 right, 2 centre
    int32_t imageColumn = 0;
    int32_t left = 0;
    int32_t leftFade = 0;
    int32_t rightFade = 0;
    float textOffsetX = 0.0f;
    float textOffsetY = 0.0f;
};

class CTableWidget : public CCoWidget {
public:
    CTableWidget();
    ~CTableWidget() override;

    static CTableWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CTableWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    // ---- Overrides of CWidget ----
    [[nodiscard]] int32_t OnHeartbeat() override;
    [[nodiscard]] int32_t OnLButtonDown(CWidget** handledBy, const gCPoint* local) override;
    [[nodiscard]] int32_t OnMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* local) override;
    uint32_t GetTypeCode() const override { return kTableWidgetTypeCode; }
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;
    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // ---- Appearance ----
    virtual int32_t SetTextColour(uint32_t colour, int32_t applyToCells, int32_t flush);
    virtual void SetEvenRowColour(uint32_t colour, int32_t redraw);
    virtual uint32_t* GetEvenRowColour(uint32_t* out) const;
    virtual void SetSelectionColour(uint32_t colour, int32_t redraw);
    virtual uint32_t* GetSelectionColour(uint32_t* out) const;
    virtual int32_t GetWheelStep() const { return wheelStep; }
    virtual void SetWheelStep(int32_t rows) { wheelStep = rows; }
    virtual int32_t GetScrollPosition() const { return scrollPosition; }
    [[nodiscard]] virtual int32_t SetTextRenderer(const CTextRenderer* renderer, int32_t redraw);
    virtual CTextRenderer* GetTextRenderer(CTextRenderer* out) const;
    [[nodiscard]] virtual int32_t SetSelectedTextRenderer(const CTextRenderer* renderer, int32_t redraw);
    virtual CTextRenderer* GetSelectedTextRenderer(CTextRenderer* out) const;
    [[nodiscard]] virtual int32_t SetImageShadow(int32_t on);
    virtual int32_t GetImageShadow() const { return imageShadow; }
    [[nodiscard]] virtual int32_t SetTextShadow(int32_t on);
    virtual int32_t GetTextShadow() const { return textShadow; }
    [[nodiscard]] virtual int32_t SetShadowOffset(const gCPoint* offset, int32_t redraw);
    virtual gCPoint* GetShadowOffset(gCPoint* out) const;
    [[nodiscard]] virtual int32_t SetShadowColour(uint32_t colour, int32_t redraw);
    virtual uint32_t* GetShadowColour(uint32_t* out) const;
    [[nodiscard]] virtual int32_t SetShadowOpacity(int32_t value, int32_t redraw);
    virtual int32_t GetShadowOpacity() const { return shadowOpacity; }
    [[nodiscard]] virtual int32_t SetShadowBlur(float radius, int32_t redraw);
    virtual float GetShadowBlur() const { return shadowBlur; }
    virtual void SetGridColour(uint32_t colour, int32_t flush);
    virtual uint32_t* GetGridColour(uint32_t* out) const;
    virtual void SetGridLines(int32_t on, int32_t redraw);
    virtual int32_t GetGridLines() const { return gridLines; }
    [[nodiscard]] virtual int32_t SetCellMargin(int32_t margin, int32_t redraw);
    virtual int32_t GetCellMargin() const { return cellMargin; }
    [[nodiscard]] virtual int32_t SetRowPaddingTop(int32_t value, int32_t redraw);
    [[nodiscard]] virtual int32_t SetRowPaddingBottom(int32_t value, int32_t redraw);
    virtual int32_t GetRowPaddingTop() const { return rowPaddingTop; }
    virtual int32_t GetRowPaddingBottom() const { return rowPaddingBottom; }

    // ---- Rows ----
    // 1 for a row outside the table (these two keep the code their callers know).
    [[nodiscard]] virtual int32_t SetRowTextColour(int32_t row, uint32_t colour, int32_t flush);
    [[nodiscard]] virtual int32_t GetRowTextColour(int32_t row, uint32_t* out) const;
    // 6 for a height below 1 (every row computation divides by it).
    [[nodiscard]] virtual int32_t SetRowHeight(int32_t height, int32_t redraw);
    virtual int32_t GetRowHeight() const { return rowHeight; }
    virtual int32_t GetRowCount() const { return rows.Count(); }
    [[nodiscard]] virtual int32_t AddRow(int32_t redraw);
    [[nodiscard]] virtual int32_t InsertRow(int32_t row, int32_t redraw);
    [[nodiscard]] virtual int32_t DeleteRow(int32_t row, int32_t redraw);
    virtual void DeleteAllRows(int32_t redraw);
    virtual void DestroyRow(CTableRow* row);
    [[nodiscard]] virtual int32_t SetRowId(int32_t row, int32_t id);
    virtual int32_t GetRowId(int32_t row) const;
    virtual int32_t FindRowById(int32_t id) const;
    virtual CTableRow* GetRow(int32_t row) const;

    // ---- Row geometry (view coordinates) ----
    virtual int32_t IsRowVisible(int32_t row);
    [[nodiscard]] virtual int32_t ScrollRowIntoView(int32_t row, int32_t flush);
    virtual int32_t RowTop(int32_t row);
    virtual int32_t RowBottom(int32_t row);
    virtual int32_t RowAtY(int32_t y);

    // ---- Columns ----
    virtual int32_t GetColumnCount() const { return columns.Count(); }
    [[nodiscard]] virtual int32_t AddColumn(int32_t width, int32_t textColumn, int32_t redraw);
    [[nodiscard]] virtual int32_t SetColumnWidth(int32_t column, int32_t width, int32_t redraw);
    virtual int32_t GetColumnWidth(int32_t column) const;
    [[nodiscard]] virtual int32_t SetColumnImageFlag(int32_t column, int32_t flag, int32_t redraw);
    virtual int32_t GetColumnImageFlag(int32_t column) const;
    [[nodiscard]] virtual int32_t SetColumnLeftFade(int32_t column, int32_t width, int32_t redraw);
    [[nodiscard]] virtual int32_t SetColumnRightFade(int32_t column, int32_t width, int32_t redraw);
    virtual int32_t GetColumnLeftFade(int32_t column) const;
    virtual int32_t GetColumnRightFade(int32_t column) const;
    virtual int32_t ColumnAtX(int32_t x) const;
    virtual int32_t ColumnLeft(int32_t column) const;
    [[nodiscard]] virtual int32_t SetColumnJustification(int32_t column, int32_t justification, int32_t redraw);
    virtual int32_t GetColumnJustification(int32_t column) const;
    [[nodiscard]] virtual int32_t SetColumnTextOffset(int32_t column, float x, float y);
    virtual gCFPoint* GetColumnTextOffset(gCFPoint* out, int32_t column) const;

    // ---- Cells ----
    [[nodiscard]] virtual int32_t SetCellText(int32_t row, int32_t column, const gCString& text, int32_t flush);
    virtual const char16_t* GetCellText(int32_t row, int32_t column) const;
    // The table owns the image from then on, unless a resource pool holds it.
    [[nodiscard]] virtual int32_t SetCellImage(int32_t row, int32_t column, CImage* image, int32_t flush);
    virtual CImage* GetCellImage(int32_t row, int32_t column) const;
    [[nodiscard]] virtual int32_t SetCellData(int32_t row, int32_t column, int64_t value);
    virtual int64_t GetCellData(int32_t row, int32_t column) const;
    [[nodiscard]] virtual int32_t RedrawRow(int32_t row, int32_t flush);
    [[nodiscard]] virtual int32_t RedrawCell(int32_t row, int32_t column, int32_t flush);

    // ---- Scrolling ----
    [[nodiscard]] virtual int32_t ScrollToFraction(float fraction, int32_t rowCount, int32_t flush);
    [[nodiscard]] virtual int32_t ScrollToThumb(int32_t track, int32_t thumb, const gCPoint* point, int32_t flush);
    [[nodiscard]] virtual int32_t ScrollTo(int32_t position, int32_t flush);
    [[nodiscard]] virtual int32_t ScrollUpPixel(int32_t flush);
    [[nodiscard]] virtual int32_t ScrollDownPixel(int32_t flush);
    [[nodiscard]] virtual int32_t ScrollUpRow(int32_t flush);
    [[nodiscard]] virtual int32_t ScrollDownRow(int32_t flush);
    [[nodiscard]] virtual int32_t ScrollUpPage(int32_t flush);
    [[nodiscard]] virtual int32_t ScrollDownPage(int32_t flush);
    [[nodiscard]] virtual int32_t ScrollToTop(int32_t ignored);
    [[nodiscard]] virtual int32_t ScrollToBottom(int32_t ignored);
    virtual float GetScrollRatio(int32_t rowCount);
    virtual float GetVisibleRatio(int32_t rowCount);
    // The thumb of an owner's scroll bar with a track of that length.
    int32_t GetScrollThumbSize(int32_t track);
    int32_t GetScrollThumbPos(int32_t track, int32_t thumb);

    // ---- Selection ----
    [[nodiscard]] virtual int32_t SelectRow(int32_t row, int32_t flush);
    [[nodiscard]] virtual int32_t SelectOnlyRow(int32_t row, int32_t flush);
    [[nodiscard]] virtual int32_t DeselectRow(int32_t row, int32_t flush);
    [[nodiscard]] virtual int32_t SetAllSelected(int32_t select, int32_t flush);
    virtual int32_t GetSelectedCount() const;
    virtual int32_t NextSelectedRow(int32_t from) const;
    virtual void SetSelectable(int32_t on) { selectable = on; }
    virtual int32_t IsSelectable() const { return selectable; }
    [[nodiscard]] virtual int32_t SetMultiSelect(int32_t on, int32_t flush);
    virtual int32_t IsMultiSelect() const { return multiSelect; }

    // ---- Hover ----
    virtual int32_t GetHoverHighlight() const { return hoverHighlight; }
    virtual void SetHoverHighlight(int32_t on, int32_t flush);
    virtual uint32_t* GetHoverColour(uint32_t* out) const;
    virtual void SetHoverColour(uint32_t colour, int32_t flush);

    // ---- Wheel, notification, rendering ----
    // The wheel scrolls the table unless the root's rollover widget is another widget that takes
    // the focus (the wheel is then that widget's).
    [[nodiscard]] virtual int32_t ScrollByWheel(CWidget** handledBy, int32_t delta, const gCPoint* point);
    // 0 without a listener, else the listener's answer.
    [[nodiscard]] virtual int32_t Notify(uint32_t message, int64_t parameter);
    [[nodiscard]] virtual int32_t RenderRange(const gCRect* rect);
    // RenderRange over the whole widget: the view rendered again.
    [[nodiscard]] int32_t RenderView();
    virtual void FreeColumnImages();
    [[nodiscard]] virtual int32_t BuildColumnImages();
    [[nodiscard]] virtual int32_t RenderCell(int32_t row, int32_t column, const gCRect* clip);
    // Moves the cache lines [top, top + height) by delta and renders (render set) or clears the lines
    // it exposes, then invalidates what changed.
    [[nodiscard]] virtual int32_t ScrollBand(int32_t top, int32_t height, int32_t delta, int32_t render,
                                             int32_t flush);
    [[nodiscard]] virtual int32_t RenderCellShadow(int32_t column, const gCRect* area, int32_t cellX, int32_t cellY);

    // ---- Fields ----
    eTableDelivery listenerDelivery = kDeliverByCommand;
    int32_t rowHeight = 16;
    gCArray<CTableColumn> columns;
    gCArray<CTableRow*> rows;
    int32_t cellMargin = 8;
    uint32_t evenRowColour = 0xFFFFFFFFu;
    uint32_t selectionColour = 0xA0FFFFFFu;
    CTextRenderer textRenderer;
    CTextRenderer selectedTextRenderer;
    uint32_t defaultTextColour = 0xFF000000u;
    CImage cache{kImageHeap};
    gCArray<CImage*> columnContentImages;
    gCArray<CImage*> columnCellImages;
    int32_t scrollPosition = 0;
    gCCmdTarget* listener = nullptr; // not owned
    int32_t imageShadow = 1;
    int32_t textShadow = 1;
    int32_t shadowOpacity = 255;
    gCPoint shadowOffset{1, 1};
    uint32_t shadowColour = 0x80000000u;
    float shadowBlur = 1.5f;
    int32_t selectable = 1;
    int32_t multiSelect = 1;
    int32_t hoverHighlight = 0;
    int32_t hoverRow = kNoHoverRow;
    uint32_t hoverColour = 0x83FFFFFFu;
    int32_t rowPaddingTop = 0;
    int32_t rowPaddingBottom = 0;
    int32_t wheelStep = 4;
    uint32_t gridColour = 0x80808080u;
    int32_t gridLines = 1;

protected:
    bool IsRow(int32_t row) const { return row >= 0 && row < rows.Count(); }
    bool IsColumn(int32_t column) const { return column >= 0 && column < columns.Count(); }
    // Content line of a row's top and the lines it takes (the multi-line table: outer heights).
    virtual int64_t RowContentTop(int32_t row);
    virtual int32_t RowSpan(int32_t row);
    // The height scrolling works with: rows x row height (the multi-line table: all outer heights).
    virtual int32_t ScrollableHeight();
    // A new row record with the table's text colour and one cell per column; null when memory runs out.
    virtual CTableRow* MakeRow(int32_t index);
    // The row's band {0, RowTop, W, RowTop + span} clipped to the widget.
    gCRect RowBand(int32_t row);
    gCRect WidgetArea() const { return {0, 0, GetWidth(), GetHeight()}; }
    // Stores a copy of the text in a text cell (the cell is left empty when memory runs out).
    [[nodiscard]] int32_t StoreCellText(int32_t row, int32_t column, const gCString& text);
    // Releases what a cell owns (a text block, an image no pool holds) and clears it.
    void ReleaseCell(CTableRow* row, int32_t column);
    // Inserts a made row at index; 5 (nothing inserted) when memory runs out.
    [[nodiscard]] int32_t PlaceNewRow(int32_t index);
    // A column's drawn width: its stored width, or the widget's for a lone column of width 0.
    int32_t DrawnWidth(int32_t column) const;
    // Where the content image sits in a cell: the margin, 0 or half the margin by justification.
    int32_t ContentOffset(int32_t column) const;
    // Renders a cell's content into content (cleared first) with the given renderer settings;
    // *wantsShadow tells whether the cell is shadowed.
    [[nodiscard]] int32_t RenderContent(CTableRow* row, int32_t column, CImage* content, CTextRenderer* renderer,
                                        bool* wantsShadow);
    // Puts content (or content with its shadow, scratch: the shadow buffer) into the cache within clip.
    [[nodiscard]] int32_t PlaceContent(int32_t column, CImage* content, CImage* scratch, bool shadow,
                                       const gCRect& cell, const gCRect* clip, int32_t x0, int32_t y0);
    [[nodiscard]] int32_t CompositeShadow(int32_t column, CImage* content, CImage* scratch, const gCRect* area,
                                          int32_t x0, int32_t y0);
    // Gives a text renderer the column's justification, the colour and the light flag it implies.
    void ConfigureRenderer(CTextRenderer* renderer, int32_t column, uint32_t colour);
    // The drawing of both tables: every line of local gets the background the function gives for its
    // view line (called from the top line down) with the cache composited over it.
    [[nodiscard]] int32_t DrawLines(const gCRect* local, CImageBase* image, int32_t alpha,
                                    const std::function<uint32_t(int32_t, const CTableDrawColours&)>& background);
    // Composites one line of cached content s (scaled by alpha) over background c into the target.
    static void DrawLine(uint32_t* target, const uint32_t* cached, int32_t count, uint32_t c, int32_t alpha);
    // The row under the pointer while the table is the root's rollover widget, else none.
    int32_t PointerRow();
    // The root's current rollover widget, or null.
    CWidget* CurrentRolloverWidget();
    void InvalidateRowBand(int32_t row, int32_t flush);
};
