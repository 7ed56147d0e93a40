/*
 * Walks a rectangle of a tiled cell map one cell at a time and runs the bulk fills and copies over
 * it. Seek turns a relative row and column into a tile index, a row offset inside that tile and a
 * count of cells left in the tile row. The inline NextCell and NextCellForWrite use that count to
 * know when to step into the next tile through EnterNextTile or AcquireForWrite. When their loops
 * finish, the bulk operations unlock the tile. A write that asked for a tile and got none sets
 * tileRefused, which CopyImage, TileImage and the scaling code report as an error.
 */
#include "app/paint/CPaintCellNav.h"

#include <algorithm>
#include <limits>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

namespace {

// Clamps a 64-bit size to int32 without wrapping, so a huge negative width stays negative rather
// than becoming a large positive one.
int32_t Saturate(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// n mod m in 0..m - 1 for any sign of n (m > 0).
int64_t WrapIndex(int64_t n, int64_t m)
{
    // The % operator truncates toward zero, so -3 % 5 is -3; adding m turns that into 2.
    const int64_t r = n % m;
    return r < 0 ? r + m : r;
}

CPaintCell PixelCell(uint32_t pixel)
{
    CPaintCell cell;
    cell.colour = pixel;
    return cell;
}

} // namespace

CPaintCellNav::CPaintCellNav(CPaintCellMap* cellMap, const gCRect* area) : map(cellMap)
{
    const gCRect whole = map ? map->rect : gCRect{};
    rect = area ? (whole & *area) : whole;
    // Extreme requests may lie far outside; the size is taken wide so it cannot wrap to positive.
    width = Saturate(int64_t(rect.right) - rect.left);
    height = Saturate(int64_t(rect.bottom) - rect.top);
    gridColumns = map ? map->GridColumns() : 0;
}

CPaintCellNav::~CPaintCellNav() { CPaintCellNav::Unlock(); }

void CPaintCellNav::Unlock()
{
    // Only a successful LockAt sets cellPtr, so a tile whose lock failed is never unlocked.
    if (cellPtr) {
        if (tile) (void)tile->UnlockAll();
        cellPtr = nullptr;
    }
}

void CPaintCellNav::LockAt(int32_t column)
{
    cellPtr = nullptr;
    if (!tile) return;
    void* p = nullptr;
    // On a failed lock cellPtr stays null, and the cursor then treats the cells as an absent tile.
    if (tile->LockAll(&p) != 0 || !p) return;
    cellPtr = static_cast<CPaintCell*>(p) + rowOffset + column;
}

void CPaintCellNav::Seek(int32_t column, int32_t row)
{
    Unlock();
    const int32_t x = rect.left + column;
    const int32_t y = rect.top + row;
    tileIndex = CPaintCellMap::TileIndexOf(x, y, gridColumns);
    // With a mask of 127, x = 300 is column 44 of its tile, which leaves 83 cells after it in that
    // tile row.
    remaining = CPaintCellMap::kTileMask - (x & CPaintCellMap::kTileMask);
    rowOffset = (y & CPaintCellMap::kTileMask) * CPaintCellMap::kTileSize;
    // Seeking never creates a tile; a write that needs one creates it later in AcquireForWrite.
    tile = map ? map->GetTile(tileIndex, true) : nullptr;
    LockAt(x & CPaintCellMap::kTileMask);
}

void CPaintCellNav::EnterNextTile(bool noCreate)
{
    Unlock();
    ++tileIndex;
    remaining = CPaintCellMap::kTileMask;
    tile = map ? map->GetTile(tileIndex, noCreate) : nullptr;
    LockAt(0);
}

void CPaintCellNav::AcquireForWrite(bool create)
{
    if (remaining < 0) {
        EnterNextTile(!create);
    } else {
        // Here create is set and the current tile is absent (or could not be locked).
        Unlock();
        // Passing false here lets GetTile create the tile. kTileMask - remaining reverses Seek's
        // formula to give the current column.
        tile = map ? map->GetTile(tileIndex, false) : nullptr;
        LockAt(CPaintCellMap::kTileMask - remaining);
    }
    // Callers check this flag after their loops rather than stopping at the failure.
    if (create && !cellPtr) tileRefused = true;
}

void CPaintCellNav::Fill(const CPaintCell* value)
{
    const CPaintCell v = value ? *value : CPaintCell{};
    const bool create = v.CarriesPaint();
    for (int32_t row = 0; row < height; ++row) {
        SeekRow(row);
        for (int32_t col = 0; col < width; ++col)
            if (CPaintCell* cell = NextCellForWrite(create)) *cell = v;
    }
    Unlock();
}

int32_t CPaintCellNav::CopyFrom(CPaintCellNav& src)
{
    const int32_t w = std::min(width, src.width);
    const int32_t h = std::min(height, src.height);
    // A disjoint rectangle has a negative size, so nothing is copied and the call still succeeds.
    if (w <= 0 || h <= 0) return kResultSuccess;
    for (int32_t row = 0; row < h; ++row) {
        src.SeekRow(row);
        SeekRow(row);
        for (int32_t col = 0; col < w; ++col) {
            const CPaintCell* s = src.NextCell();
            const CPaintCell v = s ? *s : CPaintCell{};
            CPaintCell* d = NextCellForWrite(v.CarriesPaint());
            // A missing tile matters only when the value carries paint; empty values are simply
            // skipped.
            if (d) {
                *d = v;
            } else if (v.CarriesPaint()) {
                // The tile for this paint could not be made: the copy is incomplete.
                src.Unlock();
                Unlock();
                return kResultNoMemory;
            }
        }
    }
    src.Unlock();
    Unlock();
    return kResultSuccess;
}

int32_t CPaintCellNav::CopyImage(CImNav& image)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0) return kResultSuccess;
    const int32_t w = std::min(width, image.width);
    const int32_t h = std::min(height, image.height);
    for (int32_t row = 0; row < h; ++row) {
        const uint32_t* pixels = image.Row(row);
        SeekRow(row);
        for (int32_t col = 0; col < w; ++col) {
            const CPaintCell v = PixelCell(pixels[col]);
            if (CPaintCell* d = NextCellForWrite(v.CarriesPaint())) *d = v;
        }
    }
    Unlock();
    // The copy runs to the end even after a refused tile, so the error arrives with a partial
    // result.
    return tileRefused ? kResultNoMemory : kResultSuccess;
}

int32_t CPaintCellNav::TileImage(CImNav& image)
{
    const int32_t iw = image.width;
    const int32_t ih = image.height;
    if (!image.pixels || iw <= 0 || ih <= 0) return kResultSuccess;
    // Centred: the image's top-left pixel lands just after (left0, top0), truncating division.
    const int64_t left0 = (int64_t(width) - iw) / 2;
    const int64_t top0 = (int64_t(height) - ih) / 2;
    for (int32_t row = 0; row < height; ++row) {
        // Rows above top0 + 1 give negative indices, and WrapIndex maps them back into the image.
        const uint32_t* pixels = image.Row(int32_t(WrapIndex(row - top0 - 1, ih)));
        int64_t px = WrapIndex(-left0 - 1, iw);
        SeekRow(row);
        for (int32_t col = 0; col < width; ++col) {
            const CPaintCell v = PixelCell(pixels[px]);
            if (CPaintCell* d = NextCellForWrite(v.CarriesPaint())) *d = v;
            // Wrapping px by comparison avoids a modulo for every cell.
            if (++px == iw) px = 0;
        }
    }
    Unlock();
    return tileRefused ? kResultNoMemory : kResultSuccess;
}
