#include "framework/platform/SdlSupport.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::sdl {

namespace {

std::atomic<bool> gVideoRunning{false};
std::vector<std::string> gDroppedFiles; // UI thread: the names of a drop in progress
// UI thread: what touchpads scrolled short of a whole notch, kept for the next event (x, y).
float gWheelRest[2] = {0.0f, 0.0f};

// Whole notches of one axis; a touchpad's fractions add up over events.
int32_t WheelNotches(float precise, int32_t whole, float* rest)
{
    // An event without fractions (some drivers, injected input) carries only the whole count.
    if (precise == 0.0f) return whole;
    *rest += precise;
    const float notches = std::trunc(*rest);
    *rest -= notches;
    return int32_t(std::clamp(notches, -1.0e6f, 1.0e6f));
}

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL wakes a UI thread that sleeps in its wait with an event sent to one of our windows over a
// second connection. A window destroyed meanwhile makes the server answer that event with an error,
// and Xlib's default answer to an error ends the program. An event for a window that has gone needs
// nothing more: that error alone is dropped, every other goes on to the handler before.
XErrorHandler gEarlierErrorHandler = nullptr;

int OnWindowSystemError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return gEarlierErrorHandler ? gEarlierErrorHandler(display, error) : 0;
}

// SDL puts in a handler of its own when its video starts and puts back the earlier one when it stops:
// ours goes in after SDL's, each time.
void HandleWindowSystemErrors()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    const XErrorHandler earlier = XSetErrorHandler(OnWindowSystemError);
    if (earlier != OnWindowSystemError) gEarlierErrorHandler = earlier;
}
#else
void HandleWindowSystemErrors() {}
#endif

void WindowOrigin(uint32_t windowId, int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowPosition(w, x, y);
}

