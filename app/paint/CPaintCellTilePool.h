#pragma once
// CPaintCellTilePool: cell tiles let go of by one step of a repeated rewrite (a transform preview that
// follows the pointer), kept for the next step instead of freed: fresh memory is slow to touch on many
// hosts, and a step that moves the painting lets go of about as many tiles as it needs anew. Taking
// is safe from several threads at once.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "app/paint/CPaintCellMap.h"

class CPaintCellTilePool {
public:
    using Tile = CPaintCellMap::CPaintCellTile;

    // Takes over a tile; one without pixels is deleted.
    void Put(Tile* tile);
    // A kept tile, its cells as its last user left them (the taker clears what it does not write), or
    // null when none is kept.
    Tile* Take();
    // Moves every tile of a map into the pool (the map keeps its size, with no tiles).
    void TakeAllFrom(CPaintCellMap* map);
    size_t Count();
    // Frees every kept tile.
    void Clear();

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Tile>> tiles_;
};
