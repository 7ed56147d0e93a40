#include "framework/widgets/effects/CWidgetEffectTexture.h"

#include "framework/widgets/effects/gEffectFrame.h"

CWidgetEffectTexture::~CWidgetEffectTexture()
{
    delete shapedImage;
}

int32_t CWidgetEffectTexture::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    return 0;
}

int32_t CWidgetEffectTexture::PrepareFromImage(CImageBase* image)
{
    return Prepare();
}

int32_t CWidgetEffectTexture::Prepare()
{
    return gPrepareShapedEffectFrame(this, shapedImage);
}
