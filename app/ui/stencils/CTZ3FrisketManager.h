#pragma once
// CTZ3FrisketManager: the stencil manager embedded in the main window's backdrop. It owns the list of
// stencils laid over the canvas view (the widgets themselves belong to the host layer, widget 7),
// makes and removes them, answers the stencil queries of the undo history and the painting files,
// keeps the stroke mask (the backdrop's window-size mask) and the paint mask (the canvas's) in step
// with them, and passes brush strokes through them.
//
// The operations live in one file per concern:
//   CTZ3FrisketManager.cpp         list, creation, canvas mapping, messages
//   CTZ3FrisketManagerMasks.cpp    the two masks and the working-layer commit
//   CTZ3FrisketManagerStroke.cpp   stroke points kept off the stencils
//   CFrisketWidgetDrag.cpp         the pointer and touch handlers every stencil gets
#include <cstdint>

#include "app/document/CStrokeStencils.h"
#include "app/document/StreamBlockRecord.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/gStencilStroke.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRandom.h"
#include "framework/core/gCRect.h"

class CCanvas;
class CTZ2ValuePrompt;
class CTZ3ChoiceMenus;
struct gCGestureRecord;
class CImage8;
class CWidget;
struct CanvasResizeNotice;
struct StreamBlockRecord;

class CTZ3FrisketManager : public gCCmdTarget, public CFrisketWidget::COwner, public CStrokeStencils {
public:
    // What the manager needs of its host, the backdrop: the window's stroke mask and the root of the
    // widget tree that holds the host layer.
    class CHost {
    public:
        virtual ~CHost() = default;
        virtual CImage8* GetStencilMask() = 0;
        virtual CWidget* GetStencilRoot() { return dynamic_cast<CWidget*>(this); }
        // The popup menus and the text prompt the stencils' menu commands open; null: none.
        virtual CTZ3ChoiceMenus* GetStencilMenus() { return nullptr; }
        virtual CTZ2ValuePrompt* GetStencilPrompt() { return nullptr; }
        // The frames, in host pixels, of the panes open over the canvas, which a new stencil placed
        // by the manager keeps clear of where there is room; appended to the list.
        virtual void GetStencilCovers(gCArray<gCRect>& covers) { (void)covers; }
    };

    enum class eStencilKind : int32_t { kImage = 0, kRuler = 1 };

    // The host layer of the main window, parent of every stencil and pivot handle.
    static constexpr int32_t kHostLayerId = 7;
    // The stencil picker pane, whose side a new stencil avoids.
    static constexpr int32_t kPickerId = 52000;
    // The widget id every listed stencil carries (the pivot handle's is 100901).
    static constexpr int32_t kStencilWidgetId = 100900;
    // The opaque threshold of a stencil's hit test.
    static constexpr int32_t kStencilHitThreshold = 10;
    // What the canvas takes: a stencil is not made (by hand, kResultOutOfRange with a message) and a
    // painting file's block is left out (kResultOutOfRange) when this many stencils are there
    // already, or when its mask would take the masks on the canvas past this many pixels together,
    // which its image header tells before anything is decoded. The undo history's blocks are of
    // stencils made within these limits and come back whole.
    static constexpr int32_t kMaxStencils = 32;
    static constexpr int64_t kMaxMaskPixels = kStencilMaskPixelBudget;

    CTZ3FrisketManager();
    ~CTZ3FrisketManager() override;
    CTZ3FrisketManager(const CTZ3FrisketManager&) = delete;
    CTZ3FrisketManager& operator=(const CTZ3FrisketManager&) = delete;

    void SetHost(CHost* backdrop);
    CHost* GetHost() const { return host; }
    CWidget* GetHostLayer() const { return hostLayer; }
    // The canvas is normally set by kMsgCanvasCreated.
    void SetCanvas(CCanvas* c) { canvas = c; }
    CCanvas* GetCanvas() const { return canvas; }
    // Frees the digit images of the ruler shared by every ruler stencil.
    void ReleaseGlyphCache();

    // ---- The list (CTZ3FrisketManager.cpp) ----
    // Makes, places and lists a stencil: from image (taken over; null for a ruler) in mode at (x, y)
    // in host coordinates (-1: a random place in the view, -2: under the pointer). Announces it with
    // 0xFF001078 and marks the document modified. The new stencil, or null (the image is then freed).
    CWidget* AddStencil(CImage8* image, eStencilKind kind, int32_t mode, int32_t x, int32_t y);
    // Finishes and lists a new stencil; 0 or a result code (the stencil is then not listed).
    [[nodiscard]] int32_t InitStencil(CFrisketWidget* stencil, float scale, float rotation, gCFPoint position);
    int32_t GetStencilCount() const { return stencils.Count(); }
    CFrisketWidget* GetStencil(int32_t index) const { return stencils.GetAt(index); }
    int32_t IndexOf(const CFrisketWidget* stencil) const;
    CFrisketWidget* FindBySerial(int32_t serial) const;
    // The pixels of the masks (image stencils' sources) on the canvas.
    int64_t MaskPixelsHeld() const;
    // The text that refuses a new stencil whose source picture has those pixels (0 for a ruler) as
    // past the limits above; 0 when the canvas takes it.
    int64_t RefusalText(int64_t pixels) const;
    // Refuses a new stencil from a picture of width x height (read from its header, before it is
    // decoded; 0 x 0 for a ruler) that a stencil's source may not have or the canvas would not take,
    // telling the painter with the sides and the file (when given); false when it may come.
    bool RefusePicture(int32_t width, int32_t height, const gCString& file) const;
    // Keeps the stencils in place over a canvas resize (sent before the canvas changes its size).
    int32_t OnCanvasResized(const CanvasResizeNotice* record);

