#include <algorithm>
#include <cstdint>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CCanvasGuards.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/EventQueue.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"

namespace {

constexpr int32_t kMinimumSide = 30;
// A panel whose id is 7000 steps aside by its inner part 7001, with this margin around it.
constexpr int32_t kFramedPanelId = 7000;
constexpr int32_t kFramedPanelInnerId = 7001;
constexpr int32_t kFramedPanelMargin = 10;
// The value the pointer query keeps when no stencil lies under the pointer.
constexpr int32_t kNoStencilShape = -100;

gCPoint HalfSize(const CWidget* w) { return {w->GetWidth() / 2, w->GetHeight() / 2}; }

} // namespace

int32_t CEKXBackdrop::OnHeartbeat()
{
    CWidget* under = GetActiveRolloverWidget();
    int32_t shape = kNoStencilShape;
    (void)stencilManager.OnMessage(kMsgQueryCursor, under, gMessageValue(&shape), 0);
    // A stencil part that offers a drag shows that drag's own pointer.
    const int32_t stencilPointer = shape == kNoStencilShape ? 0 : CFrisketWidget::PointerForCursorAnswer(shape);
    if (stencilPointer != 0) {
        if (stencilPointer != shownStencilPointer) {
            cursorManager.UpdateCursor(nullptr, nullptr, 0); // the manager forgets the pointer it showed
            (void)SelectCursorById(stencilPointer);
            if (CAppBase* app = CAppBase::Get()) app->ShowWidgetCursor();
            shownStencilPointer = stencilPointer;
        } else if (CAppBase* app = CAppBase::Get()) {
            app->UpdateWidgetCursor();
        }
        if (footprintState != eFootprintState::kOff) (void)StepFootprintAnimation();
        return kResultSuccess;
    }
    shownStencilPointer = 0;
    // A stencil that leaves the choice to the tool gets the canvas's pointer.
    if (shape == 0) under = canvasView;
    CCursorView* view = nullptr;
    if (under && under == canvasView) {
        auto* backbone = dynamic_cast<CEKXBackbone*>(gGetBackboneTarget());
        if (CCanvas* canvas = backbone ? backbone->GetCanvas() : nullptr) view = canvas->GetView();
    }
    cursorManager.UpdateCursor(view, nullptr, 1);
    if (footprintState != eFootprintState::kOff) (void)StepFootprintAnimation();
    return kResultSuccess;
}

int32_t CEKXBackdrop::SetSize(int32_t width, int32_t height, int32_t flush)
{
    gCPoint oldSize{GetWidth(), GetHeight()};
    // The painting point at the view's centre stays there.
    CWidget* viewFrame = canvasView ? canvasView->parent : nullptr;
    gCPoint centreToOffset{0, 0};
    if (viewFrame) {
        gCPoint offset{0, 0};
        (void)QueryBackbone(kMsgCanvasPlacement, this, gMessageValue(&offset));
        centreToOffset = HalfSize(viewFrame) - offset;
    }
    if (const int32_t r = CBackdrop::SetSize(std::max(width, kMinimumSide), std::max(height, kMinimumSide), 0)) return r;

    // A mask that cannot be made leaves the old one in place rather than one without pixels.
    CImage8* mask = new CImage8(GetWidth(), GetHeight());
    if (!mask || !mask->pixels) {
        delete mask;
        return kResultNoMemory;
    }
    delete stencilMask;
    stencilMask = mask;

    if (viewFrame) {
        gCPoint offset = HalfSize(viewFrame) - centreToOffset;
        (void)SendToBackbone(kMsgCanvasPlacement, this, gMessageValue(&offset));
    }
    // The stencils follow the canvas to its new place and into the new, empty stroke mask.
    (void)stencilManager.OnMessage(kMsgViewChange, this, 0, kMessageCommand);
    (void)stencilManager.OnMessage(kMsgViewChange, this, 1, kMessageCommand);
    for (int32_t i = 0; i < allPanes.Count(); ++i) {
        if (CTZ2Pane* pane = allPanes.GetAt(i)) (void)pane->OnMessage(kMsgPaneLayout, this, gMessageValue(&oldSize), 1);
    }
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CEKXBackdrop::UpdateAutoHideRects()
{
    if (!canvasView) return kResultSuccess;
    autoHideRects.Release();
    const gCRect view = canvasView->frameRect;
    for (int32_t i = 0; i < autoHideWidgets.Count(); ++i) {
        const CWidget* w = autoHideWidgets.GetAt(i);
        gCRect r{0, 0, 0, 0};
        if (w) {
            r = w->frameRect;
            if (w->GetID() == kFramedPanelId) {
                if (CWidget* inner = const_cast<CWidget*>(w)->FindById(kFramedPanelInnerId)) {
                    const gCPoint at = w->GetPosition();
                    r = {inner->frameRect.left + at.x - kFramedPanelMargin, inner->frameRect.top + at.y - kFramedPanelMargin,
                         inner->frameRect.right + at.x + kFramedPanelMargin,
                         inner->frameRect.bottom + at.y + kFramedPanelMargin};
                }
            }
        }
        // A widget beside the view keeps an inverted rectangle, which holds no point.
        r = {std::max(r.left, view.left), std::max(r.top, view.top), std::min(r.right, view.right),
             std::min(r.bottom, view.bottom)};
        canvasView->ParentToLocalRect(r);
        (void)autoHideRects.Add(r);
    }
    return kResultSuccess;
}

int32_t CEKXBackdrop::DispatchLButtonDown(CWidget** handledBy, const gCPoint* point)
{
    CAppBase* app = CAppBase::Get();
    gCTablet* tablet = app ? app->GetTabletInput() : nullptr;
    if (!tablet || !tablet->ink) return CBackdrop::DispatchLButtonDown(handledBy, point);
    // The ink path delivers strokes on the canvas itself.
    if (captureStack.Count() == 0 && canvasView && GetRolloverWidget() == canvasView) {
        if (handledBy) *handledBy = canvasView;
        return kResultSuccess;
    }
    const int32_t r = CBackdrop::DispatchLButtonDown(handledBy, point);
    // A press on a pane must not also start a stroke through the ink's pen-down notice.
    platform::Event notice;
    (void)platform::EventQueue::Get().Peek(platform::EventFilter::Message(platform::kMsgPenButton), &notice, true);
    return r;
}

int32_t CEKXBackdrop::SuppressPenGestures()
{
    if (gStrokeNesting != 0) return 1;
    const CWidget* under = GetRolloverWidget();
    return under && under->GetID() == kCanvasViewId ? 1 : 0;
}
