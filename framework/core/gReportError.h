#pragma once
// gReportError: the one place where a failure reaches the user. It shows the result code's text and
// an optional detail text in a modal box captioned "Error.". A report that arrives while another is
// on screen (the box runs its own message loop) is dropped.
#include <cstdint>

#include "framework/core/gCString.h"

// What the reporter needs of the application around it. The application object installs one; with
// none installed a box has no owner and no timers are stopped.
class gCReportHost {
public:
    virtual ~gCReportHost() = default;

    // Before the box: hide the widget cursors, show the system pointer and pause the heartbeat's
    // window work. EndReport undoes it all, in reverse order, on every way out of the report.
    virtual void BeginReport() {}
    virtual void EndReport() {}

    // The native handle of the main window, or null when there is none.
    virtual const void* MainWindowHandle() const { return nullptr; }
    // Stops one timer of the main window (called for ids 0 to 31 when there is a main window).
    virtual void KillMainWindowTimer(int32_t id) {}
    // The result code's text and the box's caption in the user's language; empty: the built-in ones.
    virtual gCString ResultText(int32_t code) const { return gCString(); }
    virtual gCString ReportCaption() const { return gCString(); }
};

// Installs the host (null removes it) and returns the previous one.
gCReportHost* gSetReportHost(gCReportHost* host);
gCReportHost* gGetReportHost();

// Shows the text of code (codes outside 0..31 show code 1's text), followed by a line break and the
// detail text when detail is not null. Both texts are 8-bit (ANSI code page).
void gReportError(int32_t code, const char* detail);
// The same with a detail of any characters (a file's name among them); null: none.
void gReportErrorText(int32_t code, const gCString* detail);
// A request refused by one of the program's limits (a picture too large for the road it came by):
// the detail alone, in the same box under the same caption. No result code's text goes with it, for
// nothing failed.
void gReportRefusal(const gCString& detail);
