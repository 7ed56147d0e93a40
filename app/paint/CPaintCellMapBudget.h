#pragma once
// CPaintCellMapBudget: the memory the cell tiles made during one piece of work may take. A read of a
// painting fills as many tiles as its planes hold paint, which a small file can make many gigabytes;
// the read opens a budget of what the machine has free (less a margin for everything else) and every
// tile made while it is open is charged to it. A tile the budget cannot pay for is not made: the plane
// ends there, and the reader tells the painter that the painting is too large for this machine. The
// figure is taken when the first tile is charged, so that what the work made before (a new painting's
// canvas) is already off it. A budget counts the tiles of the thread that opened it (the user-interface
// thread); tiles made on other threads are not charged.
#include <cstdint>

class CPaintCellMapBudget {
public:
    // Keeps margin bytes (at least) of what the machine has free when the first tile is charged.
    explicit CPaintCellMapBudget(int64_t margin = kDefaultMargin);
    ~CPaintCellMapBudget();
    CPaintCellMapBudget(const CPaintCellMapBudget&) = delete;
    CPaintCellMapBudget& operator=(const CPaintCellMapBudget&) = delete;

    // Whether a tile was refused because the budget could not pay for it.
    bool Exceeded() const { return exceeded_; }

    // Charges a new tile to the open budget; false, and the budget marked exceeded, when it cannot
    // pay. Without an open budget every tile is paid.
    [[nodiscard]] static bool ChargeTile();

    // What one tile costs: its cells and its object.
    static const int64_t kTileCost;
    // The least kept free for rendering, undo and the rest of the program; an eighth of what is free
    // when that is more.
    static constexpr int64_t kDefaultMargin = int64_t(512) << 20;

private:
    int64_t margin_ = 0;
    int64_t left_ = -1; // -1 until the first charge measures the free memory
    bool measured_ = false;
    bool exceeded_ = false;
    CPaintCellMapBudget* outer_ = nullptr;
};
