#pragma once
// CControlTestPane: the viewer's test pane with one control of each kind (push button, free button,
// toggle, check box, text field, dial, radial selector), its widget tree written as resource source
// (paneview.res.txt). It attaches the controls when it is created, keeps the values they report and
// ticks the check box as its owner must. It is its own scene (mode "controls").
#include <cstdint>
#include <string>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2Checkbox.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/CTZ2ToggleControl.h"
#include "app/ui/panes/CTZ3RadSelectorControl.h"
#include "devtools/paneview/CPaneViewScene.h"

class CControlTestPane : public CTZ2Pane, public CPaneViewScene {
public:
    // The controls, by the ids the pane gives them.
    enum eControl : int32_t {
        kPushButton = 0,
        kFreeButton,
        kToggle,
        kCheckBox,
        kTextField,
        kDial,
        kSelector,
        kControlCount,
    };
    static constexpr int32_t kPaneId = 61000;
    static constexpr int32_t kSelectorSegments = 5;

    CControlTestPane();

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;

    gCPoint Size() const override { return {440, 280}; }
    std::string ResourceFile() const override { return "paneview.grf"; }
    [[nodiscard]] int32_t Build(CBackdrop* backdrop) override;
    void Report(std::string* out) const override;

    CTZ2Control* Control(eControl which) const { return which >= 0 && which < kControlCount ? controls_[which] : nullptr; }
    // What the controls reported last (the value they started with until then).
    float Value(eControl which) const { return values_[which]; }
    int32_t Clicks(eControl which) const { return clicks_[which]; }

private:
    // Where a control's widget comes from: the slot's own tree, or a sub-tree of the program's file
    // loaded as that class into the slot.
    enum eSubTree : int32_t { kInSlot, kWidgetTree, kImWidgetTree };
    // Binds control to the widget of that id in (or loaded into) the slot of that id; 22 when either
    // is missing.
    [[nodiscard]] int32_t AttachIn(CTZ2Control* control, int32_t slotId, eSubTree tree, int32_t widgetId,
                                   const void* setup, eControl which);

    CTZ2Button push_;
    CTZ2FreeButton free_;
    CTZ2ToggleControl toggle_;
    CTZ2Checkbox checkBox_;
    CTZ2TextEdit textField_;
    CTZ2RadialControl dial_;
    CTZ3RadSelectorControl selector_;
    CTZ2Control* const controls_[kControlCount] = {&push_, &free_, &toggle_, &checkBox_, &textField_, &dial_, &selector_};
    float values_[kControlCount] = {};
    int32_t clicks_[kControlCount] = {};
};
