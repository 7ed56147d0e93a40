#include <algorithm>
#include <cmath>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"

namespace {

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

} // namespace

int32_t CLayer::Transform(const float record[6], int32_t canvasWidth, int32_t canvasHeight)
{
    if (!record) return kResultBadParameter;
    const double scale = record[1];
    if (!std::isfinite(scale) || scale <= 0.0 || !std::isfinite(record[0]) || !std::isfinite(record[2]) ||
        !std::isfinite(record[3]))
        return kResultBadParameter;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (w <= 0 || h <= 0) return kResultSuccess;

    double c = 1.0;
    double s = 0.0;
    TurnCosSin(record[0], &c, &s);
    const double cx = canvasWidth * 0.5;
    const double cy = canvasHeight * 0.5;
    const double tx = record[2];
    const double ty = record[3];

    // Where the occupied tiles land bounds the cells that can receive paint.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const int32_t columns = cells.GridColumns();
    for (int32_t i = 0; i < cells.TileCount(); ++i) {
        if (!cells.tiles.data[i]) continue;
        const double x0 = double((i % columns) << CPaintCellMap::kTileShift);
        const double y0 = double((i / columns) << CPaintCellMap::kTileShift);
        const double corners[4][2] = {{x0, y0}, {x0 + CPaintCellMap::kTileSize, y0},
                                      {x0, y0 + CPaintCellMap::kTileSize},
                                      {x0 + CPaintCellMap::kTileSize, y0 + CPaintCellMap::kTileSize}};
        for (const auto& p : corners) {
            const double dx = cx + tx + scale * (c * (p[0] - cx) - s * (p[1] - cy));
            const double dy = cy + ty + scale * (s * (p[0] - cx) + c * (p[1] - cy));
            minX = std::min(minX, dx);
            minY = std::min(minY, dy);
            maxX = std::max(maxX, dx);
            maxY = std::max(maxY, dy);
        }
    }

    CPaintCellMap moved;
    if (int32_t rc = moved.SetSize(w, h)) return rc;
    if (minX <= maxX) {
        const gCRect area{int32_t(std::clamp(std::floor(minX) - 1.0, 0.0, double(w))),
                          int32_t(std::clamp(std::floor(minY) - 1.0, 0.0, double(h))),
                          int32_t(std::clamp(std::ceil(maxX) + 1.0, 0.0, double(w))),
                          int32_t(std::clamp(std::ceil(maxY) + 1.0, 0.0, double(h)))};
        CPaintCellNav target(&moved, &area);
        CPaintCellNav source(&cells, nullptr);
        // The inverse map, one destination cell to the right: the turn undone, the scale divided out.
        const double stepX = c / scale;
        const double stepY = -s / scale;
        for (int32_t row = 0; row < target.height; ++row) {
            target.SeekRow(row);
            const double dy = area.top + row + 0.5 - cy - ty;
            const double dx0 = area.left + 0.5 - cx - tx;
            const double baseX = cx + (c * dx0 + s * dy) / scale;
            const double baseY = cy + (-s * dx0 + c * dy) / scale;
            for (int32_t col = 0; col < target.width; ++col) {
                const double px = std::floor(baseX + stepX * col);
                const double py = std::floor(baseY + stepY * col);
                const CPaintCell* from = nullptr;
                if (px >= 0.0 && py >= 0.0 && px < w && py < h) {
                    source.Seek(int32_t(px), int32_t(py));
                    from = source.NextCell();
                }
                CPaintCell* to = target.NextCellForWrite(from && !from->IsBlank());
                if (to && from) *to = *from;
            }
        }
    }
    cells.SwapCells(moved);
    AddDirtyRect(cells.rect);
    return kResultSuccess;
}
