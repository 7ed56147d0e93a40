// Construction, the transform record, RenderCanvas and Sample. (RENDER owns this file.)
#include "app/canvas/CTZ3Renderer.h"

#include "app/canvas/CCanvas.h"
#include "framework/core/gResult.h"

CTZ3Renderer::CTZ3Renderer() { ResetTransform(); }
CTZ3Renderer::~CTZ3Renderer() {}
void CTZ3Renderer::ResetTransform()
{
    transform = TransformState{};
    transformTarget = kTransformTargetView;
    transformHookArg = 0;
}
int32_t CTZ3Renderer::RenderCanvas(CImage* output, CCanvas* canvas, int32_t full, int32_t layerIndex, CPaintCell* sample, int32_t upTo) { return 0; }
CPaintCell CTZ3Renderer::Sample(CImage* image, CCanvas* canvas, float x, float y, int32_t currentLayerOnly, int32_t withRelief) { return CPaintCell{}; }
int32_t CTZ3Renderer::OnTransformChanged(CImage* image, CCanvas* canvas, const gCRect& rect, int32_t target, int32_t flag) { return 0; }
