#include "app/paint/CPaintCellMapBudget.h"

#include <algorithm>

#include "app/paint/CPaintCellMap.h"
#include "framework/platform/AvailableMemory.h"

namespace {
// Budgets are opened on the user-interface thread; tiles made on other threads are not charged.
thread_local CPaintCellMapBudget* gOpenBudget = nullptr;
} // namespace

const int64_t CPaintCellMapBudget::kTileCost =
    int64_t(CPaintCellMap::kTileBytes) + int64_t(sizeof(CPaintCellMap::CPaintCellTile));

CPaintCellMapBudget::CPaintCellMapBudget(int64_t margin) : margin_(std::max<int64_t>(margin, 0)), outer_(gOpenBudget)
{
    gOpenBudget = this;
}

CPaintCellMapBudget::~CPaintCellMapBudget() { gOpenBudget = outer_; }

bool CPaintCellMapBudget::ChargeTile()
{
    CPaintCellMapBudget* budget = gOpenBudget;
    if (!budget) return true;
    if (!budget->measured_) {
        budget->measured_ = true;
        const int64_t available = platform::AvailableMemoryBytes();
        // A system that does not say leaves the tiles to the allocator, which fails them cleanly.
        budget->left_ = available < 0 ? INT64_MAX : available - std::max(budget->margin_, available / 8);
    }
    if (budget->left_ < kTileCost) {
        budget->exceeded_ = true;
        return false;
    }
    budget->left_ -= kTileCost;
    return true;
}
