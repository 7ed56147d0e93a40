// The tracing image: loading, setting, the layout on the canvas and the colour pick. (MESSAGES owns
// this file.)
#include "app/canvas/CCanvas.h"

#include "framework/core/gResult.h"

int32_t CCanvas::LoadTracingImage(gCFPath* path) { return 0; }
int32_t CCanvas::SetTracingImage(CImage* image) { return 0; }
void CCanvas::ClearTracingImage(int32_t flush) {}
void CCanvas::TracingMap(float x, float y, int32_t* u, int32_t* v) const {}
void CCanvas::SampleTracingColour(uint32_t* out, const gCPoint& point) const { *out = 0; }
int32_t CCanvas::PickTracingColour(const gCPoint& point) { return 0; }