    // ---- CFrisketWidget::COwner ----
    bool GetCanvasView(CFrisketWidget::CanvasView* out) const override;
    // The canvas's own mapping, flips included, in host (main window) pixels.
    gCFPoint CanvasToView(gCFPoint canvasPoint) const override;
    gCFPoint ViewToCanvas(gCFPoint viewPoint) const override;
    [[nodiscard]] int32_t RemoveStencil(CFrisketWidget* stencil) override;
    // ---- The masks (CTZ3FrisketManagerMasks.cpp) ----
    [[nodiscard]] int32_t RebuildViewMask(gCRect oldArea, gCRect newArea) override;
    [[nodiscard]] int32_t RebuildCanvasMask(gCRect oldArea, gCRect newArea) override;
    bool HidesForViewChange() const override { return hideDepth > 0; }
    // Blends the working layer's paint into the current layer through the paint mask and empties
    // the working layer.
    int32_t CommitWorkingLayer();
    [[nodiscard]] int32_t RefreshStencilArea(CFrisketWidget* stencil);

    // ---- Strokes (CTZ3FrisketManagerStroke.cpp) ----
    void SnapPointOutOfStencil(gCFPoint& point) override;
    [[nodiscard]] int32_t ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points) override;
    // A ruler stencil's band in view pixels; false for a stencil that is not a guiding ruler.
    bool GetRulerBand(const CFrisketWidget* stencil, StencilRulerBand* out) const;
    float RulerEdgeDistance(const CFrisketWidget* stencil, gCFPoint viewPoint, int32_t checkLength) const;
    gCFPoint GetLastPoint() const { return lastPoint; }

    // ---- Pointer handlers of every stencil (CFrisketWidgetDrag.cpp; user value: the manager) ----
    // Left button: moves, turns or scales the stencil, or drags a ruler's end, when a navigation tool,
    // a modifier or a ruler end asks for it; else the press falls through to the canvas.
    static int32_t OnWidgetDrag(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    // Right button: past 4 pixels a move, turn, scale or (Alt+Shift) removal; a click opens the menu.
    static int32_t OnWidgetRightButton(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    // Touch: pinch scales, twist turns, pan moves.
    static int32_t OnStencilGesture(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local,
                                    const gCGestureRecord* gesture, int64_t phase);
    // Removes a stencil with its undo record once the message being handled has returned (a stencil
    // may ask for its own removal from inside its handlers): posts kMsgRemoveStencilLater.
    void RemoveStencilLater(const CFrisketWidget* stencil);

    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // Raised by the stencil picker while it drags a new stencil onto the canvas.
    int32_t placingNew = 0;

private:
    // The stroke mask and the canvas's paint mask, null when missing or without pixels.
    CImage8* StrokeMask() const;
    CImage8* PaintMask() const;
    // Flushes the canvas view.
    void FlushView();
    int32_t HideOrRestore(int32_t restore);
    int32_t ModeCommand(int64_t value, int32_t isCommand);
    int32_t RemoveCommand(CFrisketWidget* stencil);
    int32_t RotationCommand(int64_t value, int32_t isCommand);
    int32_t ResetPivot(CFrisketWidget* stencil);
    int32_t AddFromBlock(int64_t value);
    // The stencil of a block, listed and placed; kResultOutOfRange when it is left out for the limits.
    int32_t ReadBlock(StreamBlockRecord* block);
    // The posted removal: 0xFF00107C through the document target for the stencil with that serial,
    // its failure reported.
    int32_t RemoveBySerial(int64_t serial);
    // Deletes a stencil whose making failed.
    void Discard(CFrisketWidget* stencil);
    // The listed stencil equal to a widget pointer of a message, or null.
    CFrisketWidget* Listed(const void* stencil) const;
    // The new stencil's place in canvas pixels relative to the canvas centre; one the manager
    // chooses lies in the visible canvas, clear of the open panes where there is room.
    gCFPoint PlaceNewStencil(const CFrisketWidget& stencil, float scale, int32_t x, int32_t y);
    // The new stencil's width and height in host pixels at a scale, as the canvas shows it.
    gCFPoint NewStencilSize(const CFrisketWidget& stencil, float scale) const;
    // The part of the host that shows the canvas, within the view's frame.
    gCRect VisibleCanvas(const gCRect& viewFrame) const;

    CCanvas* canvas = nullptr;             // not owned
    gCArray<CFrisketWidget*> stencils;     // not owning: stencils unlist themselves when deleted
    gCFPoint lastPoint{};                  // last stroke position in mask coordinates
    gCRandom random;
    CWidget* hostLayer = nullptr;          // not owned
    CHost* host = nullptr;                 // not owned
    // How many hides (0xFF00107A with 0) are waiting for their restore: only the outermost hide
    // remembers which stencils were shown.
    int32_t hideDepth = 0;
};
