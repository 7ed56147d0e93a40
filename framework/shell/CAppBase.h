#pragma once
// CAppBase: the framework's application object. Exactly one exists; CAppBase::Get reaches it. It owns
// the resource files and string table, the six resource pools, the message hub and the cursor state,
// runs the tick, and creates the main window. CAppWin adds the run sequence, the message loop and the
// heartbeat thread; the program derives its own application from CApp.
#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCString.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/EventQueue.h"
#include "framework/shell/CMessageHub.h"
#include "framework/shell/CPlatformAudioManager.h"
#include "framework/shell/CResourcePool.h"

class CImageBase;
class CWindowBase;
class CWindowRoot;
class gCTablet;

// The application pools: 0 text lists and loose resources, 1 images and image lists, 5 fonts (only
// searched by number); 2 to 4 are the application's.
enum eResourcePool : int32_t {
    kPoolAny = -1, // pools 0 to 4, in order
    kPoolTextLists = 0,
    kPoolImages = 1,
    kPoolFonts = 5,
    kPoolCount = 6,
};

// Answer of OnShutdown that lets the main window close.
constexpr int32_t kShutdownClose = 2;
// Answer of the tick when the window work was skipped (not an error).
constexpr int32_t kTickSkipped = 2;

// The text engine a higher layer brings (the widget toolkit's fonts): started as each application is
// made, before any window exists, and ended as it goes, after its resource pools (which hold the
// fonts) are emptied. The toolkit installs it as its font code is linked in; without one the
// application has no text engine to start.
struct CAppTextEngine {
    void (*start)() = nullptr;
    void (*end)() = nullptr;
};
void gSetAppTextEngine(CAppTextEngine engine);

class CAppBase : public gCCmdTarget, public gCReportHost {
public:
    CAppBase();
    ~CAppBase() override;
    CAppBase(const CAppBase&) = delete;
    CAppBase& operator=(const CAppBase&) = delete;

    static CAppBase* Get();
    static CWindowBase* GetMainWindow();
    static void SetMainWindow(CWindowBase* window);

    [[nodiscard]] int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override { return 0; }

    virtual void OnLoopExit() {}
    virtual int32_t IsQuitting() const { return quit; }
    virtual int32_t Quit();
    virtual int32_t OnShutdown() { return kShutdownClose; }
    virtual int32_t Minimise();
    virtual int32_t Restore();
    uint32_t GetCreatorCode() const { return creatorCode; }
    void SetCreatorCode(uint32_t code) { creatorCode = code; }

    // Input state (asked of the platform's input service).
    virtual bool IsPrimaryButtonDown();
    virtual bool IsSecondaryButtonDown();
    virtual bool IsMiddleButtonDown();
    // Held: down, and no button message waits to tell otherwise.
    virtual bool IsPrimaryButtonHeld();
    virtual bool IsSecondaryButtonHeld();
    virtual bool IsMiddleButtonHeld();
    virtual bool IsAnyButtonDown();
    virtual bool IsAnyButtonHeld();
    virtual bool HasPendingButtonMessage();
    virtual bool IsKeyDown(int32_t virtualKey);
    virtual bool IsShiftDown();
    virtual bool IsControlDown();
    virtual bool IsAltDown();
    virtual bool IsAppsKeyDown();
    virtual void GetCursorPosition(gCPoint* out);

    // Cursors: the system pointer or the widget cursor of the main window's root.
    virtual void BeginSystemCursor();
    virtual void EndSystemCursor();
    virtual void HideAllCursors();
    virtual void HideSystemCursor();
    virtual void ShowSystemCursor();
    virtual void HideWidgetCursor();
    virtual void ShowWidgetCursor();
    virtual int32_t IsWidgetCursorShown();
    virtual void SetCursorPosition(int32_t x, int32_t y);
    virtual void UpdateWidgetCursor();

    // The tick for code that keeps the UI thread busy: 2 (window work skipped) comes back as 0.
    [[nodiscard]] virtual int32_t RunHeartbeatTick();
    // Milliseconds until the heartbeat must tick again: 0 as soon as it can, kNoTickDue while nothing
    // needs it (no message of late, no animation moving, no window or application asking).
    [[nodiscard]] virtual uint32_t NextTickDue();
    // The same without the ticks that follow input: what the windows, the animations and the
    // application wait for. A loop that holds the UI thread while the pointer rests sleeps until then.
    [[nodiscard]] uint32_t NextTickWanted();
    // What the application itself needs on top of that; kNoTickDue by default.
    [[nodiscard]] virtual uint32_t OnNextTickDue() { return kNoTickDue; }
    // A message other than the heartbeat came: the interface gets ticks for a while to follow it.
    void NoteActivity();
    static constexpr uint32_t kNoTickDue = UINT32_MAX;
    static constexpr uint32_t kActivityTicksMs = 500;
    virtual void SetModeFlag() { heartbeatEnabled = 1; }
    virtual void ClearModeFlag() { heartbeatEnabled = 0; }
    virtual void DisableWidgetCursor() { widgetCursorEnabled = 0; }
    virtual void EnableWidgetCursor() { widgetCursorEnabled = 1; }
    [[nodiscard]] virtual int32_t PumpMessage() = 0;

