#pragma once
// CWinWindow: a framework window on a native window of the window system. Its window procedure turns
// the window system's messages into the window's events; every window's messages reach the main
// window's procedure (gClassWindowProc). Creation, placement (client sizes on the work area of the
// monitor) and full screen are here too.
#include <cstdint>
#include <memory>

#include "framework/platform/EventQueue.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/CWindowImage.h"

class CWinWindow : public CWindowBase {
public:
    CWinWindow();
    ~CWinWindow() override;

    // False when the window could not be made: the object has then deleted itself with its root.
    bool Create(int32_t width, int32_t height, gCString title, int32_t iconId) override;
    bool CreatePlaced(int32_t flags, float width, float height, float x, float y, gCString title, int32_t iconId);

    [[nodiscard]] int32_t SetClientSizeCentred(int32_t w, int32_t h, bool redraw) override;
    [[nodiscard]] int32_t SetSizeAsFraction(float fx, float fy, bool redraw) override;
    [[nodiscard]] int32_t Show(bool show) override;
    [[nodiscard]] int32_t SetIcon(int32_t id) override;
    void Destroy() override;
    [[nodiscard]] int32_t SetTitle(gCString title) override;
    void GetTitle(gCString* out) override;
    [[nodiscard]] int32_t SetPositionAsFraction(float fx, float fy, bool redraw) override;
    [[nodiscard]] int32_t Move(int32_t x, int32_t y, bool redraw) override;
    void GetScreenOrigin(gCPoint* out) override;
    void GetScreenRect(gCRect* out) override;
    [[nodiscard]] int32_t Centre(bool redraw) override;
    [[nodiscard]] int32_t SetRect(int32_t x, int32_t y, int32_t w, int32_t h, bool redraw) override;
    [[nodiscard]] int32_t SetFullScreen(int32_t flags, float width, float height, float x, float y, bool redraw) override;
    gCRect ComputeFrameRect(int32_t flags, float width, float height, float x, float y) override;
    void OnPaint() override;
    bool IsCursorOverWindow() override;
    void SetSystemKeysToKeyDown(int32_t value) override { systemKeysToKeyDown = value; }
    int32_t GetSystemKeysToKeyDown() const override { return systemKeysToKeyDown; }
    bool BeginPresent() override;
    void ScrollWindowRect(const gCRect& rect, const gCPoint& delta) override;
    void PresentRect(const gCRect& rect) override;
    void EndPresent() override;
    void RemovePendingPenButton() override;

    // The window procedure: the message's result.
    virtual int64_t WindowProc(const platform::Event& message);
    // Whether this window's messages go to its own procedure rather than the main window's (the
    // splash window's do while it is the splash).
    virtual bool HasOwnProcedure() const { return false; }
    virtual void OnNcDestroy();
    virtual void OnKeyDown(int32_t virtualKey);

    void MinimiseWindow();
    void RestoreWindow();
    // The native window's id as an opaque handle (null before creation).
    const void* NativeHandle() const;
    uint32_t NativeId() const { return native_ ? native_->Id() : 0; }
    platform::NativeWindow* Native() const { return native_.get(); }

    int32_t systemKeysToKeyDown = 0;
    // When set, the next size change tells the root first (CWindowRoot::OnWindowHook).
    int32_t notifyOnMinMax = 0;
    // What the window shows: the scroll queue moves pixels within it, presenting copies the root's
    // back buffer into it, and the native window is given the changed area from it.
    CWindowImage windowImage;

private:
    platform::ScreenRect WorkArea(bool wholeMonitor) const;
    platform::ScreenRect AreaRule() const;
    bool Framed() const;
    [[nodiscard]] bool FinishCreate(int32_t iconId);
    int64_t DefaultProc(const platform::Event& message);
    void OnWheel(const platform::Event& message);
    void OnDropFiles(const platform::Event& message);

    // Hands the changed area of the window image to the native window.
    void ShowChanged();

    std::unique_ptr<platform::NativeWindow> native_;
    int32_t presenting_ = 0;
};

// Hands a message to the main window's procedure; 0 while there is no main window. Messages to the
// thread (no window) have no procedure.
int64_t gClassWindowProc(const platform::Event& message);

// Queues an application message for the user-interface target, to run as a command once the
// message loop takes it: after whatever handler is running now has returned.
void gPostToBackdrop(uint32_t message, int64_t value);
