#pragma once
// CEKXBackdrop: the main window's root widget and the user-interface target of application messages.
// Its tree holds the canvas view (widget 5) and, as its children, the root widgets of every pane. It
// owns the panes, the cursor manager, the stencil manager and the interface sound player.
//
// The operations live in one file per concern:
//   CEKXBackdrop.cpp           construction, destruction and the interface builder
//   CEKXBackdropHosts.cpp      what panes, the cursor manager, the stencil manager and the preferences
//                              read of the backdrop; loading and saving the preferences
//   CEKXBackdropMessages.cpp   the message handler, the save answers and forwarding to the panes
//   CEKXBackdropKeys.cpp       the keyboard shortcuts, view turning, zooming, scrolling, hold keys
//   CEKXBackdropInput.cpp      heartbeat, resize, auto-hide rectangles, left-button presses, gestures
//   CEKXBackdropFiles.cpp      new, open, save, export, new from image, tracing image
//   CEKXBackdropPanes.cpp      hiding panes, hidden interface, notices, full screen, on-demand panes
//   CEKXBackdropFootprints.cpp the footprint animation
//   CEKXBackdropDocuments.cpp  title, manual, support page, help document, stencil commands
#include <cstdint>
#include <vector>

#include "app/document/CPreferencesFile.h"
#include "app/tools/cursor/CCursorHost.h"
#include "app/tools/cursor/CTZ2CursorManager.h"
#include "app/ui/backdrop/CEKXSound.h"
#include "app/ui/panes/CTZ2PaneHost.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "framework/core/CTimer.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRandom.h"
#include "framework/core/gCRect.h"
#include "framework/core/gFileTypes.h"
#include "framework/widgets/core/CBackdrop.h"

class CImage8;
class CNumericEntry;
class CSavePrompt;
class CStringPrompt;
class CTZ2About;
class CTZ2Busy;
class CTZ2MenuBar;
class CTZ2Pane;
class CTZ2PopupManager;
class CTZ2Progress;

// The codes that travel with the save-first request 0xff00001c and come back with its answers.
// Run the update (4): once saved or discarded, the panes hear 0xFF001072 and the program quits.
enum class ePendingAction : int32_t { kQuit = 0, kOpen = 1, kNew = 2, kNewFromImage = 3, kRunUpdate = 4 };

// The footprint animation's states.
enum class eFootprintState : int32_t { kOff = 0, kArmed = 1, kWalking = 2 };

