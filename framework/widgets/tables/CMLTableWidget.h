#pragma once
// CMLTableWidget: the table widget with rows of their own heights. Text cells word-wrap to their
// column's width, every row is as tall as its tallest cell (at least the row height) plus the row
// paddings, and every row carries its own background and text colour. A change of one row's text
// measures that row only and moves the rows below it in the cache instead of rendering them again.
#include <cstdint>

#include "framework/widgets/tables/CTableWidget.h"

constexpr uint32_t kMLTableWidgetTypeCode = gFourCC("mltb");

class CMLTableWidget : public CTableWidget {
public:
    CMLTableWidget();
    ~CMLTableWidget() override;

    static CMLTableWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CMLTableWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    // ---- Replaced operations ----
    [[nodiscard]] int32_t OnHeartbeat() override;
    uint32_t GetTypeCode() const override { return kMLTableWidgetTypeCode; }
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t SetTextRenderer(const CTextRenderer* renderer, int32_t redraw) override;
    [[nodiscard]] int32_t SetRowTextColour(int32_t row, uint32_t colour, int32_t flush) override;
    [[nodiscard]] int32_t SetRowHeight(int32_t height, int32_t redraw) override;
    [[nodiscard]] int32_t AddRow(int32_t redraw) override;
    [[nodiscard]] int32_t InsertRow(int32_t row, int32_t redraw) override;
    int32_t RowAtY(int32_t y) override;
    [[nodiscard]] int32_t SetCellText(int32_t row, int32_t column, const gCString& text, int32_t flush) override;
    [[nodiscard]] int32_t SetColumnWidth(int32_t column, int32_t width, int32_t redraw) override;
    [[nodiscard]] int32_t SetColumnImageFlag(int32_t column, int32_t flag, int32_t redraw) override;
    void SetHoverHighlight(int32_t on, int32_t flush) override;
    [[nodiscard]] int32_t RenderCell(int32_t row, int32_t column, const gCRect* clip) override;

    // ---- Its own operations ----
    [[nodiscard]] virtual int32_t SetRowContentHeight(int32_t row, int32_t height, int32_t flush);
    [[nodiscard]] virtual int32_t SetRowOuterHeight(int32_t row, int32_t height, int32_t flush);
    virtual int32_t GetRowContentHeight(int32_t row) const;
    virtual int32_t GetRowOuterHeight(int32_t row) const;
    virtual uint32_t* GetRowBackground(uint32_t* out, int32_t row) const;
    [[nodiscard]] virtual int32_t SetRowBackground(int32_t row, uint32_t colour, int32_t flush);
    // Measures the rows first..last (last -1: first only) with the text renderer.
    virtual int32_t MeasureRows(int32_t first, int32_t last);
    // The outer heights of the first count rows (a count outside 0..rows: all of them).
    virtual int32_t ContentHeight(int32_t count) const;
    [[nodiscard]] virtual int32_t ScrollToContentFraction(float fraction, int32_t flush);
    [[nodiscard]] virtual int32_t RenderShadowFromImage(int32_t column, const gCRect* area, int32_t cellX,
                                                        int32_t cellY, CImage* content);
    // The thumb of an owner's scroll bar with a track of that length.
    int32_t GetScrollThumbSize(int32_t track);
    int32_t GetScrollThumbPos(int32_t track, int32_t thumb);

protected:
    int64_t RowContentTop(int32_t row) override;
    int32_t RowSpan(int32_t row) override { return GetRowOuterHeight(row); }
    int32_t ScrollableHeight() override { return ContentHeight(-1); }
    CTableRow* MakeRow(int32_t index) override;

private:
    // Stores a row colour and invalidates the row's band; false for a row outside the table.
    bool SetRowColour(int32_t row, uint32_t CMLTableRow::*field, uint32_t colour, int32_t flush);
    CMLTableRow* MLRow(int32_t row) const { return IsRow(row) ? static_cast<CMLTableRow*>(rows[row]) : nullptr; }
    // Moves what lies below a row whose outer height changed (oldOuter before) and fills the lines that
    // move exposes.
    [[nodiscard]] int32_t ShiftRowsBelow(int32_t row, int32_t oldOuter);
};
