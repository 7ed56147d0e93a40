// CPaintCellMap::Resize: a new size by resampling or by placing the old cells at an offset. The cells
// are built in a second, complete map that then takes this map's place, so a failure at any step
// leaves this map as it was.
#include <algorithm>
#include <utility>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"

namespace {

// Deletes the helper map on every way out.
struct MapHolder {
    CPaintCellMap* map = nullptr;
    ~MapHolder() { delete map; }
};

} // namespace

int32_t CPaintCellMap::Resize(const CellResizeParams* p)
{
    if (!p || p->width < 0 || p->height < 0) return kResultBadParameter;
    if (p->width == rect.right && p->height == rect.bottom) return kResultSuccess;

    MapHolder fresh;
    fresh.map = new CPaintCellMap;
    if (!fresh.map) return kResultNoMemory;
    if (fresh.map->SetSize(p->width, p->height) != kResultSuccess) return kResultNoMemory;

    if (p->scale) {
        CPaintCellNav from(this, nullptr);
        CPaintCellNav to(fresh.map, nullptr);
        if (int32_t rc = to.ScaleFrom(from, p->interpolation == 1)) return rc;
    } else {
        // In 64 bits: an offset near the int32 limits must not wrap back into the map.
        const int64_t oldW = rect.right;
        const int64_t oldH = rect.bottom;
        int64_t sl = 0, st = 0;
        int64_t tl = p->offset.x, tt = p->offset.y;
        int64_t tr = oldW + p->offset.x, tb = oldH + p->offset.y;
        if (tl < 0) {
            sl -= tl;
            tl = 0;
        }
        if (tt < 0) {
            st -= tt;
            tt = 0;
        }
        tr = std::min<int64_t>(tr, p->width);
        tb = std::min<int64_t>(tb, p->height);
        if (tr > tl && tb > tt) {
            const int64_t sr = sl + std::min(oldW - sl, tr - tl);
            const int64_t sb = st + std::min(oldH - st, tb - tt);
            const gCRect source{int32_t(sl), int32_t(st), int32_t(sr), int32_t(sb)};
            const gCRect target{int32_t(tl), int32_t(tt), int32_t(tr), int32_t(tb)};
            CPaintCellNav from(this, &source);
            CPaintCellNav to(fresh.map, &target);
            if (int32_t rc = to.CopyFrom(from)) return rc;
        }
    }

    // The new map is complete: it takes this map's place, and the old tiles leave with the helper.
    SwapCells(*fresh.map);
    return kResultSuccess;
}

void CPaintCellMap::SwapCells(CPaintCellMap& other)
{
    std::swap(tiles.data, other.tiles.data);
    std::swap(tiles.count, other.tiles.count);
    std::swap(valid, other.valid);
    std::swap(rect, other.rect);
}
