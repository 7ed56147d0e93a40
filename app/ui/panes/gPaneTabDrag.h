#pragma once
// Moving a floating pane by its tab: the pane comes to the front, its shadow lifts, and it follows
// the pointer while the primary button is held.
#include <cstdint>
#include <functional>

#include "framework/core/gCPoint.h"

class CBackdrop;
class CWidget;

// Drags root while the primary button is held, with the pointer captured for tab (when a backdrop is
// given), from where the press went down on the tab (local, in the tab; null: the pointer now) to
// where the button came up. moveTo receives each position the pointer proposes and places the root
// (clamped as the pane wants). Always kResultSuccess.
[[nodiscard]] int32_t gDragPaneByTab(CWidget* root, CWidget* tab, CBackdrop* backdrop, const gCPoint* local,
                                     const std::function<void(gCPoint proposed)>& moveTo);
