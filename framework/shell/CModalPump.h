#pragma once
// CModalPump: keeps the program's windows alive while another program's window (a file dialog)
// waits for the user on the UI thread. Each Step brings in the window system's events (which also
// answers its "are you still there" pings), repaints and follows size and activation changes, and
// drops input to the windows: the interface is blocked for as long as the dialog is open. Anything
// else that arrives meanwhile (the heartbeat, a close request, the end of the session, answers of
// lookups) is kept and queued again, in its order, when the pump goes.
#include <vector>

#include "framework/platform/EventQueue.h"

// Queues the kept messages again in their order, before whatever is queued now.
void gRequeueFirst(std::vector<platform::Event> kept);

class CModalPump {
public:
    CModalPump() = default;
    ~CModalPump();
    CModalPump(const CModalPump&) = delete;
    CModalPump& operator=(const CModalPump&) = delete;

    void Step();

    // Whether a message is input to the windows, which a blocked interface drops.
    static bool IsInput(uint32_t message);

private:
    std::vector<platform::Event> kept_;
};
