#pragma once
// CCellTransform: a layer transform record {angle in turns, scale, offset x, offset y, two flags}
// applied to a cell map. Every destination cell takes the source cell under its centre mapped back
// through the record (the turn undone, the scale divided out, the flip mirrored back); applying and
// previewing share this one walk, so a preview shows exactly what applying leaves.
//
// What a destination holds is defined by a walk of the transformed area row by row, left to right: a
// tile comes into being at its first cell that receives a non-blank cell; from there on each of its
// cells takes its source cell (empty where there is none), before that it stays empty. Tiles that no
// such cell reaches do not exist.
//
// The rows are written in bands of whole tile rows, so that bands run on several threads never share
// a tile; the source is only read (its tiles are looked up once, before the bands). The result does not
// depend on how the bands are run. A destination may hold the cells of an earlier transform: it is
// rewritten in place (its tiles reused), and ends exactly as a fresh map would. With a pool of spare
// tiles, the tiles the destination lets go of go there and new ones come from there first.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "framework/core/gCRect.h"

class CPaintCellTilePool;

class CCellTransform {
public:
    using BandJob = std::function<void(int32_t band)>;
    // Runs job for bands 0 .. count - 1 in any order, on any threads, and returns when all are done.
    // An empty runner runs them one after the other on the calling thread.
    using BandRunner = std::function<void(int32_t count, const BandJob& job)>;

    // Each destination cell stands for factor x factor cells of the canvas (the source cell under the
    // middle of that block): a coarse picture for a preview that need not be exact, the source's size
    // divided by factor and rounded up. 1, the default, is the exact transform. Set before Prepare.
    void SetSampling(int32_t factor) { sampling = factor < 1 ? 1 : factor; }
    // Where the destination's tiles go and come from (null: freed and allocated). Set before Write.
    void SetSpareTiles(CPaintCellTilePool* pool) { spare = pool; }

    // The geometry of record for a source map and a canvas. 6 for a record the layers refuse (a scale
    // that is not finite and above 0, an angle or offset that is not finite).
    [[nodiscard]] int32_t Prepare(const CPaintCellMap& from, const float record[6], int32_t canvasWidth,
                                  int32_t canvasHeight);
    // The destination cells the source's tiles can land on; empty when the source has none.
    const gCRect& Area() const { return area; }

    // Writes the transformed cells of the part of Area() inside clip into to (given from's size here,
    // which keeps its tiles when it has that size already). Everything of to outside that part ends
    // empty. 0, or 5 when the tile slots cannot be made.
    [[nodiscard]] int32_t Write(const CPaintCellMap& from, CPaintCellMap* to, const gCRect& clip,
                                const BandRunner& runner);
    // The destination's size.
    int32_t DestinationWidth() const { return (width + sampling - 1) / sampling; }
    int32_t DestinationHeight() const { return (height + sampling - 1) / sampling; }

private:
    // The cells of destination rows top..bottom - 1 (inside one tile row) over columns left..right - 1.
    void WriteBand(CPaintCellMap* to, int32_t top, int32_t bottom, int32_t left, int32_t right);
    // Tile pointers of both maps, taken on the calling thread before the bands run.
    void TakeSourceTiles(const CPaintCellMap& from);
    void PrepareDestination(CPaintCellMap* to, const gCRect& walked);
    // A destination tile let go of, and one made for a slot whose cells the walk writes over written
    // (tile rows of one band) from firstX of its first row on: a kept tile when the pool has one, and
    // cleared only where the walk leaves it. Its cells, or null without memory.
    void ReleaseTile(CPaintCellMap* to, int32_t index);
    CPaintCell* NewTile(CPaintCellMap* to, int32_t index, const gCRect& written, int32_t firstX);

    double c = 1.0;
    double s = 0.0;
    double fx = 1.0;
    double fy = 1.0;
    double cx = 0.0;
    double cy = 0.0;
    double tx = 0.0;
    double ty = 0.0;
    double scale = 1.0;
    double stepX = 0.0; // the source position one destination cell to the right
    double stepY = 0.0;
    int32_t width = 0; // the source's size
    int32_t height = 0;
    int32_t sampling = 1;
    CPaintCellTilePool* spare = nullptr;
    gCRect area{};
    int32_t gridColumns = 0;   // the destination's tile columns
    int32_t sourceColumns = 0; // the source's
    std::vector<const CPaintCell*> source;  // per source tile: its first cell, null when absent
    std::vector<CPaintCell*> destination;   // per destination tile: its first cell, null when absent
    std::vector<uint8_t> started;           // per destination tile: reached by a non-blank cell
    std::atomic<bool> tileRefused{false};   // a tile for painted cells could not be made (any band)
};
