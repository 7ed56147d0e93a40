// The real queue's wait: with a window system running the UI thread sleeps in the window system's
// own wait, and a post from another thread must end that sleep at once, not at the wait's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/platform/EventQueue.h"
#include "framework/platform/NativeWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(EventQueueWaitTest, PostFromAnotherThreadWakesTheWindowSystemWait)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A window starts the window system.
    std::unique_ptr<platform::NativeWindow> window = platform::NativeWindows::Real().Create("wait", 64, 48, false);
    ASSERT_NE(window, nullptr);
    platform::EventQueue& queue = platform::EventQueue::Real();
    queue.Clear();
    queue.Pump();
    queue.Clear();

    for (int round = 0; round < 3; ++round) {
        Clock::time_point posted{};
        std::thread poster([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the UI thread is asleep by now
            posted = Clock::now();
            queue.PostMessage(platform::kMsgTimer, platform::kHeartbeatTimerId, 0);
        });
        platform::Event m;
        ASSERT_TRUE(queue.GetNext(&m));
        const Clock::time_point woke = Clock::now();
        poster.join();
        EXPECT_EQ(m.message, uint32_t(platform::kMsgTimer));
        // The wait's own time-out is 100 ms.
        EXPECT_LT(woke - posted, std::chrono::milliseconds(60)) << "round " << round;
    }
    window.reset();
    queue.Pump();
    queue.Clear();
    platform::NativeWindows::Real().Shutdown();
}

} // namespace
