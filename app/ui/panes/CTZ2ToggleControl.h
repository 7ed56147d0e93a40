#pragma once
// CTZ2ToggleControl: a labelled two-state switch. Its label is the child 4161; the child 4162 is a
// free button whose label (4123) shows the state's text from text list 4163 (row 0 off, row 1 on).
// A click on the inner button flips the state and reports it as a float, 0.0 or 1.0.
#include <cstdint>

#include "app/ui/panes/CTZ2Control.h"

class CTZ2FreeButton;
class CTxWidget;

// The set-up record of a toggle: the text id of its label.
struct CTZ2ToggleSetup {
    int32_t textId = 0;
};

constexpr int32_t kToggleLabelId = 4161;
constexpr int32_t kToggleButtonId = 4162;
constexpr int32_t kToggleStateTextsId = 4163;

class CTZ2ToggleControl : public CTZ2Control {
public:
    CTZ2ToggleControl() { kind = kControlToggle; }
    ~CTZ2ToggleControl() override;

    // setup: null, or a CTZ2ToggleSetup. 22 without the child 4161 or 4162; 24 when the inner button
    // cannot be made or attached or the state texts cannot be loaded (the toggle then has no inner
    // button).
    [[nodiscard]] int32_t Setup(const void* setup) override;
    [[nodiscard]] int32_t Relayout(int32_t flush) override;
    int32_t SetEnabled(int32_t enabled, int32_t apply, int32_t flush) override;
    int32_t IsEnabled() const override;
    // The inner button's click and kMsgControlValue (float*: set, or read as a query).
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;

    // The state: the row shown, 0 or 1; -1 without the inner button.
    int32_t GetRow() const;
    CTZ2FreeButton* GetInnerButton() const { return innerButton; }

    CTZ2FreeButton* innerButton = nullptr; // owned

private:
    CTxWidget* StateLabel() const;
    void ShowRow(int32_t row);
    void UnhookInnerButton();
    void DropInnerButton();
};
