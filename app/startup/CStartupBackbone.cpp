/*
 * Runs the smallest document controller. Initialise makes the lights, the tool set and the canvas,
 * registers this object as the backbone target and the tools' colour source, and puts a canvas
 * view into the root. It then opens a new painting and selects a tool by sending messages to
 * itself. OnMessage keeps the modified flag and the colour itself and passes everything else to
 * the canvas, then the renderer. The destructor undoes only those registrations that still point
 * here.
 */
#include "app/startup/CStartupBackbone.h"

#include <cstdio>
#include <new>

#include "app/paint/CLayer.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/brushes/gToolFactory.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"

CStartupBackbone::~CStartupBackbone()
{
    // Each global is cleared only while it still names this object, so a target or source
    // installed later stays in place; the colour source goes back to the one Initialise replaced.
    if (gGetBackboneTarget() == this) gSetBackboneTarget(nullptr);
    if (gGetToolColourSource() == this) gSetToolColourSource(previousColourSource);
    // Members are destroyed after this body, so the canvas still holds its host pointer until it
    // is cleared here.
    canvas.SetHost(nullptr);
}

int32_t CStartupBackbone::Initialise(CBackdrop* root, int32_t width, int32_t height)
{
    if (!root) return kResultBadParameter;
    // A failure here returns before anything is registered, so nothing has to be undone.
    if (int32_t rc = renderer.SetupLights()) return rc;
    gCreateToolSet(&tools);
    previousColourSource = gSetToolColourSource(this);
    // SendToBackbone below reaches this object only because it is the backbone target from here
    // on.
    gSetBackboneTarget(this);

    canvas.SetHost(this);
    if (int32_t rc = canvas.Init()) return rc;
    // The tool set exists by now; with no eraser among the tools, FindTool gives null.
    canvas.SetEraserTool(FindTool(kToolEraser));

    // The canvas view fills the window and follows its size. It paints (a plain container would
    // only ever repaint its children), and its draw handler draws the desk, the shadow and the canvas.
    auto* coloured = new CCoWidget();
    view = coloured;
    if (!view) return kResultNoMemory;
    view->SetID(kCanvasViewId);
    coloured->SetColour(root->backgroundColour, 0);
    (void)view->SetOpaque(1);
    CWidgetPlacement* place = view->GetPlacement();
    place->xsiz = 0.0f;
    place->ysiz = 0.0f;
    place->xSizeInset = 1;
    place->ySizeInset = 1;
    // A refused view is deleted here; once inserted, the root owns it.
    if (int32_t rc = root->InsertChild(view, 0)) {
        delete view;
        view = nullptr;
        return rc;
    }
    (void)root->Layout(0);
    if (int32_t rc = canvas.AttachView(view)) return rc;

    CProjectInfo record(width, height, gCString(), gCString(), 0);
    // The new painting goes through OnMessage, which hands it to the canvas.
    if (int32_t rc = SendToBackbone(kMsgNewPainting, this, gMessageValue(&record))) return rc;
    currentTool = FindTool(kToolOilPaint);
    // Without an oil paint tool the current tool stays null, the pressure shaping keeps its value
    // and the tool-selected message is still sent.
    if (currentTool) gPressureShaping = currentTool->GetPressureAmount();
    return SendToBackbone(kMsgToolSelected, this, 0);
}

CToolBase* CStartupBackbone::FindTool(int32_t toolId)
{
    // The first tool with the id wins; null entries are skipped.
    for (const auto& tool : tools)
        if (tool && tool->GetToolId() == toolId) return tool.get();
    return nullptr;
}

gCTablet* CStartupBackbone::GetTabletInput()
{
    CAppBase* app = CAppBase::Get();
    return app ? app->GetTabletInput() : nullptr;
}

void CStartupBackbone::SetColour(uint32_t newColour, float value)
{
    colour = newColour;
    colourValue = value;
}

int32_t CStartupBackbone::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgMarkModified:
        modified = 1;
        return kMessageHandled;
    case kMsgColourChanged:
        // Only a command changes the colour, keeping the colour value, and tells each tool; a
        // notice that is not a command is still answered as handled.
        if (isCommand) {
            SetColour(uint32_t(value), colourValue);
            for (const auto& tool : tools)
                if (tool) (void)tool->OnMessage(kMsgColourChanged, this, value, kMessageCommand);
        }
        return kMessageHandled;
    case kMsgSetTracingImage:
        // The tracing image marks the painting modified but still goes on to the canvas.
        modified = 1;
        break;
    default:
        break;
    }
    const int32_t answer = canvas.OnMessage(message, sender, value, isCommand);
    // The renderer sees only what the canvas answers as not its own.
    if (answer != kMessageNotMine) return answer;
    return renderer.OnMessage(message, sender, value, isCommand);
}

int32_t CStartupBackbone::WriteReport(const char* path)
{
    if (!path || !*path) return kResultBadParameter;
    int64_t painted = 0;
    // Without a current paint layer the count stays 0 and the file is still written.
    if (CLayer* layer = CLayerManager::AsPaintLayer(canvas.GetCurrentLayer())) {
        CPaintCellMap* cells = layer->GetCells();
        for (int32_t t = 0; cells && t < cells->TileCount(); ++t) {
            CPaintCellMap::CPaintCellTile* tile = cells->GetTile(t, true);
            if (!tile) continue;
            CPaintCellMap::CPaintCellTileNav nav(tile);
            for (int32_t y = 0; nav.pixels && y < nav.height; ++y)
                for (int32_t x = 0; x < nav.width; ++x)
                    if (nav.Cell(x, y)->colour >> 24) ++painted;
        }
    }
    FILE* file = std::fopen(path, "w");
    if (!file) return kResultOpenFailed;
    std::fprintf(file, "painted-cells %lld\n", static_cast<long long>(painted));
    // The result of fclose decides between success and kResultCloseFailed.
    return std::fclose(file) == 0 ? kResultSuccess : kResultCloseFailed;
}
