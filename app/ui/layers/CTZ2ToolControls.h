#pragma once
// CTZ2ToolControls: the collapsible side pane at the left edge that shows one control per property of
// the current painting tool (dials, toggles, choice selectors and the reset button). It has no fixed
// content: every tool selection and every reset asks the tool for its property list and builds the
// controls anew, then sizes the pane around them. Changes go to the tool as property messages; a
// property changed elsewhere comes back as the same message and moves the matching control. A tool
// without properties hides the pane.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gTextIds.h"

class CImage;
class CToolProperty;
class CTZ2Control;
struct CToolPropertyValue;

class CTZ2ToolControls : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 100800;
    static constexpr int32_t kTabWidgetId = 100805;
    static constexpr int32_t kTopImageId = 100801;    // upper right end cap of the background
    static constexpr int32_t kBottomImageId = 100802; // lower right end cap; its top row fills the gap
    static constexpr int32_t kDialWidgetId = 4140;
    static constexpr int32_t kToggleWidgetId = 4160;
    static constexpr int32_t kButtonWidgetId = 4120;
    // The smallest pane, whatever its controls.
    static constexpr int32_t kMinimumWidth = 82;
    static constexpr int32_t kMinimumHeight = 92;
    // A collapsed pane keeps this much of its right edge in view.
    static constexpr int32_t kCollapsedStrip = 12;
    // Error text of a failed rebuild.

    CTZ2ToolControls();
    ~CTZ2ToolControls() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // The backdrop shows the pane again only while it has controls.
    [[nodiscard]] int32_t CanShow() override { return controls.Count() > 0 ? 1 : 0; }
    // Keeps the pane's centre at the same fraction of the window height, above the tool picker.
    [[nodiscard]] int32_t OnLayout(gCPoint oldSize, int32_t flush) override;

    // Replaces every control by those of the current tool's property list, then fits the pane.
    [[nodiscard]] int32_t RebuildControls();
    // Deletes every control and its widget: 0 or the first failing removal's code.
    [[nodiscard]] int32_t ClearControls();
    // One control for one property: the new widget (inserted and bound), or null when the kind makes
    // none or a step fails.
    CWidget* CreateControl(const CToolProperty& property);
    // Sizes the root around the controls (82 x 92 at least) and keeps it above the tool picker.
    void FitToControls();
    // Draws the root's picture: the two end caps at the right edge, stretched over the rest.
    [[nodiscard]] int32_t BuildBackground();
    // Every control of the record's id shows its value.
    int32_t UpdateControlValue(const CToolPropertyValue& record);
    // The reset button resets the tool.
    [[nodiscard]] int32_t OnControlClicked(CTZ2Control* control);

    // The tab's press: a vertical drag moves the pane, a click collapses or expands it.
    static int32_t OnToolTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local);

    CImage* topImage = nullptr;    // from the image pool, not owned
    CImage* bottomImage = nullptr; // from the image pool, not owned
    gCArray<CTZ2Control*> controls; // owned, in the order of the tool's property list

private:
    // The sender when it is one of the pane's controls, else null.
    CTZ2Control* OwnControl(gCCmdTarget* sender) const;
    // The pixels between the pane's bottom and the top of the tool picker.
    int32_t RoomAbove() const;
    // The height of the tool picker's root (0 without one).
    int32_t ToolPickerHeight() const;
};
