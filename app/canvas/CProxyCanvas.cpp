// The preview canvas. (DRAW owns this file.)
#include "app/canvas/CProxyCanvas.h"

#include "framework/core/gResult.h"

float gPreviewPressure(float x) { return x; }
CProxyCanvas::CProxyCanvas() { isPreview = 1; }
int32_t CProxyCanvas::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) { return 0; }
int32_t CProxyCanvas::Init() { return CCanvas::Init(); }
int32_t CProxyCanvas::AttachView(CWidget* widget) { return kResultBadParameter; }
void CProxyCanvas::PreparePreview() {}
int32_t CProxyCanvas::DrawToolStroke(int32_t redrawFlag) { return 0; }
int32_t CProxyCanvas::DrawCrayonStroke(const float point[2], CImage* out, uint32_t colour) { return 0; }
int32_t CProxyCanvas::RenderAndInvalidate(gCRect& rect) { return 0; }
int32_t CProxyCanvas::OnDraw(int64_t user, CWidget* widget, const gCRect* area, CImageBase* target, int32_t alpha) { return 0; }
int32_t CProxyCanvas::RenderAll() { return 0; }
