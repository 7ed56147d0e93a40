#include "framework/platform/EventQueue.h"

#include <atomic>
#include <chrono>

#include "framework/platform/SdlSupport.h"
#include "framework/platform/SessionEnd.h"
#include "framework/platform/TabletSource.h"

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

void LocalEventQueue::Pump() { PumpSystem(); }

bool LocalEventQueue::Peek(const EventFilter& filter, Event* out, bool remove)
{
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

// The real queue: our own messages plus SDL's events, pumped and translated on the UI thread. The UI
// thread waits on the queue's own condition variable, which a post wakes at once; window-system events
// are fetched when it wakes, and at the latest every few milliseconds. While the program runs, the
// heartbeat's post every 3 ms wakes it anyway, so this adds no wake-ups and costs no round trip to the
// display server per post.
class SdlEventQueue : public LocalEventQueue {
protected:
    void PumpSystem() override
    {
        // A session end noted by the signal handler; a waiting queue wakes for it within one wait period.
        if (TakeSessionEnd()) LocalEventQueue::Post(SessionEndEvent());
        // Pen packets come in on a display connection of their own.
        TabletSource::Get().Pump();
        if (!sdl::VideoRunning()) return;
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Take(ev);
    }

    void Wait(std::unique_lock<std::mutex>& lock) override
    {
        const auto period = std::chrono::milliseconds(sdl::VideoRunning() ? kWindowSystemPollMs : kIdlePollMs);
        posted_.wait_for(lock, period, [this] { return !events_.empty(); });
    }

private:
    static constexpr int kWindowSystemPollMs = 4;
    static constexpr int kIdlePollMs = 50;

    void Take(const SDL_Event& ev)
    {
        raw_.clear();
        messages_.clear();
        sdl::Convert(ev, &raw_, &messages_);
        for (const RawInput& in : raw_) TranslateInput(in, &messages_);
        for (Event& e : messages_) LocalEventQueue::Post(std::move(e));
    }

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
