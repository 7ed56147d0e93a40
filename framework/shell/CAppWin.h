#pragma once
// CAppWin: the run sequence, the message loop and the heartbeat thread of the application object.
// The heartbeat thread posts the timer message (0x0113, id 3876) every 3 ms, but only after the UI
// thread took the previous one, so heartbeats never pile up while the UI thread is busy. While nothing
// needs ticks (no message of late, no animation moving) it sleeps until the next due one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/shell/CAppBase.h"

class CAppWin : public CAppBase {
public:
    CAppWin();
    ~CAppWin() override;

    // The whole life of one run: heartbeat, Initialise, OnStart, CreateTabletInput, the loop, OnStop.
    // Failures are reported; returns the exit code.
    [[nodiscard]] virtual int32_t Run(const gCString& commandLine);
    [[nodiscard]] int32_t RunMessageLoop() override;
    [[nodiscard]] int32_t PumpMessage() override;
    bool HasPendingPaint() override;
    int32_t Quit() override;
    void OnMainWindowDestroyed() override;

    // Clipboard, settings and language (CAppWinServices.cpp).
    [[nodiscard]] int32_t SetClipboardImage(CImageBase* image) override;
    [[nodiscard]] int32_t SetClipboardText(gCString text) override;
    [[nodiscard]] int32_t GetClipboardImage(CImageBase* target) override;
    [[nodiscard]] int32_t GetClipboardText(gCString* out) override;
    bool IsClipboardFormatAvailable(uint32_t format) override;
    [[nodiscard]] int32_t SetClipboardBlock(uint32_t format, std::vector<uint8_t> block) override;
    [[nodiscard]] int32_t GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out) override;
    [[nodiscard]] int32_t GetMachineRegString(const gCString& key, const gCString& name, gCString* out) override;
    [[nodiscard]] int32_t GetMachineRegValue(const gCString& key, const gCString& name, int32_t* out) override;
    [[nodiscard]] int32_t SetMachineRegString(const gCString& key, const gCString& name, const gCString& value) override;
    [[nodiscard]] int32_t SetMachineRegValue(const gCString& key, const gCString& name, int32_t value) override;
    [[nodiscard]] int32_t GetUserRegString(const gCString& key, const gCString& name, gCString* out) override;
    [[nodiscard]] int32_t GetUserRegValue(const gCString& key, const gCString& name, int32_t* out) override;
    [[nodiscard]] int32_t SetUserRegString(const gCString& key, const gCString& name, const gCString& value) override;
    [[nodiscard]] int32_t SetUserRegValue(const gCString& key, const gCString& name, int32_t value) override;
    // The index of the user's language (English 0, French 1, ... Korean 15; -1 for any other).
    virtual int32_t GetUserLanguage();
    // Shortcuts and the other services COM once gave are always there.
    virtual int32_t IsComInitialised() { return 1; }

    // A box that waits for its answer inside a caller runs the message loop until then. Meanwhile
    // the requests that would end the program, hand it files or run posted commands wait aside:
    // they are queued again, in their order, when the last hold ends.
    void HoldRequests() { ++requestHolds_; }
    void ReleaseRequests();
    static bool IsHeldRequest(uint32_t message);

    void StartHeartbeat();
    // The heartbeat thread's post: a tick only when the loop has taken the one before. True when it
    // posted.
    bool PostTick();
    void StopHeartbeat();
    // When the next heartbeat is due, in milliseconds from now (kNoTickDue: none). The thread sleeps
    // until then instead of beating every period for nobody.
    void ScheduleHeartbeat(uint32_t dueInMs);

    // Shared with the heartbeat thread.
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> heartbeatAlive{0};
    // 1 from the heartbeat's post until the loop takes it: never two queued.
    std::atomic<int32_t> tickPending{0};
    // Heartbeats posted (for tests and measurements).
    std::atomic<int64_t> heartbeatsPosted{0};

protected:
    // Hands a message to its window's procedure.
    virtual void Dispatch(const platform::Event& message);

private:
    void HeartbeatThread();
    // Heartbeat thread: returns once a tick is due or running is no longer 1.
    void WaitForDueTick();
    // UI thread, on taking the heartbeat from the queue: the due time known until the pump publishes
    // the next is stale.
    void TakeTick();
    void StopRunning();

    int32_t requestHolds_ = 0;
    std::vector<platform::Event> heldRequests_;
    std::thread heartbeat_;
    std::mutex dueMutex_;
    std::condition_variable dueChanged_;
    std::chrono::steady_clock::time_point dueAt_{}; // a start is work: due at once
    bool dueNever_ = false;
    bool dueStale_ = false;
};

// The language index of a locale name as the environment gives it ("pt_BR.UTF-8").
int32_t gLanguageIndexFromLocale(std::string_view locale);

// The networking layer's handler of host-name answers (message 0x8001); a result other than 0 ends
// the message loop. None installed: the answer is dropped.
using gResolverDispatchFunction = int32_t (*)(const platform::Event& message);
void gSetResolverDispatch(gResolverDispatchFunction dispatch);
