// The pen-down handler, the stroke loop and the stencil hooks.
#include <algorithm>

#include "app/canvas/CCanvas.h"
#include "app/paint/CCanvasGuards.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/cursor/CTZ2CursorManager.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "app/tools/engine/CStrokeContext.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gMessages.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kVirtualKeySpace = 32;
constexpr int32_t kStockCursorCanvas = 34;
constexpr int32_t kStockCursorAlternate = 41;
constexpr float kPressureCap = 1.224f;

// Sets a flag of the canvas for the life of the scope and puts the other value back on every way out.
class FlagScope {
public:
    FlagScope(int32_t& flag, int32_t during, int32_t after) : flag_(flag), after_(after) { flag_ = during; }
    ~FlagScope() { flag_ = after_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    int32_t& flag_;
    int32_t after_;
};

// The grain image of a stroke: the paper texture of the first paint layer at or below the current
// one that has one, else the canvas's blank grain.
CImage8* StrokeGrain(CCanvas& canvas)
{
    CLayerManager& layers = canvas.layers;
    for (int32_t i = layers.GetCurrentIndex(); i >= 0; --i) {
        CLayer* paint = CLayerManager::AsPaintLayer(layers.GetLayer(i));
        if (paint && paint->GetPaperTexture()) return paint->GetPaperTexture();
    }
    return &canvas.blankGrain;
}

// Painting needs the working layer, a canvas image with pixels and a cell map with tiles, both of
// the canvas size.
bool CanPaint(const CCanvas& canvas, CLayer* layer)
{
    const CImage* image = canvas.image;
    if (!canvas.layers.workingLayer || !image || !image->pixels) return false;
    CPaintCellMap* cells = layer->GetCells();
    if (!cells || !cells->tiles.data) return false;
    if (image->width != canvas.width || image->height != canvas.height) return false;
    return cells->Width() == canvas.width && cells->Height() == canvas.height;
}

} // namespace

CBackdrop* CCanvas::GetRootBackdrop() const { return dynamic_cast<CBackdrop*>(RootWidget()); }

float CCanvas::MousePressure(int32_t toolId, float biased, int32_t first)
{
    // Products in double precision, stored as floats; the cap is the float 1.224.
    const double b = biased;
    const double upper = 2.0 * b - 1.0;
    switch (toolId) {
    case kToolOilPaint:
        return float(b < 0.5 ? 1.4 * b + 0.05 : std::min(1.0, upper * 0.25 + 0.75));
    case kToolPencil:
        return float(b < 0.5 ? 1.8 * b + 0.075 : std::min(double(kPressureCap), upper * 0.274 + 0.975));
    default:
        if (b >= 0.5) return float(std::min(double(kPressureCap), upper * 2.74 + 1.0));
        return float(first ? 1.9 * b + 0.05 : 1.96 * b + 0.02);
    }
}

int32_t CCanvas::ReadStrokeSample(gCTablet* tablet, gCPenSample* sample, CToolBase* tool, int32_t first)
{
    const int32_t kind = tablet->GetSample(sample);
    sample->rotation -= rotation;
    if (kind == kPenSampleTablet) return kind;
    // The mouse reports screen positions; pen packets and the rest of the road use root coordinates.
    if (CBackdrop* root = GetRootBackdrop()) {
        gCPoint origin{0, 0};
        root->ScreenToLocalPoint(origin);
        sample->x += float(origin.x);
        sample->y += float(origin.y);
    }
    const float biased = gCTablet::ShapedResponse(gPressureShaping, gPressureBias);
    sample->pressure = MousePressure(tool ? tool->GetToolId() : 0, biased, first);
    return kind;
}

int32_t CCanvas::OnButtonDown(int64_t user, CWidget* view, CWidget** handled, const gCPoint* point)
{
    auto* canvas = reinterpret_cast<CCanvas*>(user);
    return canvas ? canvas->ButtonDown(view, handled, point) : kResultSuccess;
}

