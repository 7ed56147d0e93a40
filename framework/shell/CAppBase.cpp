/*
 * Holds the behaviour of the single application object. The constructor installs it as the global
 * application, report host, command road and image store, and starts the text engine; the
 * destructor undoes each of these and empties the pools before ending the engine. Initialise opens
 * the resource files, and window creation builds the root's interface, composites it once and
 * shows it. The tick paints, then works over a snapshot of the window list, and NextTickDue
 * decides how long the loop may sleep. The cursor methods switch between the system pointer and
 * the main root's widget cursor, saving what they restore around brackets and error reports.
 */
#include "framework/shell/CAppBase.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "framework/core/CTimer.h"
#include "framework/core/gCAnimated.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/core/gSinCosTable.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/EventTranslation.h"
#include "framework/platform/InputState.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CAppWindow.h"
#include "framework/shell/CWidgetMapProbe.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/CWindowRoot.h"
#include "framework/shell/gCTablet.h"

namespace {

// Holds the application constructed last. Only that object's own destructor clears it, so an older
// object going away never clears a newer one.
CAppBase* gApp = nullptr;
CWindowBase* gMainWindow = nullptr;
// Constant-initialised: it holds before any dynamic initialiser installs an engine.
CAppTextEngine gTextEngine;

// Images loaded by id are shared through the image pool, beside those of the shared image lists.
class CPoolImageStore : public gCImageResourceStore {
public:
    // Images are looked up and kept in pool 1 only. Without an application, lookups answer null
    // and keeping answers a generic failure.
    CImageBase* FindImage(int32_t id) override
    {
        return gApp ? dynamic_cast<CImageBase*>(gApp->FindResourceByID(kPoolImages, id)) : nullptr;
    }
    int32_t KeepImage(CImageBase* image) override
    {
        return gApp ? gApp->AddResource(kPoolImages, image) : kResultGenericFailure;
    }
};
CPoolImageStore gPoolImageStore;

// A root's placement size in whole pixels: loaded data, so out-of-range values saturate and NaN is 0.
int32_t PlacementSize(float v)
{
    // The negated test also catches NaN, which compares false with everything: NaN gives 0, and
    // -3e9 gives INT32_MIN.
    if (!(v > -2147483648.0f)) return v < 0.0f ? INT32_MIN : 0;
    // 2147483647.0f rounds to 2^31, so the test also takes that value itself. For example, 3e9
    // gives INT32_MAX, while 12.7 truncates to 12.
    if (v >= 2147483647.0f) return INT32_MAX;
    return int32_t(v);
}

} // namespace

// Takes effect at the next application constructed or destroyed; each of start and end is called
// only when it is set.
void gSetAppTextEngine(CAppTextEngine engine) { gTextEngine = engine; }

CAppBase* CAppBase::Get() { return gApp; }
// Answers null while no application lives, even if a main window was recorded.
CWindowBase* CAppBase::GetMainWindow() { return gApp ? gMainWindow : nullptr; }
void CAppBase::SetMainWindow(CWindowBase* window) { gMainWindow = window; }

CAppBase::CAppBase()
{
    gApp = this;
    gInitSinCosTable();
    (void)gGetProgramFolderText(&workingFolder);
    // The support folder starts out equal to the program folder.
    supportFolder = workingFolder;
    (void)gSetReportHost(this);
    // Commands sent along the framework's road reach SendCommand through road_, so they take the
    // same order as direct calls.
    gSetCommandRoad(&road_);
    gSetImageResourceStore(&gPoolImageStore);
    // Text needs its engine before any window exists.
    if (gTextEngine.start) gTextEngine.start();
}

