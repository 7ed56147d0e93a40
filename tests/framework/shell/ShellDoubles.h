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
#include "framework/shell/CRootWidget.h"

namespace tztest {

struct ShellServices {
    platform::LocalEventQueue queue;
    platform::FakeNativeWindows windows;
    platform::FakeInputState input;
    platform::ScopedService<platform::EventQueue> q{queue};
    platform::ScopedService<platform::NativeWindows> w{windows};
    platform::ScopedService<platform::InputState> i{input};
};

// Records every event the window hands it as "name x y" lines.
class RecordingRoot : public CRootWidget {
public:
    explicit RecordingRoot(std::vector<std::string>* log) : log_(log) {}
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t) override
    {
        width_ = w;
        height_ = h;
        Log("size", w, h);
        return sizeResult;
    }
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    bool HasModalPane() const override { return modal; }
    int32_t DispatchKeyDown(void** h, int32_t code) override { Log("key", code, 0); return Unhandled(h); }
    int32_t DispatchMouseMove(void** h, const gCPoint* p) override { Log("move", p->x, p->y); return Unhandled(h); }
    int32_t DispatchLButtonDown(void** h, const gCPoint* p) override { Log("ldown", p->x, p->y); return Unhandled(h); }
    int32_t DispatchRButtonDown(void** h, const gCPoint* p) override { Log("rdown", p->x, p->y); return Unhandled(h); }
    int32_t DispatchMouseWheel(void** h, int32_t dx, int32_t dy, const gCPoint* p) override
    {
        Log("wheel", dy, p->x);
        return Unhandled(h);
    }
    int32_t DispatchHeartbeat() override
    {
        Log("heartbeat", 0, 0);
        return 0;
    }

    bool modal = false;
    int32_t sizeResult = 0;

private:
    void Log(const char* what, int32_t a, int32_t b)
    {
        if (log_) log_->push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    std::vector<std::string>* log_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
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

} // namespace tztest
