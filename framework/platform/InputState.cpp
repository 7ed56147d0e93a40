/*
 * Answers keyboard and mouse queries from SDL's current state rather than its event queue. Each
 * query first pumps SDL events so the state is fresh; when SDL video isn't running, keys and
 * buttons read as up and the cursor as (0,0).
 */
#include "framework/platform/InputState.h"

#include "framework/platform/SdlSupport.h"

namespace platform {

namespace {

class SdlInputState : public InputState {
public:
    bool IsKeyDown(int32_t vk) override
    {
        if (!Pump()) return false;
        int count = 0;
        const uint8_t* keys = SDL_GetKeyboardState(&count);
        // A key counts as down if any held scancode maps through the layout to vk.
        for (int sc = 0; sc < count; ++sc) {
            // The layout names the letter, as it does for the key messages.
            if (keys[sc] && VirtualKeyFromKey(sc, int32_t(SDL_GetKeyFromScancode(SDL_Scancode(sc)))) == vk) return true;
        }
        return false;
    }

    bool IsButtonDown(int32_t button) override
    {
        if (!Pump()) return false;
        const uint32_t state = SDL_GetMouseState(nullptr, nullptr);
        // Any value other than middle or right, including kButtonLeft, reads the left button.
        const int sdlButton = button == kButtonMiddle ? SDL_BUTTON_MIDDLE : button == kButtonRight ? SDL_BUTTON_RIGHT
                                                                                                  : SDL_BUTTON_LEFT;
        return (state & SDL_BUTTON(sdlButton)) != 0;
    }

    void GetCursorPosition(int32_t* x, int32_t* y) override
    {
        *x = 0;
        *y = 0;
        if (!Pump()) return;
        int lx = 0, ly = 0;
        SDL_GetMouseState(&lx, &ly);
        // Window origin plus in-window position; window at (100,50), pointer at (10,20) gives
        // (110,70).
        if (SDL_Window* w = SDL_GetMouseFocus()) {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(w, &wx, &wy);
            *x = wx + lx;
            *y = wy + ly;
        } else {
            // With no focused window, the global state already gives screen coordinates.
            SDL_GetGlobalMouseState(&lx, &ly);
            *x = lx;
            *y = ly;
        }
    }

private:
    // Fresh state for loops that keep the UI thread busy: SDL updates its state as it pumps.
    static bool Pump()
    {
        if (!sdl::VideoRunning()) return false;
        SDL_PumpEvents();
        return true;
    }
};

} // namespace

InputState& InputState::Real()
{
    // One instance, built on first call and shared.
    static SdlInputState state;
    return state;
}

} // namespace platform
