#include "framework/widgets/effects/CWidgetEffectBase.h"

// Skeleton: the effect base.
int32_t CWidgetEffectBase::SetOpacity(int32_t value, int32_t update) { opacity = value; return 0; }
void CWidgetEffectBase::Invalidate(int32_t update) {}
int32_t CWidgetEffectBase::InvalidateRect(const gCRect& rect, int32_t update) { return 0; }
