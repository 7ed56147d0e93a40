/*
 * Builds and tears down the document controller and holds its small forwarding members. The
 * constructor registers this object as the tools' colour source and ties the undo manager to the
 * document record. Initialise builds the canvas, one tool for each start-up id, the undo size
 * limit and the renderer, then starts networking, and the destructor undoes these in dependency
 * order. The undo calls pass straight to undoManager, and the stencil and transform-panel calls go
 * to objects the main window hands over, doing nothing while none is set.
 */
#include "app/document/CEKXBackbone.h"

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/tools/brushes/gToolFactory.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"

namespace {

// The undo history's size limit in MiB under the program's settings key.
constexpr const char16_t* kHistoryLimitSetting = u"UndoHistoryMiB";

} // namespace

CEKXBackbone::CEKXBackbone()
{
    // The falloff table is built here, before Initialise creates any tool.
    CToolBase::BuildFalloffTable();
    // The earlier source is kept so the destructor can restore it.
    previousColourSource = gSetToolColourSource(this);
    undoManager.SetDocument(&document);
}

CEKXBackbone::~CEKXBackbone()
{
    // The canvas goes before the renderer it renders with, and both before the tools they point at.
    if (canvas) canvas->SetHost(nullptr);
    canvas.reset();
    renderer.reset();
    currentTool = nullptr;
    toolList.tools.clear();
    swatches.clear();
    recentPaintings.clear();
    undoManager.SetDocument(nullptr);
    // The earlier source is put back only while this object is still the registered one, so a
    // source registered later stays in place.
    if (gGetToolColourSource() == this) (void)gSetToolColourSource(previousColourSource);
}

void CEKXBackbone::ShowErrorMessage(int32_t code, const gCString& detail)
{
    if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(code, detail);
}

void CEKXBackbone::ShowLayerTransformPanel(int32_t layerIndex)
{
    if (transformPanelRoad) transformPanelRoad(layerIndex);
}

void CEKXBackbone::SnapPointOutOfStencil(gCFPoint& point)
{
    if (strokeStencils) strokeStencils->SnapPointOutOfStencil(point);
}

int32_t CEKXBackbone::ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points)
{
    if (strokeStencils) return strokeStencils->ConstrainStrokePoint(point, points);
    // Without stencils, the base host's rule decides.
    return CCanvasHost::ConstrainStrokePoint(point, points);
}

int32_t CEKXBackbone::Initialise()
{
    // The print manager is set up first, so its failure returns before any canvas is touched.
    if (int32_t rc = printManager.Initialise()) return rc;

    if (canvas) {
        canvas->SetHost(nullptr);
        canvas.reset();
    }
    // Nothing may reach a deleted canvas: the interface lets go of it first.
    (void)SendToBackbone(kMsgCanvasCreated, this, 0);
    canvas.reset(new CCanvas());
    if (!canvas) {
        ShowErrorMessage(kResultCreateFailed, gCString(u"Failed to create the canvas object."));
        return kResultCreateFailed;
    }
    canvas->SetHost(this);
    // A failed Init leaves the new canvas in place and bound to this host, and only a later
    // Initialise or the destructor lets it go.
    if (int32_t rc = canvas->Init()) {
        ShowErrorMessage(rc, gCString(u"Failed to initialise the canvas object."));
        return rc;
    }
    // The cursor manager works on the canvas through its cursor side.
    (void)SendToBackbone(kMsgCanvasCreated, this, gMessageValue(static_cast<CCursorCanvas*>(canvas.get())));

    // A null from CreateTool is skipped, except for the eraser, whose slot on the canvas then
    // receives null.
    for (int32_t toolId : kToolStartupOrder) {
        CToolBase* tool = CreateTool(toolId);
        if (toolId == kToolEraser) canvas->SetEraserTool(tool);
    }

    // The undo history's size limit: a user setting in MiB, else the default.
    int32_t limitMiB = 0;
    // For example, a setting of 256 gives 256 << 20 = 268435456 bytes, and a missing, unreadable
    // or non-positive value leaves the undo manager's own limit.
    if (CAppBase* app = CAppBase::Get();
        app && app->GetUserRegValue(gCString(kSettingsKey), gCString(kHistoryLimitSetting), &limitMiB) == kResultSuccess &&
        limitMiB > 0)
        undoManager.SetSizeLimit(int64_t(limitMiB) << 20);

    // Whatever code the renderer returns, Initialise answers kResultCreateFailed.
    if (int32_t rc = SelectStandardRenderer()) {
        ShowErrorMessage(rc, gCString(u"Failed to select the standard renderer."));
        return kResultCreateFailed;
    }
    // The result of starting networking becomes Initialise's result.
    return updateClient.StartNetworking();
}

