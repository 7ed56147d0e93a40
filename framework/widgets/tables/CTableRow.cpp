/*
 * Keeps one table row's per-column arrays and the blocks attached to it. SetColumnCount sizes and
 * resets the cells, data and colours together. AddColumn grows all three by one and undoes its own
 * growth on failure, so their counts stay equal. SetItemAt takes ownership of each attachment, and
 * the destructor frees the non-null ones.
 */
#include "framework/widgets/tables/CTableRow.h"

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"

CTableRow::CTableRow() = default;

CTableRow::~CTableRow()
{
    for (int32_t i = attachments.Count() - 1; i >= 0; --i)
        if (attachments[i]) gFree(attachments[i]);
}

int32_t CTableRow::SetCellCount(int32_t count)
{
    if (int32_t rc = cells.SetCount(count)) return rc;
    // Cells are only nulled, not freed, so whatever the kept slots pointed at must already be
    // released by the table that owns it.
    for (void*& cell : cells) cell = nullptr;
    return kResultSuccess;
}

int32_t CTableRow::SetColumnCount(int32_t count)
{
    if (int32_t rc = SetCellCount(count)) return rc;
    if (int32_t rc = cellData.SetCount(count)) return rc;
    if (int32_t rc = cellColours.SetCount(count)) return rc;
    for (int64_t& datum : cellData) datum = 0;
    for (uint32_t& colour : cellColours) colour = textColour;
    return kResultSuccess;
}

int32_t CTableRow::AddColumn()
{
    const int32_t cellCount = cells.Count();
    const int32_t dataCount = cellData.Count();
    if (int32_t rc = cells.Add(nullptr)) return rc;
    if (int32_t rc = cellData.Add(0)) {
        (void)cells.SetCount(cellCount);
        return rc;
    }
    if (int32_t rc = cellColours.Add(textColour)) {
        (void)cells.SetCount(cellCount);
        (void)cellData.SetCount(dataCount);
        return rc;
    }
    return kResultSuccess;
}

int32_t CTableRow::SetItemAt(int32_t index, void* value)
{
    if (index < 0 || index > attachments.Count()) return kResultBadParameter;
    if (index == attachments.Count()) return attachments.Add(value);
    void* old = attachments[index];
    attachments[index] = value;
    // Storing the same pointer again keeps it; only a different old block is freed, since the row
    // owns it.
    if (old && old != value) gFree(old);
    return kResultSuccess;
}
