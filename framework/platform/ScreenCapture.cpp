#include "framework/platform/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The desktop is readable only when the windows are X11 windows: a video driver other than x11 (the
// dummy driver of headless runs, Wayland) shows nothing a capture would match.
bool OnX11()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver && std::strcmp(driver, "x11") != 0) return false;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Keeps X errors (a rectangle the server refuses) from ending the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class X11ScreenCapture : public ScreenCapture {
public:
    bool Capture(const ScreenRect& rect, uint32_t* argb, int32_t strideBytes) override
    {
        if (rect.Width() <= 0 || rect.Height() <= 0 || !OnX11()) return false;
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        auto* previous = XSetErrorHandler(IgnoreXError);
        const Window root = DefaultRootWindow(display);
        XWindowAttributes attributes{};
        bool done = false;
        if (XGetWindowAttributes(display, root, &attributes)) {
            // Only the part on the desktop is read; the rest stays black.
            const int x0 = std::max(rect.left, 0);
            const int y0 = std::max(rect.top, 0);
            const int x1 = std::min(rect.right, attributes.width);
            const int y1 = std::min(rect.bottom, attributes.height);
            for (int32_t y = 0; y < rect.Height(); ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(argb) + int64_t(y) * strideBytes),
                            rect.Width(), 0xFF000000u);
            done = true;
            if (x1 > x0 && y1 > y0) {
                XImage* image = XGetImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
                if (image) {
                    for (int y = y0; y < y1; ++y) {
                        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(argb) +
                                                                int64_t(y - rect.top) * strideBytes);
                        for (int x = x0; x < x1; ++x) {
                            const unsigned long p = XGetPixel(image, x - x0, y - y0);
                            row[x - rect.left] = 0xFF000000u | (ChannelOf(p, image->red_mask) << 16) |
                                                 (ChannelOf(p, image->green_mask) << 8) | ChannelOf(p, image->blue_mask);
                        }
                    }
                    XDestroyImage(image);
                }
            }
        }
        XSync(display, False);
        XSetErrorHandler(previous);
        XCloseDisplay(display);
        return done;
    }

private:
    // One channel of a visual's pixel scaled to 8 bits.
    static uint32_t ChannelOf(unsigned long pixel, unsigned long mask)
    {
        if (mask == 0) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1u)) ++shift;
        const unsigned long bits = mask >> shift;
        const unsigned long value = (pixel & mask) >> shift;
        return uint32_t(value * 255u / bits);
    }
};

} // namespace

ScreenCapture& ScreenCapture::Real()
{
    static X11ScreenCapture capture;
    return capture;
}

} // namespace platform
