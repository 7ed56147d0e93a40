#include "app/paint/CCellTransform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "app/paint/CPaintCellTilePool.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"

namespace {

constexpr int32_t kShift = CPaintCellMap::kTileShift;
constexpr int32_t kSize = CPaintCellMap::kTileSize;
constexpr int32_t kMask = CPaintCellMap::kTileMask;

// cos and sin of a fraction of a turn; quarter turns are exact, so that turning by them moves every
// cell centre onto a cell centre.
void TurnCosSin(double turns, double* c, double* s)
{
    const double quarters = turns * 4.0;
    if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
        static constexpr double kCos[4] = {1.0, 0.0, -1.0, 0.0};
        static constexpr double kSin[4] = {0.0, 1.0, 0.0, -1.0};
        int64_t q = int64_t(quarters) % 4;
        if (q < 0) q += 4;
        *c = kCos[q];
        *s = kSin[q];
        return;
    }
    const double a = turns * 2.0 * 3.14159265358979323846;
    *c = std::cos(a);
    *s = std::sin(a);
}

bool Flipped(const float record[6], int32_t word)
{
    // The flip words hold 32-bit integers; only their bits are meaningful.
    return std::bit_cast<int32_t>(record[word]) != 0;
}

bool IsEmpty(const gCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

CPaintCell* LockedCells(CPaintCellMap::CPaintCellTile* tile)
{
    void* p = nullptr;
    if (!tile || tile->LockAll(&p) != 0 || !p) return nullptr;
    return static_cast<CPaintCell*>(p);
}

// Empties every cell of a tile outside keep (tile coordinates, inside 0..128).
void ClearOutside(CPaintCell* cells, const gCRect& keep)
{
    for (int32_t y = 0; y < kSize; ++y) {
        CPaintCell* row = cells + (y << kShift);
        if (y < keep.top || y >= keep.bottom) {
            std::memset(static_cast<void*>(row), 0, sizeof(CPaintCell) * kSize);
            continue;
        }
        std::memset(static_cast<void*>(row), 0, sizeof(CPaintCell) * size_t(keep.left));
        std::memset(static_cast<void*>(row + keep.right), 0, sizeof(CPaintCell) * size_t(kSize - keep.right));
    }
}

} // namespace

int32_t CCellTransform::Prepare(const CPaintCellMap& from, const float record[6], int32_t canvasWidth,
                                int32_t canvasHeight)
{
    if (!record) return kResultBadParameter;
    scale = record[1];
    if (!std::isfinite(scale) || scale <= 0.0 || !std::isfinite(record[0]) || !std::isfinite(record[2]) ||
        !std::isfinite(record[3]))
        return kResultBadParameter;
    width = std::max(from.rect.right - from.rect.left, 0);
    height = std::max(from.rect.bottom - from.rect.top, 0);
    area = gCRect{};
    TurnCosSin(record[0], &c, &s);
    // A flip mirrors about the canvas centre before the turn and the scale.
    fx = Flipped(record, 4) ? -1.0 : 1.0;
    fy = Flipped(record, 5) ? -1.0 : 1.0;
    cx = canvasWidth * 0.5;
    cy = canvasHeight * 0.5;
    tx = record[2];
    ty = record[3];
    stepX = fx * c / scale;
    stepY = fy * -s / scale;
    if (width <= 0 || height <= 0) return kResultSuccess;

    // Where the occupied tiles land bounds the cells that can receive paint.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const int32_t columns = from.GridColumns();
    for (int32_t i = 0; i < from.TileCount(); ++i) {
        if (!from.tiles.data[i]) continue;
        const double x0 = double((i % columns) << kShift);
        const double y0 = double((i / columns) << kShift);
        const double corners[4][2] = {{x0, y0}, {x0 + kSize, y0}, {x0, y0 + kSize}, {x0 + kSize, y0 + kSize}};
        for (const auto& p : corners) {
            const double ux = fx * (p[0] - cx);
            const double uy = fy * (p[1] - cy);
            const double dx = cx + tx + scale * (c * ux - s * uy);
            const double dy = cy + ty + scale * (s * ux + c * uy);
            minX = std::min(minX, dx);
            minY = std::min(minY, dy);
            maxX = std::max(maxX, dx);
            maxY = std::max(maxY, dy);
        }
    }
    if (minX > maxX) return kResultSuccess;
    if (sampling > 1) {
        // Coarse: every destination cell is walked; those mapped off the source take nothing.
        area = gCRect{0, 0, DestinationWidth(), DestinationHeight()};
        return kResultSuccess;
    }
    area = gCRect{int32_t(std::clamp(std::floor(minX) - 1.0, 0.0, double(width))),
                  int32_t(std::clamp(std::floor(minY) - 1.0, 0.0, double(height))),
                  int32_t(std::clamp(std::ceil(maxX) + 1.0, 0.0, double(width))),
                  int32_t(std::clamp(std::ceil(maxY) + 1.0, 0.0, double(height)))};
    return kResultSuccess;
}

