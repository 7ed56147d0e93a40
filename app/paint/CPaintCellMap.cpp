/*
 * Implements the tile side of the sparse cell store: allocating, blending, sizing, thinning out
 * and copying the 128 x 128 tiles. Every tile is made through MakeTile, which charges the open
 * budget before it allocates and keeps a tile in its slot even when its buffer failed. Readers and
 * writers then pass over such pixel-less tiles as absent. SetSize rebuilds the slot grid and drops
 * every tile. CopyFrom and CopyTile copy whole tiles as raw bytes, which works because a cell has
 * a fixed ten-byte layout.
 */
#include "app/paint/CPaintCellMap.h"
#include "framework/platform/MemoryPages.h"

#include <algorithm>
#include <cstring>

#include "app/paint/CImLocker.h"
#include "app/paint/CPaintCellMapBudget.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/gCornerColours.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CRegion.h"

// ---- tile ----

CPaintCellMap::CPaintCellTile::CPaintCellTile() : CImageBase(kImageHeap)
{
    // Eighty bits per pixel make the image base size each row as 128 cells of ten bytes, 1280
    // bytes, with no padding.
    bitsPerPixel = kCellBytes * 8;
}

int32_t CPaintCellMap::CPaintCellTile::LoadByName(const gCString&, gCStream*, gCResIndex*)
{
    return kResultNotWritten;
}

int32_t CPaintCellMap::CPaintCellTile::LoadById(int32_t, gCStream*, gCResIndex*) { return kResultNotWritten; }

int32_t CPaintCellMap::CPaintCellTile::AllocateUncleared()
{
    // Any earlier buffer is released first, so a failed allocation leaves the tile with no pixels
    // rather than with stale ones.
    Free();
    if (int32_t rc = AllocateBuffer(kTileSize, kTileSize, false)) return rc;
    // Every cell is written next (a transform's or a read's tile): its pages at once, not a fault each.
    platform::PrepareForWriting(pixels, size_t(kTileBytes));
    // Strides are computed and the tile marked allocated only after the buffer exists; on failure
    // the result code returns before either step.
    ComputeStrides();
    allocated = 1;
    return kResultSuccess;
}

namespace {

// One cell of a masked blend; m is 1..254.
void BlendCell(CPaintCell& d, const CPaintCell& s, int32_t m)
{
    // Alpha decides the colour case: with both cells painted the colours are interpolated, and
    // with one side transparent only that side's alpha is scaled. For example, dA 200 with m 128
    // gives alpha 200 x 128 >> 8 = 100 and keeps the RGB.
    const int32_t dA = int32_t(d.colour >> 24);
    const int32_t sA = int32_t(s.colour >> 24);
    if (dA != 0 && sA != 0) {
        d.colour = gLerpPixel(d.colour, s.colour, m);
    } else if (dA != 0) {
        d.colour = (d.colour & 0x00FFFFFFu) | (uint32_t((dA * (256 - m)) >> 8) << 24);
    } else if (sA != 0) {
        d.colour = (s.colour & 0x00FFFFFFu) | (uint32_t((sA * m) >> 8) << 24);
    }
    // The material fields move one step further (m + 1) so that 254 lands next to the source.
    const int32_t w = m + 1;
    d.thickness = uint16_t(d.thickness + (((int32_t(s.thickness) - d.thickness) * w) >> 8));
    d.shine = uint8_t(d.shine + (((int32_t(s.shine) - d.shine) * w) >> 8));
    d.colourValue = uint8_t(d.colourValue + (((int32_t(s.colourValue) - d.colourValue) * w) >> 8));
}

} // namespace

