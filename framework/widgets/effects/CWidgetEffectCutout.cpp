#include "framework/widgets/effects/CWidgetEffectCutout.h"

#include "framework/imaging/CRLE.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectFrame.h"

CWidgetEffectCutout::~CWidgetEffectCutout()
{
    delete cutoutMask;
    delete shapeMask;
}

int32_t CWidgetEffectCutout::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    return 0;
}

int32_t CWidgetEffectCutout::PrepareFromImage(CImageBase* image)
{
    return Prepare();
}

int32_t CWidgetEffectCutout::Prepare()
{
    return gPrepareEffectFrame(this);
}

int32_t CWidgetEffectCutout::SetColour(uint32_t value, int32_t update)
{
    colour = gKeepAlpha(colour, value);
    if (owner) owner->Invalidate(update);
    return 0;
}

int32_t CWidgetEffectCutout::SetRadius(float value, int32_t update)
{
    radius = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectCutout::SetOffset(const gCPoint& value, int32_t update)
{
    offset = value;
    if (owner) owner->Invalidate(update);
    return 0;
}
