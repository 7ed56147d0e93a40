#pragma once
// CEKXBackbone: the document controller, the one object that owns the painting and everything needed
// to change it: the document record, the canvas (with its layers), the renderer, one object of every
// painting tool, the current tool and colour, the swatch and recent-paintings lists, the print
// manager, the undo history and the update client. It is the document target: program commands and
// document queries arrive at HandleMessage, which does the backbone's share and passes the message on
// along the canvas, the renderer, the current tool and (commands only) the user-interface target.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/canvas/CCanvasHost.h"
#include "app/document/CEKXPrintManager.h"
#include "app/document/CEKXUndoManager.h"
#include "app/document/CSwatchInfo.h"
#include "app/document/CStrokeStencils.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/document/CToolList.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CToolColourSource.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

class CCanvas;
class CTZ3Renderer;
class CToolBase;
class gCTablet;

// The value of kMsgRecentEntry.
struct RecentEntryRecord {
    int32_t index = 0;
    gCString path;
};

class CEKXBackbone : public gCCmdTarget, public CCanvasHost, public CToolColourSource {
public:
    static constexpr uint32_t kDefaultColour = 0xFF6060FFu;
    static constexpr int32_t kDefaultRecentMaximum = 5;

    CEKXBackbone();
    ~CEKXBackbone() override;
    CEKXBackbone(const CEKXBackbone&) = delete;
    CEKXBackbone& operator=(const CEKXBackbone&) = delete;

    // The document target. The outermost message stands guard over the command it starts: memory
    // that runs out anywhere inside (open, new painting, import, merge, transform, paste) ends that
    // command with a message, never the program.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] virtual int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand);

    // Makes the canvas, the tools and the renderer and starts networking.
    [[nodiscard]] virtual int32_t Initialise();

    // The controller's objects (CCanvasHost and the tools' colour source among them).
    CTZ3Renderer* GetRenderer() override { return renderer.get(); }
    CToolBase* GetCurrentTool() override { return currentTool; }
    gCTablet* GetTabletInput() override;
    void GetColour(uint32_t* out) override;
    float GetColourValue() override { return colourValue; }
    virtual void SetColour(uint32_t newColour, float value) override;
    float GetDocumentResolution() override { return document.resolution; }

    // The undo forwarders: each passes its arguments to the undo manager's operation of that name.
    void SetRecordHeader(uint32_t type, uint32_t value) override;
    void FlushBlock() override;
    void MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source) override;
    [[nodiscard]] int32_t RecordLayerAdded(int32_t index, int32_t kind);
    [[nodiscard]] int32_t WriteUndoType2(CLayerBase* layer, int32_t index);
    [[nodiscard]] int32_t WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType4(int32_t pair[2]);
    [[nodiscard]] int32_t WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType6(int32_t pair[2]);
    [[nodiscard]] int32_t WriteUndoType7(const CLayerList& layers, gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6], gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress) override;
    [[nodiscard]] int32_t WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress);
    [[nodiscard]] int32_t WriteUndoType12(int32_t index, const CLayerList& layers);
    [[nodiscard]] int32_t HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers);
    // The layer stack records through the undo manager.
    CLayerUndoRecorder* GetLayerUndo() override { return &undoManager; }

    // The stencils strokes pass through (not owned; null: none), handed over by the main window.
    void SetStrokeStencils(CStrokeStencils* stencils) { strokeStencils = stencils; }
    CStrokeStencils* GetStrokeStencils() const { return strokeStencils; }
    // The main window's road to the layer transform panel (empty: none), handed over at start-up.
    void SetLayerTransformPanelRoad(std::function<void(int32_t)> road) { transformPanelRoad = std::move(road); }
    void ShowLayerTransformPanel(int32_t layerIndex) override;
    void SnapPointOutOfStencil(gCFPoint& point) override;
    [[nodiscard]] int32_t ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points) override;

    // The tool factory and the tool list.
    CToolBase* CreateTool(int32_t toolId);
    [[nodiscard]] virtual int32_t SelectStandardRenderer();
    CToolBase* FindTool(int32_t toolId) override { return toolList.FindTool(toolId); }

    // The swatch list.
    [[nodiscard]] int32_t GetSwatch(CSwatchInfo* info) const;
    [[nodiscard]] int32_t SetSwatch(CSwatchInfo* info);
    int32_t SwatchCount() const;
    int32_t UsedSwatchCount() const;
    void RemoveSwatches(int32_t index);

    // The recent-paintings list, most recent first.
    void AddRecentPainting(const gCString* path);
    void RemoveRecentPainting(const gCString* path);
    int32_t RecentCount() const { return int32_t(recentPaintings.size()); }
    gCString GetRecentPainting(int32_t index) const;
    int32_t GetRecentMaximum() const { return recentMaximum; }
    void SetRecentMaximum(int32_t maximum);
    void ClearRecentPaintings() { recentPaintings.clear(); }

    // The program's key in the settings store.
    static constexpr const char16_t* kSettingsKey = u"Software\\Quillmoor Labs\\Tintora 2";
    // A user setting under it that names the update server's host[:port] in place of the string
    // files' one.
    static constexpr const char16_t* kUpdateServerSetting = CTZUTransferManager::kUpdateServerSetting;

    // Update requests; the application's idle step calls Idle while its polling flag is set.
    [[nodiscard]] int32_t BuildUpdateQuery();
    [[nodiscard]] int32_t CancelUpdateCheck();
    [[nodiscard]] int32_t StartUpdateDownload();
    int32_t Idle();
    // The application's network polling flag (null: none).
    void SetNetworkPollingFlag(int32_t* flag) { networkPolling = flag; }

    // What the file readers and writers work on.
    CProjectInfo& GetDocument() { return document; }
    CCanvas* GetCanvas() { return canvas.get(); }
    CToolList& GetToolList() { return toolList; }
    CSwatchList& GetSwatches() { return swatches; }
    CEKXUndoManager& GetUndoManager() { return undoManager; }
    CEKXPrintManager& GetPrintManager() { return printManager; }
    CTZUTransferManager& GetUpdateClient() { return updateClient; }
    // A reader calls it when it starts to replace the document with the file at path: from then on a
    // failed open leaves the part it read.
    void NoteDocumentRead(const gCString& path) { documentReadFrom = path; }

