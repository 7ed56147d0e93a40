#pragma once
// The UI thread's message queue. Any thread may post; only the UI thread takes messages out. The
// real queue is fed by the window system's events, pumped on the UI thread when it takes a message
// (or calls Pump), and a post from another thread wakes a UI thread that waits. Message numbers keep the values
// the framework was built around (timer 0x0113, lookup answer 0x8001, ...).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

enum eMessage : uint32_t {
    kMsgNull = 0x0000,
    kMsgDestroy = 0x0002,
    kMsgSize = 0x0005,          // x, y: new client size; wParam: kSizeRestored/kSizeMinimised/kSizeMaximised
    kMsgPaint = 0x000F,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,          // wParam: exit code
    kMsgEndSession = 0x0016,    // wParam: 1 the session ends; lParam bit 0: close the application
    kMsgDisplayChange = 0x007E,
    kMsgNcActivate = 0x0086,    // wParam: 1 active, 0 inactive
    kMsgKeyDown = 0x0100,       // wParam: virtual key
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,          // wParam: UTF-16 code unit
    kMsgSysKeyDown = 0x0104,    // a key pressed while Alt is down (or F10)
    kMsgSysKeyUp = 0x0105,
    kMsgTimer = 0x0113,         // wParam: timer id
    kMsgHScroll = 0x0114,       // wParam: 0 a line left, else right
    kMsgVScroll = 0x0115,       // wParam: 0 a line up, else down
    kMsgMouseMove = 0x0200,     // x, y: client position, signed
    kMsgLButtonDown = 0x0201,
    kMsgLButtonUp = 0x0202,
    kMsgRButtonDown = 0x0204,
    kMsgRButtonUp = 0x0205,
    kMsgMButtonDown = 0x0207,
    kMsgMButtonUp = 0x0208,
    kMsgMouseWheel = 0x020A,    // wParam: signed delta (120 per notch); x, y: screen position
    kMsgDropFiles = 0x0233,     // files: the dropped paths
    kMsgLookupAnswer = 0x8001,  // wParam: lookup task, lParam: error in the high half
    kMsgPostedCommand = 0x8002, // to the thread: wParam an application message for the user-interface
                                // target, run later as a command with lParam as its value
    kMsgPenButton = 0x8064,     // pen-button notice of the ink layer
};

enum eSizeKind : uint64_t { kSizeRestored = 0, kSizeMinimised = 1, kSizeMaximised = 2 };

// The heartbeat's timer id.
constexpr uint64_t kHeartbeatTimerId = 3876;

struct Event {
    uint32_t message = kMsgNull;
    uint32_t window = 0; // native window id; 0 for a message to the thread
    uint64_t wParam = 0;
    int64_t lParam = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Key and character messages from the keyboard: the Shift, Ctrl and Alt bits (eInputModifier)
    // held when the key went down. -1: not known (a message the program made itself).
    int32_t modifiers = -1;
    std::vector<std::string> files; // UTF-8
};

// Which messages a peek looks at: a window (0: any) and a range of messages (both 0: all), and one
// message more outside the range (0: none).
struct EventFilter {
    uint32_t window = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t also = 0;

    bool Matches(const Event& e) const
    {
        if (window != 0 && e.window != window) return false;
        if (also != 0 && e.message == also) return true;
        if (first == 0 && last == 0) return also == 0;
        return e.message >= first && e.message <= last;
    }
    static EventFilter Message(uint32_t message, uint32_t window = 0) { return {window, message, message}; }
};

class EventQueue : public ServiceSlot<EventQueue> {
public:
    virtual ~EventQueue() = default;

    // Any thread.
    virtual void Post(Event event) = 0;
    void PostMessage(uint32_t message, uint64_t wParam, int64_t lParam, uint32_t window = 0)
    {
        Event e;
        e.message = message;
        e.wParam = wParam;
        e.lParam = lParam;
        e.window = window;
        Post(std::move(e));
    }
    // UI thread. Queues the quit message (after what is queued now).
    virtual void PostQuit(int32_t code) = 0;
    // Blocks until a message is there and takes it; false when it is the quit message.
    virtual bool GetNext(Event* out) = 0;
    // Looks for the first queued message the filter matches; takes it out when remove. Never blocks.
    virtual bool Peek(const EventFilter& filter, Event* out, bool remove) = 0;
    // Brings the window system's waiting events into the queue (UI thread); GetNext does it itself.
    virtual void Pump() = 0;
    // Empties the queue (a fresh run, tests).
    virtual void Clear() = 0;

    static EventQueue& Real();
};

// A queue of our own messages only, with a condition variable to wait on. Tests use it as the double;
// the real queue builds on it.
class LocalEventQueue : public EventQueue {
public:
    void Post(Event event) override;
    void PostQuit(int32_t code) override;
    bool GetNext(Event* out) override;
    bool Peek(const EventFilter& filter, Event* out, bool remove) override;
    void Pump() override;
    void Clear() override;

    size_t Size();

protected:
    // Brings the window system's waiting events into the queue (UI thread); nothing here.
    virtual void PumpSystem() {}
    // Waits until a post or a window-system event may have arrived.
    virtual void Wait(std::unique_lock<std::mutex>& lock);
    bool TakeFirst(Event* out);

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Event> events_;
};

} // namespace platform