CAppBase::~CAppBase()
{
    gSetCommandRoad(nullptr);
    gSetImageResourceStore(nullptr);
    // The report host is cleared only if it is still this object, so a host installed by someone
    // else is kept.
    if (gGetReportHost() == this) (void)gSetReportHost(nullptr);
    // The fallbacks point into this object's files and indexes, so they are cleared before those
    // are released.
    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    gSetResourceFallback(kResourceFallbackSecond, nullptr, nullptr);
    // The pools are emptied while audioManager is still intact, since sounds stop their playbacks
    // through it; only afterwards is the manager cleared.
    for (CResourcePool& pool : pools) pool.DeleteAll();
    audioManager.RemoveAll();
    (void)stringTable.RemoveAll();
    systemResourceIndex.RemoveAll();
    secondResourceIndex.RemoveAll();
    delete tablet;
    tablet = nullptr;
    gFreeFileTypeTables();
    if (gApp == this) gApp = nullptr;
    gMainWindow = nullptr;
    if (gTextEngine.end) gTextEngine.end(); // after the pools: fonts are pooled
}

int32_t CAppBase::Initialise()
{
    (void)gBuildImageFileTypes();
    const gCString colon(u":");
    gCString path = resourceFolderName;
    (void)path.Append(colon);
    (void)path.Append(systemResourceFileName);
    // With the default names the path is "Resources:system.grf", relative to the program folder.
    // If it does not open, nothing more is read and the answer is still success.
    if (gOpenRelativeFile(&systemResourceFile, path, gCFile::kAccessRead, kPathBaseProgram) == 0) {
        // An index that fails to build ends Initialise with its code, before the fallback is
        // installed.
        if (int32_t rc = systemResourceIndex.Build(&systemResourceFile)) return rc;
        gSetResourceFallback(kResourceFallbackApplication, &systemResourceFile, &systemResourceIndex);
        gCString strings = resourceFolderName;
        (void)strings.Append(colon);
        (void)strings.Append(systemStringFileName);
        // The string file is optional: only one that exists is loaded, and a load failure is
        // returned.
        if (gCFRelative(strings, kPathBaseProgram).Exists()) {
            if (int32_t rc = stringTable.LoadFile(strings)) return rc;
        }
        // With no second name, the second file is the system file again: "Resources:system.grf" is
        // opened a second time and indexed as the second fallback.
        if (secondResourceFileName.IsEmpty()) secondResourceFileName = systemResourceFileName;
        gCString second = resourceFolderName;
        (void)second.Append(colon);
        (void)second.Append(secondResourceFileName);
        // A second file that does not open is not an error.
        if (gOpenRelativeFile(&secondResourceFile, second, gCFile::kAccessRead, kPathBaseProgram) == 0) {
            if (int32_t rc = secondResourceIndex.Build(&secondResourceFile)) return rc;
            gSetResourceFallback(kResourceFallbackSecond, &secondResourceFile, &secondResourceIndex);
        }
    }
    return kResultSuccess;
}

int32_t CAppBase::Quit()
{
    // Only sets the flag. The tick stops after its painting and NextTickDue answers 0 from then
    // on.
    quit = 1;
    return 0;
}

int32_t CAppBase::Minimise()
{
    // Only a main window that is a CWinWindow is minimised; otherwise nothing happens and 0 is
    // still answered.
    if (auto* w = dynamic_cast<CWinWindow*>(GetMainWindow())) w->MinimiseWindow();
    return 0;
}

int32_t CAppBase::Restore()
{
    if (auto* w = dynamic_cast<CWinWindow*>(GetMainWindow())) w->RestoreWindow();
    return 0;
}

