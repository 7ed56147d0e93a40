// The message handler, the rendering calls, the refresh of a layer's area and the export.
// (MESSAGES owns this file.)
#include "app/canvas/CCanvas.h"

#include "framework/core/gResult.h"

int32_t CCanvas::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) { return layers.OnMessage(message, sender, value, isCommand); }
int32_t CCanvas::RenderRect(const gCRect& rect, int32_t flush) { gCRect r = rect; return RenderRectInPlace(r, flush); }
int32_t CCanvas::RenderRectInPlace(gCRect& rect, int32_t flush) { return 0; }
int32_t CCanvas::RenderLayer(int32_t index, int32_t upTo) { return 0; }
int32_t CCanvas::RenderLayerInto(CanvasLayerRecord* record) { return 0; }
int32_t CCanvas::Export(gCStream* stream, int32_t fileTypeId) { return 0; }
int32_t CCanvas::RefreshLayerArea(CLayer* layer) { return 0; }
int32_t CCanvas::ApplyLayerTransform(float* record) { return 0; }
