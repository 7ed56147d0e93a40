#pragma once
// CPaintCellMap: the sparse wet-paint store of one layer. Cells live in tiles of 128 x 128 that come
// into being only when paint arrives; an absent tile reads as empty cells everywhere. The map owns its
// tiles. Cells are reached through CPaintCellNav (one tile locked at a time) or, for a whole tile,
// through CPaintCellTileNav. The plane codec (one field of every cell, raw or run-length coded) is
// part of the map because files and undo store a layer's cells that way.
#include <cstdint>

#include "app/paint/CPaintCell.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImageBase.h"

class CRegion;
class CPaintCellNav;
class gCStream;
class gCMemFile;

// Argument record of CPaintCellMap::Resize.
struct CellResizeParams {
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved0 = 0; // carried for the caller; the cell map does not read them
    int32_t reserved1 = 0;
    int32_t scale = 0;     // non-zero: resample the cells; 0: place them at offset
    gCPoint offset{};      // where the old top-left cell lands in the new map
    int32_t interpolation = 0; // 1 linear, anything else smooth (resampling only)
};

class CPaintCellMap : public gCBaseObject {
public:
    static constexpr int32_t kTileShift = 7;
    static constexpr int32_t kTileSize = 128;                          // cells per tile side
    static constexpr int32_t kTileMask = kTileSize - 1;
    static constexpr int32_t kCellBytes = int32_t(sizeof(CPaintCell)); // 10
    static constexpr int32_t kTileRowBytes = kTileSize * kCellBytes;   // 1280
    static constexpr int32_t kTileBytes = kTileRowBytes * kTileSize;

    // A tile: a plain-buffer image of 80-bit pixels, 128 x 128, rows unpadded, zero when allocated. A
    // tile whose buffer could not be allocated exists but has no pixels; it cannot be locked and every
    // reader and writer treats it as absent.
    class CPaintCellTile : public CImageBase {
    public:
        CPaintCellTile();
        ~CPaintCellTile() override = default;

