#include "app/ui/panes/gPaneTabDrag.h"

#include "app/ui/panes/gWhileButtonHeld.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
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

gCPoint Cursor()
{
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    return p;
}

} // namespace

int32_t gDragPaneByTab(CWidget* root, CWidget* tab, CBackdrop* backdrop, const std::function<void(gCPoint)>& moveTo)
{
    if (!root) return kResultSuccess;
    auto* shadow = dynamic_cast<CWidgetEffectShadow*>(root->GetEffectUnder(0));
    gCCursorGuard hideCursors;
    root->BringToFront(0);
    if (shadow) {
        (void)shadow->SetRadius(kDragShadowRadius, 0);
        (void)shadow->SetOffset(kDragShadowOffset, 1);
    }
    gCPoint last = Cursor();
    (void)gWhileButtonHeld({.backdrop = backdrop, .capture = tab}, [&] {
        const gCPoint c = Cursor();
        if (c == last) return true;
        gCPoint p = root->GetPosition();
        p.x += c.x - last.x;
        p.y += c.y - last.y;
        last = c;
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
