#pragma once
// The canvas of the stroke harness: a size, a zoom and real dirty-row bookkeeping; rendering, undo,
// stencils and the cursor are not there (a replay only needs the cells).
#include <cstdint>
#include <vector>

#include "app/tools/engine/CToolCanvas.h"

namespace strokeharness {

class CHarnessCanvas : public CToolCanvas {
public:
    CHarnessCanvas(int32_t width, int32_t height, float zoom);

    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    float GetZoom() const override { return zoom_; }
    float GetRotation() const override { return 0.0f; }
    int32_t StencilsActive() const override { return 0; }
    int32_t IsPreview() const override { return 0; }

    void MaskStroke(gCFPoint&) override {}
    [[nodiscard]] int32_t ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points) override;

    void ResetDirtyRows() override;
    CCanvasDirtyRows* GetDirtyRows() override { return &dirty_; }
    void ExtendDirtyColumns(int32_t x0, int32_t x1) override;

    [[nodiscard]] int32_t RenderRect(const gCRect& rect, int32_t flush) override;
    [[nodiscard]] int32_t RefreshLayerArea(CLayer*) override { return 0; }

    void BeginPaintUndo() override {}
    void CommitPaintUndo() override {}
    void SaveUndoBlocks(const CStrokeContext*, const gCRect*) override {}

    void CanvasToView(gCFPoint* point) const override;
    void UpdateToolCursor(const gCPenSample*, int32_t) override {}

    // Everything the stroke rendered, as one rectangle (empty when nothing was).
    gCRect RenderedArea() const { return rendered_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    float zoom_ = 1.0f;
    std::vector<int32_t> rowMin_;
    std::vector<int32_t> rowMax_;
    CCanvasDirtyRows dirty_{};
    int32_t dirtyLeft_ = 0x7FFFFFFF;
    int32_t dirtyRight_ = -1;
    gCRect rendered_{};
};

} // namespace strokeharness
