#pragma once
// What the canvas cursor manager needs of the canvas and its view beyond what the tools use: the view
// widget it invalidates, the current and eraser tools, the interactive-zoom flag and the renderer's
// lights. The document canvas implements it beside CToolCanvas; tests use a double.
#include <cstdint>

#include "app/tools/engine/CToolCanvas.h"
#include "framework/core/gCRect.h"

class CToolBase;
class COutlineShader;

// The canvas view widget as the cursor manager sees it.
class CCursorView {
public:
    virtual ~CCursorView() = default;
    // Marks rect of the view for repaint (flag 0 as the outline uses it).
    virtual void InvalidateChildRect(const gCRect* rect, int32_t flag) = 0;
    // Asks the parent chain to show pending changes now.
    virtual void Flush() = 0;
    // The view's own rectangle in view pixels.
    virtual gCRect GetViewRect() const = 0;
};

class CCursorCanvas {
public:
    virtual ~CCursorCanvas() = default;
    // The same canvas as the tools see it: its zoom, rotation and canvas-to-view mapping.
    virtual CToolCanvas* GetToolCanvas() = 0;
    // The canvas view; null before one is attached.
    virtual CCursorView* GetView() = 0;
    // The current tool, and the tool used instead while the pen's eraser end is in use; null for none.
    virtual CToolBase* GetCurrentTool() = 0;
    virtual CToolBase* GetEraserTool() = 0;
    // Non-zero while a wheel zoom of the view is under way.
    virtual int32_t InteractiveZoom() const = 0;
    // The renderer's lighting of a pixel with a surface normal; null while there is no renderer.
    virtual COutlineShader* GetOutlineShader() = 0;
};

// The payload of kMsgQueryCursor: the view asked about and the cursor id, in and out.
struct CCursorQuery {
    const CCursorView* view = nullptr;
    int32_t cursor = -1;
};
