#pragma once
// The end of the desktop session. The desktop ends a session by sending SIGTERM (SIGHUP when the
// terminal goes away). A signal handler may touch nothing of the program, so it only writes one byte
// to a pipe of its own; the UI thread's event pump reads the pipe without blocking and posts the
// end-of-session notice, on which the main window saves the restart painting and the program quits.
#include "framework/platform/EventQueue.h"

namespace platform {

// Installs the handlers for SIGTERM and SIGHUP. Safe to call more than once. false when the pipe
// cannot be made; the signals then keep their default action.
bool InstallSessionEnd();
// Whether the session was ended since the last call; empties the pipe, never blocks (UI thread).
bool TakeSessionEnd();
// The end-of-session notice the pump posts: kMsgEndSession, wParam 1 (the session ends), lParam 1
// (close the application). It names no window: it belongs to the main window, whichever that is.
Event SessionEndEvent();

} // namespace platform
