/*
 * Maps between navigation button ids and tool ids by linear search of the pane's own table, and
 * sets the pressed state that follows from the chosen tool across all of a pane's controls.
 */
#include "app/ui/layers/gNavigationHighlight.h"

#include "app/ui/panes/CTZ2Control.h"
#include "framework/widgets/core/CWidget.h"

int32_t gNavigationToolOf(std::span<const CNavigationButton> buttons, int32_t buttonId)
{
    for (const CNavigationButton& b : buttons)
        if (b.buttonId == buttonId) return b.toolId;
    return 0;
}

int32_t gNavigationButtonOf(std::span<const CNavigationButton> buttons, int32_t toolId)
{
    for (const CNavigationButton& b : buttons)
        if (b.toolId == toolId) return b.buttonId;
    return 0;
}

void gHighlightNavigationTool(const gCArray<CTZ2Control*>& controls, std::span<const CNavigationButton> buttons,
                              int32_t toolId, int32_t redraw, eNavigationClear clear, CWidget* root)
{
    for (CTZ2Control* control : controls) {
        const int32_t tool = gNavigationToolOf(buttons, control->GetControlId());
        // A tool of 0 marks a control that is not a navigation button, so it is never pressed,
        // even when toolId is 0, and it is cleared only under kEveryControl.
        if (tool != 0 && tool == toolId) (void)control->AnimatePress(1, redraw ? 0 : 1, 0);
        else if (tool != 0 || clear == eNavigationClear::kEveryControl) (void)control->ClearPress();
    }
    if (redraw && root) root->Flush();
}
