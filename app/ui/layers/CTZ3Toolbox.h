#pragma once
// CTZ3Toolbox: the small pane at the top edge of the main window, between the tool picker and the
// colour picker. It offers the three navigation tools (move, zoom, rotate) as buttons and shows which
// of them is selected, and has two feature buttons: the stencil picker, and the tracing image (loaded
// at once, or its menu when the painting has one). Its tab slides it out of sight upwards and drags
// it sideways.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gTextIds.h"

class CTZ2Control;

class CTZ3Toolbox : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 51700;
    static constexpr int32_t kTabWidgetId = 51701;
    static constexpr int32_t kLeftImageId = 51710;
    static constexpr int32_t kRightImageId = 51711;
    static constexpr int32_t kMiddleImageId = 51712;
    static constexpr int32_t kFirstNavigationBackId = 51720; // + i, i = 0..2
    static constexpr int32_t kMoveButtonId = 51726;
    static constexpr int32_t kZoomButtonId = 51727;
    static constexpr int32_t kRotateButtonId = 51728;
    static constexpr int32_t kDividerId = 51740;
    static constexpr int32_t kPanelLabelId = 51751;
    static constexpr int32_t kFirstFeaturePanelId = 51770; // + i, i = 0..1; also the label's text id
    static constexpr int32_t kStencilButtonId = 51773;
    static constexpr int32_t kTracingButtonId = 51774;
    static constexpr int32_t kTracingMenuId = 51790;
    // How far a feature button rises while the pointer is over it.
    static constexpr int32_t kFeatureRise = 10;

    CTZ3Toolbox();
    ~CTZ3Toolbox() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // Keeps the pane's centre at the same fraction of the window width, right of the tool picker.
    [[nodiscard]] int32_t OnLayout(gCPoint oldSize, int32_t flush) override;

    // The button of the navigation tool (none for another tool) shows pressed, the others released.
    // With redraw the press eases in and the root is flushed.
    void HighlightNavigationTool(int32_t toolId, int32_t redraw);
    [[nodiscard]] int32_t OnButtonClicked(CTZ2Control* control);
    // Opens the tracing menu at the centre of the widget.
    [[nodiscard]] int32_t OpenTracingMenu(CWidget* widget);
    // 0 for a menu closed without a choice, 2 for any item of the tracing menu or another menu, or
    // the failing code of an item's command.
    [[nodiscard]] int32_t OnTracingMenuItem(gCCmdTarget* menu, int64_t item);
    [[nodiscard]] int32_t BuildBackground();

    // The navigation button of a tool id (0: none).
    static int32_t NavigationButtonOf(int32_t toolId);

    static int32_t OnToolboxTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local);
    // A feature button rises while the pointer is over its panel (label, button or the space the
    // button rose from) and eases back when it leaves, so it never rises out from under the pointer.
    static int32_t OnFeatureButtonHeartbeat(int64_t user, CWidget* button);
    // A press on a feature button or on its panel (the strip the risen button left under the
    // pointer) is a click on the button when released inside the panel.
    static int32_t OnFeaturePanelPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);

    gCArray<CTZ2Control*> controls; // owned: navigation buttons, then feature buttons

private:
    // A CTZ2Button bound to widget (its own id) and kept; false when it cannot be bound.
    bool BindButton(CWidget* widget);
    // Asks the document target a yes-or-no query that answers through an int.
    int32_t AskFlag(uint32_t message);
    bool HasTracingImage();
    // The root's x becomes both resting x values, so that collapsing moves the pane vertically only.
    void KeepX();
};
