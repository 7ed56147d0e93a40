#pragma once
// The state of keyboard and mouse right now, for code that asks instead of waiting for messages
// (modal loops, strokes). The real service brings the window system's pending events in before every
// answer, so a loop that keeps the UI thread busy still sees fresh state. Tests use FakeInputState.
#include <array>
#include <cstdint>

#include "framework/platform/ServiceSlot.h"

namespace platform {

enum eMouseButton : int32_t { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };

class InputState : public ServiceSlot<InputState> {
public:
    virtual ~InputState() = default;

    // Virtual-key codes (EventTranslation.h); Shift, Control and Alt (0x12) cover both sides.
    virtual bool IsKeyDown(int32_t virtualKey) = 0;
    virtual bool IsButtonDown(int32_t button) = 0;
    // Whether the user swapped the buttons, so the right one is the primary. The X server applies
    // its pointer mapping before any program sees a button, so the real answer is no.
    virtual bool ButtonsSwapped() { return false; }
    // The pointer in screen coordinates (the window's position plus the position in it).
    virtual void GetCursorPosition(int32_t* x, int32_t* y) = 0;

    static InputState& Real();
};

class FakeInputState : public InputState {
public:
    bool IsKeyDown(int32_t vk) override { return vk >= 0 && vk < 256 && keys[size_t(vk)]; }
    bool IsButtonDown(int32_t button) override { return button >= 1 && button <= 3 && buttons[size_t(button)]; }
    bool ButtonsSwapped() override { return swapped; }
    void GetCursorPosition(int32_t* x, int32_t* y) override
    {
        *x = cursorX;
        *y = cursorY;
    }

    std::array<bool, 256> keys{};
    std::array<bool, 4> buttons{};
    bool swapped = false;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};

} // namespace platform
