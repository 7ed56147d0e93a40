// CTZ3FrisketPicker: a press on an item cell puts its stencil on the canvas, by a click or a drag.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include "app/ui/panes/CTZ2PanelHost.h"
#include "framework/widgets/core/CBackdrop.h"
#include "app/ui/panes/CTZ2Control.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gTextIds.h"

namespace {

// The stencil for an item at a place (-1: the stencil manager chooses, -2: under the pointer).
CWidget* MakeStencil(CTZ2PanelHost& host, const gCFRef& item, bool builtin, int32_t mode, int32_t place)
{
    return builtin ? host.AddStencil(place, place) : host.AddStencilFromFile(&item, mode, place, place);
}

// Hands the press over to the stencil as if the button had gone down on it: its own left-button
// handler (the stencil manager's drag) runs until the button is released.
void PressStencil(CWidget* stencil, gCPoint local)
{
    CWidget* handledBy = nullptr;
    if (auto proc = reinterpret_cast<CWidgetPointProc>(stencil->GetHandler(kLButtonDownHandler)))
        (void)proc(stencil->handlers[kLButtonDownHandler].user, stencil, &handledBy, &local);
    else
        (void)stencil->OnLButtonDown(&handledBy, &local);
}

} // namespace

int32_t CTZ3FrisketPicker::StencilModeForItems() const
{
    if (currentCollection < 0 || currentCollection >= folders.Count()) return 0;
    const gCFolderRef* folder = folders.GetAt(currentCollection);
    return folder && folder->GetName().View() == Text(kTextDefaultCollection).View() ? 1 : 0;
}

int32_t CTZ3FrisketPicker::OnItemPress(CTZ2Control* control, const gCPoint* press)
{
    CWidget* cell = control ? control->GetWidget() : nullptr;
    if (!cell) return 0;
    const int64_t index = cell->GetUserValue(0);
    if (index < 0 || index >= items.Count() || !items.GetAt(int32_t(index))) return 0;
    CTZ2PanelHost* host = PanelHost();
    CBackdrop* window = GetBackdrop();
    if (!host || !window) return 0;

    // A copy: the cells may be rebuilt while the press runs.
    const gCFRef item(*items.GetAt(int32_t(index)));
    const bool builtin = item.FullPath().View() == Text(kTextBuiltinRuler).View();
    const int32_t mode = StencilModeForItems();

    // From where the button went down: a press whose moves (or release) came before it was handled
    // is a drag as soon as they pass the threshold, and a click only when the button came up within
    // it.
    const gCPoint start = gPressOnScreen(cell, press);
    bool dragging = false;
    const CHeldLoop loop{.backdrop = window, .capture = cell, .sharedCapture = true};
    (void)gFollowHeldPointer(loop, start, [&](gCPoint now, gCPoint) {
        if (!IsDragMove(start, now)) return true;
        dragging = true;
        (void)host->HideOrRestorePanes(0, 0, 1);
        host->SetPlacingNewStencil(1);
        CWidget* stencil = MakeStencil(*host, item, builtin, mode, -2);
        if (!stencil) return false;
        // The stencil came centred under the pointer as it was when it was placed: its own drag takes
        // it from there to where the button comes up, however much of the way is still to come (or
        // queued), and however far the pointer went on while the stencil was made.
        PressStencil(stencil, gCPoint{stencil->GetWidth() / 2, stencil->GetHeight() / 2});
        return false;
    });
    if (dragging) {
        host->SetPlacingNewStencil(0);
        (void)host->HideOrRestorePanes(1, 1, 1);
    } else {
        (void)MakeStencil(*host, item, builtin, mode, -1);
    }
    (void)RememberStencil(&item);
    return 0;
}
