#pragma once
// What the layer panels' modal panes share about the controls they own and the way they close.
#include <cstdint>

#include "framework/core/gCArray.h"

class CTZ2Control;
class CTZ2Pane;
class CWidget;

// Deletes every control of the list (the pane owns them).
void gDeletePaneControls(gCArray<CTZ2Control*>& controls);
// The control bound with that id, or null.
CTZ2Control* gFindPaneControl(const gCArray<CTZ2Control*>& controls, int32_t id);
// The root's key handler of a modal pane: Enter and Escape hide the pane with its fade.
int32_t gHideOnEnterOrEscape(CTZ2Pane* pane, CWidget* root, CWidget** handledBy, int32_t key);
