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

class CTZ2CursorManager;
class CTZ3Renderer;
class CToolBase;
class gCProgress;
class gCTablet;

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

    // Undo history: a paint record around a change of cells (type 0, value = layer index), the
    // 16 x 16-cell blocks under rect that the open record does not hold yet, closing and writing it.
    virtual void OpenUndoRecord(int32_t type, int32_t value)
    {
        (void)type;
        (void)value;
    }
    virtual void SaveUndoBlocks(int32_t which, const gCRect& rect)
    {
        (void)which;
        (void)rect;
    }
    virtual void CommitUndoRecord() {}
    // A canvas resize about to happen: the layers as they are, the new size {w, h}.
    [[nodiscard]] virtual int32_t RecordResize(const CLayerList& layers, const int32_t* size, gCProgress* progress)
    {
        (void)layers;
        (void)size;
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