int32_t CPaintCellMap::CPaintCellTile::BlendMasked(const CPaintCellTile* src, CImNav8* mask)
{
    // With nothing to blend against, the tile is left unchanged and the call still counts as
    // success.
    if (!mask || !mask->pixels || !src) return kResultSuccess;
    CPaintCellTileNav dst(this);
    CPaintCellTileNav from(const_cast<CPaintCellTile*>(src));
    // A navigator that could not lock its tile has no pixels; either tile missing its buffer ends
    // the blend with 5.
    if (!dst.pixels || !from.pixels) return kResultNoMemory;
    // The mask, both tiles and the tile size are all clipped to the smallest width, so no row is
    // read past any of them.
    const int32_t w = std::min({mask->width, kTileSize, dst.width, from.width});
    const int32_t h = std::min({mask->height, kTileSize, dst.height, from.height});
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* m = mask->Row(y);
        CPaintCell* d = dst.Row(y);
        const CPaintCell* s = from.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (m[x] == 0) continue;
            // A full mask copies the whole cell, wetness included, which BlendCell would not.
            if (m[x] == 255) d[x] = s[x];
            else BlendCell(d[x], s[x], m[x]);
        }
    }
    return kResultSuccess;
}

// ---- map ----

CPaintCellMap::~CPaintCellMap() { DeleteAllTiles(); }

void CPaintCellMap::DeleteAllTiles()
{
    // Only the tiles go; the slot array, size and validity stay, so the map remains usable as an
    // empty layer.
    for (int32_t i = 0; i < tiles.count; ++i) {
        delete tiles.data[i];
        tiles.data[i] = nullptr;
    }
}

CPaintCellMap::CPaintCellTile* CPaintCellMap::MakeTile(int32_t tileIndex, bool noCreate, bool cleared)
{
    // A bad index would reach outside the slot array; it reads as an absent tile instead.
    if (tileIndex < 0 || tileIndex >= tiles.count || !tiles.data) return nullptr;
    CPaintCellTile*& slot = tiles.data[tileIndex];
    // An existing tile, even one without pixels, is returned as it is; with noCreate an empty slot
    // gives null.
    if (slot || noCreate) return slot;
    // A tile the open budget cannot pay for is not made: the writer sees an absent tile, and a plane
    // being read ends there.
    if (!CPaintCellMapBudget::ChargeTile()) return nullptr;
    CPaintCellTile* tile = new CPaintCellTile;
    if (!tile) return nullptr;
    // A tile whose buffer fails stays without pixels and behaves as absent.
    if (cleared) (void)tile->Allocate(kTileSize, kTileSize);
    else (void)tile->AllocateUncleared();
    // The tile is stored even when its buffer failed, so later calls return that pixel-less tile
    // and do not try to allocate again.
    slot = tile;
    return tile;
}

CPaintCellMap::CPaintCellTile* CPaintCellMap::GetTile(int32_t tileIndex, bool noCreate)
{
    return MakeTile(tileIndex, noCreate, true);
}

CPaintCellMap::CPaintCellTile* CPaintCellMap::GetUnclearedTile(int32_t tileIndex)
{
    return MakeTile(tileIndex, false, false);
}

int32_t CPaintCellMap::SetSize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) return kResultBadParameter;
    // Resizing to the current size of a valid map keeps its tiles; any other size rebuilds the
    // grid empty.
    if (valid && rect.right == width && rect.bottom == height) return kResultSuccess;
    valid = 0;
    DeleteAllTiles();
    // One slot more per side than the whole tiles fit: width 300 gives 2 + 1 = 3 columns, height
    // 128 gives 1 + 1 = 2 rows, 6 slots.
    const int64_t slots = (int64_t(width >> kTileShift) + 1) * (int64_t(height >> kTileShift) + 1);
    // The slot array stays below 2^31 bytes like every image buffer.
    const bool fits = slots * int64_t(sizeof(CPaintCellTile*)) <= kImageMaxBytes;
    if (!fits || !tiles.SetSize(int32_t(slots), true)) {
        (void)tiles.SetSize(0, false);
        rect = gCRect{};
        return kResultNoMemory;
    }
    rect = gCRect{0, 0, width, height};
    valid = 1;
    return kResultSuccess;
}

void CPaintCellMap::FreeTiles() { DeleteAllTiles(); }

namespace {

bool TileIsBlank(const CPaintCellMap::CPaintCellTileNav& nav)
{
    for (int32_t y = 0; y < nav.height; ++y) {
        const CPaintCell* row = nav.Row(y);
        for (int32_t x = 0; x < nav.width; ++x)
            if (!row[x].IsBlank()) return false;
    }
    return true;
}

} // namespace