bool CAppBase::IsPrimaryButtonDown()
{
    platform::InputState& input = platform::InputState::Get();
    // With swapped buttons the primary button is the right one, so primary and secondary follow
    // the user's setting.
    return input.IsButtonDown(input.ButtonsSwapped() ? platform::kButtonRight : platform::kButtonLeft);
}
bool CAppBase::IsSecondaryButtonDown()
{
    platform::InputState& input = platform::InputState::Get();
    return input.IsButtonDown(input.ButtonsSwapped() ? platform::kButtonLeft : platform::kButtonRight);
}
bool CAppBase::IsMiddleButtonDown() { return platform::InputState::Get().IsButtonDown(platform::kButtonMiddle); }
// Held asks about queued button messages, which pumps the event queue. A button that is down but
// has a button message waiting counts as not held.
bool CAppBase::IsPrimaryButtonHeld() { return IsPrimaryButtonDown() && !HasPendingButtonMessage(); }
bool CAppBase::IsSecondaryButtonHeld() { return IsSecondaryButtonDown() && !HasPendingButtonMessage(); }
bool CAppBase::IsMiddleButtonHeld() { return IsMiddleButtonDown() && !HasPendingButtonMessage(); }
bool CAppBase::IsAnyButtonDown() { return IsPrimaryButtonDown() || IsSecondaryButtonDown() || IsMiddleButtonDown(); }
bool CAppBase::IsAnyButtonHeld() { return IsAnyButtonDown() && !HasPendingButtonMessage(); }
bool CAppBase::HasPendingButtonMessage()
{
    // Asked by loops that keep the UI thread busy: fresh events first. Button messages run from
    // left-down (0x0201) to middle double-click (0x0209), for the main window (any without one).
    constexpr uint32_t kLastButtonMessage = 0x0209;
    // Pumping first means a release that has only just arrived is counted.
    platform::EventQueue::Get().Pump();
    auto* main = dynamic_cast<CWinWindow*>(GetMainWindow());
    const uint32_t window = main ? main->NativeId() : 0;
    return platform::EventQueue::Get().Peek({window, platform::kMsgLButtonDown, kLastButtonMessage}, nullptr, false);
}
bool CAppBase::IsKeyDown(int32_t vk)
{
    // A key's handler sees Shift, Ctrl and Alt as they were at the key: a busy program handles a quick
    // Ctrl+Q after the user has let go of Ctrl.
    if (keyModifiers >= 0) {
        // keyModifiers is 0 or more only while a key is handed on. Shift, Ctrl and Alt are then
        // answered from its bits, and every other key falls through to the live state.
        const auto held = [this](uint32_t bits) { return (uint32_t(keyModifiers) & bits) != 0; };
        if (vk == platform::kVkShift) return held(platform::kModShift);
        if (vk == platform::kVkControl) return held(platform::kModControl);
        // Alt counts as down when either the kModAlt or the kModLeftAlt bit is set.
        if (vk == platform::kVkMenu) return held(platform::kModAlt | platform::kModLeftAlt);
    }
    return platform::InputState::Get().IsKeyDown(vk);
}
bool CAppBase::IsShiftDown() { return IsKeyDown(platform::kVkShift); }
bool CAppBase::IsControlDown() { return IsKeyDown(platform::kVkControl); }
bool CAppBase::IsAltDown() { return IsKeyDown(platform::kVkMenu); }
bool CAppBase::IsAppsKeyDown() { return IsKeyDown(platform::kVkApps); }
void CAppBase::GetCursorPosition(gCPoint* out)
{
    platform::InputState::Get().GetCursorPosition(&out->x, &out->y);
    // When active, the widget map probe sees every position the program reads.
    if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnPointerRead(out->x, out->y);
}

void CAppBase::SetCursorPosition(int32_t x, int32_t y) { platform::NativeWindows::Get().WarpCursor(x, y); }

void CAppBase::HideSystemCursor()
{
    // Force the display count to -1 (bounded, in case another party keeps changing it).
    auto& windows = platform::NativeWindows::Get();
    // Each answer is taken as the count after the call. Hides run while it is above -1 and shows
    // while it is below -1, with at most 64 calls each way: a first answer of 1 takes two hides to
    // reach -1.
    int32_t count = windows.ShowCursor(true);
    for (int32_t i = 0; i < 64 && count > -1; ++i) count = windows.ShowCursor(false);
    for (int32_t i = 0; i < 64 && count < -1; ++i) count = windows.ShowCursor(true);
    systemCursorShown = 0;
}

void CAppBase::ShowSystemCursor()
{
    // The widget cursor goes first so the two are never shown together; the count is then driven
    // to exactly 0 in the same bounded way.
    HideWidgetCursor();
    auto& windows = platform::NativeWindows::Get();
    int32_t count = windows.ShowCursor(true);
    for (int32_t i = 0; i < 64 && count < 0; ++i) count = windows.ShowCursor(true);
    for (int32_t i = 0; i < 64 && count > 0; ++i) count = windows.ShowCursor(false);
    systemCursorShown = 1;
}

