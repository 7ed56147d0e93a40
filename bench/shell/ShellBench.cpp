// The cost of the idle tick, the delay from a heartbeat's post to its tick, and the CPU the idle
// program takes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "framework/platform/EventQueue.h"
#include "framework/platform/InputState.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/shell/CWinWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public CApp {
public:
    int32_t Initialise() override { return 0; }
    int32_t OnStart(gCString) override
    {
        const int32_t rc = CreateMainWindow(new CBackdrop(), -1, 640, 480, gCString(u"Bench"), true);
        if (rc) return rc;
        if (auto* main = dynamic_cast<CWinWindow*>(GetMainWindow())) mainId.store(main->NativeId());
        SetModeFlag();
        return 0;
    }
    // For a thread that closes the window.
    std::atomic<uint32_t> mainId{0};
};

// Remembers when the last heartbeat was posted.
class StampingQueue : public platform::LocalEventQueue {
public:
    void Post(platform::Event e) override
    {
        if (e.message == platform::kMsgTimer) posted.store(Clock::now().time_since_epoch().count());
        LocalEventQueue::Post(std::move(e));
    }
    std::atomic<int64_t> posted{0};
};

void BM_IdleTick(benchmark::State& state)
{
    platform::LocalEventQueue queue;
    platform::FakeNativeWindows windows;
    platform::FakeInputState input;
    platform::ScopedService<platform::EventQueue> q(queue);
    platform::ScopedService<platform::NativeWindows> w(windows);
    platform::ScopedService<platform::InputState> i(input);
    BenchApp app;
    if (app.OnStart(gCString())) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(app.OnHeartbeat(0));
    state.SetItemsProcessed(state.iterations());
    delete CAppBase::GetMainWindow();
}
BENCHMARK(BM_IdleTick);

void BM_HeartbeatToTick(benchmark::State& state)
{
    StampingQueue queue;
    platform::ScopedService<platform::EventQueue> q(queue);
    BenchApp app;
    app.running.store(1);
    app.StartHeartbeat();
    for (auto _ : state) {
        // Blocks until the next heartbeat arrives and its tick ran.
        if (app.PumpMessage() != 0) break;
        const int64_t now = Clock::now().time_since_epoch().count();
        state.SetIterationTime(double(now - queue.posted.load()) * 1e-9);
    }
    app.StopHeartbeat();
}
BENCHMARK(BM_HeartbeatToTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The whole program idle for 10 s: a real window (headless when there is no display), the real queue,
// the heartbeat. Reports process CPU time over wall time.
void BM_IdleProgramCpu(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::StderrMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> b(boxes);
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        BenchApp app;
        std::thread closer([&] {
            // Start-up is not idle time: measure from one second in, for 10 s.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double cpu0 = ProcessCpuSeconds();
            const auto wall0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            cpu = ProcessCpuSeconds() - cpu0;
            wall = std::chrono::duration<double>(Clock::now() - wall0).count();
            // The close message reaches the main window like the window manager's.
            platform::EventQueue::Get().PostMessage(platform::kMsgClose, 0, 0, app.mainId.load());
        });
        const int32_t rc = app.Run(gCString());
        closer.join();
        if (rc) state.SkipWithError("the run failed");
    }
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_IdleProgramCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
