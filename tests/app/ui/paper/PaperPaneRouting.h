#pragma once
// The pointer reaches a widget only through parents that are shown, active and take the event: a
// control bound to a widget behind a container without the press or heartbeat bit never hears of a
// click or a hover. The widgets of a pane's controls that the events cannot reach, as ids.
#include <cstdint>
#include <vector>

#include "app/ui/paper/CTZ2PaperPane.h"
#include "app/ui/panes/CTZ2Control.h"
#include "framework/widgets/core/CWidget.h"

namespace papertest {

inline bool Reaches(const CWidget* w, const CWidget* top, uint32_t bits)
{
    for (; w; w = w->parent) {
        if (!w->IsShown() || !w->IsActive() || (w->GetEventMask() & bits) != bits) return false;
        if (w == top) return true;
    }
    return false;
}

// Every shown and enabled control of the pane, and the buttons of the listed cells.
inline std::vector<int32_t> UnreachableControls(CTZ2PaperPane& pane, uint32_t bits)
{
    std::vector<int32_t> missed;
    for (int32_t i = 0; i < pane.controls.Count(); ++i) {
        const CTZ2Control* control = pane.controls[i];
        const CWidget* w = control ? control->GetWidget() : nullptr;
        if (w && w->IsShown() && control->IsEnabled() && !Reaches(w, pane.root, bits)) missed.push_back(w->GetID());
    }
    for (int32_t i = 0; i < pane.paperCells.Count() && i < pane.paperList.Count(); ++i) {
        CWidget* button = pane.paperCells[i] ? pane.paperCells[i]->FindById(CTZ2PaperPane::kCellButtonId) : nullptr;
        if (button && !Reaches(button, pane.root, bits | eRButtonEvent)) missed.push_back(button->GetID());
    }
    return missed;
}

} // namespace papertest