static CWindowRoot* MainRoot()
{
    CWindowBase* w = CAppBase::GetMainWindow();
    return w ? w->root : nullptr;
}

void CAppBase::HideWidgetCursor()
{
    if (CWindowRoot* root = MainRoot()) (void)root->HideCursor();
}

void CAppBase::ShowWidgetCursor()
{
    CWindowRoot* root = MainRoot();
    // Without a main root nothing changes, and the system pointer stays as it was.
    if (!root) return;
    HideSystemCursor();
    (void)root->ShowCursor();
}

int32_t CAppBase::IsWidgetCursorShown()
{
    CWindowRoot* root = MainRoot();
    // The widget cursor counts as shown only while the system pointer is not, whatever the root
    // reports.
    return root && root->IsCursorShown() && !systemCursorShown ? 1 : 0;
}

void CAppBase::HideAllCursors()
{
    HideSystemCursor();
    HideWidgetCursor();
}

void CAppBase::UpdateWidgetCursor()
{
    // The widget cursor follows the pointer only while widgetCursorEnabled is 1;
    // DisableWidgetCursor sets it to 0.
    if (GetMainWindow() && widgetCursorEnabled == 1) {
        if (CWindowRoot* root = MainRoot()) (void)root->UpdateCursorPosition();
    }
}

void CAppBase::BeginSystemCursor()
{
    // This is not a counter: a second Begin is ignored and the first End restores, so brackets do
    // not nest.
    if (systemCursorBracket) return;
    savedSystemCursorShown = systemCursorShown;
    savedWidgetCursorShown = IsWidgetCursorShown();
    systemCursorBracket = 1;
    if (!systemCursorShown) ShowSystemCursor();
}

void CAppBase::EndSystemCursor()
{
    if (!systemCursorBracket) return;
    systemCursorBracket = 0;
    // Restores what Begin saw: the system pointer if it was shown, else the widget cursor if that
    // was shown.
    if (savedSystemCursorShown) ShowSystemCursor();
    else if (savedWidgetCursorShown) ShowWidgetCursor();
}

int32_t CAppBase::RunHeartbeatTick()
{
    const int32_t r = OnHeartbeat(0);
    // Loops that keep the UI thread busy tick here: they may wait for input just as the main loop does.
    if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnTick();
    // Only kTickSkipped is turned into 0; every other answer of the tick passes through.
    return r == kTickSkipped ? 0 : r;
}

void CAppBase::NoteActivity() { lastActivity = gGetMilliseconds(); }

uint32_t CAppBase::NextTickDue()
{
    const uint32_t now = gGetMilliseconds();
    // Unsigned subtraction survives the counter's wrap: lastActivity 4294967000 and now 200 give
    // 496, under 500, so the loop ticks at once.
    if (quit || now - lastActivity < kActivityTicksMs) return 0;
    return NextTickWanted();
}

uint32_t CAppBase::NextTickWanted()
{
    // While any animation moves, every tick is wanted, so neither the application nor the windows
    // are asked.
    if (gCAnimated::AnyMoving(gGetMilliseconds())) return 0;
    uint32_t due = OnNextTickDue();
    for (CWindowBase* w : gWindowList()) {
        // The soonest wish wins: an application asking for 1000 and a root asking for 16 give 16.
        if (w && w->root) due = std::min(due, w->root->NextHeartbeatDue());
    }
    // The program is about to sleep: that is a quiet point for the widget map, which never asks for
    // a tick of its own (it would change the rest it is there to observe).
    if (due > 0)
        if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnRest();
    return due;
}

