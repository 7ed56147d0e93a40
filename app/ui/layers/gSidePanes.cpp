/*
 * Side-pane mechanics shared by the tool controls and the toolbox: a tab press that may become a
 * one-axis drag of the pane's root within limits, the root's picture readied for a redraw, the
 * base-pane settings, and the deletion of owned controls. The drag works in screen coordinates.
 * Each tick it moves the root by the pointer's change since the last tick it moved, so the root's
 * starting position is never needed.
 */
#include "app/ui/layers/gSidePanes.h"

#include <algorithm>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// The pointer must move farther than this along the axis before the pane follows it.
constexpr int32_t kDragThreshold = 4;

int32_t Along(const gCPoint& p, ePaneDragAxis axis) { return axis == ePaneDragAxis::kVertical ? p.y : p.x; }

} // namespace

bool gTrackPaneTabDrag(CTZ2Pane* pane, CWidget* tab, ePaneDragAxis axis, const CPaneDragLimits& limits,
                       const gCPoint* local)
{
    (void)pane->PressNudge();
    const gCPoint press = gPressOnScreen(tab, local);
    const int32_t start = Along(press, axis);
    int32_t last = start;
    bool dragging = false;
    CWidget* root = pane->root;
    if (!root) return false;
    const CHeldLoop loop{.backdrop = pane->GetBackdrop(), .capture = tab, .stopOnTickFailure = true};
    (void)gFollowHeldPointer(loop, press, [&](gCPoint cursor, gCPoint) {
        const int32_t now = Along(cursor, axis);
        // Until the pointer leaves the band of start ±4 the press stays a click; with start 100
        // the drag begins at 95 or 105.
        if (!dragging && (now < start - kDragThreshold || now > start + kDragThreshold)) dragging = true;
        if (!dragging || now == last) return true;
        // Only the change since the last tick is applied, and clamped positions are not
        // remembered. With low 0, a root at 2 and d of -5, the root stops at 0, and a following +5
        // takes it to 5, not back to 2.
        const int32_t d = now - last;
        last = now;
        const gCPoint at = root->GetPosition();
        int32_t v = Along(at, axis) + d;
        if (d < 0) {
            v = std::max(v, limits.low);
        } else {
            v = std::min(v, limits.high);
            // When high is below low, low wins; with low 50, high 40 and v 45, min gives 40 and
            // then max gives 50.
            if (limits.growing == ePaneDragClamp::kUpperThenLower) v = std::max(v, limits.low);
        }
        if (axis == ePaneDragAxis::kVertical) (void)root->SetY(v, 1);
        else (void)root->SetX(v, 1);
        return true;
    });
    return dragging;
}

CImageBase* gClearedRootImage(CWidget* root, CImWidget** target, int32_t* code)
{
    auto* widget = dynamic_cast<CImWidget*>(root);
    *target = widget;
    *code = kResultResourceNotFound;
    if (!widget) return nullptr;
    *code = kResultCreateFailed;
    // Prepare is tried only when the widget has no picture yet, and its failure leaves code at
    // kResultCreateFailed.
    if (!widget->GetImage() && (widget->Prepare() != kResultSuccess || !widget->GetImage())) return nullptr;
    (void)widget->DecompressImage();
    CImageBase* image = widget->GetImage();
    if (!image->pixels) return nullptr;
    image->Clear();
    *code = kResultSuccess;
    return image;
}

void gSetUpSidePane(CTZ2Pane* pane, int32_t resourceId, int32_t tabId, const float expanded[2],
                    const float collapsed[2], gCArray<CTZ2Control*>* controls)
{
    pane->resourceId = resourceId;
    pane->tabId = tabId;
    pane->widgetKind = kPaneImWidget;
    pane->modal = 0;
    pane->expandedX = expanded[0];
    pane->expandedY = expanded[1];
    pane->collapsedX = collapsed[0];
    pane->collapsedY = collapsed[1];
    controls->SetGrowBy(-1);
}

void gDeleteControls(gCArray<CTZ2Control*>* controls)
{
    for (CTZ2Control* control : *controls) delete control;
    controls->Release();
}
