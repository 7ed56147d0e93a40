// A host-name lookup that takes its time never holds up the UI thread: the answer comes through the
// message loop while the heartbeat goes on ticking.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/net/CResolver.h"
#include "framework/net/CTCPSocket.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Resolver.h"
#include "framework/shell/CAppWin.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace {

struct Waiting {
    std::atomic<bool> answered{false};
    uint32_t address = 0;
    std::chrono::steady_clock::time_point at;
    platform::EventQueue* queue = nullptr;
};

int32_t OnAnswer(gCString, uint32_t address, void* user, CTCPSocket*)
{
    auto* w = static_cast<Waiting*>(user);
    w->address = address;
    w->at = std::chrono::steady_clock::now();
    w->answered = true;
    w->queue->PostQuit(0);
    return 0;
}

TEST(ResolverInTheLoop, ASlowLookupLeavesTheHeartbeatTicking)
{
    tztest::ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    platform::ThreadResolver slow([](const std::string&, uint32_t* address) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        *address = 0x0100007F;
        return 0;
    });
    platform::ScopedService<platform::Resolver> use(slow);
    gSetResolverDispatch(&gResolverDispatch);

    tztest::TestApp app;
    Waiting waiting;
    waiting.queue = &services.queue;
    CTCPSocket socket;
    int32_t error = 0;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(socket.Resolve(u"slow.example", &OnAnswer, &waiting, &error), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));

    // Input goes on arriving meanwhile, so ticks keep falling due.
    std::thread input([&] {
        while (!waiting.answered) {
            services.queue.PostMessage(platform::kMsgMouseMove, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    app.running.store(1);
    app.StartHeartbeat();
    EXPECT_EQ(app.RunMessageLoop(), 0);
    input.join();
    gSetResolverDispatch(nullptr);

    ASSERT_TRUE(waiting.answered);
    EXPECT_EQ(waiting.address, 0x0100007Fu);
    EXPECT_GE(waiting.at - asked, std::chrono::milliseconds(1900));
    // The UI thread took heartbeat after heartbeat while the lookup ran.
    EXPECT_GE(app.heartbeatsPosted.load(), 50);
    EXPECT_EQ(gResolver().PendingCount(), 0);
}

} // namespace
