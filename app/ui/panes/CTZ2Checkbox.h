#pragma once
// CTZ2Checkbox: a check box that reports clicks and leaves its look to the owner. A click sends
// kMsgCheckBoxClicked with the state the user asks for, the opposite of what the mark (child 4101,
// an image widget whose list index is the state) shows; the owner sets the mark.
#include <cstdint>

#include "app/ui/panes/CTZ2Control.h"

constexpr int32_t kCheckBoxMarkId = 4101;
constexpr int32_t kCheckBoxLabelId = 4105;

class CTZ2Checkbox : public CTZ2Control {
public:
    CTZ2Checkbox() { kind = kControlCheckBox; }

    [[nodiscard]] int32_t Setup(const void* setup) override;

    static int32_t OnLeftPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
};