class CEKXBackdrop : public CBackdrop,
                     public CTZ2PaneHost,
                     public CTZ2PanelHost,
                     public CPreferencesHost,
                     public CTZ3FrisketManager::CHost {
public:
    // Widget ids in the backdrop's own tree.
    static constexpr int32_t kInterfaceNoticeId = 3;
    static constexpr int32_t kStencilHostId = 7;
    static constexpr int32_t kHiddenLayerNoticeId = 11;
    static constexpr int32_t kFirstCursorId = 30;
    static constexpr int32_t kLastCursorId = 42;
    // The tool selected when the preferences name none that can be.
    static constexpr int32_t kDefaultToolId = 4900;
    // The colour behind the canvas.
    static constexpr uint32_t kDeskColour = 0xFF3C4650u;

    CEKXBackdrop();
    ~CEKXBackdrop() override;
    CEKXBackdrop(const CEKXBackdrop&) = delete;
    CEKXBackdrop& operator=(const CEKXBackdrop&) = delete;

    // The backdrop of the main window, or null (no window, or another kind of root).
    static CEKXBackdrop* Get();

    // ---- Construction and interface building (CEKXBackdrop.cpp) ----------------------------------
    [[nodiscard]] int32_t BuildInterface() override;

    // ---- Messages and input (CEKXBackdropMessages.cpp, CEKXBackdropKeys.cpp, CEKXBackdropInput.cpp)
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t OnKeyDown(CWidget** handledBy, int32_t key) override;
    [[nodiscard]] int32_t OnHeartbeat() override;
    // The footprints, armed or walking, step on the heartbeat.
    [[nodiscard]] uint32_t NextHeartbeatDue() const override
    {
        return footprintState != eFootprintState::kOff ? 0 : CBackdrop::NextHeartbeatDue();
    }
    [[nodiscard]] int32_t SetSize(int32_t width, int32_t height, int32_t flush) override;
    [[nodiscard]] int32_t DispatchLButtonDown(CWidget** handledBy, const gCPoint* point) override;
    int32_t SuppressPenGestures() override;
    int32_t UpdateAutoHideRects();
    // Every target the backdrop passes messages on to gets this one, in the fixed order; the answers
    // are ignored.
    void ForwardMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand);

    // ---- Painting-file and image flows (CEKXBackdropFiles.cpp) -------------------------------------
    [[nodiscard]] int32_t NewPainting(int32_t force);
    // Virtual so that the application's tests can stand in for the flow.
    [[nodiscard]] virtual int32_t OpenPainting(const gCFRef* file, int32_t force);
    // The report of a painting file that did not open, by the open's code, naming the file.
    static void ReportOpenFailure(int32_t code, const gCFRef& file);
    [[nodiscard]] int32_t SavePainting(int32_t saveAs);
    [[nodiscard]] int32_t NewPaintingFromImage(int32_t force);
    // Forgets the command that waited for the save-first question (the new-painting dialog, once it
    // has created or cancelled).
    void ClearPendingAction() override { pendingPaintingFile.Clear(); }
    [[nodiscard]] int32_t ExportImage();
    [[nodiscard]] int32_t LoadTracingImage() override;
    // Edit > Paste layer and its key: what the clipboard holds becomes a layer, or the painter is told
    // why not. 0.
    int32_t PasteLayer();

    // ---- Pane commands, hidden interface, full screen, notices (CEKXBackdropPanes.cpp) -------------
    int32_t HideOrRestorePanes(int32_t restore, int32_t animate, int32_t flush) override;
    int32_t ToggleHiddenInterface(int32_t flush);
    int32_t BeginHiddenInterface(int32_t flush);
    int32_t EndHiddenInterface(int32_t flush);
    int32_t AddHiddenPane(CTZ2Pane* pane) override;
    int32_t AutoHideWidgetsAt(int32_t x, int32_t y);
    int32_t RestoreAutoHiddenWidgets();
    int32_t ShowHiddenLayerNotice();
    // The heartbeat of both notice widgets (their user object 0 is the fade's CTimeStep).
    static int32_t NoticeFadeHeartbeat(CWidget* notice);
    [[nodiscard]] int32_t ToggleFullScreen() override;
    [[nodiscard]] int32_t ShowFloatingColour(CWidget* anchor, int32_t value, CTZ2Pane* owner,
                                             const gCPoint* press = nullptr) override;
    [[nodiscard]] int32_t CreateUpdatePane();
    [[nodiscard]] int32_t ShowUpdatePane();
    // The download pane, made from its resource on first use and shown with param (non-zero: the
    // download step does not ask for the download). 0, or the code that kept it from showing
    // (reported).
    [[nodiscard]] int32_t ShowDownloadPane(int64_t param = 0);
    [[nodiscard]] int32_t ShowLayerInfo(int32_t layer, CTZ2Pane* owner, int32_t x, int32_t y) override;
    [[nodiscard]] int32_t ShowLayerInfoList(int32_t layer, CTZ2Pane* owner, int32_t x, int32_t y) override;
    [[nodiscard]] int32_t ShowLayerTransformPanel(int32_t layer) override;
    [[nodiscard]] int32_t ShowFrisketPicker() override;
    [[nodiscard]] int32_t ShowAbout();

    // ---- Footprint animation (CEKXBackdropFootprints.cpp) ------------------------------------------
    int32_t StepFootprintAnimation();
    int32_t StopFootprintAnimation();

    // ---- Title, documents, stencil commands (CEKXBackdropDocuments.cpp) -----------------------------
    int32_t UpdateTitle();
    int32_t OpenManual();
    int32_t OpenSupportPage();
    int32_t OpenHelpDocument();
    // Virtual so that the stencil picker's tests can stand in for the stencil manager's work.
    CWidget* AddStencilFromFile(const gCFRef* file, int32_t flag, int32_t x, int32_t y) override;
    CWidget* AddStencil(int32_t x, int32_t y) override;
    int32_t ApplyToAllStencils(int32_t shown) override;
    // Commands that do nothing (EmptyCommand321 comes from the panel host): the view menu's row
    // 3000000121, which a new painting sends too; the file menu's row 3000000362; the message sent for
    // a painting file's interface block.
    int32_t EmptyCommand121(int64_t, int32_t) { return 0; }
    int32_t EmptyCommand362() { return 0; }
    int32_t EmptyHandler1090(gCCmdTarget*, int64_t, int64_t) { return 0; }

    // ---- Preferences (CEKXBackdropHosts.cpp) ------------------------------------------------------
    // 2 when the file cannot be opened, else 0; the interface builder does not look at it.
    [[nodiscard]] virtual int32_t LoadPreferences();
    // 0, or the code of the first failure; the caller does not look at it.
    [[nodiscard]] virtual int32_t SavePreferences();

    // ---- CTZ2PaneHost ------------------------------------------------------------------------------
    int32_t ArePaneAnimationsOn() const override { return paneFadesOn; }
    int32_t AreInterfaceSoundsOn() const override { return interfaceSoundsOn; }
    void UpdatePaneCursor(CWidget* paneRoot) override;
    [[nodiscard]] int32_t AcceptUpdate() override { return 0; }
    int32_t IsTabletInkOn() const override { return tabletInkOn; }
    int32_t DoesWheelScroll() const override { return wheelScrolls; }
    int32_t AreGesturesOn() const override { return gesturesOn; }
    int32_t ColourPickerMode() const override;
    int32_t IsWholeMonitorOn() const override;
    int32_t MenuBarLeftBound() const override;

    // ---- CPreferencesHost --------------------------------------------------------------------------
    int32_t GetInterfaceSounds() const override { return interfaceSoundsOn; }
    void SetInterfaceSounds(int32_t on) override { interfaceSoundsOn = on; }
    int32_t GetPaneAnimation() const override { return paneFadesOn; }
    void SetPaneAnimation(int32_t on) override { paneFadesOn = on; }
    int32_t GetToolToSelect() const override { return currentToolId; }
    void SetToolToSelect(int32_t toolId) override { currentToolId = toolId; }
    int32_t GetUnitSetting() const override { return newPaintingUnit; }
    void SetUnitSetting(int32_t unit) override { newPaintingUnit = unit; }
    int32_t GetWheelOption() const override { return wheelScrolls; }
    void SetWheelOption(int32_t option) override;
    int32_t GetInkOption() const override { return tabletInkOn; }
    void SetInkOption(int32_t option) override;
    int32_t GetTouchOption() const override { return gesturesOn; }
    void SetTouchOption(int32_t option) override;
    uint32_t GetBackgroundColour() const override;
    void SetBackgroundColour(uint32_t colour) override;
    int32_t GetCoversWholeMonitor() const override;
    void SetCoversWholeMonitor(int32_t option) override;
    int32_t GetFullScreen() const override;
    void SetFullScreen(int32_t flags, float width, float height, float x, float y, bool redraw) override;
    int32_t GetPlainPointer() const override { return cursorManager.GetPlainPointer(); }
    void SetPlainPointer(int32_t plain) override { cursorManager.SetPlainPointer(plain); }
    int32_t GetAlternatePointer() const override { return cursorManager.GetAlternatePointer(); }
    void SetAlternatePointer(int32_t alternate) override { cursorManager.SetAlternatePointer(alternate); }
    bool GetColourPickerMode(int32_t* mode) const override;
    void SetColourPickerMode(int32_t mode) override;
    bool GetCollapsed(Pane pane, int32_t* collapsed) const override;
    void Collapse(Pane pane) override;
    int32_t GetBackdropHeight() const override;
    bool GetToolControlsFrame(int32_t* top, int32_t* height) const override;
    void SetToolControlsTop(int32_t top) override;
    bool GetLayerStackBottom(int32_t* bottom) const override;
    void SetLayerStackHeight(int32_t height) override;
    bool GetPickerStencilNames(std::vector<gCString>* names) const override;
    std::vector<gCString> GetStencilNames() const override { return savedStencilNames; }
    void AppendStencilName(const gCString& name) override { savedStencilNames.push_back(name); }
    void ShowReadError(int32_t code) override;

    // ---- CTZ2PanelHost (CEKXBackdropHosts.cpp) -----------------------------------------------------
    CTZ2Pane* FindPanel(ePanel panel) const override;
    CTZ2PopupManager* GetPopupManager() const override { return popupManager; }
    CStringPrompt* GetStringPrompt() const override { return stringPrompt; }
    bool IsInterfaceHidden() const override { return hiddenInterface != 0; }
    int32_t GetModifiedAtSavePrompt() const override { return modifiedAtSavePrompt; }
    void SetModifiedAtSavePrompt(int32_t modified) override { modifiedAtSavePrompt = modified; }
    int32_t StencilIndexOf(const CWidget* stencil) const override;
    void SetPlacingNewStencil(int32_t placing) override { stencilManager.placingNew = placing; }

    // ---- CTZ3FrisketManager::CHost -----------------------------------------------------------------
    CImage8* GetStencilMask() override { return stencilMask; }
    // The stencils' popup menus and their rotation prompt (CEKXBackdropDocuments.cpp).
    CTZ3ChoiceMenus* GetStencilMenus() override;
    CTZ2ValuePrompt* GetStencilPrompt() override;
    // The shown panes' frames, which a new stencil keeps clear of.
    void GetStencilCovers(gCArray<gCRect>& covers) override;

    // ---- CCursorHost (CEKXBackdropHosts.cpp) -------------------------------------------------------
    // The cursor manager's view of the application and of this backdrop. It is a member of its own
    // because the backdrop's cursor operations answer codes where the manager expects none.
    class CCursorServices : public CCursorHost {
    public:
        explicit CCursorServices(CEKXBackdrop& owner) : backdrop(owner) {}
        bool IsPenDown() override;
        bool IsSecondaryButtonDown() override;
        bool IsAltDown() override;
        bool IsEraserInUse() override;
        bool IsCaptureHeldElsewhere(const CCursorView* view) override;
        bool IsInterfaceHidden() override { return backdrop.hiddenInterface != 0; }
        void ClearCursor() override;
        void SelectCursorById(int32_t id) override;
        void ShowCursor() override;
        void HideCursor() override;
        void UpdateWidgetCursor() override;
        bool IsWidgetCursorShown() override;
        void HideWidgetCursor() override;
        bool IsSystemCursorShown() override;
        void ShowSystemCursor() override;
        void HideSystemCursor() override;
        bool IsAnyCursorShown() override;

    private:
        CEKXBackdrop& backdrop;
    };

    // ---- Members, in the order the backdrop declares them ------------------------------------------
    // Panes whose classes are not part of the program yet are held as plain panes; each takes its own
    // type when its class arrives. Pane pointers are owning unless said otherwise.
    CTZ2Pane* cleanBrushPane = nullptr;       // CCleanBrush
    CWidget* canvasView = nullptr;            // widget 5; not owned
    CTZ2Pane* newPaintingPane = nullptr;      // CNewFile
    int32_t panesCollapsed = 0;
    CTZ2CursorManager cursorManager;
    CTZ3FrisketManager stencilManager;
    CTZ2Pane* colourPicker = nullptr;         // CColPick
    CTZ2PopupManager* popupManager = nullptr;
    CTZ2MenuBar* menuBar = nullptr;
    CTZ2Pane* traceControls = nullptr;        // CTZ2TraceControls
    CTZ2Pane* paperControls = nullptr;        // CTZ2PaperControls
    CStringPrompt* stringPrompt = nullptr;
    CTZ2Pane* floatingColour = nullptr;       // CTZ2FloatingColour, on first use
    CTZ2Pane* toolPicker = nullptr;           // CTZ2ToolPicker
    CTZ2Pane* toolControls = nullptr;         // CTZ2ToolControls
    CTZ2Pane* grainPicker = nullptr;          // CTZ2GrainPicker
    CNumericEntry* numericEntry = nullptr;
    CTZ2Busy* busyPane = nullptr;
    CTZ2Progress* progressPane = nullptr;
    CTZ2About* aboutPane = nullptr;           // on first use
    CTZ2Pane* updatePane = nullptr;           // CTZ2Update, on first use
    CTZ2Pane* downloadPane = nullptr;         // CTZ2Download, on first use
    CTZ2Pane* stencilPicker = nullptr;        // CTZ3FrisketPicker, on first use
    CTZ2Pane* layerTransformPanel = nullptr;  // CTZ3LayerTransformPanel, on first use
    CTZ2Pane* layerInfo = nullptr;            // CTZ3LayerInfo, default mode, on first use
    CTZ2Pane* layerInfoList = nullptr;        // CTZ3LayerInfo, list mode, on first use
    CTZ2Pane* layerStack = nullptr;           // CTZ2LayerStack
    CTZ2Pane* toolbox = nullptr;              // CTZ3Toolbox
    // CTZ3SwatchFloater: no part of the interface building makes it; whoever does hands it over here,
    // so that the commands the document carried out reach it like every other pane.
    CTZ2Pane* swatchFloater = nullptr;
    gCFileType paintingFileType;
    gCFRef pendingPaintingFile;
    // A request that asked to save first while the save prompt was up for another one (a close
    // request, a file handed in): it waits for that answer and then runs as when first made.
    struct CWaitingRequest {
        ePendingAction action = ePendingAction::kQuit;
        gCFRef file; // an open's file; unset for none
    };
    std::vector<CWaitingRequest> waitingRequests;
    gCArray<gCRect> autoHideRects;
    gCArray<CWidget*> strokeHidden;           // not owning
    gCArray<CWidget*> autoHideWidgets;        // not owning
    int32_t hiddenInterface = 0;
    CWidget* interfaceNotice = nullptr;       // widget 3; not owned
    gCArray<CTZ2Pane*> hiddenPanes;           // not owning
    gCArray<CTZ2Pane*> allPanes;              // not owning
    gCArray<CTZ2Pane*> showLater;             // not owning
    CSavePrompt* savePrompt = nullptr;
    int32_t modifiedAtSavePrompt = 0;
    int32_t interfaceSoundsOn = 1;
    CEKXSound soundPlayer{interfaceSoundsOn};
    int32_t paneFadesOn = 1;
    int32_t currentToolId = kDefaultToolId;
    int32_t newPaintingUnit = 0;
    int32_t holdKeyBusy = 0;
    CImage8* stencilMask = nullptr;
    eFootprintState footprintState = eFootprintState::kOff;
    // The stencil drag pointer on show, 0 while the cursor manager picks the pointer.
    int32_t shownStencilPointer = 0;
    CTimer footprintArmTimer;
    CTimer footprintStepTimer;
    gCFPoint footprintStart{0.0f, 0.0f};
    gCFPoint footprintTarget{0.0f, 0.0f};
    float footprintProgress = 0.0f;
    gCRandom footprintRandom;
    int32_t footprintPictureId = 0;
    CWidget* hiddenLayerNotice = nullptr;     // widget 11; not owned
    int32_t tabletInkOn = 1;
    int32_t wheelScrolls = 0;
    int32_t gesturesOn = 0;

    CCursorServices cursorServices{*this};
    // The scroll keys' delta that waits while more scroll messages are queued.
    gCPoint pendingScroll{0, 0};
    // The stencil names read from the preferences, written back while no stencil picker exists.
    std::vector<gCString> savedStencilNames;

    // ---- panes ----
    // One footprint of the walk (a new walk first when the last one is done).
    int32_t MakeFootprint();
    void StartFootprintWalk();

    // ---- files ----
    // AppText, ShowFatalMessage, ReportError and AskImageFile come from CTZ2PanelHost.
    // The save-first check of new, open and new from image: 0 with *run set when the command goes on;
    // otherwise the answer to hand back (the query's failure, or the save-first request's answer).
    // A deferred open keeps openFile (null: none) as the pending painting file.
    [[nodiscard]] int32_t CheckSaveFirst(ePendingAction action, int32_t force, bool* run,
                                         const gCFRef* openFile = nullptr);
    // Sends the save of the painting to a file under a name and reports its failure.
    void SendSave(const gCFRef& file, const gCString& name);

    // ---- msg ----
