/*
 * Implements the window service on SDL. SdlNativeWindows starts video on demand through
 * sdl::EnsureVideo and wraps each SDL_Window it creates in an SdlNativeWindow, which owns that
 * window and its icon surface. Windows are created hidden, and the placement asked for through
 * SetClientRect is remembered so that Show can apply it again after mapping. Present blits a
 * clipped rectangle of the caller's ARGB buffer onto the window surface. The pointer calls do
 * nothing while video is not running, but ShowCursor still keeps its count.
 */
#include "framework/platform/NativeWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/platform/SdlSupport.h"

namespace platform {

namespace {

// Owns one SDL window for its whole life, along with the surface last given as its icon.
class SdlNativeWindow : public NativeWindow {
public:
    explicit SdlNativeWindow(SDL_Window* window) : window_(window) {}
    // The window is destroyed while sdl::WakeUpLock is held, so destruction never overlaps other
    // holders of that lock.
    ~SdlNativeWindow() override
    {
        if (icon_) SDL_FreeSurface(icon_);
        std::lock_guard<std::mutex> hold(sdl::WakeUpLock());
        SDL_DestroyWindow(window_);
    }

    uint32_t Id() const override { return SDL_GetWindowID(window_); }
    void Show(bool show) override
    {
        if (show) {
            SDL_ShowWindow(window_);
            // X11 drops a move made while the window was unmapped: the place asked for is set again.
            if (placed_) {
                SDL_PumpEvents(); // takes in the position the window was mapped at
                int x = 0, y = 0;
                SDL_GetWindowPosition(window_, &x, &y);
                // The move is repeated only when the mapped position differs: placed at (100, 50)
                // but mapped at (0, 0), the window is moved to (100, 50).
                if (x != place_.left || y != place_.top) SDL_SetWindowPosition(window_, place_.left, place_.top);
            }
            SDL_RaiseWindow(window_);
        } else {
            SDL_HideWindow(window_);
        }
    }
    void Raise() override { SDL_RaiseWindow(window_); }
    void SetTopmost(bool topmost) override { SDL_SetWindowAlwaysOnTop(window_, topmost ? SDL_TRUE : SDL_FALSE); }
    void Minimise() override { SDL_MinimizeWindow(window_); }
    void Restore() override { SDL_RestoreWindow(window_); }
    bool IsMinimised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsVisible() const override
    {
        const uint32_t flags = SDL_GetWindowFlags(window_);
        return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
    }

    bool SetClientRect(const ScreenRect& r) override
    {
        // An empty or inverted rectangle, such as left 10 and right 10, is refused before anything
        // changes, and the remembered place stays as it was.
        if (r.Width() < 1 || r.Height() < 1) return false;
        SDL_SetWindowSize(window_, r.Width(), r.Height());
        SDL_SetWindowPosition(window_, r.left, r.top);
        place_ = r;
        placed_ = true;
        return true;
    }
    ScreenRect GetClientRect() const override
    {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        return {x, y, x + w, y + h};
    }
    void SetFramed(bool framed, bool resizable) override
    {
        SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
        // An unframed window is never made resizable, whatever resizable asks.
        SDL_SetWindowResizable(window_, framed && resizable ? SDL_TRUE : SDL_FALSE);
    }
    void SetFullScreen(bool on) override
    {
        (void)SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    FrameBorders GetFrameBorders() const override
    {
        FrameBorders b;
        // A borderless window reports zero thicknesses without asking SDL, and zeros are also
        // returned when SDL cannot give the sizes.
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) return b;
        int top = 0, left = 0, bottom = 0, right = 0;
        // SDL gives the sizes in the order top, left, bottom, right; they are stored in
        // FrameBorders' order of left, top, right, bottom.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) b = {left, top, right, bottom};
        return b;
    }
    void SetTitle(std::string_view utf8) override { SDL_SetWindowTitle(window_, std::string(utf8).c_str()); }
    std::string GetTitle() const override
    {
        const char* t = SDL_GetWindowTitle(window_);
        return t ? t : "";
    }
    void SetIcon(const uint32_t* argb, int32_t width, int32_t height) override
    {
        if (!argb || width < 1 || height < 1) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        // The rows are copied one at a time because the surface's pitch can be larger than width *
        // 4, while the caller's rows are packed.
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(argb + size_t(y) * size_t(width), width,
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch)));
        SDL_SetWindowIcon(window_, s);
        // The previous surface is freed only after the new one is installed; the new one is kept
        // until it is replaced or the window is destroyed.
        if (icon_) SDL_FreeSurface(icon_);
        icon_ = s;
    }
    void Present(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes,
                 const ScreenRect& rect) override
    {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target || !pixels || width < 1 || height < 1) return;
        // The source surface wraps the caller's pixels without copying them, so the pixels need
        // only live for the length of this call.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height, 32,
                                                                 strideBytes, SDL_PIXELFORMAT_ARGB8888);
        if (!source) return;
        // A plain copy: the back buffer's alpha says nothing about the screen.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect r{rect.left, rect.top, rect.Width(), rect.Height()};
        SDL_Rect clipped;
        // Clips to the smaller of the buffer and the window surface: an 800x600 buffer on a
        // 640x480 surface allows at most 640x480, so the blit stays inside both.
        const SDL_Rect all{0, 0, std::min(width, target->w), std::min(height, target->h)};
        // Nothing is copied or updated when the rectangle lies wholly outside. The clipped
        // rectangle serves as both source and destination, because client and buffer coordinates
        // are the same.
        if (SDL_IntersectRect(&r, &all, &clipped)) {
            SDL_Rect dest = clipped;
            (void)SDL_BlitSurface(source, &clipped, target, &dest);
            (void)SDL_UpdateWindowSurfaceRects(window_, &clipped, 1);
        }
        SDL_FreeSurface(source);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* icon_ = nullptr;
    ScreenRect place_{};  // the client rectangle last asked for
    bool placed_ = false;
};

