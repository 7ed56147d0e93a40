// The real queue's wait: with a window system running the UI thread sleeps in the window system's
// own wait, and a post from another thread must end that sleep, not the wait's time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/platform/EventQueue.h"
#include "framework/platform/InputWait.h"
#include "framework/platform/NativeWindow.h"

namespace {

// The wait's time is a minute: only a post (or other input, and none comes here) ends it sooner, so
// its answer tells which ended it, whatever the machine's load. The poster posts until the wait is
// over, so one of its posts finds the UI thread asleep however late either gets there. How soon a post
// wakes the wait is measured in bench/platform.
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
        std::atomic<bool> over{false};
        std::thread poster([&] {
            while (!over.load()) {
                queue.PostMessage(platform::kMsgTimer, platform::kHeartbeatTimerId, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const bool woken = platform::WaitForInput(60000);
        over.store(true);
        poster.join();
        ASSERT_TRUE(woken) << "round " << round;
        // What was posted waits in the queue, as it came.
        platform::Event m;
        ASSERT_TRUE(queue.Peek({}, &m, true));
        EXPECT_EQ(m.message, uint32_t(platform::kMsgTimer));
        // A post that saw the wait asleep as it ended leaves its wake-up behind in the window system's
        // queue: taken here, or it would end the next round's wait before any post of that round.
        queue.Pump();
        queue.Clear();
    }
    window.reset();
    queue.Pump();
    queue.Clear();
    platform::NativeWindows::Real().Shutdown();
}

} // namespace
