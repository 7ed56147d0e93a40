#include "framework/widgets/core/CWidget.h"

// Skeleton: event routing and focus.
CWidget* CWidget::gestureTarget = nullptr;

int32_t CWidget::OnKeyDown(CWidget** handledBy, int32_t key) { return 0; }
int32_t CWidget::OnKeyUp(CWidget** handledBy, int32_t key) { return 0; }
int32_t CWidget::OnTimer(CWidget** handledBy, int32_t timerId) { return 0; }
int32_t CWidget::OnHeartbeat() { return 0; }
int32_t CWidget::OnMouseMove(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnLButtonDown(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnLButtonUp(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnMButtonDown(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnMButtonUp(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* local) { return 0; }
int32_t CWidget::OnRButtonDown(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnRButtonUp(CWidget** handledBy, const gCPoint* local) { return 0; }
int32_t CWidget::OnGesture(CWidget** handledBy, const gCPoint* local, const gCGestureRecord* gesture, int64_t phase) { return 0; }
int32_t CWidget::DispatchMessage(uint32_t message, int64_t a, int64_t b) { return 0; }
CWidget* CWidget::SetKeyDownHandler(CWidgetKeyProc proc, int64_t user) { return this; }
CWidget* CWidget::SetKeyUpHandler(CWidgetKeyProc proc, int64_t user) { return this; }
CWidget* CWidget::SetTimerHandler(CWidgetTimerProc proc, int64_t user) { return this; }
CWidget* CWidget::SetHeartbeatHandler(CWidgetHeartbeatProc proc, int64_t user) { return this; }
CWidget* CWidget::SetMouseMoveHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetLButtonDownHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetLButtonUpHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetMButtonDownHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetMButtonUpHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetRButtonDownHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetRButtonUpHandler(CWidgetPointProc proc, int64_t user) { return this; }
CWidget* CWidget::SetMessageHandler(CWidgetMessageProc proc, int64_t user) { return this; }
CWidget* CWidget::SetDrawHandler(CWidgetDrawProc proc, int64_t user) { return this; }
CWidget* CWidget::SetWheelHandler(CWidgetWheelProc proc, int64_t user) { return this; }
CWidget* CWidget::SetGestureHandler(CWidgetGestureProc proc, int64_t user) { return this; }
CWidgetAnyProc CWidget::GetHandler(int32_t index) const { return handlers[index].function; }
void CWidget::SetKeyDownHandlerTree(CWidgetKeyProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetKeyUpHandlerTree(CWidgetKeyProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetTimerHandlerTree(CWidgetTimerProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetHeartbeatHandlerTree(CWidgetHeartbeatProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetMouseMoveHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetLButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetLButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetMButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetMButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetRButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetRButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetMessageHandlerTree(CWidgetMessageProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetWheelHandlerTree(CWidgetWheelProc proc, int64_t user, int32_t skipSelf) {}
void CWidget::SetGestureHandlerTree(CWidgetGestureProc proc, int64_t user, int32_t skipSelf) {}
CWidget* CWidget::EnableEvents(uint32_t bits, int32_t propagate) { eventMask |= bits; return this; }
uint32_t CWidget::DisableEvents(uint32_t bits) { return eventMask &= ~bits; }
void CWidget::ClaimFocus(int32_t announce) {}
void CWidget::ClaimFocusForward(int32_t announce) { ClaimFocus(announce); }
CWidget* CWidget::FindWidgetAt(const gCPoint* local) { return nullptr; }
int32_t CWidget::HitTest(const gCPoint* local) { return opaqueThreshold != 0; }
int32_t CWidget::HitTestDeep(const gCPoint* local) { return HitTest(local); }
int32_t CWidget::HasFocus() { return 0; }
void CWidget::SetFocusChain(CWidget* child, CWidget* origin, int32_t announce) {}
int32_t CWidget::DispatchKeyDown(CWidget** handledBy, int32_t key) { return 0; }
int32_t CWidget::DispatchKeyUp(CWidget** handledBy, int32_t key) { return 0; }
int32_t CWidget::DispatchTimer(CWidget** handledBy, int32_t timerId) { return 0; }
int32_t CWidget::DispatchHeartbeat() { return 0; }
int32_t CWidget::DispatchMouseMove(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchLButtonDown(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchLButtonUp(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchMButtonDown(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchMButtonUp(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchRButtonDown(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchRButtonUp(CWidget** handledBy, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchHover(CWidget** found, const gCPoint* point) { return 0; }
int32_t CWidget::DispatchGesture(CWidget** handledBy, const gCPoint* point, const gCGestureRecord* gesture, int64_t phase) { return 0; }
