#include "framework/widgets/classes/CTransitionWidget.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage16.h"
#include "framework/widgets/core/CBackdrop.h"

CTransitionWidget::CTransitionWidget() { SetTypeCode(kTransitionWidgetTypeCode); }

CTransitionWidget::~CTransitionWidget()
{
    delete sourceOne;
    delete sourceTwo;
    delete noiseField;
}

int32_t CTransitionWidget::RebuildImage()
{
    // The procedures write only parts of the frame (the dissolve never its 1-px border, the one-source
    // cross-fade only the snapshot's rect); the rest must let the backdrop show through, not the
    // image widget's solid colour.
    if (image) image->Clear();
    return kResultSuccess;
}

int32_t CTransitionWidget::CaptureWidget(CWidget* widget, int32_t second)
{
    CImage*& slot = second ? sourceTwo : sourceOne;
    gCPoint& offset = second ? offsetTwo : offsetOne;
    if (!widget) {
        delete slot;
        slot = nullptr;
        return kResultSuccess;
    }
    gCPoint widgetAtRoot{0, 0}, selfAtRoot{0, 0};
    widget->LocalToRootPoint(widgetAtRoot);
    LocalToRootPoint(selfAtRoot);
    // Detached, the widget's show and hide below reach no parent and repaint nothing on screen.
    CWidget* oldParent = widget->parent;
    (void)widget->SetParent(nullptr);

    const gCRect extent = widget->extentRect;
    delete slot;
    slot = new CImage(extent.right - extent.left, extent.bottom - extent.top);
    if (!slot || !slot->allocated) {
        delete slot;
        slot = nullptr;
        (void)widget->SetParent(oldParent);
        return kResultNoMemory;
    }
    const gCPoint frameCorner = widget->frameRect.TopLeft();
    offset = {extent.left - frameCorner.x + widgetAtRoot.x - selfAtRoot.x,
              extent.top - frameCorner.y + widgetAtRoot.y - selfAtRoot.y};

    const int32_t wasShown = widget->IsShown();
    widget->SetShown(1, 1);
    slot->origin = {-extent.left, -extent.top};
    int32_t rc = kResultSuccess;
    {
        // The alpha-union procedures give the snapshot true transparency instead of a blend onto black.
        gCBlendProcGuard guard;
        rc = RenderWidgetInto(&extent, widget, slot);
    }
    slot->origin = {0, 0};
    if (!wasShown) widget->SetShown(0, 0);
    (void)widget->SetParent(oldParent);
    progress = -1.0f;
    return rc;
}

int32_t CTransitionWidget::SetProgress(float value, int32_t update)
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (!image) {
        CImage* made = new CImage(w, h);
        if (!made || !made->allocated) {
            delete made;
            return kResultNoMemory;
        }
        image = made;
    } else if (image->width != w || image->height != h) {
        if (int32_t rc = image->SetSize(w, h)) return rc;
    }
    if ((sourceOne || sourceTwo) && procedure) {
        if (int32_t rc = procedure(context, this, value)) return rc;
    }
    if (update) Flush();
    progress = value;
    return kResultSuccess;
}

void CTransitionWidget::InvalidateDrawn(const gCRect& rect)
{
    gCRect area = rect;
    if (!gRectIsEmpty(drawnRect)) {
        if (gRectIsEmpty(rect)) area = drawnRect;
        else (void)rect.Union(&area, drawnRect);
    }
    InvalidateChildRect(&area, 0);
    drawnRect = rect;
}
