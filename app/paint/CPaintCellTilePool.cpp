/*
 * Keeps released cell tiles under one mutex for reuse: Put adopts a tile, Take hands back the most
 * recently put one, TakeAllFrom moves a map's tiles in, and Clear frees them.
 */
#include "app/paint/CPaintCellTilePool.h"

#include <new>

void CPaintCellTilePool::Put(Tile* tile)
{
    if (!tile) return;
    // Owned before the pixel check, so a tile without pixels is deleted on return.
    std::unique_ptr<Tile> owned(tile);
    if (!tile->HasPixels()) return;
    std::lock_guard lock(mutex_);
    try {
        tiles_.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        // The tile is simply freed.
    }
}

CPaintCellTilePool::Tile* CPaintCellTilePool::Take()
{
    std::unique_ptr<Tile> tile;
    {
        std::lock_guard lock(mutex_);
        if (tiles_.empty()) return nullptr;
        tile = std::move(tiles_.back());
        tiles_.pop_back();
    }
    return tile.release();
}

void CPaintCellTilePool::TakeAllFrom(CPaintCellMap* map)
{
    if (!map) return;
    for (int32_t i = 0; i < map->TileCount(); ++i) {
        Put(map->tiles.data[i]);
        // The pool now owns the tile; the slot must not keep it.
        map->tiles.data[i] = nullptr;
    }
}

size_t CPaintCellTilePool::Count()
{
    std::lock_guard lock(mutex_);
    return tiles_.size();
}

void CPaintCellTilePool::Clear()
{
    std::vector<std::unique_ptr<Tile>> freed;
    {
        std::lock_guard lock(mutex_);
        // The tiles are freed when `freed` leaves scope, after the lock is released.
        freed.swap(tiles_);
    }
}
