#include "framework/platform/EventQueue.h"

#include <atomic>
#include <chrono>

#include "framework/platform/SdlSupport.h"

namespace platform {

void LocalEventQueue::Post(Event event)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One pending paint per window is enough: it paints what is invalid when it is handled.
        if (event.message == kMsgPaint) {
            for (const Event& e : events_) {
                if (e.message == kMsgPaint && e.window == event.window) return;
            }
        }
        events_.push_back(std::move(event));
    }
    posted_.notify_one();
}

void LocalEventQueue::PostQuit(int32_t code)
{
    Event e;
    e.message = kMsgQuit;
    e.wParam = uint64_t(int64_t(code));
    Post(std::move(e));
}

bool LocalEventQueue::TakeFirst(Event* out)
{
    if (events_.empty()) return false;
    *out = std::move(events_.front());
    events_.pop_front();
    return true;
}

void LocalEventQueue::Wait(std::unique_lock<std::mutex>& lock)
{
    posted_.wait(lock, [this] { return !events_.empty(); });
}

bool LocalEventQueue::GetNext(Event* out)
{
    for (;;) {
        PumpSystem();
        std::unique_lock<std::mutex> lock(mutex_);
        if (TakeFirst(out)) return out->message != kMsgQuit;
        Wait(lock);
        if (TakeFirst(out)) return out->message != kMsgQuit;
    }
}

bool LocalEventQueue::Peek(const EventFilter& filter, Event* out, bool remove)
{
    PumpSystem();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (!filter.Matches(*it)) continue;
        if (remove) {
            if (out) *out = std::move(*it);
            events_.erase(it);
        } else if (out) {
            *out = *it;
        }
        return true;
    }
    return false;
}

void LocalEventQueue::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

size_t LocalEventQueue::Size()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

namespace {

// The real queue: our own messages plus SDL's events, which are pumped and translated on the UI
// thread. A post from another thread pushes a wake event into SDL's queue, but only while the UI thread
// waits there, so idle heartbeats do not fill SDL's queue.
class SdlEventQueue : public LocalEventQueue {
public:
    void Post(Event event) override
    {
        LocalEventQueue::Post(std::move(event));
        if (waiting_.load(std::memory_order_acquire) && sdl::VideoRunning()) {
            SDL_Event wake;
            SDL_zero(wake);
            wake.type = sdl::WakeEventType();
            (void)SDL_PushEvent(&wake);
        }
    }

protected:
    void PumpSystem() override
    {
        if (!sdl::VideoRunning()) return;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) Take(ev);
    }

    void Wait(std::unique_lock<std::mutex>& lock) override
    {
        if (!sdl::VideoRunning()) {
            // No window system: only posts can arrive. Look again now and then in case video starts.
            posted_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !events_.empty(); });
            return;
        }
        waiting_.store(true, std::memory_order_release);
        lock.unlock();
        SDL_Event ev;
        // Bounded so that a wake lost in a race costs at most this long.
        if (SDL_WaitEventTimeout(&ev, 20)) {
            Take(ev);
            while (SDL_PollEvent(&ev)) Take(ev);
        }
        waiting_.store(false, std::memory_order_release);
        lock.lock();
    }

private:
    void Take(const SDL_Event& ev)
    {
        raw_.clear();
        messages_.clear();
        sdl::Convert(ev, &raw_, &messages_);
        for (const RawInput& in : raw_) TranslateInput(in, &messages_);
        for (Event& e : messages_) LocalEventQueue::Post(std::move(e));
    }

    std::atomic<bool> waiting_{false};
    std::vector<RawInput> raw_;
    std::vector<Event> messages_;
};

} // namespace

EventQueue& EventQueue::Real()
{
    static SdlEventQueue queue;
    return queue;
}

} // namespace platform
