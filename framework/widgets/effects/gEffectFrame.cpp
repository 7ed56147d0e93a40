/*
 * Fits an effect's rect to its owner's local rectangle, optionally after deleting an image shaped
 * for an earlier size, and asks the owner to prepare the effect again.
 */
#include "framework/widgets/effects/gEffectFrame.h"

#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

int32_t gPrepareEffectFrame(CWidgetEffectBase* effect)
{
    const CWidget* owner = effect->owner;
    if (!owner) return 0;
    const int32_t w = owner->GetWidth();
    const int32_t h = owner->GetHeight();
    // An owner of zero or negative width or height leaves the rect as it was, e.g. a 0 x 40 owner
    // keeps the earlier frame.
    if (w <= 0 || h <= 0) return 0;
    effect->rect = gCRect{0, 0, w, h};
    return 0;
}

int32_t gPrepareShapedEffectFrame(CWidgetEffectBase* effect, CImage*& shaped)
{
    delete shaped;
    shaped = nullptr;
    return gPrepareEffectFrame(effect);
}

int32_t gReprepareEffect(CWidgetEffectBase* effect, int32_t update)
{
    return effect->owner ? effect->owner->PrepareEffect(effect, update) : 0;
}
