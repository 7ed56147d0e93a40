#include "app/ui/backdrop/CEKXBackdrop.h"

#include <cmath>

#include "app/document/CEKXBackbone.h"
#include "app/ui/backdrop/CBackdropPaneTable.h"
#include "app/ui/backdrop/CTZ2About.h"
#include "app/ui/backdrop/CTZ2Busy.h"
#include "app/ui/panes/CNumericEntry.h"
#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2Progress.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gFourCC.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

// The painting file type of the file dialogs.
constexpr int32_t kPaintingTypeId = 23;
constexpr uint32_t kPaintingTypeCode = gFourCC("EKPJ");
// The key that, held while the program starts, keeps every preference at its default.
constexpr int32_t kKeySpace = 0x20;

// Creates one pane into its member: 24 without memory, else the code of its Create (the pane then
// deleted and the member cleared).
int32_t CreatePane(CEKXBackdrop& backdrop, const CBackdropPaneRow& row)
{
    if (!row.make) return kResultSuccess;
    CTZ2Pane* pane = row.make();
    if (!pane) return kResultNoMemory;
    row.store(backdrop, pane);
    pane->SetPanelHost(&backdrop);
    if (int32_t rc = pane->Create(nullptr, nullptr)) {
        row.store(backdrop, nullptr);
        delete pane;
        return rc;
    }
    if (row.listed) backdrop.ListPane(pane);
    return kResultSuccess;
}

int32_t NoticeTick(int64_t, CWidget* notice) { return CEKXBackdrop::NoticeFadeHeartbeat(notice); }

} // namespace

CEKXBackdrop::CEKXBackdrop()
{
    backgroundColour = kDeskColour;
    (void)footprintRandom.Seed();
    SetRolloverEnabled(1);
    cursorManager.SetHost(&cursorServices);
}

CEKXBackdrop::~CEKXBackdrop()
{
    // Panes in their fixed order; their roots stay in the tree, which the base deletes last.
    gCCmdTarget* owned[] = {cleanBrushPane, savePrompt,    newPaintingPane, colourPicker,  popupManager,
                            menuBar,        traceControls, paperControls,   stringPrompt,  grainPicker,
                            floatingColour, toolPicker,    toolControls,    numericEntry,  busyPane,
                            progressPane,   aboutPane,     updatePane,      stencilPicker, layerTransformPanel,
                            layerInfo,      layerInfoList, layerStack,      toolbox,
                            swatchFloater,  downloadPane};
    for (gCCmdTarget* target : owned) delete target;
    delete stencilMask;
    stencilMask = nullptr;
    stencilManager.ReleaseGlyphCache();
    if (auto* backbone = dynamic_cast<CEKXBackbone*>(gGetBackboneTarget()))
        if (backbone->GetStrokeStencils() == &stencilManager) {
            backbone->SetStrokeStencils(nullptr);
            backbone->SetLayerTransformPanelRoad(nullptr);
        }
}

CEKXBackdrop* CEKXBackdrop::Get()
{
    CWindowBase* main = CAppBase::GetMainWindow();
    return main ? dynamic_cast<CEKXBackdrop*>(main->root) : nullptr;
}

int32_t CEKXBackdrop::BuildInterface()
{
    (void)SendToBackbone(kMsgInitialiseBackbone, this, 0);

    canvasView = FindById(kCanvasViewId);
    if (!canvasView) return kResultResourceNotFound;
    stencilManager.SetHost(this);
    // Strokes reach the stencils through the document controller's canvas hooks.
    if (auto* backbone = dynamic_cast<CEKXBackbone*>(gGetBackboneTarget())) {
        backbone->SetStrokeStencils(&stencilManager);
        // The canvas asks for the layer transform panel through the same controller.
        backbone->SetLayerTransformPanelRoad([this](int32_t layer) { (void)ShowLayerTransformPanel(layer); });
    }

    // The canvas view fills the backdrop and follows its size.
    CWidgetPlacement* place = canvasView->GetPlacement();
    place->xsiz = 1.0f;
    place->ysiz = 1.0f;
    place->xSizeRelative = 1;
    place->ySizeRelative = 1;
    place->xSizeInset = 0;
    place->ySizeInset = 0;
    (void)canvasView->SetPosition(0, 0, 0);
    (void)canvasView->SetOpaque(1);

    for (int32_t id = kFirstCursorId; id <= kLastCursorId; ++id) {
        CImWidget* cursor = CImWidget::CreateByID(id, nullptr, nullptr);
        if (!cursor) continue;
        const CWidgetPlacement* at = cursor->GetPlacement();
        const gCPoint hotSpot{int32_t(std::trunc(at->xpos)), int32_t(std::trunc(at->ypos))};
        if (AddCursor(cursor, hotSpot) != kResultSuccess) delete cursor;
    }

    for (const CBackdropPaneRow& row : gBackdropPaneTable()) {
        const int32_t rc = row.run ? row.run(*this) : CreatePane(*this, row);
        if (rc != kResultSuccess) return rc;
    }

    paintingFileType.id = kPaintingTypeId;
    paintingFileType.name = AppText(kTextPaintingType);
    paintingFileType.extension = AppText(kTextPaintingExtension);
    paintingFileType.typeCode = kPaintingTypeCode;

    (void)QueryBackbone(kMsgWheelScrolls, this, gMessageValue(&wheelScrolls));
    tabletInkOn = gPenUseInk;
    gesturesOn = gGestureInput;

    CAppBase* app = CAppBase::Get();
    if (!app || !app->IsKeyDown(kKeySpace)) (void)LoadPreferences();

    int32_t rc = SendToBackbone(kMsgToolSelected, this, currentToolId);
    // A tool the preferences name that cannot be selected (a damaged or foreign file) must neither
    // end the start nor leave the painter without a tool: the default tool stands in. An id that
    // names no tool is answered with 0, so what counts is whether a tool is current afterwards.
    int32_t selected = 0;
    if (rc == kResultSuccess) (void)QueryBackbone(kMsgGetToolId, this, gMessageValue(&selected));
    if ((rc != kResultSuccess || selected == 0) && currentToolId != kDefaultToolId) {
        currentToolId = kDefaultToolId;
        rc = SendToBackbone(kMsgToolSelected, this, currentToolId);
    }
    return rc;
}

int32_t CEKXBackdrop::AttachNotice(int32_t id, float start, CWidget** notice)
{
    *notice = FindById(id);
    if (!*notice) return kResultResourceNotFound;
    auto* fade = new CTimeStep(start, start, 1.0f, 1.0f, 1);
    if (!fade) return kResultSuccess;
    fade->SetEaseMode(kEaseSmoothstep);
    (void)(*notice)->SetUserObject(0, fade);
    (void)(*notice)->SetHeartbeatHandler(&NoticeTick, gMessageValue(this));
    return kResultSuccess;
}

int32_t CEKXBackdrop::MakePopupManager()
{
    popupManager = new CTZ2PopupManager();
    if (!popupManager) return kResultNoMemory;
    if (int32_t rc = popupManager->Init()) {
        delete popupManager;
        popupManager = nullptr;
        return rc;
    }
    if (menuBar) menuBar->SetPopupManager(popupManager);
    return kResultSuccess;
}

void CEKXBackdrop::ListPane(CTZ2Pane* pane)
{
    if (!pane || !pane->root) return;
    if (autoHideWidgets.Add(pane->root) != kResultSuccess) return;
    if (allPanes.Add(pane) != kResultSuccess) autoHideWidgets.RemoveAt(autoHideWidgets.Count() - 1);
}
