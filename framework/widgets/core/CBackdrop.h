#pragma once
// CBackdrop: the root widget of a window. It owns the back buffer the tree is composited into,
// collects the dirty rectangles and shows them in the window, paints the window's background, keeps
// the capture stack of modal widgets, the focus record, the software cursor and the rollover record,
// and converts between screen and tree coordinates through its window. It is the root its window
// knows (CWindowRoot): the window hands it input and presents its back buffer.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/shell/CWindowRoot.h"
#include "framework/widgets/core/CWidget.h"

class CGradient;
class CImage;
class CImageBase;
class CWindowBase;

constexpr uint32_t kBackdropTypeCode = gFourCC("bkdp");

// Whether a window shows its frame around the root, and whether full screen covers the whole monitor
// or its work area.
enum eBackdropFrame : int32_t { kBackdropUnframed = 0, kBackdropFramed = 1 };
enum eBackdropMonitor : int32_t { kBackdropWorkArea = 0, kBackdropWholeMonitor = 1 };

struct CBackdropCursor {
    CWidget* widget = nullptr;
    gCPoint hotSpot{};
};

// The pixels of rect (window client coordinates) move by delta on screen.
struct CBackdropScroll {
    gCRect rect{};
    gCPoint delta{};
};

class CBackdrop : public CWidget, public CWindowRoot {
public:
    // What the root's data block names, collected while it is read.
    class CBWidgetDataHolder : public CWidget::CWidgetDataHolder {
    public:
        gCArray<gCString> cursorNames;
        gCArray<gCPoint> cursorHotSpots;
        gCString defaultCursorName;
        gCString imageName;
        int32_t fullScreen = 0;
        gCString gradientName;
    };

    CBackdrop();
    ~CBackdrop() override;