    // The clipboard (CAppWin): 0; 2 when there is nothing usable; 24 when the clipboard fails.
    [[nodiscard]] virtual int32_t SetClipboardImage(CImageBase* image) = 0;
    [[nodiscard]] virtual int32_t SetClipboardText(gCString text) = 0;
    [[nodiscard]] virtual int32_t GetClipboardImage(CImageBase* target) = 0;
    [[nodiscard]] virtual int32_t GetClipboardText(gCString* out) = 0;
    // Whether the clipboard offers a format (a registered private one, for instance).
    virtual bool IsClipboardFormatAvailable(uint32_t format) { return false; }
    // One block of a private format: putting it replaces what the clipboard held.
    [[nodiscard]] virtual int32_t SetClipboardBlock(uint32_t format, std::vector<uint8_t> block)
    {
        return (void)format, (void)block, kResultCreateFailed;
    }
    [[nodiscard]] virtual int32_t GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out)
    {
        return (void)format, (void)out, kResultHandled;
    }
    // The number of the program's own layer format on the clipboard; 0 while it is not registered.
    virtual uint32_t GetLayerClipboardFormat() const { return 0; }

    // The settings store in place of the registry's machine and user hives (CAppWin): 0, or 11 with
    // the out argument untouched.
    [[nodiscard]] virtual int32_t GetMachineRegString(const gCString& key, const gCString& name, gCString* out) = 0;
    [[nodiscard]] virtual int32_t GetMachineRegValue(const gCString& key, const gCString& name, int32_t* out) = 0;
    [[nodiscard]] virtual int32_t SetMachineRegString(const gCString& key, const gCString& name, const gCString& value) = 0;
    [[nodiscard]] virtual int32_t SetMachineRegValue(const gCString& key, const gCString& name, int32_t value) = 0;
    [[nodiscard]] virtual int32_t GetUserRegString(const gCString& key, const gCString& name, gCString* out) = 0;
    [[nodiscard]] virtual int32_t GetUserRegValue(const gCString& key, const gCString& name, int32_t* out) = 0;
    [[nodiscard]] virtual int32_t SetUserRegString(const gCString& key, const gCString& name, const gCString& value) = 0;
    [[nodiscard]] virtual int32_t SetUserRegValue(const gCString& key, const gCString& name, int32_t value) = 0;
    // Takes the paths of dropped files; the framework only releases them.
    [[nodiscard]] virtual int32_t OpenFiles(gCArray<gCString> paths) { return 0; }

    // The application-wide road: the application, then the hub's targets, then the main window's
    // widget tree; the first answer other than 0 stops it.
    [[nodiscard]] virtual int32_t SendCommand(uint32_t message, int64_t a, int64_t b);
    [[nodiscard]] virtual int32_t AddMessageTarget(gCCmdTarget* target) { return hub.Add(target); }
    virtual void RemoveMessageTarget(gCCmdTarget* target) { hub.Remove(target); }
    [[nodiscard]] virtual int32_t BroadcastToTargets(uint32_t message, int64_t a, int64_t b)
    {
        return hub.OnCommand(message, a, b);
    }

    // Opens the resource and string files of the Resources folder; a missing resource file is not an
    // error.
    [[nodiscard]] virtual int32_t Initialise();
    virtual int32_t ShowErrorMessage(int32_t code, gCString detail) { return 0; }
    virtual int32_t GetDefaultLanguage() { return -1; }
    [[nodiscard]] virtual int32_t OnHeartbeat(int32_t unused);
    [[nodiscard]] virtual int32_t RunMessageLoop() = 0;
    [[nodiscard]] virtual int32_t OnStart(gCString commandLine) { return 0; }
    [[nodiscard]] virtual int32_t OnStop() { return 0; }
    [[nodiscard]] virtual int32_t OnIdle() { return 0; }
    // title empty: the root's name. Returns 5 (no window object), 1 (not created) or the root's code.
    [[nodiscard]] virtual int32_t CreateMainWindowAt(CWindowRoot* root, int32_t iconId, int32_t flags, float x, float y,
                                                     float w, float h, const gCString& title, bool keepTaskbar);
    [[nodiscard]] virtual int32_t CreateMainWindow(CWindowRoot* root, int32_t iconId, int32_t w, int32_t h,
                                                   const gCString& title, bool keepTaskbar);
    virtual CWindowBase* NewWindowObject();
    virtual bool HasPendingPaint() = 0;
    // Makes the one tablet object (once) and initialises it; 5 when memory runs out.
    [[nodiscard]] virtual int32_t CreateTabletInput();
    gCTablet* GetTabletInput() const { return tablet; }
    virtual int32_t SaveRestartState(int32_t reason) { return 0; }
    // Offered every message after it was dispatched; other than 0 ends the loop with that value.
    [[nodiscard]] virtual int32_t PreTranslateMessage(const platform::Event& message) { return 0; }
    // The main window's system window is going: the loop must end.
    virtual void OnMainWindowDestroyed() { platform::EventQueue::Get().PostQuit(0); }
    // Tells the user, in one line on the error output, that there is no display to show the program
    // on; the run then ends with kExitNoDisplay.
    virtual void TellNoDisplay();
    static constexpr int32_t kExitNoDisplay = 3;
    // Tells the user, in one message, that the system does not name the program's folder, so the
    // program reads no resources (never those of the current folder); the run then ends with
    // kExitNoProgramFolder before anything is read.
    virtual void TellNoProgramFolder();
    static constexpr int32_t kExitNoProgramFolder = 4;
    // The sound layer's reaping of finished playbacks (every 256th tick).
    virtual void ReapFinishedSounds() { audioManager.ReapFinished(); }
    CPlatformAudioManager& GetAudioManager() { return audioManager; }

    // The part-th '|' part of string id of the string table.
    gCString GetString(int32_t id, int32_t part) const { return stringTable.GetStringPart(id, part); }
    [[nodiscard]] int32_t AddResource(int32_t pool, gCResourceObject* resource);
    gCResourceObject* FindResourceByName(int32_t pool, const gCString& name) const;
    gCResourceObject* FindResourceByID(int32_t pool, int32_t id) const;
    void GetWorkingFolder(gCString* out) const { *out = workingFolder; }
    void GetSupportFolder(gCString* out) const { *out = supportFolder; }

    // Error reports: cursors and heartbeat as a message box needs them.
    void BeginReport() override;
    void EndReport() override;
    const void* MainWindowHandle() const override;

    uint32_t creatorCode = 0x3F3F3F3Fu;
    int32_t heartbeatEnabled = 0;
    int32_t quit = 0;
    int32_t savedSystemCursorShown = 1;
    int32_t savedWidgetCursorShown = 0;
    int32_t systemCursorShown = 1;
    int32_t systemCursorBracket = 0;
    int32_t widgetCursorEnabled = 1;
    gCString workingFolder;
    gCString supportFolder;
    gCString resourceFolderName{u"Resources"};
    gCString systemResourceFileName{u"system.grf"};
    gCString systemStringFileName{u"system.gsf"};
    gCFile systemResourceFile;
    gCStringTable stringTable;
    gCResIndex systemResourceIndex;
    gCString secondResourceFileName;
    gCFile secondResourceFile;
    gCResIndex secondResourceIndex;
    // Before the pools: the sounds they hold stop their playbacks through it as they go.
    CPlatformAudioManager audioManager;
    CResourcePool pools[kPoolCount];
    CMessageHub hub;
    int32_t tickCounter = 0;
    uint32_t lastActivity = 0; // millisecond tick of the last message other than the heartbeat
    // While the loop hands on a key from the keyboard: the modifiers held when it went down
    // (eInputModifier bits); -1 otherwise.
    int32_t keyModifiers = -1;
    gCTablet* tablet = nullptr;

private:
    // The receiver of the framework's application-wide road: walks it through SendCommand.
    class CCommandRoad : public gCCmdTarget {
    public:
        explicit CCommandRoad(CAppBase* app) : app_(app) {}
        [[nodiscard]] int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override
        {
            return app_->SendCommand(message, a, b);
        }

    private:
        CAppBase* app_ = nullptr;
    };

    [[nodiscard]] int32_t FinishMainWindow(CWindowBase* window);

    CCommandRoad road_{this};
    std::vector<CWindowBase*> tickWindows_; // the windows of the running tick (kept to spare allocations)
    int32_t reportSavedHeartbeat_ = 0;
    int32_t reportSavedSystemCursor_ = 1;
    int32_t reportSavedWidgetCursor_ = 0;
};
