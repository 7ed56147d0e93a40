#pragma once
// CCanvas: the painting's canvas. It holds the painting's size, the view state (zoom, rotation,
// flips, placement in its view widget), the rendered canvas image and the renderer's scratch images,
// the per-row record of what must be rendered again, the tracing image and its settings, the drop
// shadow's geometry, and the embedded layer stack. It is the layer stack's owner, the canvas the
// tools paint on and the canvas the cursor manager draws over.
//
// The operations live in one file per concern:
//   CCanvas.cpp          construction, size, dirty rows, zoom ladder, undo hooks
//   CCanvasView.cpp      canvas <-> view mapping, zoom/rotation/placement, invalidation, shadow, view binding
//   CCanvasInput.cpp     the pen-down handler and the stroke loop, stencil hooks
//   CCanvasMessages.cpp  the message handler, rendering calls, layer refresh, export
//   CCanvasTracing.cpp   the tracing image: loading, mapping, colour pick
//   CCanvasNavigate.cpp  wheel, gesture, hover and the navigation drags
//   CCanvasDraw.cpp      drawing the canvas image, desk, shadow and tracing into the view
#include <cstdint>

#include "app/canvas/CCanvasHost.h"
#include "app/canvas/CCanvasPendingRender.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/tools/cursor/CCursorCanvas.h"
#include "app/tools/engine/CToolCanvas.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPenSample.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"

class CBackdrop;
class CImageBase;
class CLayer;
class CRegion;
class CToolBase;
class CTZ3Renderer;
class CWidget;
class gCFPath;
class gCStream;
class gCTablet;
struct CCanvasBuffers;
class CProjectInfo;
struct gCGestureRecord;

// The record of RenderLayerInto and kMsgRenderLayerInto.
struct CanvasLayerRecord {
    int32_t index = 0;
    CImage* image = nullptr;
    int32_t forcePaper = 0;
};


// The id of the canvas view widget in the main window's widget tree.
constexpr int32_t kCanvasViewId = 5;
// The zoom range.
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 8.0f;
// The canvas size range in cells (each side); the largest canvas the program offers is 32000.
constexpr int32_t kMinCanvasSide = 8;
constexpr int32_t kMaxCanvasSide = 32000;

// Program-wide values of the canvas (UI thread only).
extern float gPressureBias;        // b, 0.5 unless kMsgPressureBias set another value in [0.01, 0.99]
extern int32_t gWheelScrolls;      // the wheel-scroll preference: 0 zooms, non-zero scrolls
// B = d / ((1/b - 2)(1 - d) + 1).
float gBiasCurve(float d, float b);
// (a + ((b - a + 1) * t >> 8)) & 0xFFFFFF, t 0..256.
uint32_t gLerpRGB24(uint32_t a, uint32_t b, uint32_t t);
// 2x + 0.5 below 0.25, else (x - 0.25) / 0.75 * 3 + 1.
float PaperStrengthCurve(float x);

