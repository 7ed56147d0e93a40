#include "framework/widgets/effects/CWidgetEffectBase.h"

// Skeleton: the effect factory.
CWidgetEffectBase* CWidgetEffectBase::CreateFromChunk(uint32_t chunkCode, CWidget* owner, gCStream* stream) { return nullptr; }
