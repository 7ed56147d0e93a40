#include "framework/widgets/effects/CWidgetEffectBorder.h"

#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectFrame.h"

CWidgetEffectBorder::~CWidgetEffectBorder() = default;

int32_t CWidgetEffectBorder::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    return 0;
}

int32_t CWidgetEffectBorder::PrepareFromImage(CImageBase* image)
{
    return Prepare();
}

int32_t CWidgetEffectBorder::Prepare()
{
    return gPrepareEffectFrame(this);
}

int32_t CWidgetEffectBorder::SetWidth(float value, int32_t update)
{
    width = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectBorder::SetEdgePattern(uint32_t edges, uint32_t pattern, int32_t update)
{
    if (edges & kBorderTop) topPattern = pattern;
    if (edges & kBorderBottom) bottomPattern = pattern;
    if (edges & kBorderLeft) leftPattern = pattern;
    if (edges & kBorderRight) rightPattern = pattern;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectBorder::SetEdgeColour(uint32_t edges, uint32_t value, int32_t update)
{
    if (edges & kBorderTop) topColour = value;
    if (edges & kBorderBottom) bottomColour = value;
    if (edges & kBorderLeft) leftColour = value;
    if (edges & kBorderRight) rightColour = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectBorder::SetLightColour(uint32_t value, int32_t update)
{
    return SetEdgeColour(kBorderTop | kBorderLeft, value, update);
}

int32_t CWidgetEffectBorder::SetDarkColour(uint32_t value, int32_t update)
{
    return SetEdgeColour(kBorderBottom | kBorderRight, value, update);
}
