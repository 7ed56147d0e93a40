// Wheel, gesture and hover events and the navigation drags. (INPUT owns this file.)
#include "app/canvas/CCanvas.h"

#include "framework/core/gResult.h"

int32_t CCanvas::OnWheel(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point, int32_t dx, int32_t dy) { return 0; }
int32_t CCanvas::OnGesture(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point, const gCGestureRecord* gesture, int64_t phase) { return 0; }
int32_t CCanvas::OnHover(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point) { return 0; }
int32_t CCanvas::NavigateDrag(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point) { return 0; }
int32_t CCanvas::SampleDrag() { return 0; }
int32_t CCanvas::RotateDrag(CToolBase* tool) { return 0; }
int32_t CCanvas::ZoomDrag(CToolBase* tool) { return 0; }
int32_t CCanvas::MoveDrag(CToolBase* tool) { return 0; }
int32_t CCanvas::SetLayerTransformRotation(int32_t target, float angle) { return 0; }
int32_t CCanvas::SetLayerTransformScale(int32_t target, float startScale, const gCFPoint* delta, const gCFPoint* pivot) { return 0; }
int32_t CCanvas::SetLayerTransformOffset(int32_t target, const gCFPoint* start, const gCFPoint* delta) { return 0; }