void CPaintCellMap::FreeEmptyTiles()
{
    for (int32_t i = 0; i < tiles.count; ++i) {
        CPaintCellTile* tile = tiles.data[i];
        if (!tile) continue;
        bool blank = false;
        {
            CPaintCellTileNav nav(tile);
            // A tile whose navigator gets no pixels counts as not blank and is kept.
            blank = nav.pixels && TileIsBlank(nav);
        }
        if (blank) {
            delete tile;
            tiles.data[i] = nullptr;
        }
    }
}

int32_t CPaintCellMap::CopyFrom(const CPaintCellMap& src)
{
    if (&src == this) return kResultSuccess;
    if (int32_t rc = SetSize(src.rect.right, src.rect.bottom)) return rc;
    // An unchanged size keeps this map's tiles; a copy must not keep any of them.
    DeleteAllTiles();
    const int32_t n = std::min(tiles.count, src.tiles.count);
    for (int32_t i = 0; i < n; ++i) {
        CPaintCellTile* from = src.tiles.data[i];
        if (!from || !from->HasPixels()) continue;
        {
            CPaintCellTileNav nav(from);
            // Blank source tiles are not copied, so the copy can hold fewer tiles than src.
            if (!nav.pixels || TileIsBlank(nav)) continue;
        }
        CPaintCellTile* to = new CPaintCellTile;
        if (!to) return kResultNoMemory;
        (void)to->Allocate(kTileSize, kTileSize);
        // The tile goes into its slot before the pixel check so that the map's destructor frees it
        // after an early return. Later tiles are then not copied.
        tiles.data[i] = to;
        if (!to->HasPixels()) return kResultNoMemory;
        void* s = nullptr;
        void* d = nullptr;
        // The smaller of the two buffer sizes is copied, and only the tiles that were locked are
        // unlocked.
        const bool lockedS = from->LockAll(&s) == 0 && s;
        const bool lockedD = to->LockAll(&d) == 0 && d;
        if (lockedS && lockedD)
            std::memcpy(d, s, size_t(std::min(int64_t(to->height) * to->strideBytes,
                                               int64_t(from->height) * from->strideBytes)));
        if (lockedS) (void)from->UnlockAll();
        if (lockedD) (void)to->UnlockAll();
    }
    return kResultSuccess;
}

int32_t CPaintCellMap::AddTilesToRegion(CRegion* region) const
{
    if (!region || !tiles.data) return kResultSuccess;
    const int32_t columns = GridColumns();
    for (int32_t i = 0; i < tiles.count; ++i) {
        if (!tiles.data[i]) continue;
        // Slot index to position: with 3 columns, slot 4 is column 1 and row 1, the square from
        // (128, 128) to (256, 256). Edge squares may reach past the map's size.
        const int32_t x = (i % columns) * kTileSize;
        const int32_t y = (i / columns) * kTileSize;
        if (int32_t rc = region->AddRect({x, y, x + kTileSize, y + kTileSize})) return rc;
    }
    return kResultSuccess;
}

int32_t CPaintCellMap::CopyTile(int32_t tileIndex, CPaintCellTile* src)
{
    if (tileIndex < 0 || tileIndex >= tiles.count) return kResultBadParameter;
    if (!src || !src->HasPixels()) return kResultSuccess;
    CPaintCellTile* dst = GetTile(tileIndex, false);
    // When the destination tile cannot get pixels, nothing is copied and the result is still 0.
    if (!dst || !dst->HasPixels()) return kResultSuccess;
    CImLocker from(src);
    CImLocker to(dst);
    if (from.pixels && to.pixels) {
        const int64_t n = std::min(int64_t(src->height) * src->strideBytes, int64_t(dst->height) * dst->strideBytes);
        // memmove keeps the copy correct when src is the tile already in this slot.
        std::memmove(to.pixels, from.pixels, size_t(n));
    }
    return kResultSuccess;
}
