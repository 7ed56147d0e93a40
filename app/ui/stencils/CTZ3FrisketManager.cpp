#include "app/ui/stencils/CTZ3FrisketManager.h"

#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImageBase.h"

void CTZ3FrisketManager::ReleaseGlyphCache()
{
    for (int32_t i = 0; i < gRulerGlyphCache.Count(); ++i) delete gRulerGlyphCache[i];
    gRulerGlyphCache.Release();
}

CWidget* CTZ3FrisketManager::AddStencil(CImage8* image, eStencilKind, int32_t, int32_t, int32_t)
{
    // The image is ours from here on; with no stencil to hold it, it goes.
    delete image;
    return nullptr;
}

int32_t CTZ3FrisketManager::OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand)
{
    if (message == kMsgStencilCount && !isCommand) {
        if (auto* count = gMessagePointer<int32_t>(value)) *count = GetStencilCount();
    }
    // The pointer query keeps its -100 (no stencil under the pointer); the stencil-at queries keep
    // their null stencil; the removal commands find nothing to remove.
    return 0;
}
