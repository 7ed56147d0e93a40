#pragma once
// CPaintCellNav: the cursor through which every cell loop walks a rectangle of a CPaintCellMap, row by
// row. It holds at most one tile locked; absent tiles read as null cells and are created only by a
// write that asks for it. The pattern of every loop:
//
//     CPaintCellNav nav(&map, &rect);
//     for (int32_t row = 0; row < nav.height; ++row) {
//         nav.SeekRow(row);
//         for (int32_t col = 0; col < nav.width; ++col) {
//             CPaintCell* cell = nav.NextCell();            // or NextCellForWrite(value.CarriesPaint())
//             ...
//         }
//     }
#include <cstdint>

#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCRect.h"

class CImNav;

class CPaintCellNav : public gCBaseObject {
public:
    // rect null walks the whole map. The rectangle is the map's rect intersected with rect, not
    // normalised: a disjoint request gives a negative width or height and loops run zero times.
    CPaintCellNav(CPaintCellMap* map, const gCRect* rect);
    virtual ~CPaintCellNav();
    CPaintCellNav(const CPaintCellNav&) = delete;
    CPaintCellNav& operator=(const CPaintCellNav&) = delete;

    // Releases the current tile.
    virtual void Unlock();

    // Cursor steps. Rows and columns are relative to rect.
    // Places the cursor at the first cell of a row.
    void SeekRow(int32_t row) { Seek(0, row); }
    // Places the cursor at a cell of a row.
    void Seek(int32_t column, int32_t row);

    // The current cell for reading (null inside an absent tile); the cursor moves on by one.
    CPaintCell* NextCell()
    {
        if (remaining < 0) EnterNextTile(true);
        --remaining;
        CPaintCell* cell = cellPtr;
        if (cell) cellPtr = cell + 1;
        return cell;
    }

    // The current cell for writing, or null where there is no tile and create is false (or the tile
    // cannot be made). A writer passes create = value.CarriesPaint(), so empty and wetness-only
    // values never allocate but still overwrite cells of existing tiles.
    CPaintCell* NextCellForWrite(bool create)
    {
        if (remaining < 0 || (create && !cellPtr)) AcquireForWrite(create);
        --remaining;
        CPaintCell* cell = cellPtr;
        if (cell) cellPtr = cell + 1;
        return cell;
    }

    // Reading a run of cells at once: the cells from the current one up to the end of its tile's row,
    // at most n. *count is how many the cursor moved over; the result points at the first of them
    // (consecutive in memory) or is null when they lie in an absent tile.
    CPaintCell* NextSpan(int32_t n, int32_t* count)
    {
        if (remaining < 0) EnterNextTile(true);
        const int32_t k = n < remaining + 1 ? n : remaining + 1;
        remaining -= k;
        CPaintCell* span = cellPtr;
        if (span) cellPtr = span + k;
        *count = k;
        return span;
    }

    // Steps over up to n cells while the cursor stands inside an absent tile (where reading gives null
    // and writing without create does nothing); returns how many cells it stepped over, 0 when the
    // current cell is in a present tile or the row continues in the next tile.
    int32_t SkipAbsent(int32_t n)
    {
        if (cellPtr || remaining < 0 || n <= 0) return 0;
        const int32_t skip = n < remaining + 1 ? n : remaining + 1;
        remaining -= skip;
        return skip;
    }

    // Bulk operations over this navigator's rectangle.
    // Writes value (null: the empty cell) into every cell.
    void Fill(const CPaintCell* value);
    // Copies the common top-left part of src's rectangle onto this one; absent source cells are empty.
    // 5 when a tile for paint cannot be made (the copy is then incomplete).
    [[nodiscard]] int32_t CopyFrom(CPaintCellNav& src);
    // Writes image pixels one to one as cells (colour = pixel, other fields 0). 5 when a tile for
    // paint cannot be made (the copy is then incomplete).
    [[nodiscard]] int32_t CopyImage(CImNav& image);
    // Fills the rectangle with the image repeated, centred. 5 as CopyImage.
    [[nodiscard]] int32_t TileImage(CImNav& image);

    // Resampling into this navigator's rectangle (CPaintCellScale.cpp).
    [[nodiscard]] int32_t ScaleFrom(CPaintCellNav& src, bool linear);
    // 5 when a tile for paint cannot be made.
    [[nodiscard]] int32_t ScaleImage(CImNav& image);

    gCRect rect{};           // walked rectangle, map coordinates
    int32_t width = 0;       // rect.right - rect.left
    int32_t height = 0;      // rect.bottom - top
    int32_t remaining = 0;   // cells left in the tile row after the current one; < 0: next tile
    int32_t tileIndex = -1;  // current tile, -1 before the first seek
    int32_t rowOffset = 0;   // (y & 127) x 128: first cell of the row inside the tile
    CPaintCellMap* map = nullptr;
    CPaintCellMap::CPaintCellTile* tile = nullptr;
    CPaintCell* cellPtr = nullptr; // next cell inside the locked tile; null when nothing is locked
    int32_t gridColumns = 0;       // the map's tile columns, taken at construction
    // A write that asked for a tile found none (it could not be made): what was written is incomplete.
    bool tileRefused = false;

private:
    // Moves to the next tile of the row (column 0), fetching it without creation and locking it.
    void EnterNextTile(bool noCreate);
    // The slow path of NextCellForWrite: next tile when the row continues there, and the tile made
    // when create asks for it; cellPtr at the current column.
    void AcquireForWrite(bool create);
    // Locks tile and points cellPtr at column of the current row; null when it cannot be locked.
    void LockAt(int32_t column);
};
