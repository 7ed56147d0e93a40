#include <algorithm>
#include <bit>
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

bool CLayer::IsIdentityTransform(const float record[6])
{
    return record && record[0] == 0.0f && record[1] == 1.0f && record[2] == 0.0f && record[3] == 0.0f &&
           !TransformFlip(record, 4) && !TransformFlip(record, 5);
}

bool CLayer::TransformFlip(const float record[6], int32_t word)
{
    // The flip words hold 32-bit integers; only their bits are meaningful.
    return std::bit_cast<int32_t>(record[word]) != 0;
}

int32_t CLayer::TransformCells(const CPaintCellMap& from, CPaintCellMap* to, const float record[6],
                               int32_t canvasWidth, int32_t canvasHeight)
{
    if (!record || !to) return kResultBadParameter;
    const double scale = record[1];
    if (!std::isfinite(scale) || scale <= 0.0 || !std::isfinite(record[0]) || !std::isfinite(record[2]) ||
        !std::isfinite(record[3]))
        return kResultBadParameter;
    const int32_t w = from.rect.right - from.rect.left;
    const int32_t h = from.rect.bottom - from.rect.top;
    if (int32_t rc = to->SetSize(std::max(w, 0), std::max(h, 0))) return rc;
    if (w <= 0 || h <= 0) return kResultSuccess;

    double c = 1.0;
    double s = 0.0;
    TurnCosSin(record[0], &c, &s);
    // A flip mirrors about the canvas centre before the turn and the scale.
    const double fx = TransformFlip(record, 4) ? -1.0 : 1.0;
    const double fy = TransformFlip(record, 5) ? -1.0 : 1.0;
    const double cx = canvasWidth * 0.5;
    const double cy = canvasHeight * 0.5;
    const double tx = record[2];
    const double ty = record[3];

    // Where the occupied tiles land bounds the cells that can receive paint.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const int32_t columns = from.GridColumns();
    for (int32_t i = 0; i < from.TileCount(); ++i) {
        if (!from.tiles.data[i]) continue;
        const double x0 = double((i % columns) << CPaintCellMap::kTileShift);
        const double y0 = double((i / columns) << CPaintCellMap::kTileShift);
        const double corners[4][2] = {{x0, y0}, {x0 + CPaintCellMap::kTileSize, y0},
                                      {x0, y0 + CPaintCellMap::kTileSize},
                                      {x0 + CPaintCellMap::kTileSize, y0 + CPaintCellMap::kTileSize}};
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

    const gCRect area{int32_t(std::clamp(std::floor(minX) - 1.0, 0.0, double(w))),
                      int32_t(std::clamp(std::floor(minY) - 1.0, 0.0, double(h))),
                      int32_t(std::clamp(std::ceil(maxX) + 1.0, 0.0, double(w))),
                      int32_t(std::clamp(std::ceil(maxY) + 1.0, 0.0, double(h)))};
    CPaintCellNav target(to, &area);
    CPaintCellNav source(const_cast<CPaintCellMap*>(&from), nullptr);
    // The inverse map, one destination cell to the right: the turn undone, the scale divided out,
    // the flip mirrored back.
    const double stepX = fx * c / scale;
    const double stepY = fy * -s / scale;
    for (int32_t row = 0; row < target.height; ++row) {
        target.SeekRow(row);
        const double dy = area.top + row + 0.5 - cy - ty;
        const double dx0 = area.left + 0.5 - cx - tx;
        const double baseX = cx + fx * (c * dx0 + s * dy) / scale;
        const double baseY = cy + fy * (-s * dx0 + c * dy) / scale;
        for (int32_t col = 0; col < target.width; ++col) {
            const double px = std::floor(baseX + stepX * col);
            const double py = std::floor(baseY + stepY * col);
            const CPaintCell* cell = nullptr;
            if (px >= 0.0 && py >= 0.0 && px < w && py < h) {
                source.Seek(int32_t(px), int32_t(py));
                cell = source.NextCell();
            }
            CPaintCell* out = target.NextCellForWrite(cell && !cell->IsBlank());
            if (out && cell) *out = *cell;
        }
    }
    return kResultSuccess;
}

int32_t CLayer::Transform(const float record[6], int32_t canvasWidth, int32_t canvasHeight)
{
    if (!record) return kResultBadParameter;
    if (GetWidth() <= 0 || GetHeight() <= 0) {
        // Nothing to move; a bad record is still refused.
        CPaintCellMap none;
        CPaintCellMap out;
        return TransformCells(none, &out, record, canvasWidth, canvasHeight);
    }
    CPaintCellMap moved;
    if (int32_t rc = TransformCells(cells, &moved, record, canvasWidth, canvasHeight)) return rc;
    cells.SwapCells(moved);
    AddDirtyRect(cells.rect);
    return kResultSuccess;
}
