/*
 * Drags a floating pane by following the held pointer, with its shadow widened and pushed out for
 * the drag and set back afterwards.
 */
#include "app/ui/panes/gPaneTabDrag.h"

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gResult.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"

namespace {

// The shadow of a pane in the air and at rest.
constexpr float kDragShadowRadius = 8.0f;
constexpr gCPoint kDragShadowOffset{5, 5};
constexpr float kRestShadowRadius = 5.0f;
constexpr gCPoint kRestShadowOffset{3, 3};

} // namespace

int32_t gDragPaneByTab(CWidget* root, CWidget* tab, CBackdrop* backdrop, const gCPoint* local,
                       const std::function<void(gCPoint)>& moveTo)
{
    if (!root) return kResultSuccess;
    // The shadow is the root's effect under index 0; without one the pane still moves, only the
    // shadow steps are skipped.
    auto* shadow = dynamic_cast<CWidgetEffectShadow*>(root->GetEffectUnder(0));
    gCCursorGuard hideCursors;
    root->BringToFront(0);
    if (shadow) {
        (void)shadow->SetRadius(kDragShadowRadius, 0);
        (void)shadow->SetOffset(kDragShadowOffset, 1);
    }
    (void)gFollowHeldPointer({.backdrop = backdrop, .capture = tab}, gPressOnScreen(tab, local),
                             [&](gCPoint c, gCPoint last) {
                                 // Each step adds the pointer's move to where the root is now, so
                                 // a position that moveTo clamped is where the next step starts:
                                 // root at (100, 50) and a move of (3, -2) propose (103, 48).
                                 gCPoint p = root->GetPosition();
                                 p.x += c.x - last.x;
                                 p.y += c.y - last.y;
                                 if (moveTo) moveTo(p);
                                 return true;
                             });
    root->Invalidate(0);
    if (shadow) {
        (void)shadow->SetRadius(kRestShadowRadius, 0);
        (void)root->PrepareEffect(shadow, 0);
        (void)shadow->SetOffset(kRestShadowOffset, 1);
    }
    return kResultSuccess;
}
