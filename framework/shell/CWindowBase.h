#pragma once
// CWindowBase: a framework window without the window system: its client size, its root (which it
// knows as a CWindowRoot), its flags and the forwarding of input events to the root. CWinWindow adds
// the native window. Every window is in the global window list from construction to destruction.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"
#include "framework/shell/CWindowRoot.h"
#include "framework/shell/gCGestureRecord.h"

// Placement flags of ComputeFrameRect and CreatePlaced; -1 leaves a value open.
enum ePlacement : int32_t {
    kPlaceFullScreen = 1,
    kPlaceCentreX = 2,
    kPlaceCentreY = 4,
    kPlacePositionFraction = 8,
    kPlaceSizeFraction = 16,
    kPlaceResizable = 32,
};
constexpr float kPlaceOpen = -1.0f;

// Codes the window hands to OnChar for keys without a character.
enum eKeyCode : int32_t {
    kKeyLeft = -256, kKeyRight = -255, kKeyUp = -254, kKeyDown = -253, kKeyHome = -252, kKeyEnd = -251,
    kKeyPageUp = -250, kKeyPageDown = -249, kKeyF1 = -248, kKeyF4 = -245, kKeyF7 = -242, kKeyF8 = -241,
    kKeyF11 = -238, kKeyF20 = -229, kKeyDelete = 127, kKeyEscape = 27,
    kKeyScrollLeft = -231, kKeyScrollHorizontal = -232, kKeyScrollUp = -229, kKeyScrollVertical = -230,
};

class CWindowBase : public gCBaseObject {
public:
    CWindowBase();
    virtual ~CWindowBase();
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    // Creation and placement (CWinWindow).
    virtual bool Create(int32_t width, int32_t height, gCString title, int32_t iconId) = 0;
    [[nodiscard]] virtual int32_t SetClientSizeCentred(int32_t w, int32_t h, bool redraw) = 0;
    [[nodiscard]] virtual int32_t SetSizeAsFraction(float fx, float fy, bool redraw) = 0;
    // Replaces the root (the window owns it: the old one is deleted) and sets its window; keepSize
    // gives the new root the old root's size.
    virtual void SetRootWidget(CWindowRoot* root, bool keepSize);
    [[nodiscard]] virtual int32_t Show(bool show) = 0;
    [[nodiscard]] virtual int32_t SetIcon(int32_t id) = 0;
    virtual void Destroy() = 0;
    [[nodiscard]] virtual int32_t SetTitle(gCString title) { return 0; }
    virtual void GetTitle(gCString* out) { *out = gCString(); }
    [[nodiscard]] int32_t SetPositionAsFractionNow(float fx, float fy) { return SetPositionAsFraction(fx, fy, true); }
    [[nodiscard]] virtual int32_t SetPositionAsFraction(float fx, float fy, bool redraw) = 0;
    [[nodiscard]] int32_t MoveNow(int32_t x, int32_t y) { return Move(x, y, true); }
    [[nodiscard]] virtual int32_t Move(int32_t x, int32_t y, bool redraw) = 0;
    virtual void GetScreenOrigin(gCPoint* out) = 0;
    virtual void GetScreenRect(gCRect* out) = 0;
    [[nodiscard]] int32_t CentreNow() { return Centre(true); }
    [[nodiscard]] virtual int32_t Centre(bool redraw) = 0;
    [[nodiscard]] virtual int32_t SetRect(int32_t x, int32_t y, int32_t w, int32_t h, bool redraw) = 0;
    [[nodiscard]] int32_t SetSizeAsFractionForward(float fx, float fy, bool redraw) { return SetSizeAsFraction(fx, fy, redraw); }
    [[nodiscard]] int32_t SetClientSizeForward(int32_t w, int32_t h, bool redraw) { return SetClientSizeCentred(w, h, redraw); }
    [[nodiscard]] virtual int32_t SetFullScreen(int32_t flags, float width, float height, float x, float y, bool redraw) = 0;
    virtual gCRect ComputeFrameRect(int32_t flags, float width, float height, float x, float y) = 0;
    void SetCoverMonitor(int32_t coversMonitor, int32_t value);
    virtual void OnCoverMonitorChanged(int32_t coversMonitor, int32_t value) {}

    // The window's heartbeat: rollover, then the widget tree's heartbeat.
    [[nodiscard]] virtual int32_t UpdateCursor();
    [[nodiscard]] virtual int32_t OnMouseActivity();

    // Input events, forwarded to the root; its errors are reported here.
    virtual void OnChar(int32_t code);
    virtual void OnKeyUp(int32_t virtualKey);
    virtual void OnTimer(int32_t id);
    virtual void OnLButtonDown(gCPoint p);
    virtual void OnLButtonUp(gCPoint p);
    virtual void OnMButtonDown(gCPoint p);
    virtual void OnMButtonUp(gCPoint p);
    virtual void OnMouseWheel(gCPoint wheel, gCPoint position);
    virtual void OnMouseMove(gCPoint p);
    virtual void OnRButtonDown(gCPoint p);
    virtual void OnRButtonUp(gCPoint p);
    virtual void OnSize(int32_t w, int32_t h);
    virtual void OnPaint() = 0;
    virtual void OnGesture(const gCPoint* anchor, const gCGestureRecord* gesture, int32_t phase);
    virtual bool IsCursorOverWindow() = 0;
    virtual void SetSystemKeysToKeyDown(int32_t value) {}
    // The program's touch flag of the window (kept; the window system has no touch set-up to change).
    virtual void SetTouchFlag(int32_t value) { touchFlag = value; }
    virtual int32_t GetSystemKeysToKeyDown() const { return 0; }
    virtual void DestroyRoot();

    // Presenting, as the root's flush drives it: BeginPresent answers whether the window can be drawn
    // to now (false: nothing is shown this time); ScrollWindowRect moves the pixels of rect (client
    // coordinates) by delta within the window's own image; PresentRect copies a rectangle of the
    // root's back buffer into the window; EndPresent shows what was copied.
    virtual bool BeginPresent() { return false; }
    virtual void ScrollWindowRect(const gCRect& rect, const gCPoint& delta) {}
    virtual void PresentRect(const gCRect& rect) {}
    virtual void EndPresent() {}
    // Takes one pending pen-button notice out of the queue (after a middle or right press).
    virtual void RemovePendingPenButton() {}

    // The root as the window knows it; the widget toolkit's gBackdropOf gives it as the backdrop it is.
    CWindowRoot* GetRootWidget() const { return root; }

    int32_t created = 0;
    int32_t width = 0;
    int32_t height = 0;
    CWindowRoot* root = nullptr;
    int32_t coversWholeMonitor = 0;
    int32_t fullScreen = 1;
    int32_t resizable = 0;
    int32_t touchFlag = 0;

    // Whether a modal widget holds the root's input (its capture stack is not empty).
    bool HasModalPane() const;

protected:
    // Reports a root's error code (0: nothing to report).
    static void Report(int32_t code);
    void RolloverStep();
    // Tells the root it goes, forgets it as the UI target and deletes it.
    void DeleteRoot();
};

// The global window list (construction order). UI thread only.
gCArray<CWindowBase*>& gWindowList();
// 1 while a window of ours is active; then the heartbeat updates rollover even when the pointer is
// elsewhere.
extern int32_t gWindowActive;
// Whether windows take touch gestures (the application sets it from its preferences).
extern int32_t gGestureInput;