Event WindowMessage(uint32_t message, uint32_t window, uint64_t wParam = 0, int32_t x = 0, int32_t y = 0)
{
    Event e;
    e.message = message;
    e.window = window;
    e.wParam = wParam;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace

bool EnsureVideo()
{
    if (gVideoRunning.load()) return true;
    // The program stops through its own windows, never through SDL's signal handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Windows show our own back buffer: the window system's plain framebuffer takes just the changed
    // rectangles, where a GL-backed one (software GL on many machines) uploads and draws the whole
    // window for every frame, which doubled the pointer-to-screen time of a stroke. The environment
    // can still ask for the other.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Only the window systems whose display is named are tried: when that display cannot be reached,
    // SDL would otherwise carry on with a driver that shows nothing, and the program would run with
    // no window and no word. A driver named in the environment is taken as it is.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (!named || !*named) {
        std::string drivers;
        if (const char* x11 = std::getenv("DISPLAY"); x11 && *x11) drivers = "x11";
        if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
            drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    HandleWindowSystemErrors();
    SDL_StartTextInput();
    gVideoRunning.store(true);
    return true;
}

bool VideoRunning() { return gVideoRunning.load(); }

uint64_t X11WindowId(uint32_t windowId)
{
    SDL_Window* window = gVideoRunning.load() ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return uint64_t(info.info.x11.window);
#endif
    return 0;
}

std::mutex& WakeUpLock()
{
    // Never destroyed: a thread may still post while the program exits.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void StopVideo()
{
    if (!gVideoRunning.exchange(false)) return;
    {
        std::lock_guard<std::mutex> hold(WakeUpLock());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Quit();
}

uint32_t Modifiers(uint16_t mod)
{
    uint32_t m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModControl;
    if (mod & KMOD_ALT) m |= kModAlt;
    if (mod & KMOD_LALT) m |= kModLeftAlt;
    return m;
}

void Convert(const SDL_Event& ev, std::vector<RawInput>* raw, std::vector<Event>* messages)
{
    RawInput in;
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        in.kind = ev.type == SDL_KEYDOWN ? RawInput::kKeyDown : RawInput::kKeyUp;
        in.window = ev.key.windowID;
        in.scancode = int32_t(ev.key.keysym.scancode);
        in.keycode = int32_t(ev.key.keysym.sym);
        in.modifiers = Modifiers(ev.key.keysym.mod);
        raw->push_back(std::move(in));
        return;
    case SDL_TEXTINPUT:
        in.kind = RawInput::kText;
        in.window = ev.text.windowID;
        in.text = ev.text.text;
        in.modifiers = Modifiers(uint16_t(SDL_GetModState()));
        raw->push_back(std::move(in));
        return;
    case SDL_MOUSEMOTION:
        in.kind = RawInput::kMotion;
        in.window = ev.motion.windowID;
        in.x = ev.motion.x;
        in.y = ev.motion.y;
        raw->push_back(std::move(in));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = ev.type == SDL_MOUSEBUTTONDOWN ? RawInput::kButtonDown : RawInput::kButtonUp;
        in.window = ev.button.windowID;
        in.x = ev.button.x;
        in.y = ev.button.y;
        in.button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                  : ev.button.button == SDL_BUTTON_RIGHT ? 3 : 0;
        raw->push_back(std::move(in));
        return;
    case SDL_MOUSEWHEEL: {
        in.kind = RawInput::kWheel;
        in.window = ev.wheel.windowID;
        const int32_t flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        in.wheelSideways = flip * WheelNotches(ev.wheel.preciseX, ev.wheel.x, &gWheelRest[0]);
        in.wheelNotches = flip * WheelNotches(ev.wheel.preciseY, ev.wheel.y, &gWheelRest[1]);
        if (in.wheelSideways == 0 && in.wheelNotches == 0) return;
        int32_t ox = 0, oy = 0;
        WindowOrigin(in.window, &ox, &oy);
        in.x = ox + ev.wheel.mouseX;
        in.y = oy + ev.wheel.mouseY;
        raw->push_back(std::move(in));
        return;
    }
    case SDL_DROPBEGIN:
        gDroppedFiles.clear();
        return;
    case SDL_DROPFILE:
        if (ev.drop.file) {
            gDroppedFiles.emplace_back(ev.drop.file);
            SDL_free(ev.drop.file);
        }
        return;
    case SDL_DROPCOMPLETE:
        in.kind = RawInput::kDrop;
        in.window = ev.drop.windowID;
        in.files.swap(gDroppedFiles);
        raw->push_back(std::move(in));
        return;
    case SDL_DISPLAYEVENT:
        messages->push_back(WindowMessage(kMsgDisplayChange, 0));
        return;
    case SDL_WINDOWEVENT: {
        const uint32_t id = ev.window.windowID;
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            messages->push_back(WindowMessage(kMsgPaint, id));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            messages->push_back(WindowMessage(kMsgSize, id, kSizeRestored, ev.window.data1, ev.window.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            messages->push_back(WindowMessage(kMsgSize, id, kSizeMinimised));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            int32_t w = 0, h = 0;
            if (SDL_Window* win = SDL_GetWindowFromID(id)) SDL_GetWindowSize(win, &w, &h);
            messages->push_back(WindowMessage(kMsgSize, id, kSizeMaximised, w, h));
            break;
        }
        case SDL_WINDOWEVENT_CLOSE:
            messages->push_back(WindowMessage(kMsgClose, id));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            messages->push_back(WindowMessage(kMsgNcActivate, id, 1));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            messages->push_back(WindowMessage(kMsgNcActivate, id, 0));
            break;
        default:
            break;
        }
        return;
    }
    default:
        return;
    }
}

} // namespace platform::sdl

namespace platform {

bool InjectInput(const RawInput& in)
{
    if (!sdl::VideoRunning()) return false;
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    switch (in.kind) {
    case RawInput::kKeyDown:
    case RawInput::kKeyUp: {
        ev.type = in.kind == RawInput::kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = in.window;
        ev.key.state = in.kind == RawInput::kKeyDown ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = SDL_Scancode(in.scancode);
        ev.key.keysym.sym = in.keycode ? SDL_Keycode(in.keycode) : SDL_GetKeyFromScancode(SDL_Scancode(in.scancode));
        uint16_t mod = 0;
        if (in.modifiers & kModShift) mod |= KMOD_LSHIFT;
        if (in.modifiers & kModControl) mod |= KMOD_LCTRL;
        if (in.modifiers & (kModAlt | kModLeftAlt)) mod |= KMOD_LALT;
        ev.key.keysym.mod = mod;
        break;
    }
    case RawInput::kText:
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = in.window;
        std::strncpy(ev.text.text, in.text.c_str(), sizeof ev.text.text - 1);
        break;
    case RawInput::kMotion:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = in.window;
        ev.motion.x = in.x;
        ev.motion.y = in.y;
        break;
    case RawInput::kButtonDown:
    case RawInput::kButtonUp:
        ev.type = in.kind == RawInput::kButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = in.window;
        ev.button.button = uint8_t(in.button == 2 ? SDL_BUTTON_MIDDLE : in.button == 3 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
        ev.button.x = in.x;
        ev.button.y = in.y;
        break;
    case RawInput::kWheel: {
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.windowID = in.window;
        ev.wheel.y = in.wheelNotches;
        ev.wheel.x = in.wheelSideways;
        ev.wheel.preciseY = float(in.wheelNotches);
        ev.wheel.preciseX = float(in.wheelSideways);
        int32_t ox = 0, oy = 0;
        if (SDL_Window* w = SDL_GetWindowFromID(in.window)) SDL_GetWindowPosition(w, &ox, &oy);
        ev.wheel.mouseX = in.x - ox;
        ev.wheel.mouseY = in.y - oy;
        break;
    }
    case RawInput::kDrop: {
        SDL_Event begin;
        std::memset(&begin, 0, sizeof begin);
        begin.type = SDL_DROPBEGIN;
        begin.drop.windowID = in.window;
        if (SDL_PushEvent(&begin) < 0) return false;
        for (const std::string& f : in.files) {
            SDL_Event file = begin;
            file.type = SDL_DROPFILE;
            file.drop.file = SDL_strdup(f.c_str());
            if (SDL_PushEvent(&file) < 0) return false;
        }
        ev = begin;
        ev.type = SDL_DROPCOMPLETE;
        break;
    }
    }
    return SDL_PushEvent(&ev) >= 0;
}

} // namespace platform
