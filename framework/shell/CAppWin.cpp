#include "framework/shell/CAppWin.h"

#include <functional>
#include <memory>
#include <thread>

#include "framework/core/gCBasePath.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/platform/IsolatedDecoder.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CModalPump.h"
#include "framework/shell/CWidgetMapProbe.h"
#include "framework/shell/CWinWindow.h"

namespace {

gResolverDispatchFunction gResolverDispatch = nullptr;

constexpr uint32_t kHeartbeatPeriodMs = 3;
constexpr uint32_t kStopWaitMs = 4;

bool IsHeartbeat(const platform::Event& e)
{
    return e.message == platform::kMsgTimer && e.wParam == platform::kHeartbeatTimerId && e.window == 0;
}

// While this thread waits for a picture's helper, its windows keep answering as under a dialog:
// repainted, their input dropped, everything else kept for after. Other threads have no windows to
// keep. The keeper before comes back when the run ends.
class WindowsKeptWhileDecoding {
public:
    WindowsKeptWhileDecoding()
        : before_(platform::IsolatedDecoder::KeepWindowsWhileWaiting(
              [ui = std::this_thread::get_id()]() -> std::function<void()> {
                  if (std::this_thread::get_id() != ui) return {};
                  auto pump = std::make_shared<CModalPump>();
                  return [pump] { pump->Step(); };
              }))
    {
    }
    ~WindowsKeptWhileDecoding() { (void)platform::IsolatedDecoder::KeepWindowsWhileWaiting(std::move(before_)); }
    WindowsKeptWhileDecoding(const WindowsKeptWhileDecoding&) = delete;
    WindowsKeptWhileDecoding& operator=(const WindowsKeptWhileDecoding&) = delete;

private:
    platform::IsolatedDecoder::WaitKeeper before_;
};

} // namespace

void gSetResolverDispatch(gResolverDispatchFunction dispatch) { gResolverDispatch = dispatch; }

CAppWin::CAppWin() = default;

CAppWin::~CAppWin()
{
    StopHeartbeat();
    platform::NativeWindows::Get().Shutdown();
}

void CAppWin::StartHeartbeat()
{
    if (heartbeat_.joinable()) return;
    NoteActivity();
    ScheduleHeartbeat(0);
    heartbeat_ = std::thread([this] { HeartbeatThread(); });
}

void CAppWin::StopHeartbeat()
{
    running.store(0);
    // Taking the lock orders the store before a waiting thread's check of the flag.
    { std::lock_guard lock(dueMutex_); }
    dueChanged_.notify_all();
    if (heartbeat_.joinable()) heartbeat_.join();
}

void CAppWin::ScheduleHeartbeat(uint32_t dueInMs)
{
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(dueInMs);
    {
        std::lock_guard lock(dueMutex_);
        dueNever_ = dueInMs == kNoTickDue;
        if (!dueNever_) dueAt_ = at;
        dueStale_ = false;
    }
    dueChanged_.notify_one();
}

void CAppWin::TakeTick()
{
    std::lock_guard lock(dueMutex_);
    tickPending.store(0);
    dueStale_ = true;
}

void CAppWin::WaitForDueTick()
{
    std::unique_lock lock(dueMutex_);
    while (running.load() == 1) {
        // A tick still queued or being handled, or one handled whose loop has not yet said when the
        // next is due: the due time known now is the old one.
        if (tickPending.load() == 1 || dueStale_ || dueNever_) {
            dueChanged_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() >= dueAt_) return;
        dueChanged_.wait_until(lock, dueAt_);
    }
}

void CAppWin::StopRunning()
{
    // The thread sees the flag within one period; joining makes sure it is gone.
    running.store(0);
    platform::Clock::Get().Sleep(kStopWaitMs);
    StopHeartbeat();
}

void CAppWin::HeartbeatThread()
{
    heartbeatAlive.store(1);
    platform::Clock& clock = platform::Clock::Real();
    while (running.load() == 1) {
        // At most one tick per period, however soon the loop asks for the next.
        clock.Sleep(kHeartbeatPeriodMs);
        WaitForDueTick();
        if (running.load() == 0) break;
        (void)PostTick();
    }
    heartbeatAlive.store(0);
}

bool CAppWin::PostTick()
{
    int32_t expected = 0;
    if (!tickPending.compare_exchange_strong(expected, 1)) return false;
    platform::EventQueue::Get().PostMessage(platform::kMsgTimer, platform::kHeartbeatTimerId, 0);
    heartbeatsPosted.fetch_add(1);
    return true;
}

