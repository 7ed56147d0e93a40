#include "framework/widgets/core/CBackdrop.h"

#include "framework/imaging/CImage.h"

// Skeleton: the root widget.
CBackdrop::CBackdrop()
{
    SetTypeCode(kBackdropTypeCode);
    eventMask = 0xFFFFFFFFu;
}
CBackdrop::~CBackdrop() {}
CBackdrop* CBackdrop::CreateByName(const gCString* name, gCStream* file, gCResIndex* index) { return nullptr; }
int32_t CBackdrop::DispatchMessage(uint32_t message, int64_t a, int64_t b) { return CWidget::DispatchMessage(message, a, b); }
int32_t CBackdrop::SetSize(int32_t w, int32_t h, int32_t flush) { return CWidget::SetSize(w, h, flush); }
void CBackdrop::ScreenToLocalRect(gCRect& r) const {}
void CBackdrop::ScreenToLocalPoint(gCPoint& p) const {}
void CBackdrop::LocalToScreenRect(gCRect& r) const {}
void CBackdrop::LocalToScreenPoint(gCPoint& p) const {}
int32_t CBackdrop::Draw(const gCRect* r, CImageBase* target, int32_t alpha) { return 0; }
void CBackdrop::InvalidateRect(const gCRect* r, int32_t flush) {}
void CBackdrop::Flush() {}
int32_t CBackdrop::BuildMask(CImageBase* mask) { return 0; }
void CBackdrop::SetFocusChain(CWidget* child, CWidget* origin, int32_t announce) {}
int32_t CBackdrop::ReadFromStream(gCStream* stream) { return 0; }
int32_t CBackdrop::DispatchKeyDown(CWidget** handledBy, int32_t key) { return CWidget::DispatchKeyDown(handledBy, key); }
int32_t CBackdrop::DispatchKeyUp(CWidget** handledBy, int32_t key) { return CWidget::DispatchKeyUp(handledBy, key); }
int32_t CBackdrop::DispatchTimer(CWidget** handledBy, int32_t timerId) { return CWidget::DispatchTimer(handledBy, timerId); }
int32_t CBackdrop::DispatchHeartbeat() { return CWidget::DispatchHeartbeat(); }
int32_t CBackdrop::DispatchMouseMove(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchMouseMove(handledBy, point); }
int32_t CBackdrop::DispatchLButtonDown(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchLButtonDown(handledBy, point); }
int32_t CBackdrop::DispatchLButtonUp(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchLButtonUp(handledBy, point); }
int32_t CBackdrop::DispatchMButtonDown(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchMButtonDown(handledBy, point); }
int32_t CBackdrop::DispatchMButtonUp(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchMButtonUp(handledBy, point); }
int32_t CBackdrop::DispatchMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* point) { return CWidget::DispatchMouseWheel(handledBy, delta, point); }
int32_t CBackdrop::DispatchRButtonDown(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchRButtonDown(handledBy, point); }
int32_t CBackdrop::DispatchRButtonUp(CWidget** handledBy, const gCPoint* point) { return CWidget::DispatchRButtonUp(handledBy, point); }
int32_t CBackdrop::DispatchGesture(CWidget** handledBy, const gCPoint* point, const gCGestureRecord* gesture, int64_t phase) { return CWidget::DispatchGesture(handledBy, point, gesture, phase); }
int32_t CBackdrop::CaptureWidget(CWidget* w) { return 0; }
int32_t CBackdrop::CaptureWidgetShared(CWidget* w) { return 0; }
void CBackdrop::ReleaseCapture() {}
void CBackdrop::RenderDirtyRects() {}
int32_t CBackdrop::RenderAll(const gCRect& r) { return 0; }
int32_t CBackdrop::QueueScroll(const gCRect& r, const gCPoint& delta) { return 0; }
int32_t CBackdrop::AddCursor(CWidget* w, const gCPoint& hotSpot) { return 0; }
int32_t CBackdrop::SelectCursorByName(const gCString* name) { return 6; }
int32_t CBackdrop::SelectCursorById(int32_t id) { return 6; }
int32_t CBackdrop::SelectCursorAt(int32_t index) { return 6; }
int32_t CBackdrop::SetCursor(CWidget* w, const gCPoint* hotSpot) { return 0; }
int32_t CBackdrop::UpdateCursorPosition() { return 0; }
int32_t CBackdrop::HideCursor() { return 0; }
int32_t CBackdrop::ShowCursor() { return 0; }
int32_t CBackdrop::IsCursorShown() const { return 0; }
void CBackdrop::SetRolloverEnabled(int32_t value) { rolloverEnabled = value; rolloverWidget = nullptr; }
CWidget* CBackdrop::GetActiveRolloverWidget() const { return nullptr; }
int32_t CBackdrop::UpdateRollover() { return 0; }
uint32_t* CBackdrop::GetPixel(uint32_t* out, const gCPoint& p) const { *out = 0; return out; }
void CBackdrop::ForgetWidget(const CWidget* w) {}
int32_t CBackdrop::ReadChunk(uint32_t code, gCStream* block, CBWidgetDataHolder* holder) { return CWidget::ReadChunk(code, block, holder); }

gCUpdateSuspender::gCUpdateSuspender(CBackdrop* r) : root(r) {}
void gCUpdateSuspender::Release() {}
gCBlendProcGuard::gCBlendProcGuard() {}
void gCBlendProcGuard::Restore() {}
