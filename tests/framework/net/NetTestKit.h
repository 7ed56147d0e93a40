#pragma once
// Shared by the networking tests: polling a socket until something holds, with the resolver's
// answers handed over as the message loop would, on a private queue.
#include <chrono>
#include <functional>
#include <thread>

#include "framework/net/CResolver.h"
#include "framework/net/CTCPSocket.h"
#include "framework/platform/EventQueue.h"

namespace nettest {

// Hands every lookup answer waiting on the queue to the resolver.
inline void DeliverLookupAnswers(platform::EventQueue& queue)
{
    platform::Event e;
    while (queue.Peek(platform::EventFilter::Message(platform::kMsgLookupAnswer), &e, true))
        (void)gResolverDispatch(e);
}

// Polls the sockets (and delivers lookup answers) until the condition holds or the time is up.
inline bool PollUntil(const std::function<bool()>& condition, const std::function<void()>& poll,
                      int timeoutMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        poll();
        DeliverLookupAnswers(platform::EventQueue::Get());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A queue of our own for the lookup answers, installed for a test's life.
class PrivateQueue {
public:
    PrivateQueue() : scope_(queue_) {}
    platform::LocalEventQueue& Queue() { return queue_; }

private:
    platform::LocalEventQueue queue_;
    platform::ScopedService<platform::EventQueue> scope_;
};

} // namespace nettest