private:
    // Runs the action a save prompt's answer carries: after saving (save answer), or forced without
    // saving (don't-save answer). The save's failure code stops it.
    [[nodiscard]] int32_t RunPendingAction(bool saveFirst, int64_t code);
    // Whether the save prompt is up (or fading in), waiting for an answer.
    bool SavePromptShown() const;
    // Keeps a save-first request made while the prompt is up (an open's file with it, null: none).
    void KeepWaitingRequest(int64_t code, const gCFRef* file);
    // After an answer: the waiting requests run from the message loop, once the prompt's own key or
    // click handling has returned (a quit among them ends the window the prompt lives in). A cancel
    // drops the waiting close requests: the painter chose to stay.
    void ScheduleWaitingRequests(bool cancelled);
    // Runs the waiting requests in order until one brings the prompt up again (the rest wait for that
    // answer) or the program ends. The first failure no flow reported, or 0.
    [[nodiscard]] int32_t RunWaitingRequests();
    // Key actions.
    int32_t CopyCurrentLayer();
    int32_t TracingKey(bool shift);
    int32_t StepToolSize(int32_t direction, bool shift);
    [[nodiscard]] int32_t StepToolProperty(int32_t direction, bool shift);
    // Turns (kMsgRotation) or zooms (kMsgZoom, kept within its limits) the view by step.
    int32_t StepViewValue(uint32_t message, float step);
    int32_t ScrollCanvas(int32_t key);
    void CollapseListedPanes();
    // Mirrors (kMsgFlipX) or flips (kMsgFlipY) the view while the virtual key is held.
    int32_t HoldViewFlip(uint32_t flagMessage, int32_t virtualKey);

public:

    // ---- build ----
    // The values the notices' fades start from (milliseconds of the fade; 255 and above is opaque).
    static constexpr float kInterfaceNoticeStart = 2255.0f;
    static constexpr float kHiddenLayerNoticeStart = 1755.0f;
    // Finds notice id in the tree (22 when missing) and gives it a resting fade and the fade's
    // heartbeat; without memory for the fade the notice is kept without one.
    [[nodiscard]] int32_t AttachNotice(int32_t id, float start, CWidget** notice);
    // Makes the popup manager and hands it to the menu bar: 0, 24, or Init's code.
    [[nodiscard]] int32_t MakePopupManager();
    // Adds a pane to the all-panes list and its root to the auto-hide widgets, both or neither.
    void ListPane(CTZ2Pane* pane);
};
