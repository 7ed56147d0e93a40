#pragma once
// The navigation tools' buttons (move, zoom, rotate) that the toolbox and the layer transform panel
// both show: the chosen tool's button held pressed, the presses of the others cleared. Each pane
// passes its own mapping of button ids to tools.
#include <cstdint>
#include <span>

#include "framework/core/gCArray.h"

class CTZ2Control;
class CWidget;

// A navigation button and the tool it chooses.
struct CNavigationButton {
    int32_t buttonId = 0;
    int32_t toolId = 0;
};

// Whose press goes when a tool is chosen.
enum class eNavigationClear {
    kEveryControl,   // every control but the chosen tool's button
    kNavigationOnly, // only the other navigation buttons; the pane's other buttons keep their state
};

// The tool of a navigation button, or 0.
int32_t gNavigationToolOf(std::span<const CNavigationButton> buttons, int32_t buttonId);
// The button of a navigation tool, or 0.
int32_t gNavigationButtonOf(std::span<const CNavigationButton> buttons, int32_t toolId);
// Presses the button of toolId (animated when redraw is set, at once otherwise), clears the presses
// that clear names, and flushes root when redraw is set.
void gHighlightNavigationTool(const gCArray<CTZ2Control*>& controls, std::span<const CNavigationButton> buttons,
                              int32_t toolId, int32_t redraw, eNavigationClear clear, CWidget* root);