    static CBackdrop* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    // ---- Overrides of CWidget ----
    [[nodiscard]] int32_t DispatchMessage(uint32_t message, int64_t a, int64_t b) override;
    uint32_t GetTypeCode() const override { return kBackdropTypeCode; }
    // Creates (first call) or resizes the back buffer, empties the dirty region and lays the tree out.
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override;
    void ScreenToLocalRect(gCRect& r) const override;
    void ScreenToLocalPoint(gCPoint& p) const override;
    void LocalToScreenRect(gCRect& r) const override;
    void LocalToScreenPoint(gCPoint& p) const override;
    // Paints the background of r (root coordinates).
    [[nodiscard]] int32_t Draw(const gCRect* r, CImageBase* target, int32_t alpha) override;
    void InvalidateRect(const gCRect* r, int32_t flush) override;
    // Composites the dirty areas and shows them in the window.
    void Flush() override;
    int32_t HitTest(const gCPoint* local) override { return 1; }
    [[nodiscard]] int32_t BuildMask(CImageBase* mask) override;
    void SetFocusChain(CWidget* child, CWidget* origin, int32_t announce) override;
    int32_t GetWidth() const override { return CWidget::GetWidth(); }
    int32_t GetHeight() const override { return CWidget::GetHeight(); }
    [[nodiscard]] int32_t ReadFromStream(gCStream* stream) override;
    [[nodiscard]] int32_t DispatchKeyDown(CWidget** handledBy, int32_t key) override;
    [[nodiscard]] int32_t DispatchKeyUp(CWidget** handledBy, int32_t key) override;
    [[nodiscard]] int32_t DispatchTimer(CWidget** handledBy, int32_t timerId) override;
    [[nodiscard]] int32_t DispatchHeartbeat() override;
    [[nodiscard]] int32_t DispatchMouseMove(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchLButtonDown(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchLButtonUp(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchMButtonDown(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchMButtonUp(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchRButtonDown(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchRButtonUp(CWidget** handledBy, const gCPoint* point) override;
    [[nodiscard]] int32_t DispatchGesture(CWidget** handledBy, const gCPoint* point, const gCGestureRecord* gesture,
                                          int64_t phase) override;

    // ---- The root's own operations ----
    [[nodiscard]] virtual int32_t CaptureWidget(CWidget* w);
    [[nodiscard]] virtual int32_t CaptureWidgetShared(CWidget* w);
    virtual void ReleaseCapture();
    virtual void RenderDirtyRects();
    // The main window's root builds its whole interface here; 0 in the base.
    [[nodiscard]] int32_t BuildInterface() override { return 0; }
    void EnableFlush() override { flushEnabled = 1; }
    virtual int32_t GetGuardValue() const { return updatesSuspended; }
    virtual void SetGuardValue(int32_t value) { updatesSuspended = value; }
    [[nodiscard]] virtual int32_t RenderAll(const gCRect& r);
    virtual int32_t IsFlushEnabled() const { return flushEnabled; }
    virtual uint32_t GetFrameCount() const { return frameCount; }
    void OnWindowHook() override {}
    [[nodiscard]] virtual int32_t QueueScroll(const gCRect& r, const gCPoint& delta);
    void OnDetach() override {}
    [[nodiscard]] virtual int32_t AddCursor(CWidget* w, const gCPoint& hotSpot);
    [[nodiscard]] virtual int32_t SelectCursorByName(const gCString* name);
    [[nodiscard]] virtual int32_t SelectCursorById(int32_t id);
    [[nodiscard]] virtual int32_t SelectCursorAt(int32_t index);
    [[nodiscard]] virtual int32_t SetCursor(CWidget* w, const gCPoint* hotSpot);
    [[nodiscard]] int32_t UpdateCursorPosition() override;
    int32_t HideCursor() override;
    int32_t ShowCursor() override;
    int32_t IsCursorShown() const override;
    virtual CWidget* GetCursorWidget() const { return cursorWidget; }
    virtual int32_t SuppressPenGestures() { return 0; }
    [[nodiscard]] virtual int32_t DispatchHeartbeatNow() { return DispatchHeartbeat(); }
    // Milliseconds until this root's own heartbeat work is due (UINT32_MAX: none waits); animations
    // made of tweens and time tracks are seen without it.
    [[nodiscard]] uint32_t NextHeartbeatDue() const override;
    // A handler of the tree that needs a heartbeat at a time (the clock's milliseconds) says so on
    // every tick until it had it; the soonest wish of a tick counts. Loops that wait sleep until then
    // instead of ticking for nobody.
    void WantHeartbeatAt(uint32_t at);
    virtual void SetRolloverEnabled(int32_t value);
    virtual int32_t IsRolloverEnabled() const { return rolloverEnabled; }
    virtual CWidget* GetRolloverWidget() const { return rolloverWidget; }
    virtual CWidget* GetActiveRolloverWidget() const;
    int32_t UpdateRollover() override;
    // Flashes the rollover widget and opens the developer overlay over it.
    // Opens the developer overlay over this root (0, or 2 when it does not open).
    [[nodiscard]] virtual int32_t ShowDebugInfo();

    // ---- What the window asks of its root (CWindowRoot) ----
    void AttachWindow(CWindowBase* w) override { window = w; }
    gCCmdTarget* GetCommandTarget() override { return this; }
    gCString GetRootName() const override { return GetName(); }
    void GetPlacementSize(float* width, float* height) override;
    bool IsFramed() const override { return framed == kBackdropFramed; }
    bool CoversWholeMonitor() const override { return wholeMonitor == kBackdropWholeMonitor; }
    CImage* GetBackBuffer() const override { return backBuffer; }
    bool AreUpdatesSuspended() const override { return updatesSuspended != 0; }
    void ClearRollover() override { rolloverWidget = nullptr; }
    bool HasModalCapture() const override { return captureStack.Count() > 0; }
    [[nodiscard]] int32_t OnRootKeyDown(int32_t key, bool* handled) override;
    [[nodiscard]] int32_t OnRootKeyUp(int32_t key) override;
    [[nodiscard]] int32_t OnRootTimer(int32_t timerId) override;
    [[nodiscard]] int32_t OnRootMouseMove(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootLButtonDown(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootLButtonUp(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootMButtonDown(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootMButtonUp(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootRButtonDown(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootRButtonUp(const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootMouseWheel(const gCPoint& wheel, const gCPoint& p) override;
    [[nodiscard]] int32_t OnRootGesture(const gCPoint* anchor, const gCGestureRecord* gesture, int64_t phase) override;
    void DescribeForMap(bool shown, std::string* out, bool* transitionShown) const override;

    // The back buffer's pixel at p, 0 outside the root.
    uint32_t* GetPixel(uint32_t* out, const gCPoint& p) const;
    // Forgets every record of a widget that is being destroyed (focus, rollover, capture, cursor).
    void ForgetWidget(const CWidget* w);

    CImage* backBuffer = nullptr;
    CRegion dirtyRegion;
    CWidget* focusedWidget = nullptr;
    int32_t flushEnabled = 0;
    int32_t updatesSuspended = 0;
    CWindowBase* window = nullptr;
    CWidget* cursorWidget = nullptr;
    gCPoint cursorHotSpot{};
    gCArray<CBackdropCursor> cursors;
    CImageBase* backgroundImage = nullptr;
    int32_t gradientOpacity = 200;
    CGradient* gradient = nullptr;
    uint32_t backgroundColour = 0xFF303050u;
    float gradientAngle = 0.0f;
    int32_t radialGradient = 0;
    float gradientCentreX = 0.5f;
    float gradientCentreY = 0.5f;
    gCArray<CWidget*> captureStack;
    int32_t rolloverEnabled = 0;
    CWidget* rolloverWidget = nullptr;
    uint32_t frameCount = 0;
    gCArray<CBackdropScroll> scrollQueue;
    // Window settings the shell reads.
    eBackdropFrame framed = kBackdropFramed;
    eBackdropMonitor wholeMonitor = kBackdropWorkArea;

private:
    // The wish of the handlers of the last tick (WantHeartbeatAt).
    bool heartbeatWanted_ = false;
    uint32_t heartbeatWantedAt_ = 0;
    using PointDispatch = int32_t (CWidget::*)(CWidget**, const gCPoint*);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CBWidgetDataHolder* holder);
    // Composites every dirty rectangle into the back buffer (the cursor last when asked): 0 or the
    // first error.
    [[nodiscard]] int32_t RenderDirty(bool withCursor);
    // Routing to the top of the capture stack, the point moved into the coordinates of its parent.
    [[nodiscard]] int32_t DispatchPoint(CWidget* top, PointDispatch dispatch, CWidget** handledBy,
                                        const gCPoint* point);
    [[nodiscard]] int32_t DispatchPress(CWidget* top, PointDispatch dispatch, uint32_t outsideMessage,
                                        CWidget** handledBy, const gCPoint* point);
    CWidget* CaptureTop() const { return captureStack.Count() ? captureStack.GetAt(captureStack.Count() - 1) : nullptr; }
};

// The backdrop a window shows (null without a window or a root).
CBackdrop* gBackdropOf(const CWindowBase* window);
// The backdrop of the application's main window (null before it is made).
CBackdrop* gMainBackdrop();

// Suspends presenting while a batch of widget changes is made; the owner flushes afterwards.
class gCUpdateSuspender {
public:
    explicit gCUpdateSuspender(CBackdrop* root);
    ~gCUpdateSuspender() { Release(); }
    gCUpdateSuspender(const gCUpdateSuspender&) = delete;
    gCUpdateSuspender& operator=(const gCUpdateSuspender&) = delete;
    void Release();

    int32_t savedValue = 0;
    CBackdrop* root = nullptr;
};

// Installs the alpha-union variants of the two global pixel procedures for its lifetime (captures
// into transparent images).
class gCBlendProcGuard {
public:
    gCBlendProcGuard();
    ~gCBlendProcGuard() { Restore(); }
    gCBlendProcGuard(const gCBlendProcGuard&) = delete;
    gCBlendProcGuard& operator=(const gCBlendProcGuard&) = delete;
    void Restore();

    int32_t armed = 0;
    gPixelProcFn savedOver = nullptr;
    gPixelProcAlphaFn savedAlpha = nullptr;
};