        // Tiles are never resources.
        [[nodiscard]] int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index) override;
        [[nodiscard]] int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index) override;

        bool HasPixels() const { return pixels != nullptr; }

        // Takes a 128 x 128 buffer that is NOT cleared: only for writers that overwrite or clear every
        // cell before anything reads the tile. 5 when memory runs out (the tile then has no pixels).
        [[nodiscard]] int32_t AllocateUncleared();

        // Blends src into this tile under an 8-bit mask (0 keeps this tile's cell, 255 takes src's),
        // over min(mask size, 128) cells from the top-left corner. 0 without change for a null or
        // unlocked mask or a null src; 5 when either tile has no pixels.
        [[nodiscard]] int32_t BlendMasked(const CPaintCellTile* src, CImNav8* mask);
    };

    // A navigator over one whole tile: locks it for its lifetime. Cell (x, y) lies at
    // Cell(x, y) = pixels + (y x stridePixels + x) x 10 bytes.
    class CPaintCellTileNav : public CImNavBase {
    public:
        explicit CPaintCellTileNav(CPaintCellTile* tile) : CImNavBase(tile, nullptr) {}
        ~CPaintCellTileNav() override = default;

        CPaintCell* Row(int32_t y) const { return reinterpret_cast<CPaintCell*>(RowBytes(y)); }
        CPaintCell* Cell(int32_t x, int32_t y) const { return Row(y) + x; }
    };

    CPaintCellMap() = default;
    virtual ~CPaintCellMap();
    CPaintCellMap(const CPaintCellMap&) = delete;
    CPaintCellMap& operator=(const CPaintCellMap&) = delete;

    // Plane codec hooks (see CPaintCellMapPlanes.cpp).
    // Appends the coding of rows firstRow .. firstRow + rows - 1 of one channel.
    [[nodiscard]] virtual int32_t EncodeBand(gCMemFile* out, CPaintCellNav* nav, int32_t channel, int32_t width,
                                             int32_t firstRow, int32_t rows, bool raw);
    // Reads rows raw rows of one channel from in (through buffer) into the map.
    [[nodiscard]] virtual int32_t ReadRawBand(gCStream* in, gCMemFile* buffer, CPaintCellNav* nav, int32_t channel,
                                              int32_t width, int32_t firstRow, int32_t rows);
    // Decodes as many whole run-length rows as buffer holds from *row on; *consumed is the number of
    // buffer bytes that belong to whole decoded rows.
    [[nodiscard]] virtual int32_t DecodeRunBand(gCMemFile* buffer, CPaintCellNav* nav, int32_t channel, int32_t* row,
                                                uint64_t* consumed);

    // Tiles.
    int32_t GridColumns() const { return (rect.right >> kTileShift) + 1; }
    int32_t GridRows() const { return (rect.bottom >> kTileShift) + 1; }
    int32_t TileCount() const { return tiles.count; }
    int32_t Width() const { return rect.right; }
    int32_t Height() const { return rect.bottom; }
    static int32_t TileIndexOf(int32_t x, int32_t y, int32_t gridColumns)
    {
        return (y >> kTileShift) * gridColumns + (x >> kTileShift);
    }

    // The tile at index (0 .. TileCount() - 1, which callers guarantee). A missing tile is created
    // unless noCreate; null when absent with noCreate or when the tile object cannot be allocated.
    CPaintCellTile* GetTile(int32_t tileIndex, bool noCreate);
    // As GetTile, but a tile it creates has uncleared cells (see AllocateUncleared); an existing tile
    // is returned as it is.
    CPaintCellTile* GetUnclearedTile(int32_t tileIndex);

    // A new size drops every tile; the current size keeps them. 6 for a negative size; 5 when the
    // grid cannot be allocated (the map is then invalid and empty).
    [[nodiscard]] int32_t SetSize(int32_t width, int32_t height);
    // Deletes every tile; size and validity stay (a cleared layer).
    void FreeTiles();
    // Deletes the tiles whose cells are all blank. Tiles without pixels are kept.
    void FreeEmptyTiles();
    // Becomes a copy of src holding only src's tiles that carry something. 5 when a tile fails.
    [[nodiscard]] int32_t CopyFrom(const CPaintCellMap& src);
    // Copies a whole tile into slot tileIndex (created when missing). 6 for an index outside the grid.
    [[nodiscard]] int32_t CopyTile(int32_t tileIndex, CPaintCellTile* src);
    // Adds the 128 x 128 square of every present tile to region: the area the map occupies. 0, or 5
    // when the region cannot grow (the first failure ends the walk).
    [[nodiscard]] int32_t AddTilesToRegion(CRegion* region) const;

    // New size by resampling or by placing the old cells at an offset. 6 for a negative size, 5 when
    // memory runs out (this map unchanged).
    [[nodiscard]] int32_t Resize(const CellResizeParams* p);
    // Exchanges the whole contents (tiles, size, validity) with other.
    void SwapCells(CPaintCellMap& other);

    // Plane format (one field of every cell).
    // The exact size of the plane of a channel; *runLength = 1 when it will be run-length coded.
    uint64_t EstimateChannelSize(int32_t channel, int32_t* runLength);
    // Writes the plane of a channel; raw must be the estimate's decision (runLength == 0).
    [[nodiscard]] int32_t SaveChannel(gCStream* stream, int32_t channel, bool raw);
    // Reads a plane into the channel's field of every cell; resize takes the plane's size, otherwise
    // the plane must have the map's size. Leaves the stream at the plane's end. 16 for a malformed or
    // truncated plane.
    [[nodiscard]] int32_t LoadChannel(gCStream* stream, int32_t channel, bool resize);
    // Run lengths of the row being coded from cell x on; nav stands at cell x of that row and moves on
    // by the cells read.
    int32_t CountRepeat(CPaintCellNav* nav, int32_t x, int32_t width, int32_t channel);
    int32_t CountLiteral(CPaintCellNav* nav, int32_t x, int32_t width, int32_t channel);

    // Largest side of a plane that LoadChannel accepts, so that a damaged size cannot ask for giant
    // grids or band buffers.
    static constexpr int32_t kMaxPlaneSide = 32000;
    // Smallest side of a plane: a map narrower or lower than this cannot be saved as planes.
    static constexpr int32_t kMinPlaneSide = 8;

    // Whether a size has been given (a map made for reading takes the size of its first plane).
    bool HasSize() const { return valid != 0 && rect.right > 0 && rect.bottom > 0; }

    CMemBlockT<CPaintCellTile*> tiles; // one owned tile per grid slot, null when absent
    int32_t valid = 0;                 // 1 once a size is set
    gCRect rect{};                     // {0, 0, width, height}

private:
    void DeleteAllTiles();
    CPaintCellTile* MakeTile(int32_t tileIndex, bool noCreate, bool cleared);
};