int32_t CCanvas::ButtonDown(CWidget* pressed, CWidget** handled, const gCPoint* point)
{
    strokePressure = 0.0f;
    CToolBase* tool = currentTool;

    if (host && host->IsInterfaceHidden()) {
        host->EndHiddenInterfaceMode();
        *handled = pressed;
        return kResultSuccess;
    }

    if (CBackdrop* root = GetRootBackdrop()) {
        CTZ2CursorManager* cursors = host ? host->GetCursorManager() : nullptr;
        const bool alternate = cursors && cursors->GetAlternatePointer();
        (void)root->SelectCursorAt(alternate ? kStockCursorAlternate : kStockCursorCanvas);
    }

    CMouseCaptureGuard capture(0);
    if (CAppBase::GetMainWindow()) {
        platform::NativeWindows::Get().CaptureMouse(true);
        capture.held = 1;
    }

    *handled = pressed;
    FlagScope inputScope(acceptsInput, 0, 1);

    // Where the button went down, on the screen: the drags and the stroke count from there.
    gCPoint pressedOnScreen{};
    const gCPoint* pressPoint = nullptr;
    if (point && pressed) {
        pressedOnScreen = *point;
        pressed->LocalToScreenPoint(pressedOnScreen);
        pressPoint = &pressedOnScreen;
    }

    CAppBase* app = CAppBase::Get();
    if (app && app->IsKeyDown(kVirtualKeySpace)) {
        // The pan drag runs only while the canvas takes input.
        acceptsInput = 1;
        return PanDrag(pressed, handled, pressPoint, false);
    }
    if (app && app->IsAltDown()) return SampleDrag(pressPoint);

    if (tool) {
        switch (tool->GetToolId()) {
        case kToolSampler: return SampleDrag(pressPoint);
        case kToolMove: return MoveDrag(tool, pressPoint);
        case kToolRotate: return RotateDrag(tool, pressPoint);
        case kToolZoom: return ZoomDrag(tool, pressPoint);
        default: break;
        }
        if (gPenEraser) tool = eraserTool;
        if (tool) {
            gPressureShaping = std::clamp(tool->GetPressureAmount(), 0.0f, 1.0f);
            // The tablet's sample reader keeps its own copies of d and b.
            gPenPressureResponse = gPressureShaping;
            gPenPressureSensitivity = gPressureBias;
        }
    }

    if (layers.GetCount() == 0) return kResultNoMemory;
    CLayerBase* current = layers.GetCurrentLayer();
    CLayer* layer = CLayerManager::AsPaintLayer(current);
    if (current && !layer) {
        layer = layers.FindPaintLayer(layers.GetCurrentIndex());
        if (!layer) {
            gReportError(kResultBadParameter, GetText(kTextNoPaintLayer).GetAscii());
            return kResultSuccess;
        }
    }
    if (!layer) return kResultNoMemory;
    if (!layer->GetEffectiveVisible()) return SendToBackdrop(kMsgPaintLayerHidden, this, 0);
    if (!CanPaint(*this, layer)) return kResultSuccess;

    CPaintCellNav cells(layer->GetCells(), nullptr);
    CPaintCellNav workingCells(layers.workingLayer->GetCells(), nullptr);
    CImNav8 mask(workMask, nullptr);
    if (!mask.pixels) return kResultNoMemory;
    CImNav8 grain(StrokeGrain(*this), nullptr);
    if (!grain.pixels) return kResultNoMemory;
    CStrokeContext context;
    context.cells = &cells;
    context.grain = &grain;
    context.paperFactor = layer->PaperFactor();
    context.grainStep = layer->GrainStep();
    if (workingLayerActive) {
        context.workingCells = &workingCells;
        context.mask = &mask;
    }

    if (tracingPickColour && tracingImage) (void)PickTracingColour(*point);

    gCTablet* tablet = host ? host->GetTabletInput() : nullptr;
    // Without pen input there is nothing to stroke with.
    if (!tablet) return kResultSuccess;
    tablet->strokeActive = 1;
    tablet->waitForPacket = 1;
    // The mouse's part of the stroke is read from the queued pointer messages until the stroke ends.
    struct MouseStrokeScope {
        gCTablet* tablet;
        ~MouseStrokeScope() { tablet->EndMouseStroke(); }
    } mouseStroke{tablet};
    tablet->BeginMouseStroke(pressPoint);
    gCPenSample sample{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0};
    (void)ReadStrokeSample(tablet, &sample, tool, 1);
    ViewToCanvas(sample);

    if (!tool) return kResultSuccess;
    return StrokeLoop(tool, tablet, &context, &sample);
}

int32_t CCanvas::StrokeLoop(CToolBase* tool, gCTablet* tablet, CStrokeContext* context, gCPenSample* sample)
{
    FlagScope strokeScope(strokeActive, 1, 0);
    const bool pencil = tool->GetToolId() == kToolPencil;
    if (pencil) tool->SetReverseHead(0);

    if (int32_t answer = SendToBackdrop(kMsgStrokeBegins, this, 0)) return answer;

    BeginPaintUndo();
    // The one commit of the record: on an early way out here, at the normal end below.
    CCanvasUndoScope undo(this);

    if (int32_t rc = tool->BeginStroke(this, context, sample)) return rc;

    CPressAndHoldGuard pressAndHold(CAppBase::GetMainWindow());
    do {
        (void)ReadStrokeSample(tablet, sample, tool, 0);
        (void)SendToBackdrop(kMsgStrokeSample, this, reinterpret_cast<int64_t>(sample));
        ViewToCanvas(*sample);
        strokePressure = sample->pressure;
        // Moves that waited before the release are the recorded stroke: each counts, none waits.
        if (int32_t rc = tool->ContinueStroke(this, context, sample, tablet->SampleReplayed() ? 0 : 1)) return rc;
    } while (tablet->IsButtonDown());

    // The button-up sample carries no pressure of its own from the mouse, nor a useful one for the
    // pencil from the pen: the stroke ends at the pressure it had.
    const int32_t kind = ReadStrokeSample(tablet, sample, tool, 0);
    if (kind != kPenSampleTablet || pencil) sample->pressure = strokePressure;
    ViewToCanvas(*sample);
    strokePressure = sample->pressure;
    if (int32_t rc = tool->EndStroke(this, context, sample)) return rc;

    (void)tablet->FlushInput();
    undo.canvas = nullptr;
    CommitPaintUndo();
    (void)SendToBackbone(kMsgStrokeEnded, this, -1);
    return kResultSuccess;
}

void CCanvas::MaskStroke(gCFPoint& point)
{
    if (stencilsActive && view && host) host->SnapPointOutOfStencil(point);
}

int32_t CCanvas::ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points)
{
    if (stencilsActive && view && host) return host->ConstrainStrokePoint(point, points);
    const gCFPoint alone = point; // point may live in the array that is released
    points.Release();
    return points.Add(alone);
}
