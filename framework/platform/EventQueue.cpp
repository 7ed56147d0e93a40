#include "framework/platform/EventQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "framework/platform/Clipboard.h"
#include "framework/platform/Clock.h"
#include "framework/platform/InputWait.h"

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

// The real queue: our own messages plus SDL's events, pumped and translated on the UI thread. With a
// window system the UI thread sleeps in SDL's own wait on the display connection, so an idle program
// costs nothing; a post from another thread while it sleeps there sends SDL a wake-up event. The wait
// still ends now and then, for what no display event announces (a session-end signal, pen packets on
// their own connection, another program asking for our clipboard).
class SdlEventQueue : public LocalEventQueue {
public:
    void Post(Event event) override
    {
        LocalEventQueue::Post(std::move(event));
        // Read after the message is queued: a UI thread that checked the queue and found it empty had
        // set the flag before it let go of the lock.
        if (sleeping_.load()) WakeWindowSystemWait();
    }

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
        if (!sdl::VideoRunning()) {
            posted_.wait_for(lock, std::chrono::milliseconds(kIdlePollMs), [this] { return !events_.empty(); });
            return;
        }
        if (!events_.empty()) return;
        sleeping_.store(true);
        lock.unlock();
        if (!SleepInWindowSystem(kWindowSystemWaitMs)) Clipboard::Get().Serve(); // nobody else serves it meanwhile
        lock.lock();
    }

public:
    // SDL's own wait sleeps on the display connection; a post from another thread wakes it.
    bool WaitForInput(uint32_t milliseconds)
    {
        if (!sdl::VideoRunning()) {
            Clock::Get().Sleep(milliseconds);
            return false;
        }
        sleeping_.store(true);
        return SleepInWindowSystem(int(std::min<uint32_t>(milliseconds, INT32_MAX)));
    }

private:
    // SDL's wait for at most milliseconds, the caller having set sleeping_ (before it let go of the
    // queue's lock, where it holds one); the event that ended it is queued. True when one came.
    bool SleepInWindowSystem(int milliseconds)
    {
        SDL_Event ev;
        const int got = SDL_WaitEventTimeout(&ev, milliseconds);
        sleeping_.store(false);
        if (got == 1) Take(ev);
        return got == 1;
    }

    static constexpr int kWindowSystemWaitMs = 100;
    static constexpr int kIdlePollMs = 50;

    void WakeWindowSystemWait()
    {
        static const uint32_t type = SDL_RegisterEvents(1);
        if (type == uint32_t(-1)) return;
        wakeType_.store(type);
        SDL_Event ev;
        std::memset(&ev, 0, sizeof ev);
        ev.type = type;
        std::lock_guard<std::mutex> hold(sdl::WakeUpLock());
        (void)SDL_PushEvent(&ev);
    }

    void Take(const SDL_Event& ev)
    {
        if (ev.type == wakeType_.load()) return;
        raw_.clear();
        messages_.clear();
        sdl::Convert(ev, &raw_, &messages_);
        for (const RawInput& in : raw_) TranslateInput(in, &messages_);
        for (Event& e : messages_) LocalEventQueue::Post(std::move(e));
    }

    std::atomic<bool> sleeping_{false};
    std::atomic<uint32_t> wakeType_{uint32_t(-1)};
    std::vector<RawInput> raw_;
    std::vector<Event> messages_;
};

} // namespace

EventQueue& EventQueue::Real()
{
    // Never destroyed: threads still running when the program exits may post to it.
    static SdlEventQueue* queue = new SdlEventQueue;
    return *queue;
}

bool WaitForInput(uint32_t milliseconds)
{
    if (auto* real = dynamic_cast<SdlEventQueue*>(&EventQueue::Get())) return real->WaitForInput(milliseconds);
    Clock::Get().Sleep(milliseconds);
    return false;
}

} // namespace platform
