// The pen-down handler, the stroke loop and the stencil hooks. (INPUT owns this file.)
#include "app/canvas/CCanvas.h"

#include "framework/core/gResult.h"

int32_t CCanvas::OnButtonDown(int64_t user, CWidget* view, CWidget** handled, const gCPoint* point) { return 0; }
void CCanvas::MaskStroke(gCFPoint& point) {}
int32_t CCanvas::ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points) { return kResultSuccess; }
int32_t CCanvas::ReadStrokeSample(gCTablet* tablet, gCPenSample* sample, CToolBase* tool, int32_t first) { return 1; }
float CCanvas::MousePressure(int32_t toolId, float biased, int32_t first) { return 0.0f; }
