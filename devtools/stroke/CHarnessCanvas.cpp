/*
 * Implements the harness canvas. The per-row dirty bounds live in two vectors that dirty_ points
 * into, and ResetDirtyRows empties them. RenderRect only gathers the union of the rendered
 * rectangles into rendered_.
 */
#include "devtools/stroke/CHarnessCanvas.h"

#include <algorithm>

namespace strokeharness {

CHarnessCanvas::CHarnessCanvas(int32_t width, int32_t height, float zoom)
    : width_(std::max(0, width)), height_(std::max(0, height)), zoom_(zoom), rowMin_(size_t(height_)),
      rowMax_(size_t(height_))
{
    // dirty_ holds pointers into the vectors' storage, so rowMin_ and rowMax_ must not be resized
    // after construction.
    dirty_.rowMinX = rowMin_.data();
    dirty_.rowMaxX = rowMax_.data();
    // An empty row has its min (0x7FFFFFFF) above its max (-1), so the first extension of a row
    // sets both bounds.
    std::fill(rowMin_.begin(), rowMin_.end(), 0x7FFFFFFF);
    std::fill(rowMax_.begin(), rowMax_.end(), -1);
}

int32_t CHarnessCanvas::ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points)
{
    return points.Add(point);
}

void CHarnessCanvas::ResetDirtyRows()
{
    // Only the rows inside the last dirty span are cleared, clamped to the canvas. An empty span,
    // with top above bottom, clears no rows.
    if (dirty_.top <= dirty_.bottom) {
        for (int32_t y = std::max(0, dirty_.top); y <= dirty_.bottom && y < height_; ++y) {
            rowMin_[size_t(y)] = 0x7FFFFFFF;
            rowMax_[size_t(y)] = -1;
        }
    }
    dirty_.top = 0x7FFFFFFF;
    dirty_.bottom = -1;
    dirtyLeft_ = 0x7FFFFFFF;
    dirtyRight_ = -1;
}

void CHarnessCanvas::ExtendDirtyColumns(int32_t x0, int32_t x1)
{
    dirtyLeft_ = std::max(0, std::min(dirtyLeft_, x0));
    dirtyRight_ = std::min(width_ - 1, std::max(dirtyRight_, x1));
}

int32_t CHarnessCanvas::RenderRect(const gCRect& rect, int32_t)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom) return 0;
    if (rendered_.left >= rendered_.right || rendered_.top >= rendered_.bottom) rendered_ = rect;
    else (void)rendered_.Union(&rendered_, rect);
    return 0;
}

void CHarnessCanvas::CanvasToView(gCFPoint* point) const
{
    if (point) *point = *point * zoom_;
}

} // namespace strokeharness
