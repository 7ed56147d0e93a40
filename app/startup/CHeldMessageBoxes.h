#pragma once
// CHeldMessageBoxes: the message-box service while the program starts. A box asked for before the
// main window's own prompt can show it (reading the painting named on the command line, the restart
// painting) would otherwise reach a box of the window system or only standard error, where a
// painter never sees it. Each box is kept, answered at once with its safe answer (OK, Cancel or No,
// as the prompt answers a box the program closes), and shown once the window is up.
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

    CHeldMessageBoxes() = default;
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
    bool installed_ = false;
};