void CCellTransform::ReleaseTile(CPaintCellMap* to, int32_t index)
{
    CPaintCellMap::CPaintCellTile* tile = to->tiles.data[index];
    to->tiles.data[index] = nullptr;
    if (spare) spare->Put(tile);
    else delete tile;
}

CPaintCell* CCellTransform::NewTile(CPaintCellMap* to, int32_t index, const gCRect& written, int32_t firstX)
{
    CPaintCellMap::CPaintCellTile* tile = spare ? spare->Take() : nullptr;
    if (tile) to->tiles.data[index] = tile;
    else tile = to->GetUnclearedTile(index);
    CPaintCell* cells = LockedCells(tile);
    if (!cells) return nullptr;
    // The walk writes every cell of the rectangle but those of its first row before firstX; clearing
    // only the rest spares a pass over memory that is about to be written anyway.
    const int32_t x0 = (index % gridColumns) << kShift;
    const int32_t y0 = (index / gridColumns) << kShift;
    ClearOutside(cells, gCRect{written.left - x0, written.top - y0, written.right - x0, written.bottom - y0});
    CPaintCell* firstRow = cells + ((written.top - y0) << kShift);
    std::fill(firstRow + (written.left - x0), firstRow + (firstX - x0), CPaintCell{});
    return cells;
}

void CCellTransform::TakeSourceTiles(const CPaintCellMap& from)
{
    source.assign(size_t(std::max(from.TileCount(), 0)), nullptr);
    for (int32_t i = 0; i < from.TileCount(); ++i) source[size_t(i)] = LockedCells(from.tiles.data[i]);
}

void CCellTransform::PrepareDestination(CPaintCellMap* to, const gCRect& walked)
{
    // Tiles the walk does not reach go; those it reaches in part keep only that part, which the walk
    // then rewrites cell by cell.
    destination.assign(size_t(std::max(to->TileCount(), 0)), nullptr);
    started.assign(destination.size(), 0);
    for (int32_t i = 0; i < to->TileCount(); ++i) {
        if (!to->tiles.data[i]) continue;
        const int32_t x0 = (i % gridColumns) << kShift;
        const int32_t y0 = (i / gridColumns) << kShift;
        const gCRect reached = gCRect{x0, y0, x0 + kSize, y0 + kSize} & walked;
        if (IsEmpty(reached)) {
            ReleaseTile(to, i);
            continue;
        }
        CPaintCell* cells = LockedCells(to->tiles.data[i]);
        if (cells) ClearOutside(cells, gCRect{reached.left - x0, reached.top - y0, reached.right - x0, reached.bottom - y0});
        destination[size_t(i)] = cells;
    }
}

int32_t CCellTransform::Write(const CPaintCellMap& from, CPaintCellMap* to, const gCRect& clip,
                              const BandRunner& runner)
{
    if (!to) return kResultBadParameter;
    // A new size drops every tile: the pool keeps them.
    if (spare && (to->Width() != DestinationWidth() || to->Height() != DestinationHeight())) spare->TakeAllFrom(to);
    if (int32_t rc = to->SetSize(DestinationWidth(), DestinationHeight())) return rc;
    if (width <= 0 || height <= 0) return kResultSuccess;
    tileRefused.store(false, std::memory_order_relaxed);
    gridColumns = to->GridColumns();
    sourceColumns = from.GridColumns();
    const gCRect walked = IsEmpty(area) ? gCRect{} : (area & clip);
    TakeSourceTiles(from);
    PrepareDestination(to, walked);
    if (!IsEmpty(walked)) {
        const int32_t firstTileRow = walked.top >> kShift;
        const int32_t bands = ((walked.bottom - 1) >> kShift) - firstTileRow + 1;
        const BandJob job = [&](int32_t band) {
            const int32_t tileRow = firstTileRow + band;
            WriteBand(to, std::max(walked.top, tileRow << kShift), std::min(walked.bottom, (tileRow + 1) << kShift),
                      walked.left, walked.right);
        };
        // Bands make tiles: replaced allocation hooks (tests count and fail allocations through them)
        // see every allocation on one thread.
        if (runner && gAllocHook == gDefaultAlloc) {
            runner(bands, job);
        } else {
            for (int32_t band = 0; band < bands; ++band) job(band);
        }
    }
    // A tile no painted cell reached would not exist after a fresh walk.
    for (int32_t i = 0; i < to->TileCount(); ++i)
        if (to->tiles.data[i] && !started[size_t(i)]) ReleaseTile(to, i);
    source.clear();
    destination.clear();
    return tileRefused.load(std::memory_order_relaxed) ? kResultNoMemory : kResultSuccess;
}