int32_t CAppBase::OnHeartbeat(int32_t)
{
    platform::Clipboard::Get().Serve(); // other programs pasting what we copied
    UpdateWidgetCursor();
    ++tickCounter;
    // Reaps when the low eight bits are zero, that is at ticks 256, 512 and so on.
    if ((tickCounter & 0xFF) == 0) ReapFinishedSounds();

    // The windows of this tick: one made by a handler during the tick waits for the next one, one
    // destroyed during it is not visited after it left the list.
    const gCArray<CWindowBase*>& list = gWindowList();
    // The member vector is reused as the snapshot. stillListed is a linear search of the live
    // list, run before every call to a window.
    std::vector<CWindowBase*>& windows = tickWindows_;
    windows.assign(list.begin(), list.end());
    auto stillListed = [&list](CWindowBase* w) {
        for (CWindowBase* x : list) {
            if (x == w) return true;
        }
        return false;
    };

    // Painting runs even when quitting or with the heartbeat off, since those checks come after
    // it.
    if (HasPendingPaint() && GetMainWindow()) {
        for (CWindowBase* w : windows) {
            if (stillListed(w)) w->OnPaint();
        }
    }
    if (quit) return 0;
    // With the heartbeat off only the painting above has run; kTickSkipped lets RunHeartbeatTick
    // treat this as no error.
    if (heartbeatEnabled == 0) return kTickSkipped;
    // The first answer other than 0, from OnIdle, a window's mouse activity or a window's cursor,
    // ends the tick with that value. Every window sees mouse activity before any window updates
    // its cursor.
    if (int32_t r = OnIdle()) return r;
    if (!GetMainWindow()) return 0;
    for (CWindowBase* w : windows) {
        if (!stillListed(w)) continue;
        if (int32_t r = w->OnMouseActivity()) return r;
    }
    for (CWindowBase* w : windows) {
        if (!stillListed(w)) continue;
        if (int32_t r = w->UpdateCursor()) return r;
    }
    return 0;
}

int32_t CAppBase::SendCommand(uint32_t message, int64_t a, int64_t b)
{
    if (int32_t r = OnCommand(message, a, b)) return r;
    if (int32_t r = BroadcastToTargets(message, a, b)) return r;
    CWindowBase* w = GetMainWindow();
    // A main window without a root ends the road with 0.
    if (!w || !w->root) return 0;
    return w->root->DispatchMessage(message, a, b);
}

int32_t CAppBase::CreateTabletInput()
{
    // The tablet is made at most once; a later call answers success without initialising again.
    if (tablet) return kResultSuccess;
    tablet = new (std::nothrow) gCTablet();
    if (!tablet) return kResultNoMemory;
    return tablet->Initialise();
}

CWindowBase* CAppBase::NewWindowObject() { return new CAppWindow(); }

int32_t CAppBase::CreateMainWindow(CWindowRoot* root, int32_t iconId, int32_t w, int32_t h, const gCString& title,
                                   bool keepTaskbar)
{
    CWindowBase* window = NewWindowObject();
    if (!window) return kResultNoMemory;
    SetMainWindow(window);
    // Only a 0 by 0 size with a root asks the root. Its placement size, say 800.6 by 600.2,
    // becomes 800 by 600 through PlacementSize.
    if (w == 0 && h == 0 && root) {
        float placedW = 0.0f;
        float placedH = 0.0f;
        root->GetPlacementSize(&placedW, &placedH);
        w = PlacementSize(placedW);
        h = PlacementSize(placedH);
    }
    // An empty title takes the root's name; with no root the empty title is kept.
    const gCString name = title.IsEmpty() && root ? root->GetRootName() : title;
    if (!keepTaskbar) window->coversWholeMonitor = 1;
    window->SetRootWidget(root, true);
    if (!window->Create(w, h, name, iconId)) return kResultGenericFailure;
    return FinishMainWindow(window);
}

int32_t CAppBase::CreateMainWindowAt(CWindowRoot* root, int32_t iconId, int32_t flags, float x, float y, float w,
                                     float h, const gCString& title, bool keepTaskbar)
{
    // The cast answers null for a window object that is not a CWinWindow, which also gives
    // kResultNoMemory.
    auto* window = dynamic_cast<CWinWindow*>(NewWindowObject());
    if (!window) return kResultNoMemory;
    SetMainWindow(window);
    const gCString name = title.IsEmpty() && root ? root->GetRootName() : title;
    if (!keepTaskbar) window->coversWholeMonitor = 1;
    window->SetRootWidget(root, true);
    if (!window->CreatePlaced(flags, w, h, x, y, name, iconId)) return kResultGenericFailure;
    return FinishMainWindow(window);
}

