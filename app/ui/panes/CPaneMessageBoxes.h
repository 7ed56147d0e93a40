#pragma once
// CPaneMessageBoxes: the message-box service while the main window's interface exists. Each box is
// the program's own message prompt inside the window, answered before Show returns: the message
// loop runs meanwhile (the prompt is modal, so input reaches nothing else), and close requests,
// files handed in and posted commands wait until the answer. Where it cannot show one (no main
// window, a box already up, the program ending) the service it replaced shows the box.
#include <cstdint>
#include <string_view>

#include "framework/platform/MessageBoxes.h"

class CMessagePrompt;
class CWidget;

class CPaneMessageBoxes : public platform::MessageBoxes {
public:
    // fallback: the service that shows the boxes this one cannot (null: the real one).
    explicit CPaneMessageBoxes(platform::MessageBoxes* fallback = nullptr) : fallback_(fallback) {}
    // The prompt goes; its root leaves the window's tree when that tree is still there.
    ~CPaneMessageBoxes() override;
    CPaneMessageBoxes(const CPaneMessageBoxes&) = delete;
    CPaneMessageBoxes& operator=(const CPaneMessageBoxes&) = delete;

    [[nodiscard]] int32_t Show(const void* owner, std::string_view text, std::string_view caption,
                               uint32_t style) override;

    // The prompt in the main window, made on the first box; null before.
    CMessagePrompt* Prompt() const { return prompt_; }

private:
    platform::MessageBoxes& Fallback() { return fallback_ ? *fallback_ : platform::MessageBoxes::Real(); }
    // The prompt hanging in the root, made (again, for a new root) when needed; null when it cannot be.
    CMessagePrompt* PromptIn(CWidget* root);

    platform::MessageBoxes* fallback_ = nullptr;
    CMessagePrompt* prompt_ = nullptr; // owned; its root belongs to the window's tree
    CWidget* host_ = nullptr;          // the root the prompt hangs in
    bool showing_ = false;
};
