#include "app/ui/layers/CLayerThumbnailView.h"

#include "framework/widgets/classes/CImWidget.h"

CImageBase* CLayerThumbnailView::GetImage() { return widget ? widget->GetImage() : nullptr; }

// The layer draws into the image behind the widget's back: the widget only needs repainting.
void CLayerThumbnailView::InvalidateChildRect(const gCRect* rect, int32_t flag)
{
    if (widget) widget->InvalidateRect(rect, 0);
    (void)flag;
}
