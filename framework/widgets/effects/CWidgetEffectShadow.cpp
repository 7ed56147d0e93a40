#include "framework/widgets/effects/CWidgetEffectShadow.h"

#include "framework/imaging/CRLE.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectFrame.h"

CWidgetEffectShadow::CWidgetEffectShadow()
{
    opacity = 200;
    linkedIds.SetGrowBy(-1);
}

CWidgetEffectShadow::~CWidgetEffectShadow()
{
    delete mask;
    delete linkedMask;
}

int32_t CWidgetEffectShadow::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    return 0;
}

int32_t CWidgetEffectShadow::PrepareFromImage(CImageBase* image)
{
    return Prepare();
}

int32_t CWidgetEffectShadow::Prepare()
{
    return gPrepareEffectFrame(this);
}

int32_t CWidgetEffectShadow::SetColour(uint32_t value, int32_t update)
{
    colour = gKeepAlpha(colour, value);
    if (owner) owner->Invalidate(update);
    return 0;
}

int32_t CWidgetEffectShadow::SetRadius(float value, int32_t update)
{
    radius = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectShadow::SetClipToWidget(int32_t value, int32_t update)
{
    clipToWidget = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectShadow::SetKeepOutside(int32_t value, int32_t update)
{
    keepOutside = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectShadow::SetOffset(const gCPoint& value, int32_t update)
{
    const gCPoint change = value - offset;
    rect = rect + change;
    offset = value;
    if (owner) owner->Invalidate(update);
    return 0;
}

CWidgetEffectGlow::CWidgetEffectGlow()
{
    radius = 10.0f;
    colour = 0xFFFFFF00u;
    offset = gCPoint{0, 0};
    opacity = 100;
}

CWidgetEffectGlow::~CWidgetEffectGlow() = default;

int32_t CWidgetEffectGlow::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    return 0;
}
