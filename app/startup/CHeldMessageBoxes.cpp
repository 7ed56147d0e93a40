#include "app/startup/CHeldMessageBoxes.h"

#include <utility>

CHeldMessageBoxes::~CHeldMessageBoxes() { ShowHeld(); }

int32_t CHeldMessageBoxes::Show(const void* owner, std::string_view text, std::string_view caption, uint32_t style)
{
    if ((style & 0xF) != platform::MessageBoxes::kOk)
        return (questions_ ? *questions_ : platform::MessageBoxes::Real()).Show(owner, text, caption, style);
    held_.push_back(CHeldBox{owner, std::string(text), std::string(caption), style});
    return platform::MessageBoxes::kAnswerOk;
}

void CHeldMessageBoxes::Begin()
{
    if (installed_) return;
    platform::MessageBoxes* current = platform::MessageBoxes::Install(this);
    if (current) {
        (void)platform::MessageBoxes::Install(current);
        return;
    }
    installed_ = true;
}

void CHeldMessageBoxes::End()
{
    if (!installed_) return;
    installed_ = false;
    // Only our own place is given back: a service put in later by someone else stays.
    platform::MessageBoxes* current = platform::MessageBoxes::Install(nullptr);
    if (current != this) (void)platform::MessageBoxes::Install(current);
}

void CHeldMessageBoxes::ShowHeld()
{
    End();
    // A box shown here may ask for more; those go straight to the service in use.
    std::vector<CHeldBox> boxes = std::move(held_);
    held_.clear();
    for (const CHeldBox& box : boxes)
        (void)platform::MessageBoxes::Get().Show(box.owner, box.text, box.caption, box.style);
}
