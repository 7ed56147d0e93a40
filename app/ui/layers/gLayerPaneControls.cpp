/*
 * Helpers that the layer panels' modal panes use for the controls they own: deleting them, finding
 * one by its bound id by linear search, and a root key handler that hides the pane on Enter or
 * Escape.
 */
#include "app/ui/layers/gLayerPaneControls.h"

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
} // namespace

void gDeletePaneControls(gCArray<CTZ2Control*>& controls)
{
    // Null entries are deleted harmlessly, but the array is not emptied, so its entries must not
    // be used afterwards.
    for (int32_t i = 0; i < controls.Count(); ++i) delete controls[i];
}

CTZ2Control* gFindPaneControl(const gCArray<CTZ2Control*>& controls, int32_t id)
{
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (controls[i] && controls[i]->GetControlId() == id) return controls[i];
    return nullptr;
}

int32_t gHideOnEnterOrEscape(CTZ2Pane* pane, CWidget* root, CWidget** handledBy, int32_t key)
{
    // Other keys leave handledBy as it was.
    if (key != kKeyEnter && key != kKeyEscape) return 0;
    if (handledBy) *handledBy = root;
    (void)pane->Hide(1, 1, 0);
    return 0;
}
