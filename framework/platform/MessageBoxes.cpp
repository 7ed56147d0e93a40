/*
 * Provides the two real message-box services. One prints the caption and text to stderr and
 * answers from the environment; the other builds an SDL box whose buttons match the style. Real
 * chooses between them through Headless, which is decided once per process. The SDL box falls back
 * to stderr when video cannot start or SDL cannot show the box.
 */
#include "framework/platform/MessageBoxes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/platform/SdlSupport.h"

namespace platform {

int32_t StderrMessageBoxes::Show(const void*, std::string_view text, std::string_view caption, uint32_t style)
{
    std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    std::fflush(stderr);
    // Headless runs may ask for the other answer of a question (TINTORA_MESSAGE_BOX_ANSWER=no or cancel).
    const char* wanted = std::getenv("TINTORA_MESSAGE_BOX_ANSWER");
    // Only the low four bits choose the buttons: style 0x13 counts as kYesNoCancel, and any value
    // that is not a known style answers OK.
    switch (style & 0xF) {
    case kYesNo:
        return wanted && std::strcmp(wanted, "no") == 0 ? kAnswerNo : kAnswerYes;
    case kYesNoCancel:
        // "no" and "cancel" each pick their own answer; any other value, or none, answers Yes.
        if (wanted && std::strcmp(wanted, "no") == 0) return kAnswerNo;
        return wanted && std::strcmp(wanted, "cancel") == 0 ? kAnswerCancel : kAnswerYes;
    case kOkCancel:
        return wanted && std::strcmp(wanted, "cancel") == 0 ? kAnswerCancel : kAnswerOk;
    default:
        return kAnswerOk;
    }
}

namespace {

// The window system's box. owner is the window's native id (a NativeWindow::Id) or null.
class SdlMessageBoxes : public MessageBoxes {
public:
    int32_t Show(const void* owner, std::string_view text, std::string_view caption, uint32_t style) override
    {
        if (!sdl::EnsureVideo()) return fallback_.Show(owner, text, caption, style);
        SDL_MessageBoxButtonData buttons[3];
        int n = 0;
        auto add = [&](int32_t answer, const char* label, uint32_t flags) {
            // Each button's id is its answer, so the id SDL reports can be returned unchanged. No
            // style adds more than three buttons, so the array is never overrun.
            buttons[n++] = SDL_MessageBoxButtonData{flags, answer, label};
        };
        switch (style & 0xF) {
        case kOkCancel:
            add(kAnswerOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(kAnswerCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        case kYesNoCancel:
            add(kAnswerYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(kAnswerNo, "No", 0);
            add(kAnswerCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        case kYesNo:
            add(kAnswerYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(kAnswerNo, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        default:
            add(kAnswerOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        }
        const std::string t(text);
        const std::string c(caption);
        // owner holds a window id in the pointer's bits, not an address. An id with no live window
        // gives a null parent, and the box is then shown without one.
        SDL_Window* parent = owner ? SDL_GetWindowFromID(uint32_t(reinterpret_cast<uintptr_t>(owner))) : nullptr;
        const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, parent, c.c_str(), t.c_str(), n, buttons, nullptr};
        int answer = 0;
        // When SDL cannot show the box, the question is still answered through stderr rather than
        // lost.
        if (SDL_ShowMessageBox(&data, &answer) != 0) return fallback_.Show(owner, text, caption, style);
        // Closing the box without a button is its escape answer.
        if (answer < 0) return n == 1 ? kAnswerOk : ((style & 0xF) == kYesNo ? kAnswerNo : kAnswerCancel);
        return answer;
    }

private:
    StderrMessageBoxes fallback_;
};

// Chooses stderr when it is asked for by name, when SDL is set to the dummy or offscreen driver,
// or when the environment names neither an X11 nor a Wayland display.
bool WantStderr()
{
    const char* mode = std::getenv("TINTORA_MESSAGE_BOXES");
    if (mode && std::strcmp(mode, "stderr") == 0) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
    // No display to show a box on.
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

} // namespace

bool MessageBoxes::Headless()
{
    // Decided on the first call and cached, so later changes to these variables do not switch the
    // service.
    static const bool useStderr = WantStderr();
    return useStderr;
}

MessageBoxes& MessageBoxes::Real()
{
    // Tests and headless runs (TINTORA_MESSAGE_BOXES=stderr, a headless video driver, no display) get
    // the text on stderr; otherwise the window system shows a box.
    static StderrMessageBoxes stderrBoxes;
    static SdlMessageBoxes windowBoxes;
    if (Headless()) return stderrBoxes;
    return windowBoxes;
}

} // namespace platform
