#pragma once
// Modal message boxes. The real service shows a window once the windowing layer exists; tests and
// headless runs (TINTORA_MESSAGE_BOXES=stderr) get the text on stderr instead.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

class MessageBoxes : public ServiceSlot<MessageBoxes> {
public:
    // Style bits of a box; 0 is a single OK button without an icon.
    enum Style : uint32_t { kOk = 0, kOkCancel = 1, kYesNoCancel = 3, kYesNo = 4 };
    // Answers, numbered as the framework expects them.
    enum Answer : int32_t { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

    virtual ~MessageBoxes() = default;

    // Shows a box and blocks until it is closed. owner is the native window the box belongs to, or
    // null. Texts are UTF-8. Returns the answer.
    [[nodiscard]] virtual int32_t Show(const void* owner, std::string_view text, std::string_view caption, uint32_t style) = 0;

    static MessageBoxes& Real();
    // Whether the real service writes to stderr (TINTORA_MESSAGE_BOXES=stderr, a headless video
    // driver, no display): then there is no window to show a box in either.
    static bool Headless();
};

// Writes every box to stderr and answers OK (or the first button of the style; the environment
// variable TINTORA_MESSAGE_BOX_ANSWER=no or cancel picks that answer where the style has it).
class StderrMessageBoxes : public MessageBoxes {
public:
    [[nodiscard]] int32_t Show(const void* owner, std::string_view text, std::string_view caption, uint32_t style) override;
};

// Test double: records every box; an optional action runs while a box "is showing", which lets a test
// provoke re-entry from inside a box.
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        const void* owner = nullptr;
        std::string text;
        std::string caption;
        uint32_t style = 0;
    };

    [[nodiscard]] int32_t Show(const void* owner, std::string_view text, std::string_view caption, uint32_t style) override
    {
        shown.push_back(Shown{owner, std::string(text), std::string(caption), style});
        if (whileShowing) {
            auto action = whileShowing;
            action();
        }
        return answer;
    }

    std::vector<Shown> shown;
    std::function<void()> whileShowing;
    int32_t answer = kAnswerOk;
};

} // namespace platform
