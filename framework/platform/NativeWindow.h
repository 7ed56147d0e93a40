#pragma once
// Top-level windows of the window system. A NativeWindow shows our own ARGB back buffer: the
// framework draws into its image and presents rectangles of it. Positions and sizes are those of the
// client area in screen pixels. NativeWindows is the service: it makes windows and answers what
// belongs to the screen (work area, system pointer, capture). Tests install FakeNativeWindows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// Frame thicknesses around the client area (all 0 for an unframed window).
struct FrameBorders {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    // The id that the window's messages carry.
    virtual uint32_t Id() const = 0;
    virtual void Show(bool show) = 0;
    virtual void Raise() = 0;
    // Keeps the window above every other window (a splash screen) or lets it go back among them.
    virtual void SetTopmost(bool topmost) {}
    virtual void Minimise() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimised() const = 0;
    // Whether the window is shown on the screen (made visible and not minimised).
    virtual bool IsVisible() const { return !IsMinimised(); }
    // Places the client area; false when the window system refuses.
    virtual bool SetClientRect(const ScreenRect& rect) = 0;
    virtual ScreenRect GetClientRect() const = 0;
    // Caption and borders on or off; resizable adds a sizing border.
    virtual void SetFramed(bool framed, bool resizable) = 0;
    // Covers the whole monitor, panels and docks included, the way the window system does it for
    // full-screen programs (on), or gives the window back its place (off).
    virtual void SetFullScreen(bool on) {}
    virtual FrameBorders GetFrameBorders() const = 0;
    virtual void SetTitle(std::string_view utf8) = 0;
    virtual std::string GetTitle() const = 0;
    // ARGB pixels, rows packed.
    virtual void SetIcon(const uint32_t* argb, int32_t width, int32_t height) = 0;
    // Copies the rectangle (client coordinates) of the back buffer to the screen. The buffer holds
    // width x height ARGB pixels with strideBytes bytes per row.
    virtual void Present(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes,
                         const ScreenRect& rect) = 0;
};

class NativeWindows : public ServiceSlot<NativeWindows> {
public:
    virtual ~NativeWindows() = default;

    // A hidden window with that client size; null when the window system cannot make one.
    virtual std::unique_ptr<NativeWindow> Create(std::string_view titleUtf8, int32_t width, int32_t height,
                                                 bool framed) = 0;
    // The usable area (without panels and docks) of the monitor that holds the window, or its full
    // rectangle when wholeMonitor; the primary monitor when window is null.
    virtual ScreenRect WorkArea(const NativeWindow* window, bool wholeMonitor) = 0;
    // The size of the whole desktop.
    virtual ScreenRect DesktopRect() = 0;
    // Shows or hides the system pointer like a display count: +1 or -1, visible while the count is 0
    // or more. Returns the new count.
    virtual int32_t ShowCursor(bool show) = 0;
    // Keeps pointer events coming to our windows while a button is held outside them.
    virtual void CaptureMouse(bool capture) = 0;
    virtual void WarpCursor(int32_t screenX, int32_t screenY) = 0;
    // The id of the window under the pointer (0: none of ours).
    virtual uint32_t WindowUnderCursor() = 0;
    // Stops the window system once every window is gone (end of the program).
    virtual void Shutdown() {}
    // Whether windows can be shown at all: false without a display to show them on (a terminal
    // session over the network, a console).
    virtual bool HasDisplay() { return true; }

    static NativeWindows& Real();
};

// Test double: windows that remember what was asked of them, a work area chosen by the test.
class FakeNativeWindow : public NativeWindow {
public:
    explicit FakeNativeWindow(uint32_t id) : id_(id) {}
    uint32_t Id() const override { return id_; }
    void Show(bool show) override { shown = show; }
    void Raise() override {}
    void SetTopmost(bool t) override { topmost = t; }
    void Minimise() override { minimised = true; }
    void Restore() override { minimised = false; }
    bool IsMinimised() const override { return minimised; }
    bool IsVisible() const override { return shown && !minimised; }
    bool SetClientRect(const ScreenRect& rect) override
    {
        if (refuseMoves) return false;
        client = rect;
        return true;
    }
    ScreenRect GetClientRect() const override { return client; }
    void SetFramed(bool f, bool r) override
    {
        framed = f;
        resizable = r;
    }
    FrameBorders GetFrameBorders() const override { return framed ? borders : FrameBorders{}; }
    void SetFullScreen(bool on) override { fullScreen = on; }
    void SetTitle(std::string_view utf8) override { title = std::string(utf8); }
    std::string GetTitle() const override { return title; }
    void SetIcon(const uint32_t*, int32_t w, int32_t h) override { iconWidth = w; }
    void Present(const uint8_t* pixels, int32_t width, int32_t, int32_t strideBytes, const ScreenRect& rect) override
    {
        ++presents;
        lastPresented = rect;
        if (pixels && rect.Width() > 0 && rect.Height() > 0)
            firstPixel = *reinterpret_cast<const uint32_t*>(pixels + size_t(rect.top) * size_t(strideBytes) + size_t(rect.left) * 4);
    }

    bool shown = false;
    bool topmost = false;
    bool minimised = false;
    bool framed = false;
    bool resizable = false;
    bool refuseMoves = false;
    bool fullScreen = false;
    ScreenRect client{};
    FrameBorders borders{};
    std::string title;
    int32_t iconWidth = 0;
    int32_t presents = 0;
    ScreenRect lastPresented{};
    uint32_t firstPixel = 0;

private:
    uint32_t id_ = 0;
};

class FakeNativeWindows : public NativeWindows {
public:
    std::unique_ptr<NativeWindow> Create(std::string_view title, int32_t width, int32_t height, bool framed) override
    {
        if (refuseCreate) return nullptr;
        auto w = std::make_unique<FakeNativeWindow>(++lastId);
        w->title = std::string(title);
        w->client = {0, 0, width, height};
        w->framed = framed;
        w->borders = borders;
        made.push_back(w.get());
        return w;
    }
    ScreenRect WorkArea(const NativeWindow*, bool wholeMonitor) override { return wholeMonitor ? monitor : workArea; }
    ScreenRect DesktopRect() override { return monitor; }
    int32_t ShowCursor(bool show) override { return cursorCount += show ? 1 : -1; }
    void CaptureMouse(bool capture) override { captured = capture; }
    void WarpCursor(int32_t x, int32_t y) override
    {
        warpX = x;
        warpY = y;
    }
    uint32_t WindowUnderCursor() override { return underCursor; }

    ScreenRect workArea{0, 0, 1920, 1040};
    ScreenRect monitor{0, 0, 1920, 1080};
    FrameBorders borders{};
    bool refuseCreate = false;
    int32_t cursorCount = 0;
    bool captured = false;
    int32_t warpX = 0;
    int32_t warpY = 0;
    uint32_t underCursor = 0;
    uint32_t lastId = 100;
    std::vector<FakeNativeWindow*> made; // not owned; valid while the shell keeps them
};

} // namespace platform
