#pragma once
// CProxyCanvas: a small canvas of its own that shows what the current tool or a paper looks like. The
// tool picker draws a sample stroke of the selected tool on it; the new-painting dialog and the paper
// controls draw a crayon stroke over the chosen paper. It draws itself unzoomed into an image widget,
// through that widget's image as a mask, and takes no part in undo, stencils or tracing.
#include <cstdint>

#include "app/canvas/CCanvas.h"

class CImWidget;

// The pressure of the preview's stroke points for base pressure x.
float gPreviewPressure(float x);

class CProxyCanvas : public CCanvas {
public:
    CProxyCanvas();
    ~CProxyCanvas() override = default;

    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t Init() override;
    // Binds the preview to an image widget (6 for null).
    [[nodiscard]] int32_t AttachView(CWidget* widget) override;
    void SaveUndoBlocks(int32_t which, const gCRect& rect) override
    {
        (void)which;
        (void)rect;
    }
    void SaveUndoBlocks(const CStrokeContext* context, const gCRect* rect) override
    {
        (void)context;
        (void)rect;
    }
    void BeginPaintUndo() override {}
    void CommitPaintUndo() override {}

    void PreparePreview();
    [[nodiscard]] int32_t DrawToolStroke(int32_t redrawFlag);
    [[nodiscard]] int32_t DrawCrayonStroke(const float point[2], CImage* out, uint32_t colour);
    [[nodiscard]] int32_t RenderAndInvalidate(gCRect& rect);
    static int32_t OnDraw(int64_t user, CWidget* widget, const gCRect* area, CImageBase* target, int32_t alpha);

protected:
    // Renders everything through the renderer (nothing without one).
    [[nodiscard]] int32_t RenderAll();
};
