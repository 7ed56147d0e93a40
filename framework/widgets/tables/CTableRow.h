#pragma once
// CTableRow: one row record of a table widget: its id, selection flag, one cell, cell colour and cell
// datum per column, and blocks the owner attaches. The table owns what the cells point at; the row
// owns its attachments. CMLTableRow adds the multi-line table's row height and colours.
#include <cstdint>

#include "framework/core/gCArray.h"

class CTableRow {
public:
    CTableRow();
    virtual ~CTableRow();
    CTableRow(const CTableRow&) = delete;
    CTableRow& operator=(const CTableRow&) = delete;

    // Every cell null, every datum 0, every colour the row's text colour; 5 when memory runs out.
    [[nodiscard]] int32_t SetColumnCount(int32_t count);
    // Only the cells (the multi-line rows keep no cell colours or data); 5 when memory runs out.
    [[nodiscard]] int32_t SetCellCount(int32_t count);
    // One more cell, datum and colour; 5 (and the arrays as they were) when memory runs out.
    [[nodiscard]] int32_t AddColumn();
    // Stores an attachment at index 0..count (count appends). The row owns it from then on: a block
    // it replaces is freed. 6 for an index outside that range, 5 when the list cannot grow.
    [[nodiscard]] int32_t SetItemAt(int32_t index, void* value);
    void* GetItemAt(int32_t index) const { return attachments.GetAt(index); }
    int32_t GetItemCount() const { return attachments.Count(); }

    int32_t id = 0;
    int32_t selected = 0;
    gCArray<void*> cells;          // text column: owned UTF-16 block or null; image column: CImage* or null
    gCArray<uint32_t> cellColours; // text colour of each cell
    gCArray<int64_t> cellData;     // the owner's value of each cell (may carry a pointer)
    gCArray<void*> attachments;    // blocks from the allocation hooks, freed with the row
    uint32_t textColour = 0xFF000000u;
};

class CMLTableRow : public CTableRow {
public:
    int32_t contentHeight = 0;     // without padding: at least the table's row height
    uint32_t background = 0;
    uint32_t rowTextColour = 0xFF000000u;
};
