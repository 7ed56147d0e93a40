// Drawing the canvas image, the desk, the drop shadow and the tracing image into the view.
// (DRAW owns this file.)
#include "app/canvas/CCanvas.h"

#include "framework/core/gResult.h"

int32_t CCanvas::DrawUnrotated(const gCRect& area, CImageBase* target) { return 0; }
int32_t CCanvas::DrawRotated(const gCRect& area, CImageBase* target) { return 0; }
