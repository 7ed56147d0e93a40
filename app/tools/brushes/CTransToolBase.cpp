/*
 * Navigation tools that share one transform target value. ResetToDefaults and SetProperty write
 * it, and GetProperty reads it back as a float.
 */
#include "app/tools/brushes/CTransToolBase.h"

#include <cmath>

CTransToolBase::CTransToolBase(int32_t toolId)
{
    mToolId = toolId;
}

void CTransToolBase::ResetToDefaults()
{
    gTransformTarget = kTransformTargetNone;
    CToolBase::ResetToDefaults();
}

int32_t CTransToolBase::SetProperty(uint32_t textId, float value)
{
    if (textId != kPropertyTransformTarget) return 0;
    // The value comes from a message: out-of-range values saturate and NaN becomes 0.
    const float rounded = std::nearbyint(value);
    // Only NaN compares unequal to itself. Example: 3e9 saturates to INT32_MAX.
    if (!(rounded == rounded)) gTransformTarget = 0;
    else if (rounded <= -2147483648.0f) gTransformTarget = INT32_MIN;
    else if (rounded >= 2147483648.0f) gTransformTarget = INT32_MAX;
    else gTransformTarget = int32_t(rounded);
    return 0;
}

float CTransToolBase::GetProperty(uint32_t textId) const
{
    return textId == kPropertyTransformTarget ? float(gTransformTarget) : 0.0f;
}
