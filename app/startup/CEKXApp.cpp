#include "app/startup/CEKXApp.h"

#include <cstdlib>
#include <new>

#include "app/paint/CCanvasGuards.h"
#include "app/paint/CCanvasInfo.h"
#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CProjectInfo.h"
#include "app/startup/gTestReport.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"

namespace {

// The paper record's texts come from the string table; a text the table lacks keeps the built-in
// wording.
gCString PaperText(int64_t textId)
{
    CAppBase* app = CAppBase::Get();
    if (app && textId >= 0 && textId <= INT32_MAX) {
        gCString text = app->GetString(int32_t(textId), 0);
        if (!text.IsEmpty() && text.At(0) != u'%') return text;
    }
    gSetPaperTextLookup(nullptr);
    gCString fallback = gPaperText(textId);
    gSetPaperTextLookup(PaperText);
    return fallback;
}

// The colour of the empty main window.
constexpr uint32_t kWindowColour = 0xFF3C4650u;

void ReleaseCapture() { platform::NativeWindows::Get().CaptureMouse(false); }

// The window system has no press-and-hold gesture to switch.
void PressAndHold(void*, int32_t) {}

} // namespace

CEKXApp::CEKXApp()
{
    SetCreatorCode(kCreatorCode);
    gSetPaperTextLookup(PaperText);
    gSetReleaseCaptureFunction(ReleaseCapture);
    gSetPressAndHoldFunction(PressAndHold);
}

CEKXApp::~CEKXApp()
{
    if (backbone && gGetBackboneTarget() == backbone.get()) gSetBackboneTarget(nullptr);
    backbone.reset();
    gSetPaperTextLookup(nullptr);
    gSetReleaseCaptureFunction(nullptr);
    gSetPressAndHoldFunction(nullptr);
}

int32_t CEKXApp::Initialise() { return CAppBase::Initialise(); }

int32_t CEKXApp::OnStart(gCString commandLine)
{
    auto* root = new CBackdrop();
    if (!root) return kResultNoMemory;
    root->backgroundColour = kWindowColour;
    const int32_t rc = CreateMainWindowAt(root, -1, kPlaceCentreX | kPlaceCentreY | kPlaceSizeFraction | kPlaceResizable,
                                          kPlaceOpen, kPlaceOpen, 0.8f, 0.8f, gCString(u"Tintora 2"), true);
    if (rc) return rc;
    CWindowBase* main = GetMainWindow();
    if (!main) return kResultGenericFailure;
    backbone.reset(new CEKXBackbone());
    if (!backbone) return kResultNoMemory;
    backbone->SetNetworkPollingFlag(&networkPolling);
    gSetBackboneTarget(backbone.get());
    gSetBackdropTarget(main->root);
    // Networking that does not start leaves a program that paints; a missing canvas or renderer does not.
    const int32_t start = SendToBackbone(kMsgInitialiseBackbone, this, 0);
    if (start && (!backbone->GetCanvas() || !backbone->GetRenderer())) return start;
    if (int32_t placed = PlaceCanvasView(root)) return placed;

    CProjectInfo record(kStartWidth, kStartHeight, gCString(CProjectInfo::kUnnamed), gCString(), nullptr);
    if (int32_t made = SendToBackbone(kMsgNewPainting, this, gMessageValue(&record))) return made;
    if (int32_t selected = SendToBackbone(kMsgToolSelected, this, kToolOilPaint)) return selected;
    // System keys keep their window-system meaning (Alt+F4 closes) until the backdrop handles them.
    SetModeFlag();
    return kResultSuccess;
}

int32_t CEKXApp::PlaceCanvasView(CBackdrop* root)
{
    CCanvas* canvas = backbone->GetCanvas();
    if (!root || !canvas) return kResultBadParameter;
    // The canvas view fills the window and follows its size. It paints (a plain container would
    // only ever repaint its children), and its draw handler draws the desk, the shadow and the canvas.
    auto* view = new CCoWidget();
    if (!view) return kResultNoMemory;
    view->SetID(kCanvasViewId);
    view->SetColour(root->backgroundColour, 0);
    (void)view->SetOpaque(1);
    CWidgetPlacement* place = view->GetPlacement();
    place->xsiz = 0.0f;
    place->ysiz = 0.0f;
    place->xSizeInset = 1;
    place->ySizeInset = 1;
    if (int32_t rc = root->InsertChild(view, 0)) {
        delete view;
        return rc;
    }
    (void)root->Layout(0);
    return canvas->AttachView(view);
}

int32_t CEKXApp::OnIdle()
{
    if (networkPolling && backbone) (void)backbone->Idle();
    return kResultSuccess;
}

int32_t CEKXApp::OnStop()
{
    // Tests read what the painting holds at the end of a run from a small report.
    if (const char* report = std::getenv("TINTORA_TEST_REPORT"); report && *report && backbone)
        (void)gWritePaintedCellsReport(backbone->GetCanvas(), report);
    return kResultSuccess;
}
