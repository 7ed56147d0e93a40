#pragma once
// CToolCanvas: what the tools need of the canvas they paint on. The document canvas implements it;
// tests use a double. The tools never own the canvas and use it only during a call.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCPenSample.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

struct CStrokeContext;
class CLayer;

// The canvas's record of changed cells: one span of x per row (min 0x7FFFFFFF and max -1 when the row
// is clean) and the range of dirty rows. The column range lives behind ExtendDirtyColumns.
struct CCanvasDirtyRows {
    int32_t* rowMinX = nullptr; // one entry per canvas row
    int32_t* rowMaxX = nullptr;
    int32_t top = 0x7FFFFFFF;
    int32_t bottom = -1;
};

class CToolCanvas {
public:
    virtual ~CToolCanvas() = default;

    // Size in cells (one cell per canvas pixel).
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // View pixels per canvas pixel (1.0 at 100 %), and the view's rotation in turns.
    virtual float GetZoom() const = 0;
    virtual float GetRotation() const = 0;
    // Non-zero while stencils constrain strokes.
    virtual int32_t StencilsActive() const = 0;
    // 1 for a small preview canvas, 0 for the document canvas.
    virtual int32_t IsPreview() const = 0;

    // Stencils: the first point of a stroke, and the positions that replace a stroke point (the point
    // alone when no stencil is active); non-zero on failure.
    virtual void MaskStroke(gCFPoint& point) = 0;
    [[nodiscard]] virtual int32_t ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points) = 0;

    // Dirty bookkeeping.
    virtual void ResetDirtyRows() = 0;
    virtual CCanvasDirtyRows* GetDirtyRows() = 0;
    virtual void ExtendDirtyColumns(int32_t x0, int32_t x1) = 0;

    // Renders the canvas image inside rect from the layers and shows it (flush 1 as the tools call it).
    [[nodiscard]] virtual int32_t RenderRect(const gCRect& rect, int32_t flush) = 0;
    // Redraws what a layer covers.
    [[nodiscard]] virtual int32_t RefreshLayerArea(CLayer* layer) = 0;

    // Undo: a paint step around a stroke, and the cells of rect saved before they change.
    virtual void BeginPaintUndo() = 0;
    virtual void CommitPaintUndo() = 0;
    virtual void SaveUndoBlocks(const CStrokeContext* context, const gCRect* rect) = 0;

    // Canvas pixels to view pixels, in place.
    virtual void CanvasToView(gCFPoint* point) const = 0;

    // Moves the tool outline under the pen in the canvas's view (the cursor manager's UpdateCursor with
    // the view widget); nothing when there is no view.
    virtual void UpdateToolCursor(const gCPenSample* sample, int32_t flush) = 0;
};