class CCanvas : public gCCmdTarget,
                public CLayerStackOwner,
                public CToolCanvas,
                public CCursorCanvas,
                public CCursorView {
public:
    CCanvas();
    ~CCanvas() override;
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    // The services around the canvas (not owned); null runs it alone.
    void SetHost(CCanvasHost* services) { host = services; }
    CCanvasHost* GetHost() const { return host; }

    // ---- Model (CCanvas.cpp) -------------------------------------------------------------------
    [[nodiscard]] virtual int32_t Init();
    virtual void SetEraserTool(CToolBase* tool) { eraserTool = tool; }
    virtual CTZ3Renderer* GetRenderer();
    virtual void SelectLayer(int32_t index);
    int32_t IsPreview() const override { return isPreview; }
    virtual void SetPreview(int32_t preview) { isPreview = preview; }
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h);
    [[nodiscard]] int32_t Resize(const int32_t* size, int32_t recordUndo);
    [[nodiscard]] virtual int32_t InitialiseFromInfo(CProjectInfo* record);
    void ResetDirtyRows() override;
    void ExtendDirtyColumns(int32_t x0, int32_t x1) override;
    // Marks rows y0..y1 dirty over x0..x1 (clipped to the canvas), columns included.
    void MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    [[nodiscard]] int32_t ZoomStep(int32_t in);
    // Undo hooks.
    void BeginPaintUndo() override;
    void CommitPaintUndo() override;
    virtual void SaveUndoBlocks(int32_t which, const gCRect& rect);
    // Accessors the layers, stencils and panels use.
    CLayerBase* GetCurrentLayer() { return layers.GetCurrentLayer(); }
    int32_t GetCurrentLayerIndex() { return layers.GetCurrentIndex(); }
    void RecordLayerProperties(int32_t index) { layers.RecordLayerProperties(index); }
    gCRect* GetViewRect(gCRect* out) const;
    int32_t* GetTracingParams(int32_t* out) const;
    CCanvas* SetOptionWord(int32_t value)
    {
        optionWord = value;
        return this;
    }
    CLayerManager& GetLayers() { return layers; }
    // 0 for a size the canvas can take; 6 outside 8..32000 a side, 5 when the canvas image would
    // exceed the largest image buffer.
    [[nodiscard]] static int32_t CheckCanvasSize(int32_t w, int32_t h);

    // ---- View (CCanvasView.cpp) ----------------------------------------------------------------
    void CanvasToView(gCFPoint& p) const;
    void ViewToCanvas(gCFPoint& p) const;
    void ViewToCanvas(gCPenSample& sample) const;
    void SetZoom(float z, int32_t flush);
    void SetRotation(float turns, int32_t flush);
    void ClampScroll(int32_t flush);
    void MoveViewTo(int32_t x, int32_t y);
    void InvalidateRect(const gCRect& zoomedRect, int32_t flush);
    void InvalidateRotatedRect(const gCRect& viewRect, int32_t flush);
    [[nodiscard]] int32_t CoverRotatedRect(const gCRect& viewRect, CRegion& out, int32_t outer) const;
    void Refresh(int32_t flush);
    void UpdateShadow(int32_t flush);
    [[nodiscard]] virtual int32_t AttachView(CWidget* widget);
    void FitToView();
    static int32_t OnDraw(int64_t user, CWidget* widget, const gCRect* area, CImageBase* target, int32_t alpha);
    // The rotation angle in radians (rotation x 2 pi as a float).
    float Angle() const;
    // Moves canvasRect so that its top-left is (x, y), keeping its size.
    void MoveCanvasRectTo(int32_t x, int32_t y);
    // Flushes the main window's root widget (the view's root without a main window).
    void FlushRoot();
    // The main window's root widget, else the view's root; null without either.
    CWidget* RootWidget() const;

    // ---- Input (CCanvasInput.cpp) --------------------------------------------------------------
    static int32_t OnButtonDown(int64_t user, CWidget* view, CWidget** handled, const gCPoint* point);
    void MaskStroke(gCFPoint& point) override;
    [[nodiscard]] int32_t ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points) override;
    // Reads one pen sample as the stroke loop does (pressure from the tool's curve without a pen).
    // Returns kPenSampleTablet or kPenSampleMouse.
    int32_t ReadStrokeSample(gCTablet* tablet, gCPenSample* sample, CToolBase* tool, int32_t first);
    // The mouse pressure of the tool's curve for the biased pressure amount B.
    static float MousePressure(int32_t toolId, float biased, int32_t first);
    // The main window's root widget; without a main window the view's own root, or null.
    CBackdrop* GetRootBackdrop() const;
    // OnButtonDown on this canvas, and its stroke from the first sample (in canvas coordinates) on.
    [[nodiscard]] int32_t ButtonDown(CWidget* pressed, CWidget** handled, const gCPoint* point);
    [[nodiscard]] int32_t StrokeLoop(CToolBase* tool, gCTablet* tablet, CStrokeContext* context, gCPenSample* sample);

    // ---- Messages, rendering and export (CCanvasMessages.cpp) ----------------------------------
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t RenderRect(const gCRect& rect, int32_t flush) override;
    [[nodiscard]] virtual int32_t RenderRectInPlace(gCRect& rect, int32_t flush);
    [[nodiscard]] virtual int32_t RenderLayer(int32_t index, int32_t upTo);
    [[nodiscard]] virtual int32_t RenderLayerInto(CanvasLayerRecord* record);
    [[nodiscard]] virtual int32_t Export(gCStream* stream, int32_t fileTypeId);
    [[nodiscard]] int32_t RefreshLayerArea(CLayer* layer) override;
    [[nodiscard]] int32_t ApplyLayerTransform(float* record);
    // The whole canvas rendered again, the cells in view first: the rest stays pending for later
    // heartbeat ticks, so that a layer change shows at once on a large painting. A canvas mostly in
    // view, or a small one, is rendered whole. The bytes end up as one whole render leaves them.
    [[nodiscard]] int32_t RenderAllShownFirst();
    // The canvas image is up to date inside rendered (canvas cells); the rest of it is rendered later
    // as a shown-first render's rest is, or at once when it is small. 0 or a result code.
    [[nodiscard]] int32_t RenderLaterOutside(const gCRect& rendered);
    // The next pending piece of a shown-first render (nothing while a stroke runs); 0 or a result code.
    [[nodiscard]] int32_t RenderPendingStep();
    // Everything still pending: before the whole canvas image is read (saved, printed, exported).
    [[nodiscard]] int32_t FinishPendingRender();
    // The pending cells that a view area shows; 0 or a result code.
    [[nodiscard]] int32_t RenderPendingUnder(const gCRect& viewArea);
    bool HasPendingRender() const { return !pendingRender.Empty(); }
    // The canvas cells that a view area shows, with a cell of margin for the smoothing, clipped to
    // the canvas (right and bottom exclusive).
    gCRect CanvasAreaUnder(const gCRect& viewArea) const;

    // ---- Tracing image (CCanvasTracing.cpp) ----------------------------------------------------
    [[nodiscard]] int32_t LoadTracingImage(gCFPath* path);
    int32_t SetTracingImage(CImage* image);
    void ClearTracingImage(int32_t flush);
    // 16.16 image coordinates of canvas point (x, y) under the tracing layout.
    void TracingMap(float x, float y, int32_t* u, int32_t* v) const;
    // The interpolated tracing colour at canvas point (x, y); 0 outside the image.
    uint32_t TracingColourAt(float x, float y) const;
    void SampleTracingColour(uint32_t* out, const gCPoint& point) const;
    int32_t PickTracingColour(const gCPoint& point);

    // ---- Navigation (CCanvasNavigate.cpp) ------------------------------------------------------
    static int32_t OnWheel(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point, int32_t dx,
                           int32_t dy);
    static int32_t OnGesture(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point,
                             const gCGestureRecord* gesture, int64_t phase);
    static int32_t OnHover(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point);
    // The right-button drag: pans, turns (Alt) or zooms (Shift) the view.
    static int32_t NavigateDrag(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point);
    // The drags below take pressed: where the button went down, on the screen (null: where the pointer
    // is now). Each counts from there, so a press taken late keeps the way the pointer went since, and
    // ends where the button came up. secondary: the pan's button is the right one, else the left one
    // held with the space key.
    [[nodiscard]] int32_t PanDrag(CWidget* widget, CWidget** handled, const gCPoint* pressed, bool secondary);
    [[nodiscard]] int32_t SampleDrag(const gCPoint* pressed = nullptr);
    [[nodiscard]] int32_t RotateDrag(CToolBase* tool, const gCPoint* pressed = nullptr);
    [[nodiscard]] int32_t ZoomDrag(CToolBase* tool, const gCPoint* pressed = nullptr);
    [[nodiscard]] int32_t MoveDrag(CToolBase* tool, const gCPoint* pressed = nullptr);
    [[nodiscard]] int32_t SetLayerTransformRotation(int32_t target, float angle);
    [[nodiscard]] int32_t SetLayerTransformScale(int32_t target, float startScale, const gCFPoint* delta,
                                                 const gCFPoint* pivot);
    [[nodiscard]] int32_t SetLayerTransformOffset(int32_t target, const gCFPoint* start, const gCFPoint* delta);
    // After a change of the renderer's transform record: its hook, then the image area shown again.
    [[nodiscard]] int32_t TransformChanged(int32_t target);

    // ---- Drawing into the view (CCanvasDraw.cpp) -----------------------------------------------
    [[nodiscard]] int32_t DrawUnrotated(const gCRect& area, CImageBase* target);
    [[nodiscard]] int32_t DrawRotated(const gCRect& area, CImageBase* target);

    // ---- CLayerStackOwner --------------------------------------------------------------------
    int32_t GetCanvasWidth() const override { return width; }
    int32_t GetCanvasHeight() const override { return height; }
    void BeginPaintUndo(int32_t layerIndex) override;
    void SaveUndoBlocks(CPaintCellMap* cells, const gCRect* rect) override;
    int32_t RedrawLayerArea(CLayer* layer) override { return RefreshLayerArea(layer); }
    // The bands go to the render pool (CRenderBandPool).
    void RunBands(int32_t count, const std::function<void(int32_t band)>& job) override;
    int32_t IsWorkingLayerOn() const override { return workingLayerActive; }
    CImage8* GetStencilMask() override { return workMask; }
    CLayerUndoRecorder* GetLayerUndo() override;
    gCString GetText(int64_t textId) override;
    // The application's layer format and the clipboard's formats.
    uint32_t GetLayerClipboardFormat() const override;
    int32_t IsClipboardFormatAvailable(uint32_t format) const override;
    [[nodiscard]] int32_t SetClipboardBlock(uint32_t format, std::vector<uint8_t> block) override;
    [[nodiscard]] int32_t GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out) override;
    [[nodiscard]] int32_t GetClipboardImage(CImage* target) override;

    // ---- CToolCanvas -------------------------------------------------------------------------
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    float GetZoom() const override { return zoom; }
    float GetRotation() const override { return rotation; }
    int32_t StencilsActive() const override { return stencilsActive; }
    CCanvasDirtyRows* GetDirtyRows() override;
    void SaveUndoBlocks(const CStrokeContext* context, const gCRect* rect) override;
    void CanvasToView(gCFPoint* point) const override { CanvasToView(*point); }
    void UpdateToolCursor(const gCPenSample* sample, int32_t flush) override;

    // ---- CCursorCanvas and CCursorView (the view widget as the cursor manager sees it) ---------
    CToolCanvas* GetToolCanvas() override { return this; }
    CCursorView* GetView() override { return view ? this : nullptr; }
    CToolBase* GetCurrentTool() override { return currentTool; }
    CToolBase* GetEraserTool() override { return eraserTool; }
    int32_t InteractiveZoom() const override { return navigating; }
    COutlineShader* GetOutlineShader() override;
    void InvalidateChildRect(const gCRect* rect, int32_t flag) override;
    void Flush() override;
    gCRect GetViewRect() const override;

    // ---- Fields ------------------------------------------------------------------------------
    int32_t isPreview = 0;
    // A new painting is rendered once made, unless a whole-canvas render follows anyway (a file read
    // renders when its layers are in).
    enum eNewPaintingRender : int32_t { kRenderNewPainting = 0, kLeaveNewPaintingUnrendered = 1 };
    eNewPaintingRender newPaintingRender = kRenderNewPainting;
    CWidget* view = nullptr;
    CToolBase* currentTool = nullptr;
    CToolBase* eraserTool = nullptr;
    float strokePressure = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float zoom = 1.0f;
    float rotation = 0.0f;
    CImage* image = nullptr;
    CImage* halfImage = nullptr;
    CImage* halfImage2 = nullptr;
    CImage8* workMask = nullptr;
    int32_t strokeActive = 0;
    CMemBlockT<int32_t> rowMinX;
    CMemBlockT<int32_t> rowMaxX;
    // The dirty row range lives in the record the tools extend (GetDirtyRows); these name it.
    CCanvasDirtyRows dirtyRecord;
    int32_t& dirtyTop = dirtyRecord.top;
    int32_t& dirtyBottom = dirtyRecord.bottom;
    int32_t dirtyLeft = 0x7FFFFFFF;
    int32_t dirtyRight = -1;
    CImage* tracingImage = nullptr;
    int32_t tracingShown = 0;
    int32_t tracingPickColour = 1;
    int32_t tracingFit = 1;
    float tracingOpacity = 0.4f;
    float tracingExtra = 0.0f;
    float tracingScale = 0.5f;
    int32_t tracingOffset[2] = {0, 0};
    int32_t acceptsInput = 1;
    gCRect canvasRect{0, 0, 0, 0};
    gCRect redrawRect{0, 0, 0, 0};
    int32_t navigating = 0;
    int32_t flipX = 0;
    int32_t flipY = 0;
    uint32_t shadowColour = 0x60000000u;
    float shadowSize = 4.0f;
    int32_t shadowOffset[2] = {2, 2};
    CMemBlockT<uint32_t> shadowColumns;
    CMemBlockT<uint32_t> shadowRows;
    int32_t shadowStale = 1;
    gCRect shadowRect{0, 0, 0, 0};
    CImage8 blankGrain;
    int32_t workingLayerActive = 0;
    int32_t stencilsActive = 0;
    CLayerManager layers;
    // What a shown-first render has still to do; the cells rendered per heartbeat tick while pieces
    // are left (about 30 ms of work), and the size of the rest below which a whole render is done at
    // once.
    CCanvasPendingRender pendingRender;
    int64_t pendingStepPixels = int64_t(1) << 20;
    int64_t shownFirstMinRest = int64_t(1) << 20;

protected:
    CCanvasHost* host = nullptr;
    int32_t optionWord = 0;

private:
    // Renders a piece taken from the pending ones; one that fails is pending again.
    [[nodiscard]] int32_t RenderPiece(CTZ3Renderer* renderer, const gCRect& piece);
    // Takes over freshly made images and row blocks of w x h; every row clean.
    void AdoptBuffers(CCanvasBuffers& fresh, int32_t w, int32_t h);
    void ClearAllRows();
    // Moves canvasRect so that the rotated canvas stays reachable in the view's parent.
    void KeepReachable();
    // shadowRect for the present placement (offset turned with the view, grown by the softness).
    void PlaceShadowRect();
    // Rebuilds one Gaussian shadow profile of count entries rising to full; false when it cannot be
    // resized.
    static bool BuildShadowProfile(CMemBlockT<uint32_t>& profile, int32_t count, float softness, uint32_t full);
};