gCTablet* CEKXBackbone::GetTabletInput()
{
    CAppBase* app = CAppBase::Get();
    return app ? app->GetTabletInput() : nullptr;
}

void CEKXBackbone::GetColour(uint32_t* out)
{
    // A null out is ignored.
    if (out) *out = colour;
}

void CEKXBackbone::SetColour(uint32_t newColour, float value)
{
    // Both values are stored without sending any message, and tools read them back through
    // GetColour and GetColourValue.
    colour = newColour;
    colourValue = value;
}

void CEKXBackbone::SetRecordHeader(uint32_t type, uint32_t value) { undoManager.SetRecordHeader(type, value); }
void CEKXBackbone::FlushBlock() { undoManager.FlushBlock(); }
void CEKXBackbone::MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source) { undoManager.MarkBlocksInRect(rect, source); }
int32_t CEKXBackbone::RecordLayerAdded(int32_t index, int32_t kind) { return undoManager.RecordLayerAdded(index, kind); }
int32_t CEKXBackbone::WriteUndoType2(CLayerBase* layer, int32_t index) { return undoManager.WriteUndoType2(layer, index); }
int32_t CEKXBackbone::WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress) { return undoManager.WriteUndoType3(index, layer, progress); }
int32_t CEKXBackbone::WriteUndoType4(int32_t pair[2]) { return undoManager.WriteUndoType4(pair); }
int32_t CEKXBackbone::WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress) { return undoManager.WriteUndoType5(pair, first, second, progress); }
int32_t CEKXBackbone::WriteUndoType6(int32_t pair[2]) { return undoManager.WriteUndoType6(pair); }
int32_t CEKXBackbone::WriteUndoType7(const CLayerList& layers, gCProgress* progress) { return undoManager.WriteUndoType7(layers, progress); }
int32_t CEKXBackbone::WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress) { return undoManager.WriteUndoType9(pair, layers, progress); }
int32_t CEKXBackbone::WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6], gCProgress* progress) { return undoManager.WriteUndoType10(layers, start, transform, progress); }
int32_t CEKXBackbone::WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress) { return undoManager.WriteUndoType14(a, b, layers, progress); }
int32_t CEKXBackbone::WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress) { return undoManager.WriteUndoType8(layers, request, progress); }
int32_t CEKXBackbone::WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress) { return undoManager.WriteUndoType11(layers, transform, progress); }
int32_t CEKXBackbone::WriteUndoType12(int32_t index, const CLayerList& layers) { return undoManager.WriteUndoType12(index, layers); }
int32_t CEKXBackbone::HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers) { return undoManager.HoldLayerPropertiesUndo(index, layers); }

CToolBase* CEKXBackbone::CreateTool(int32_t toolId)
{
    std::unique_ptr<CToolBase> tool = gCreateTool(toolId); // already marked dirty
    if (!tool) return nullptr;
    CToolBase* made = tool.get();
    // The list owns the tool, and the destructor clears currentTool before clearing the list, so
    // the pointer is never left dangling.
    toolList.tools.push_back(std::move(tool));
    return made;
}

int32_t CEKXBackbone::SelectStandardRenderer()
{
    // Any earlier renderer is replaced, so after either failure below the member is null rather
    // than the old renderer.
    renderer.reset(new CTZ3Renderer());
    if (!renderer) return kResultNoMemory;
    if (int32_t rc = renderer->SetupLights()) {
        renderer.reset();
        return rc;
    }
    // The redraw query reaches the new renderer through Forward's chain, and its failure also
    // drops the renderer.
    if (int32_t rc = HandleMessage(kMsgRedrawAll, this, 0, kMessageQuery)) {
        renderer.reset();
        return rc;
    }
    return kResultSuccess;
}

int32_t CEKXBackbone::SelectTool(int32_t toolId)
{
    // The new tool goes on from where the pen was.
    gCPenSample sample{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0};
    if (currentTool) sample = currentTool->GetPenSample();
    // When the lookup fails, currentTool becomes null, so no tool stays current.
    currentTool = FindTool(toolId);
    if (!currentTool) {
        ShowErrorMessage(kResultCreateFailed, gCString(u"Backbone failed to pick up the requested tool."));
        return kResultCreateFailed;
    }
    currentTool->SetPenSample(sample);
    return kResultSuccess;
}