int32_t CAppBase::FinishMainWindow(CWindowBase* window)
{
    CWindowRoot* root = window->root;
    // A window whose root was not set fails before any interface is built.
    if (!root) return kResultGenericFailure;
    // On a failed build, and likewise on a failed show, the root is detached again and the window
    // is left without it.
    if (int32_t rc = root->BuildInterface()) {
        window->SetRootWidget(nullptr, false);
        return rc;
    }
    root->EnableFlush();
    // The tree composited once before the window shows: its first paint copies the back buffer.
    root->Flush();
    if (int32_t rc = window->Show(true)) {
        window->SetRootWidget(nullptr, false);
        return rc;
    }
    return kResultSuccess;
}

int32_t CAppBase::AddResource(int32_t pool, gCResourceObject* resource)
{
    // Pool numbers outside 0 to 5 answer kResultBadParameter without touching any pool.
    if (pool < 0 || pool >= kPoolCount) return kResultBadParameter;
    return pools[pool].Add(resource);
}

gCResourceObject* CAppBase::FindResourceByName(int32_t pool, const gCString& name) const
{
    if (pool == kPoolAny) {
        // kPoolAny searches pools 0 to 4 in order and stops at the first match; fonts in pool 5
        // are found only by naming pool 5.
        for (int32_t i = 0; i < kPoolFonts; ++i) {
            if (gCResourceObject* r = pools[i].FindByName(name)) return r;
        }
        return nullptr;
    }
    if (pool < 0 || pool >= kPoolCount) return nullptr;
    return pools[pool].FindByName(name);
}

gCResourceObject* CAppBase::FindResourceByID(int32_t pool, int32_t id) const
{
    if (pool == kPoolAny) {
        for (int32_t i = 0; i < kPoolFonts; ++i) {
            if (gCResourceObject* r = pools[i].FindByID(id)) return r;
        }
        return nullptr;
    }
    if (pool < 0 || pool >= kPoolCount) return nullptr;
    return pools[pool].FindByID(id);
}

void CAppBase::BeginReport()
{
    // Saves both cursor states and the heartbeat flag, then shows only the system pointer and
    // stops the heartbeat while the report is up.
    reportSavedSystemCursor_ = systemCursorShown;
    reportSavedWidgetCursor_ = IsWidgetCursorShown();
    HideAllCursors();
    ShowSystemCursor();
    reportSavedHeartbeat_ = heartbeatEnabled;
    ClearModeFlag();
}

void CAppBase::EndReport()
{
    // The heartbeat comes back only if it was exactly 1. The cursor goes back to the system
    // pointer, the widget cursor, or neither.
    if (reportSavedHeartbeat_ == 1) SetModeFlag();
    if (reportSavedSystemCursor_) ShowSystemCursor();
    else if (reportSavedWidgetCursor_) ShowWidgetCursor();
    else HideSystemCursor();
}

const void* CAppBase::MainWindowHandle() const
{
    auto* w = dynamic_cast<CWinWindow*>(GetMainWindow());
    // Null when there is no main window or when it is not a CWinWindow.
    return w ? w->NativeHandle() : nullptr;
}

void CAppBase::TellNoProgramFolder()
{
    // No string file can be read without the folder: the text is the program's own.
    (void)platform::MessageBoxes::Get().Show(
        nullptr,
        "The program cannot tell which folder it was started from (the system does not name it), so it "
        "cannot find its resources. It does not read them from the current folder. Start it again where "
        "/proc is mounted.",
        "Error.", platform::MessageBoxes::kOk);
}

void CAppBase::TellNoDisplay()
{
    // Needs no window or message box; it only writes to the error output.
    std::fputs("No display was found, so the program cannot show its window. Start it in a desktop session, "
               "or under xvfb-run to try it.\n",
               stderr);
}
