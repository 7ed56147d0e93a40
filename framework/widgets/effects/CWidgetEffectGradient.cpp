#include "framework/widgets/effects/CWidgetEffectGradient.h"

#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectFrame.h"

CWidgetEffectGradient::~CWidgetEffectGradient()
{
    delete shapedImage;
}

int32_t CWidgetEffectGradient::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    return 0;
}

int32_t CWidgetEffectGradient::PrepareFromImage(CImageBase* image)
{
    return Prepare();
}

int32_t CWidgetEffectGradient::Prepare()
{
    return gPrepareShapedEffectFrame(this, shapedImage);
}

int32_t CWidgetEffectGradient::SetAngle(float value, int32_t update)
{
    angle = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetType(int32_t value, int32_t update)
{
    type = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetCentreX(float value, int32_t update)
{
    centreX = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetCentreY(float value, int32_t update)
{
    centreY = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectGradient::SetBlend(int32_t value, int32_t update)
{
    blend = value;
    return gReprepareEffect(this, update);
}
