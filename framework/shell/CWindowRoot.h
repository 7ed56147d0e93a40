#pragma once
// CWindowRoot: what a window knows of the root of what it shows. The window owns its root (it deletes
// it through this interface), hands it every input event and the heartbeat, and presents the root's
// back buffer; the root lays out, draws and decides what the input means. The widget toolkit's root,
// CBackdrop, implements it: the shell itself knows no widget.
#include <cstdint>
#include <string>

#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CImage;
class CWindowBase;
class gCCmdTarget;
struct gCGestureRecord;

class CWindowRoot {
public:
    CWindowRoot() = default;
    virtual ~CWindowRoot() = default;
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;

    // ---- Belonging to a window ----
    // The window that shows the root from now on.
    virtual void AttachWindow(CWindowBase* window) = 0;
    // The window lets the root go; it is deleted right after.
    virtual void OnDetach() = 0;
    // The root as a command target (to forget it where it is the target of posted commands).
    virtual gCCmdTarget* GetCommandTarget() = 0;
    // The main window's root builds its whole interface here; 0 when there is nothing to build.
    [[nodiscard]] virtual int32_t BuildInterface() = 0;
    // The root's name, which titles a window made without one.
    virtual gCString GetRootName() const = 0;
    // The size the root's placement asks for, as loaded (not yet whole pixels).
    virtual void GetPlacementSize(float* width, float* height) = 0;
    // Whether the window shows its frame, and whether full screen covers the whole monitor rather
    // than its work area.
    virtual bool IsFramed() const = 0;
    virtual bool CoversWholeMonitor() const = 0;
    // Told before the window changes size, when the window was asked to.
    virtual void OnWindowHook() = 0;

    // ---- Size and drawing ----
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Sizes the root (and its back buffer) to the window's client area.
    [[nodiscard]] virtual int32_t SetSize(int32_t w, int32_t h, int32_t flush) = 0;
    // Lets the root show what it draws; before this it draws nothing.
    virtual void EnableFlush() = 0;
    // Composites what changed and presents it.
    virtual void Flush() = 0;
    // The image the window presents from (null before the first size), and whether presenting it is
    // held back while a batch of changes is made.
    virtual CImage* GetBackBuffer() const = 0;
    virtual bool AreUpdatesSuspended() const = 0;
    virtual void LocalToScreenPoint(gCPoint& p) const = 0;

    // ---- Heartbeat, rollover and the software cursor ----
    [[nodiscard]] virtual int32_t DispatchHeartbeat() = 0;
    // Milliseconds until the root's own heartbeat work is due (UINT32_MAX: none waits).
    [[nodiscard]] virtual uint32_t NextHeartbeatDue() const = 0;
    virtual int32_t UpdateRollover() = 0;
    // Forgets the rollover (the pointer is elsewhere and no window of ours is active).
    virtual void ClearRollover() = 0;
    // Whether a modal part of the root holds its input.
    virtual bool HasModalCapture() const = 0;
    virtual int32_t HideCursor() = 0;
    virtual int32_t ShowCursor() = 0;
    virtual int32_t IsCursorShown() const = 0;
    [[nodiscard]] virtual int32_t UpdateCursorPosition() = 0;

    // ---- Input, in window client coordinates; each answers 0 or an error code to report ----
    // *handled tells whether a part of the root took the key (else the window's own keys may).
    [[nodiscard]] virtual int32_t OnRootKeyDown(int32_t key, bool* handled) = 0;
    [[nodiscard]] virtual int32_t OnRootKeyUp(int32_t key) = 0;
    [[nodiscard]] virtual int32_t OnRootTimer(int32_t timerId) = 0;
    [[nodiscard]] virtual int32_t OnRootMouseMove(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootLButtonDown(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootLButtonUp(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootMButtonDown(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootMButtonUp(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootRButtonDown(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootRButtonUp(const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootMouseWheel(const gCPoint& wheel, const gCPoint& p) = 0;
    [[nodiscard]] virtual int32_t OnRootGesture(const gCPoint* anchor, const gCGestureRecord* gesture,
                                                int64_t phase) = 0;
    // A command the application sends to the interface: 0 when handled.
    [[nodiscard]] virtual int32_t DispatchMessage(uint32_t message, int64_t a, int64_t b) = 0;

    // ---- What whole-program tests read (CWidgetMapProbe) ----
    // Appends a "widget ..." line for every part of the root with an id (screen pixels; shown only
    // when shown is true and every part above it is shown), and sets *transitionShown when a
    // transition shows.
    virtual void DescribeForMap(bool shown, std::string* out, bool* transitionShown) const = 0;
};

// The plain root a window gets when it is made without one. The widget toolkit installs its maker as
// its roots are linked in; without a maker such a window stays without a root.
using gWindowRootMaker = CWindowRoot* (*)(bool framed);
void gSetPlainRootMaker(gWindowRootMaker maker);
// A new plain root (framed or not), or null when none can be made.
CWindowRoot* gMakePlainRoot(bool framed);
