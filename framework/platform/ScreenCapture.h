#pragma once
// Copies of the desktop's pixels. Only an X11 desktop lets a program read what other programs show;
// elsewhere (Wayland, no display, the dummy video driver of tests) Capture answers false and callers
// draw on a background of their own. Tests install FakeScreenCapture.
#include <cstdint>

#include "framework/platform/NativeWindow.h"
#include "framework/platform/ServiceSlot.h"

namespace platform {

class ScreenCapture : public ServiceSlot<ScreenCapture> {
public:
    virtual ~ScreenCapture() = default;

    // Copies the screen rectangle into rows of ARGB pixels (rect.Width() pixels each, strideBytes
    // apart). Parts off the desktop come out black. False when the desktop cannot be read; the
    // pixels are then untouched.
    [[nodiscard]] virtual bool Capture(const ScreenRect& rect, uint32_t* argb, int32_t strideBytes) = 0;

    static ScreenCapture& Real();
};

// Test double: a pixel pattern made from the screen position, or a refusal.
class FakeScreenCapture : public ScreenCapture {
public:
    [[nodiscard]] bool Capture(const ScreenRect& rect, uint32_t* argb, int32_t strideBytes) override
    {
        ++captures;
        last = rect;
        if (refuse) return false;
        for (int32_t y = 0; y < rect.Height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(argb) + int64_t(y) * strideBytes);
            for (int32_t x = 0; x < rect.Width(); ++x) row[x] = Pixel(rect.left + x, rect.top + y);
        }
        return true;
    }
    // A desktop pixel: translucent on purpose, so callers show they make it opaque.
    static uint32_t Pixel(int32_t x, int32_t y) { return 0x40000000u | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x33u; }

    bool refuse = false;
    int32_t captures = 0;
    ScreenRect last{};
};

} // namespace platform
