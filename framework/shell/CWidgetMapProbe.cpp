#include "framework/shell/CWidgetMapProbe.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "framework/shell/CModalPump.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/CWindowRoot.h"

namespace {

CWidgetMapProbe* gInstalled = nullptr;

bool IsHeartbeat(const platform::Event& e)
{
    return e.message == platform::kMsgTimer && e.wParam == platform::kHeartbeatTimerId && e.window == 0;
}

// Whether anything but the heartbeat waits in the queue (the heartbeat is the only timer message).
bool WorkWaiting()
{
    platform::EventQueue& queue = platform::EventQueue::Get();
    queue.Pump();
    constexpr uint32_t kLast = std::numeric_limits<uint32_t>::max();
    return queue.Peek({0, 1, platform::kMsgTimer - 1}, nullptr, false) ||
           queue.Peek({0, platform::kMsgTimer + 1, kLast}, nullptr, false);
}

} // namespace

CWidgetMapProbe::CWidgetMapProbe(std::string mapPath) : mapPath_(std::move(mapPath))
{
    frames_ = std::fopen((mapPath_ + ".frames").c_str(), "w");
    pointer_ = std::fopen((mapPath_ + ".pointer").c_str(), "w");
    // Each line goes out whole as it is written: a measuring script reads the file while we run.
    if (frames_) (void)std::setvbuf(frames_, nullptr, _IOLBF, 256);
    if (pointer_) (void)std::setvbuf(pointer_, nullptr, _IOLBF, 256);
}

CWidgetMapProbe::~CWidgetMapProbe()
{
    if (frames_) (void)std::fclose(frames_);
    if (pointer_) (void)std::fclose(pointer_);
    if (gInstalled == this) gInstalled = nullptr;
}

CWidgetMapProbe* CWidgetMapProbe::Active()
{
    if (gInstalled) return gInstalled;
    static const std::unique_ptr<CWidgetMapProbe> fromEnvironment = [] {
        const char* path = std::getenv("TINTORA_E2E_MAP");
        return path && *path ? std::make_unique<CWidgetMapProbe>(path) : nullptr;
    }();
    return fromEnvironment.get();
}

void CWidgetMapProbe::Install(CWidgetMapProbe* probe) { gInstalled = probe; }

void CWidgetMapProbe::OnMessage(const platform::Event& message)
{
    if (IsHeartbeat(message)) return;
    // The same input a blocked interface drops, the sideways wheel's scroll messages among it.
    if (CModalPump::IsInput(message.message)) ++inputs_;
    busy_ = true;
    ++activitySinceTick_;
}

void CWidgetMapProbe::OnPointerRead(int32_t x, int32_t y)
{
    // Only a read at another point is written: loops read the pointer on every tick.
    const bool moved = !pointerLogged_ || x != pointerX_ || y != pointerY_;
    pointerX_ = x;
    pointerY_ = y;
    if (!moved || !pointer_) return;
    pointerLogged_ = true;
    std::fprintf(pointer_, "pointer %d %d\n", x, y);
}

void CWidgetMapProbe::OnFrame()
{
    busy_ = true;
    ++activitySinceTick_;
    if (!frames_) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(frames_, "frame %lld %d %d\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()), pointerX_,
                 pointerY_);
}

void CWidgetMapProbe::OnTick()
{
    if (!busy_) return;
    if (WorkWaiting() || activitySinceTick_ > 0) {
        activitySinceTick_ = 0;
        quietTicks_ = 0;
        return;
    }
    if (++quietTicks_ < kQuietTicks) return;
    quietTicks_ = 0;
    (void)TakeQuietPoint();
}

void CWidgetMapProbe::OnRest()
{
    // Work done since the last tick is done too: the program sleeps now, and no tick may come to
    // count quiet ones (a handler that ran long leaves no ticks of activity after it).
    if (!busy_ || WorkWaiting()) return;
    activitySinceTick_ = 0;
    quietTicks_ = 0;
    (void)TakeQuietPoint();
}

bool CWidgetMapProbe::TakeQuietPoint()
{
    bool transitionShown = false;
    std::string lines = DescribeWindows(gWindowList(), &transitionShown);
    // A pane fading in or out is still work, even on a tick that happened to show nothing.
    if (transitionShown) return false;
    if ((!mapWritten_ || lines != lastWidgetLines_) && WriteMap(lines)) lastWidgetLines_ = std::move(lines);
    AppendIdle();
    busy_ = false;
    return true;
}

std::string CWidgetMapProbe::DescribeWindows(const gCArray<CWindowBase*>& windows, bool* transitionShown)
{
    std::string out;
    bool fade = false;
    for (CWindowBase* window : windows) {
        const CWindowRoot* root = window ? window->GetRootWidget() : nullptr;
        if (!root) continue;
        const auto* native = dynamic_cast<CWinWindow*>(window);
        const bool visible = native && native->Native() && native->Native()->IsVisible();
        root->DescribeForMap(visible, &out, &fade);
    }
    if (transitionShown) *transitionShown = fade;
    return out;
}

bool CWidgetMapProbe::WriteMap(const std::string& widgetLines)
{
    const std::string temporary = mapPath_ + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return false;
    const std::string head = "map " + std::to_string(mapSerial_ + 1) + '\n';
    const bool written = std::fputs(head.c_str(), f) >= 0 && std::fputs(widgetLines.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written) return false;
    std::error_code error;
    std::filesystem::rename(temporary, mapPath_, error);
    if (error) return false;
    ++mapSerial_;
    mapWritten_ = true;
    return true;
}

void CWidgetMapProbe::AppendIdle()
{
    std::FILE* f = std::fopen((mapPath_ + ".idle").c_str(), "a");
    if (!f) return;
    ++idleCount_;
    std::fprintf(f, "idle %lld %lld\n", static_cast<long long>(idleCount_), static_cast<long long>(inputs_));
    (void)std::fclose(f);
}
