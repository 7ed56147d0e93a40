/*
 * Keeps an effect's opacity and hidden region in step with repaints of its owner.
 */
#include "framework/widgets/effects/CWidgetEffectBase.h"

#include "framework/widgets/core/CWidget.h"

int32_t CWidgetEffectBase::SetOpacity(int32_t value, int32_t update)
{
    opacity = value;
    if (owner) owner->Invalidate(update);
    return 0;
}

void CWidgetEffectBase::Invalidate(int32_t update)
{
    hiddenRegion.Empty();
    if (owner) owner->Invalidate(update);
}

int32_t CWidgetEffectBase::InvalidateRect(const gCRect& area, int32_t update)
{
    // A hidden region that fails to grow returns its code before any repaint; otherwise only the
    // part of area inside the owner's shifted extent repaints.
    if (int32_t rc = hiddenRegion.AddRect(area)) return rc;
    if (!owner) return 0;
    const gCRect inOwner = (owner->extentRect - owner->frameRect.TopLeft()) & area;
    if (!gRectIsEmpty(inOwner)) owner->InvalidateRect(&inOwner, 0);
    if (update) owner->Flush();
    return 0;
}