protected:
    // The forwarding chain: canvas, renderer, current tool, then (commands only) the user interface.
    [[nodiscard]] int32_t Forward(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand);
    // Program commands of more than one step.
    [[nodiscard]] int32_t NewPainting(CProjectInfo* record);
    [[nodiscard]] int32_t ResizeCanvas(const CResizeRecord* record);
    [[nodiscard]] int32_t ExchangeLayerPaper(gCCmdTarget* sender, int64_t value, int32_t isCommand);
    [[nodiscard]] int32_t SelectTool(int32_t toolId);
    // The end of a layer transform (kMsgEndLayerTransform): applied when apply is set, else dropped.
    [[nodiscard]] int32_t EndLayerTransform(int32_t apply);

    // The backbone's own helpers.
    // The application's error message box (nothing without an application).
    static void ShowErrorMessage(int32_t code, const gCString& detail);
    // Takes over a resolution and a unit: each that differs is first announced with its command to
    // the document target, then stored.
    void TakeOverResolutionAndUnit(float resolution, int32_t unit);
    // Saved, opened or new: the document is not modified, and the window title is refreshed.
    void SettleDocument();
    // A failed resize: the error message, this resize's own history record undone, the interface told
    // the document record again. Answers code.
    [[nodiscard]] int32_t FailResize(int32_t code, const CEKXUndoManager::HistoryMark& before);
    // An open that failed after the document was replaced: what was read stays on screen, bound to no
    // file and unmodified, and the user is told which file could not be read whole (and, when its
    // cells would pass the memory the machine has free, that it is too large). Answers 2.
    [[nodiscard]] int32_t KeepPartlyReadPainting(int32_t code, bool tooLarge = false);
    // Opens a painting file with its cells held to the memory the machine has free.
    [[nodiscard]] int32_t OpenDocument(const CProjectInfo* request, bool* tooLarge);
    // A command that ran out of memory: a read it had started is kept in part, as a damaged one;
    // any other action changed nothing (each builds its result beside the painting). Told once.
    // Answers 2.
    [[nodiscard]] int32_t FailOutOfMemory(uint32_t message);
    // Undoes the history's last step (a failed resize's own record).
    [[nodiscard]] virtual int32_t UndoLastStep() { return undoManager.Apply(kUndo); }

    uint32_t colour = kDefaultColour;
    float colourValue = 0.0f;
    CProjectInfo document;
    CSwatchList swatches;
    std::unique_ptr<CTZ3Renderer> renderer;
    std::unique_ptr<CCanvas> canvas;
    CToolBase* currentTool = nullptr;
    CToolList toolList;
    CEKXPrintManager printManager;
    CEKXUndoManager undoManager;
    CTZUTransferManager updateClient;
    std::vector<gCString> recentPaintings;
    int32_t recentMaximum = kDefaultRecentMaximum;
    int32_t* networkPolling = nullptr;
    CToolColourSource* previousColourSource = nullptr;
    // The file the open under way has started to read into the document; empty before that.
    gCString documentReadFrom;
    CStrokeStencils* strokeStencils = nullptr;
    std::function<void(int32_t)> transformPanelRoad;
    // How deep messages to this target are nested: only the outermost guards its command.
    int32_t messageDepth = 0;
};
