#pragma once
// WaitForInput: for loops on the UI thread that read the input state themselves while a button is
// held, handling no messages (drags): sleeps until the window system has an event or a message is
// posted to the queue, at most milliseconds, so that a button held still costs no processor time.
// What comes meanwhile is queued as usual. Over a queue other than the real one (tests), the clock's
// sleep. True when input or a post ended the wait, false when the time ran out.
#include <cstdint>

namespace platform {

bool WaitForInput(uint32_t milliseconds);

} // namespace platform