void CCellTransform::WriteBand(CPaintCellMap* to, int32_t top, int32_t bottom, int32_t left, int32_t right)
{
    const double w = width;
    const double h = height;
    const int32_t columns = sourceColumns;
    const CPaintCell* const* tiles = source.data();
    // Coarse sampling steps over factor canvas cells per destination cell (exact for 1).
    const double k = sampling;
    const double stepKX = stepX * k;
    const double stepKY = stepY * k;
    // The source cell under destination column col of the row whose mapped start is (baseX, baseY):
    // the position is computed exactly as one product and one sum per axis, so the cell taken never
    // depends on where a run started. Positions at or above 0 truncate to their floor.
    const auto sourceCell = [&](double baseX, double baseY, int32_t col) -> const CPaintCell* {
        const double vx = baseX + stepKX * col;
        const double vy = baseY + stepKY * col;
        if (!(vx >= 0.0 && vy >= 0.0 && vx < w && vy < h)) return nullptr;
        const int32_t px = int32_t(vx);
        const int32_t py = int32_t(vy);
        const CPaintCell* tile = tiles[CPaintCellMap::TileIndexOf(px, py, columns)];
        return tile ? tile + ((py & kMask) << kShift) + (px & kMask) : nullptr;
    };
    // The row starts of the band, mapped back; each is computed exactly as for a walk of whole rows.
    const double dx0 = (area.left + 0.5) * k - cx - tx;
    double rowX[kSize];
    double rowY[kSize];
    for (int32_t y = top; y < bottom; ++y) {
        const double dy = (y + 0.5) * k - cy - ty;
        rowX[y - top] = cx + fx * (c * dx0 + s * dy) / scale;
        rowY[y - top] = cy + fy * (-s * dx0 + c * dy) / scale;
    }
    // One destination tile after the other, each row by row: a tile's cells meet in the order of a
    // walk of whole rows, and the source cells read stay close together.
    for (int32_t tileLeft = left; tileLeft < right;) {
        const int32_t tileRight = std::min(right, ((tileLeft >> kShift) + 1) << kShift);
        const int32_t index = CPaintCellMap::TileIndexOf(tileLeft, top, gridColumns);
        CPaintCell* tileCells = destination[size_t(index)];
        for (int32_t y = top; y < bottom; ++y) {
            const double baseX = rowX[y - top];
            const double baseY = rowY[y - top];
            const int32_t rowOffset = (y & kMask) << kShift;
            int32_t x = tileLeft;
            if (!started[size_t(index)]) {
                // Until the tile's first painted cell: nothing is kept.
                for (; x < tileRight; ++x) {
                    const CPaintCell* cell = sourceCell(baseX, baseY, x - area.left);
                    if (cell && !cell->IsBlank()) break;
                    if (tileCells) tileCells[rowOffset + (x & kMask)] = CPaintCell{};
                }
                if (x == tileRight) continue;
                started[size_t(index)] = 1;
                if (!tileCells)
                    tileCells = destination[size_t(index)] = NewTile(to, index, gCRect{tileLeft, y, tileRight, bottom}, x);
            }
            if (!tileCells) {
                // No memory for the tile: the walk cannot be whole, and the result is not used.
                tileRefused.store(true, std::memory_order_relaxed);
                break;
            }
            CPaintCell* out = tileCells + rowOffset;
            for (; x < tileRight; ++x) {
                const CPaintCell* cell = sourceCell(baseX, baseY, x - area.left);
                out[x & kMask] = cell ? *cell : CPaintCell{};
            }
        }
        tileLeft = tileRight;
    }
}
