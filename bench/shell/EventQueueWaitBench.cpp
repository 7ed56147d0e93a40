// How soon a post from another thread wakes the UI thread asleep in the window system's wait (the
// real queue over a headless window): the time from the post to the wake.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/platform/EventQueue.h"
#include "framework/platform/NativeWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_PostWakesTheWindowSystemWait(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<platform::NativeWindow> window = platform::NativeWindows::Real().Create("wait", 64, 48, false);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    platform::EventQueue& queue = platform::EventQueue::Real();
    queue.Pump();
    queue.Clear();

    // The poster waits for its turn, gives the UI thread a moment to fall asleep, then posts.
    std::atomic<int> turn{0};
    std::atomic<bool> done{false};
    std::atomic<int64_t> posted{0};
    std::thread poster([&] {
        int seen = 0;
        while (!done.load()) {
            if (turn.load() == seen) {
                std::this_thread::yield();
                continue;
            }
            seen = turn.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            posted.store(Clock::now().time_since_epoch().count());
            queue.PostMessage(platform::kMsgTimer, platform::kHeartbeatTimerId, 0);
        }
    });
    int64_t late = 0; // wakes that took 60 ms or more
    for (auto _ : state) {
        turn.fetch_add(1);
        platform::Event m;
        bool got = queue.GetNext(&m);
        while (got && m.message != platform::kMsgTimer) got = queue.GetNext(&m);
        if (!got) break;
        const int64_t woke = Clock::now().time_since_epoch().count();
        const double seconds = double(woke - posted.load()) * 1e-9;
        if (seconds >= 0.060) ++late;
        state.SetIterationTime(seconds);
    }
    done.store(true);
    poster.join();
    state.counters["late_wakes"] = double(late);
    window.reset();
    queue.Pump();
    queue.Clear();
    platform::NativeWindows::Real().Shutdown();
}
BENCHMARK(BM_PostWakesTheWindowSystemWait)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