// Creates SDL windows and answers questions about the screen. The calls that need video start it;
// the pointer calls act only once video is already running.
class SdlNativeWindows : public NativeWindows {
public:
    bool HasDisplay() override
    {
        // Without a display named, the window system would fall back to drivers that show nothing
        // on a desktop (or to the console's screen); a driver asked for by name is taken as it is.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const bool named = driver && *driver;
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // For example, with no driver named, DISPLAY unset and WAYLAND_DISPLAY empty, the answer
        // is false and video is never started.
        if (!named && !(x11 && *x11) && !(wayland && *wayland)) return false;
        return sdl::EnsureVideo();
    }

    std::unique_ptr<NativeWindow> Create(std::string_view title, int32_t width, int32_t height, bool framed) override
    {
        if (!sdl::EnsureVideo()) return nullptr;
        // The window is created hidden at (0, 0) so that the caller can place it before Show; a
        // size below 1 is raised to 1.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (!framed) flags |= SDL_WINDOW_BORDERLESS;
        SDL_Window* w = SDL_CreateWindow(std::string(title).c_str(), 0, 0, std::max(width, 1), std::max(height, 1), flags);
        if (!w) return nullptr;
        return std::make_unique<SdlNativeWindow>(w);
    }

    ScreenRect WorkArea(const NativeWindow* window, bool wholeMonitor) override
    {
        if (!sdl::EnsureVideo()) return {0, 0, 0, 0};
        int display = 0;
        if (window) {
            if (SDL_Window* w = SDL_GetWindowFromID(window->Id())) display = std::max(SDL_GetWindowDisplayIndex(w), 0);
        }
        SDL_Rect r{0, 0, 0, 0};
        const int rc = wholeMonitor ? SDL_GetDisplayBounds(display, &r) : SDL_GetDisplayUsableBounds(display, &r);
        // Display 0 is used when the window is unknown or SDL gives a negative index. When the
        // chosen display gives no bounds, the full bounds of display 0 are used; when those fail
        // as well, an empty rectangle is returned.
        if (rc != 0 && SDL_GetDisplayBounds(0, &r) != 0) return {0, 0, 0, 0};
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

    ScreenRect DesktopRect() override
    {
        if (!sdl::EnsureVideo()) return {0, 0, 0, 0};
        // Because the union starts at the origin, it always includes (0, 0): one monitor at x
        // 1920, 1280x1024 in size, gives 0,0 to 3200,1024.
        ScreenRect all{0, 0, 0, 0};
        const int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(i, &r) != 0) continue;
            all.left = std::min(all.left, r.x);
            all.top = std::min(all.top, r.y);
            all.right = std::max(all.right, r.x + r.w);
            all.bottom = std::max(all.bottom, r.y + r.h);
        }
        return all;
    }

    int32_t ShowCursor(bool show) override
    {
        // The count changes even before video runs and reaches SDL on a later call once video is
        // running. For example, two hides and then one show leave -1, so the pointer stays hidden.
        count_ += show ? 1 : -1;
        if (sdl::VideoRunning()) SDL_ShowCursor(count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return count_;
    }

    void CaptureMouse(bool capture) override
    {
        if (sdl::VideoRunning()) (void)SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }

    void WarpCursor(int32_t x, int32_t y) override
    {
        if (sdl::VideoRunning()) (void)SDL_WarpMouseGlobal(x, y);
    }

    uint32_t WindowUnderCursor() override
    {
        // As of the last pump (every message taken pumps).
        if (!sdl::VideoRunning()) return 0;
        SDL_Window* w = SDL_GetMouseFocus();
        return w ? SDL_GetWindowID(w) : 0;
    }

    void Shutdown() override { sdl::StopVideo(); }

private:
    int32_t count_ = 0;
};

} // namespace

NativeWindows& NativeWindows::Real()
{
    static SdlNativeWindows windows;
    return windows;
}

} // namespace platform