int32_t CAppWin::Run(const gCString& commandLine)
{
    // Without a folder of its own the program has no resources to read: the current folder is not
    // taken for it, as it may be anyone's.
    gCString programFolder;
    if (gGetProgramFolderText(&programFolder) != kResultSuccess || programFolder.IsEmpty()) {
        TellNoProgramFolder();
        return kExitNoProgramFolder;
    }
    running.store(1);
    StartHeartbeat();
    const WindowsKeptWhileDecoding kept;

    if (int32_t rc = Initialise()) {
        gReportError(rc, nullptr);
        StopRunning();
        return rc;
    }
    // Without a display no window can show: waiting for one would leave the user with nothing.
    if (!platform::NativeWindows::Get().HasDisplay()) {
        TellNoDisplay();
        StopRunning();
        return kExitNoDisplay;
    }
    int32_t rc = OnStart(commandLine);
    if (rc == 0) rc = CreateTabletInput();
    if (rc == 0) {
        rc = RunMessageLoop();
        StopRunning();
        if (rc == 0) {
            const int32_t stop = OnStop();
            if (stop) gReportError(stop, nullptr);
            return stop;
        }
    } else {
        StopRunning();
    }
    // Failure ending.
    gReportError(rc, nullptr);
    if (auto* main = dynamic_cast<CWinWindow*>(GetMainWindow())) {
        if (main->Native()) main->Destroy();
        SetMainWindow(nullptr);
    }
    const int32_t stop = OnStop();
    if (stop) gReportError(stop, nullptr);
    return stop;
}

int32_t CAppWin::RunMessageLoop()
{
    int32_t result = 0;
    while (quit == 0 && result == 0) result = PumpMessage();

    // What is still queued is handed to its window once more, but neither the tick, the resolver nor
    // the hook sees it.
    platform::EventQueue& queue = platform::EventQueue::Get();
    platform::Event m;
    while (queue.Peek({}, nullptr, false)) {
        if (queue.GetNext(&m)) Dispatch(m);
    }
    OnLoopExit();
    StopRunning();
    if (auto* main = dynamic_cast<CWinWindow*>(GetMainWindow())) {
        if (main->Native()) main->Destroy();
    }
    return result;
}

void CAppWin::Dispatch(const platform::Event& message) { (void)gClassWindowProc(message); }

int32_t CAppWin::PumpMessage()
{
    platform::EventQueue& queue = platform::EventQueue::Get();
    // A loop run inside a tick's handler says when the next tick is due before it waits: the thread
    // waits for that once a tick was taken.
    bool stale = false;
    {
        std::lock_guard lock(dueMutex_);
        stale = dueStale_;
    }
    if (stale) ScheduleHeartbeat(NextTickDue());
    platform::Event m;
    if (!queue.GetNext(&m)) {
        quit = 1;
        std::this_thread::yield();
        return 0;
    }
    // Every way out of a pump that took a message says when the next tick is due.
    struct PublishDue {
        CAppWin* app;
        ~PublishDue() { app->ScheduleHeartbeat(app->NextTickDue()); }
    } publish{this};

    bool fetched = false;
    CWidgetMapProbe* probe = CWidgetMapProbe::Active();
    for (;;) {
        if (IsHeartbeat(m)) {
            TakeTick();
            const int32_t r = OnHeartbeat(0);
            if (CWidgetMapProbe* ticked = CWidgetMapProbe::Active()) ticked->OnTick();
            if (r != 0 && r != kTickSkipped) return r;
        } else {
            NoteActivity();
        }
        if (probe) probe->OnMessage(m);
        if (requestHolds_ > 0 && IsHeldRequest(m.message)) {
            heldRequests_.push_back(std::move(m));
        } else {
            {
                // Only the keyboard's own messages answer for the modifiers; a handler's nested loop
                // asks the keyboard again for anything else.
                struct KeyModifiers {
                    CAppBase* app;
                    int32_t outer;
                    ~KeyModifiers() { app->keyModifiers = outer; }
                } restore{this, keyModifiers};
                keyModifiers = m.modifiers;
                Dispatch(m);
            }
            if (m.message == platform::kMsgLookupAnswer && gResolverDispatch) {
                if (int32_t e = gResolverDispatch(m)) return e;
            }
            if (int32_t h = PreTranslateMessage(m)) return h;
        }
        if (!queue.Peek({}, nullptr, false)) break;
        if (queue.GetNext(&m)) {
            fetched = true;
            continue;
        }
        quit = 1;
        if (!fetched) break;
    }
    std::this_thread::yield();
    return 0;
}

bool CAppWin::IsHeldRequest(uint32_t message)
{
    return message == platform::kMsgClose || message == platform::kMsgEndSession ||
           message == platform::kMsgDropFiles || message == platform::kMsgPostedCommand;
}

void CAppWin::ReleaseRequests()
{
    if (requestHolds_ == 0 || --requestHolds_ > 0) return;
    // What waited goes before anything that came meanwhile.
    gRequeueFirst(std::move(heldRequests_));
    heldRequests_.clear();
}

bool CAppWin::HasPendingPaint()
{
    return platform::EventQueue::Get().Peek(platform::EventFilter::Message(platform::kMsgPaint), nullptr, false);
}

int32_t CAppWin::Quit()
{
    quit = 1;
    auto* main = dynamic_cast<CWinWindow*>(GetMainWindow());
    if (main && main->Native()) {
        platform::Event close;
        close.message = platform::kMsgClose;
        close.window = main->NativeId();
        (void)main->WindowProc(close);
    } else {
        platform::EventQueue::Get().PostQuit(0);
    }
    return 0;
}

void CAppWin::OnMainWindowDestroyed()
{
    running.store(0);
    platform::EventQueue::Get().PostQuit(0);
}
