#pragma once
// CRootWidget: what the window layer needs of the root widget of a window. The widget toolkit's root
// (the backdrop) implements it; until a window is given a root of its own it gets a CPlainBackdrop.
// Dispatch operations answer a result code and set *handler to the widget that took the event (null
// when none).
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"
#include "framework/shell/gCGestureRecord.h"

class CImage;
class CWindowBase;

// Where a widget sits in its parent: pixels or fractions, from either edge.
struct gCWidgetPlacement {
    float x = 0.0f;
    float y = 0.0f;
    int32_t xIsFraction = 0;
    int32_t yIsFraction = 0;
    int32_t xFromRight = 0;
    int32_t yFromBottom = 0;
    float width = 0.0f;
    float height = 0.0f;
    int32_t widthIsFraction = 0;
    int32_t heightIsFraction = 0;
    int32_t widthFromArea = 0;
    int32_t heightFromArea = 0;
    int32_t xIsRightEdge = 0;
    int32_t yIsBottomEdge = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
};

// Settings of a root widget that the window layer reads.
enum eRootFrame : int32_t { kRootUnframed = 0, kRootFramed = 1 };

class CRootWidget : public gCCmdTarget {
public:
    ~CRootWidget() override = default;

    // Sizing and drawing.
    [[nodiscard]] virtual int32_t SetSize(int32_t w, int32_t h, int32_t flush) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual const gCWidgetPlacement* GetPlacement() const { return &placement; }
    virtual gCString GetName() const { return gCString(); }
    // The window's client origin in screen coordinates.
    virtual void LocalToScreenPoint(gCPoint* out) const;
    // Shows pending changes (draws dirty rectangles and presents them).
    virtual void Flush() {}

    // Services of the root to the window and the application.
    [[nodiscard]] virtual int32_t BuildInterface() { return 0; }
    virtual void EnableFlush() { flushEnabled = 1; }
    virtual void OnDetach() {}
    virtual void OnWindowHook() {}
    virtual int32_t SuppressPenGestures() { return 0; }
    virtual void UpdateCursorPosition() {}
    virtual void HideCursor() { cursorShown = 0; }
    virtual void ShowCursor() { cursorShown = 1; }
    virtual int32_t IsCursorShown() const { return cursorShown; }
    virtual void UpdateRollover() {}
    virtual bool HasModalPane() const { return false; }

    // Events, from the window.
    [[nodiscard]] virtual int32_t DispatchMessage(uint32_t message, int64_t a, int64_t b) { return 0; }
    [[nodiscard]] virtual int32_t DispatchKeyDown(void** handler, int32_t code) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchKeyUp(void** handler, int32_t code) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchTimer(void** handler, int32_t id) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchHeartbeat() { return 0; }
    [[nodiscard]] virtual int32_t DispatchMouseMove(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchLButtonDown(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchLButtonUp(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchMButtonDown(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchMButtonUp(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchRButtonDown(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchRButtonUp(void** handler, const gCPoint* p) { return Unhandled(handler); }
    [[nodiscard]] virtual int32_t DispatchMouseWheel(void** handler, int32_t dx, int32_t dy, const gCPoint* p)
    {
        return Unhandled(handler);
    }
    [[nodiscard]] virtual int32_t DispatchGesture(void** handler, const gCPoint* anchor, const gCGestureRecord* g,
                                                  int32_t phase)
    {
        return Unhandled(handler);
    }

    int32_t framed = kRootFramed;
    int32_t wholeMonitor = 0;  // full screen covers the monitor, not its work area
    CImage* offscreen = nullptr; // the back buffer the window shows; owned by the root
    int32_t suspended = 0;       // when set, painting copies nothing
    void* rollover = nullptr;    // the widget under the pointer
    int32_t flushEnabled = 0;
    int32_t cursorShown = 0;
    CWindowBase* owner = nullptr;
    gCWidgetPlacement placement{};

protected:
    static int32_t Unhandled(void** handler)
    {
        if (handler) *handler = nullptr;
        return 0;
    }
};
