#pragma once
// CHeldMessageBoxes: the message-box service while the program starts. A box asked for before the
// main window's own prompt can show it (reading the painting named on the command line, the restart
// painting) would otherwise reach a box of the window system or only standard error, where a
// painter never sees it. A box with one answer (OK) is kept, answered at once, and shown once the
// window is up. A question cannot wait for the window: its answer is needed now, and one made up
// before the painter has seen it would decide for them. It goes to the platform's own box at once.
//
// Begin puts the service in place unless another one already is (a test's double stays); End takes
// it away again; ShowHeld ends and shows every kept box, oldest first, through the service then in
// use. The destructor shows what is still held, so a start that fails on the way still tells.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform/MessageBoxes.h"

class CHeldMessageBoxes : public platform::MessageBoxes {
public:
    struct CHeldBox {
        const void* owner = nullptr;
        std::string text;
        std::string caption;
        uint32_t style = 0;
    };

    // questions: where a box with more than one answer goes (the platform's box unless a test says).
    explicit CHeldMessageBoxes(platform::MessageBoxes* questions = nullptr) : questions_(questions) {}
    ~CHeldMessageBoxes() override;
    CHeldMessageBoxes(const CHeldMessageBoxes&) = delete;
    CHeldMessageBoxes& operator=(const CHeldMessageBoxes&) = delete;

    [[nodiscard]] int32_t Show(const void* owner, std::string_view text, std::string_view caption,
                               uint32_t style) override;

    void Begin();
    void End();
    void ShowHeld();

    const std::vector<CHeldBox>& Held() const { return held_; }
    bool IsHolding() const { return installed_; }

private:
    std::vector<CHeldBox> held_;
    platform::MessageBoxes* questions_ = nullptr;
    bool installed_ = false;
};
