// Real windows on a display (DISPLAY): without one the test is skipped. It runs on a private X
// server from the whole-program tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "framework/platform/EventQueue.h"
#include "framework/platform/InputWait.h"
#include "framework/platform/NativeWindow.h"

namespace {

constexpr uint32_t kPing = 0x8001;

} // namespace

// Another thread posts now and then while the UI thread makes hidden windows, sleeps in the window
// system's wait and destroys them: a post wakes the wait through one of the windows, and one that is
// destroyed meanwhile must not end the program (the window system's default answer to the error).
TEST(NativeWindowsOnDisplay, WindowsComeAndGoWhileAnotherThreadPosts)
{
    platform::NativeWindows& windows = platform::NativeWindows::Real();
    if (!windows.HasDisplay()) GTEST_SKIP() << "no display";
    platform::EventQueue& queue = platform::EventQueue::Real();

    std::atomic<bool> stop{false};
    std::atomic<int> posts{0};
    std::thread poster([&] {
        std::minstd_rand random(1);
        std::uniform_int_distribution<int> pause(0, 1500);
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            queue.PostMessage(kPing, 0, 0);
            posts.fetch_add(1);
        }
    });

    // Bounded in time as well as in count: a slow machine still ends the test soon.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int made = 0;
    for (; made < 3000 && std::chrono::steady_clock::now() < end; ++made) {
        std::unique_ptr<platform::NativeWindow> window = windows.Create("wake-up", 40, 30, true);
        ASSERT_NE(window, nullptr);
        for (int i = 0; i < 5; ++i) {
            queue.Pump(); // with nothing waiting, the wait below sleeps
            queue.Clear();
            platform::WaitForInput(1);
        }
        window.reset();
    }
    stop.store(true);
    poster.join();
    queue.Clear();
    EXPECT_GT(made, 100);
    EXPECT_GT(posts.load(), 100);
}
