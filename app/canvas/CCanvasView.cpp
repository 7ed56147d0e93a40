// The canvas <-> view mapping, zoom, rotation and placement, invalidation under rotation, the drop
// shadow and the binding to the view widget. (MODEL owns this file.)
#include "app/canvas/CCanvas.h"

#include "framework/core/gResult.h"
#include "framework/widgets/core/CRegion.h"

void CCanvas::CanvasToView(gCFPoint& p) const {}
void CCanvas::ViewToCanvas(gCFPoint& p) const {}
void CCanvas::ViewToCanvas(gCPenSample& sample) const {}
void CCanvas::SetZoom(float z, int32_t flush) { zoom = z; }
void CCanvas::SetRotation(float turns, int32_t flush) { rotation = turns; }
void CCanvas::ClampScroll(int32_t flush) {}
void CCanvas::MoveViewTo(int32_t x, int32_t y) {}
void CCanvas::InvalidateRect(const gCRect& zoomedRect, int32_t flush) {}
void CCanvas::InvalidateRotatedRect(const gCRect& viewRect, int32_t flush) {}
int32_t CCanvas::CoverRotatedRect(const gCRect& viewRect, CRegion& out, int32_t outer) const { return kResultSuccess; }
void CCanvas::Refresh(int32_t flush) {}
void CCanvas::UpdateShadow(int32_t flush) {}
int32_t CCanvas::AttachView(CWidget* widget) { return kResultSuccess; }
void CCanvas::FitToView() {}
int32_t CCanvas::OnDraw(int64_t user, CWidget* widget, const gCRect* area, CImageBase* target, int32_t alpha) { return 0; }
float CCanvas::Angle() const { return rotation * 6.2831855f; }
void CCanvas::MoveCanvasRectTo(int32_t x, int32_t y) {}
void CCanvas::FlushRoot() {}
void CCanvas::UpdateToolCursor(const gCPenSample* sample, int32_t flush) {}
void CCanvas::InvalidateChildRect(const gCRect* rect, int32_t flag) {}
void CCanvas::Flush() {}
gCRect CCanvas::GetViewRect() const { return gCRect{0, 0, 0, 0}; }
