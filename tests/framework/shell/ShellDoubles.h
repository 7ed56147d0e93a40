#pragma once
// Doubles for the shell tests: the platform services installed for a test's life, a recording root
// widget and an application whose hooks a test can steer.
#include <functional>
#include <string>
#include <vector>

#include "framework/platform/EventQueue.h"
#include "framework/platform/InputState.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "framework/shell/CWinWindow.h"
#include "framework/widgets/core/CBackdrop.h"

namespace tztest {

struct ShellServices {
    platform::LocalEventQueue queue;
    platform::FakeNativeWindows windows;
    platform::FakeInputState input;
    platform::ScopedService<platform::EventQueue> q{queue};
    platform::ScopedService<platform::NativeWindows> w{windows};
    platform::ScopedService<platform::InputState> i{input};
};

// A root that records every event the window hands it as "name x y" lines.
class RecordingRoot : public CBackdrop {
public:
    explicit RecordingRoot(std::vector<std::string>* log) : log_(log) {}
    ~RecordingRoot() override
    {
        captureStack.Release();
        rolloverWidget = nullptr;
    }
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override
    {
        (void)Log("size", w, h, nullptr);
        if (sizeResult) return sizeResult;
        frameRect = {0, 0, w, h};
        return CBackdrop::SetSize(w, h, flush);
    }
    // When the root's own heartbeat work falls due (none by default).
    [[nodiscard]] uint32_t NextHeartbeatDue() const override { return heartbeatDue; }
    uint32_t heartbeatDue = UINT32_MAX;
    // A modal pane holds the root's input while set.
    void SetModal(bool on)
    {
        if (on) (void)captureStack.Add(&pane_);
        else captureStack.Release();
    }
    int32_t DispatchKeyDown(CWidget** h, int32_t code) override { return Log("key", code, 0, h); }
    int32_t DispatchMouseMove(CWidget** h, const gCPoint* p) override { return Log("move", p->x, p->y, h); }
    int32_t DispatchLButtonDown(CWidget** h, const gCPoint* p) override { return Log("ldown", p->x, p->y, h); }
    int32_t DispatchRButtonDown(CWidget** h, const gCPoint* p) override { return Log("rdown", p->x, p->y, h); }
    int32_t DispatchMouseWheel(CWidget** h, const gCPoint& delta, const gCPoint* p) override
    {
        return Log("wheel", delta.y, p->x, h);
    }
    int32_t DispatchGesture(CWidget** h, const gCPoint* p, const gCGestureRecord*, int64_t phase) override
    {
        return Log("gesture", p->x, int32_t(phase), h);
    }
    int32_t DispatchHeartbeat() override { return Log("heartbeat", 0, 0, nullptr); }
    int32_t DispatchMessage(uint32_t message, int64_t a, int64_t) override
    {
        return Log("message", int32_t(message & 0xFFFF), int32_t(a), nullptr);
    }
    int32_t UpdateRollover() override
    {
        rolloverWidget = &pane_;
        return 0;
    }
    CWidget* Pane() { return &pane_; }

    int32_t sizeResult = 0;

private:
    int32_t Log(const char* what, int32_t a, int32_t b, CWidget** handledBy)
    {
        if (handledBy) *handledBy = nullptr;
        if (log_) log_->push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    }
    std::vector<std::string>* log_ = nullptr;
    CWidget pane_;
};

class TestApp : public CApp {
public:
    int32_t Initialise() override { return initialiseResult; }
    int32_t OnStart(gCString commandLine) override
    {
        startLine = commandLine.ToUtf8();
        if (onStart) return onStart();
        return startResult;
    }
    int32_t CreateTabletInput() override { return tabletResult; }
    int32_t OnStop() override
    {
        ++stops;
        return stopResult;
    }
    int32_t OnIdle() override
    {
        ++idles;
        if (onIdle) onIdle();
        return 0;
    }
    int32_t PreTranslateMessage(const platform::Event& m) override
    {
        hooked.push_back(m.message);
        return hook ? hook(m) : 0;
    }

    int32_t initialiseResult = 0;
    int32_t startResult = 0;
    int32_t tabletResult = 0;
    int32_t stopResult = 0;
    int32_t stops = 0;
    int32_t idles = 0;
    std::string startLine;
    std::function<int32_t()> onStart;
    std::function<void()> onIdle;
    std::function<int32_t(const platform::Event&)> hook;
    std::vector<uint32_t> hooked;
};

// A main window of the test application, for the pointer messages a test queues before the code it
// tests looks (a busy program finds them waiting): each is posted for the window at the client
// position of a screen point, as the window system would. The windows made since go at the end, and
// the main window before it (a stage's own window, which it leaves alone) is the main window again.
class QueuedPointerWindow {
public:
    QueuedPointerWindow(CAppBase& app, ShellServices& services)
        : services_(services), previous_(CAppBase::GetMainWindow()), before_(gWindowList().Count())
    {
        made = app.CreateMainWindow(new RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true) == 0;
        window_ = made ? dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow()) : nullptr;
        if (window_) window_->GetScreenOrigin(&origin_);
    }
    ~QueuedPointerWindow()
    {
        while (gWindowList().Count() > before_) delete gWindowList()[gWindowList().Count() - 1];
        CAppBase::SetMainWindow(previous_);
    }
    QueuedPointerWindow(const QueuedPointerWindow&) = delete;
    QueuedPointerWindow& operator=(const QueuedPointerWindow&) = delete;

    void Post(uint32_t message, gCPoint onScreen)
    {
        platform::Event e;
        e.message = message;
        e.window = window_ ? window_->NativeId() : 0;
        e.x = onScreen.x - origin_.x;
        e.y = onScreen.y - origin_.y;
        services_.queue.Post(std::move(e));
    }
    // Whatever is left in the queue goes.
    void Drain()
    {
        while (services_.queue.Peek(platform::EventFilter{}, nullptr, true)) {
        }
    }

    bool made = false;

private:
    ShellServices& services_;
    CWindowBase* previous_ = nullptr;
    int32_t before_ = 0;
    CWinWindow* window_ = nullptr;
    gCPoint origin_{};
};

} // namespace tztest
