#pragma once
// CCanvasHost: what the canvas needs of the program around it beyond the message road: the document
// controller's renderer, current tool, pen input, colour and undo history, and the main window
// backdrop's interface state, cursor manager and stencils. The document controller implements it and
// hands itself to the canvas (CCanvas::SetHost); tests use a double. Without a host the canvas runs
// alone: no renderer, no tool, no pen, no history, no stencils.
#include <cstdint>

#include "app/paint/CLayerBase.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CLayerUndoRecorder;
struct CStrokeContext;

class CTZ2CursorManager;
class CTZ3Renderer;
class CToolBase;
class gCProgress;
class gCTablet;

// A canvas resize request: the new size and the resolution and unit that go with it. The undo
// history stores it whole (32 bytes).
struct CResizeRecord {
    int32_t width = 0;
    int32_t height = 0;
    float resolution = 72.0f;
    int32_t unit = 0;
    int32_t reserved[4] = {0, 0, 0, 0};
};
static_assert(sizeof(CResizeRecord) == 32, "the history stores the request as 32 bytes");

// What the canvas tells the interface before it changes its size (kMsgCanvasResizing): the new size,
// and whether the painting is scaled to it (else its cells keep their place, the old top-left cell
// landing at the offset).
struct CanvasResizeNotice {
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    int32_t scale = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

class CCanvasHost {
public:
    virtual ~CCanvasHost() = default;

    // Document controller.
    virtual CTZ3Renderer* GetRenderer() { return nullptr; }
    virtual CToolBase* GetCurrentTool() { return nullptr; }
    // The tool with this id from the controller's tool list, or null.
    virtual CToolBase* FindTool(int32_t toolId)
    {
        (void)toolId;
        return nullptr;
    }
    virtual gCTablet* GetTabletInput() { return nullptr; }
    virtual void GetColour(uint32_t* out) { *out = 0xFF000000u; }
    virtual float GetColourValue() { return 0.0f; }
    virtual void SetColour(uint32_t colour, float value)
    {
        (void)colour;
        (void)value;
    }
    // The document's resolution in dots per inch (the document record's, 72 by default).
    virtual float GetDocumentResolution() { return 72.0f; }

    // Undo history. A paint step: SetRecordHeader (type 0, value = the painted layer's index) at
    // pen-down, MarkBlocksInRect before the cells under rect change (source: the layer's cells, and
    // the working layer and mask while strokes go through a stencil; null saves nothing), FlushBlock at
    // pen-up.
    virtual void SetRecordHeader(uint32_t type, uint32_t value)
    {
        (void)type;
        (void)value;
    }
    virtual void MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source)
    {
        (void)rect;
        (void)source;
    }
    virtual void FlushBlock() {}
    // A canvas resize about to happen: the layers as they are and the request. A result other than
    // 0 refuses the resize (its history record could not be written).
    [[nodiscard]] virtual int32_t WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress)
    {
        (void)layers;
        (void)request;
        (void)progress;
        return 0;
    }
    // The layer stack's history recorder, or null.
    virtual CLayerUndoRecorder* GetLayerUndo() { return nullptr; }

    // Main window backdrop.
    virtual int32_t IsInterfaceHidden() { return 0; }
    virtual void EndHiddenInterfaceMode() {}
    virtual CTZ2CursorManager* GetCursorManager() { return nullptr; }
    virtual void ShowLayerTransformPanel(int32_t layerIndex) { (void)layerIndex; }

    // Stencils: a stroke's first point moved off the stencils, and the points that replace one
    // stroke point under the active stencils.
    virtual void SnapPointOutOfStencil(gCFPoint& point) { (void)point; }
    [[nodiscard]] virtual int32_t ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points);
};
