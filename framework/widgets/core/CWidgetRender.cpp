#include "framework/widgets/core/CWidget.h"

#include "framework/widgets/effects/CWidgetEffectBase.h"

// Skeleton: invalidation, compositing and the widget's side of its effects.
int32_t CWidget::RenderPrePass(const gCRect* rect, CImageBase* image, int32_t alpha) { return 0; }
int32_t CWidget::MoveRegion(CRegion* region, const gCPoint* delta) { return 0; }
int32_t CWidget::MoveRect(const gCRect* oldRect, const gCRect* newRect) { return 0; }
int32_t CWidget::AddOpaqueRect(const gCRect* local) { return 0; }
int32_t CWidget::RemoveOpaqueRect(const gCRect* local) { return 0; }
void CWidget::ClearOpaqueRects() {}
int32_t CWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
int32_t CWidget::PreDraw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
void CWidget::InvalidateRect(const gCRect* local, int32_t flush) {}
void CWidget::UpdateRect(const gCRect* inParent, int32_t flush) {}
void CWidget::InvalidateChildRect(const gCRect* local, int32_t flush) {}
void CWidget::Invalidate(int32_t flush) {}
void CWidget::Redraw(int32_t flush) {}
void CWidget::Flush() { if (parent) parent->Flush(); }
int32_t CWidget::ScrollRects(CRegion* region, const gCPoint* delta) { return 0; }
int32_t CWidget::BuildMask(CImageBase* mask) { return 0; }
int32_t CWidget::CollectFrontRects(CRegion* region, const gCPoint* offset) { return 0; }
int32_t CWidget::AttachEffectUnder(CWidgetEffectBase* effect, int32_t index, int32_t flush) { return 0; }
int32_t CWidget::AttachEffectOver(CWidgetEffectBase* effect, int32_t index, int32_t flush) { return 0; }
int32_t CWidget::AttachEffectOverlay(CWidgetEffectBase* effect, int32_t index, int32_t flush) { return 0; }
int32_t CWidget::PrepareEffect(CWidgetEffectBase* effect, int32_t flush) { return 0; }
int32_t CWidget::PrepareAllEffects() { return 0; }
int32_t CWidget::NotifyEffectsOfChange(CWidget* changed, const gCRect* rect) { return 0; }
void CWidget::UpdateEffectBounds() {}
void CWidget::DeleteAllEffects() {}
void CWidget::DeleteEffectUnder(int32_t index) {}
int32_t CWidget::RenderEffectsUnder(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
void CWidget::DeleteEffectOver(int32_t index) {}
int32_t CWidget::RenderEffectsOver(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
void CWidget::DeleteEffectOverlay(int32_t index) {}
int32_t CWidget::RenderEffectsOverlay(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
CWidgetEffectBase* CWidget::GetEffectUnder(int32_t index) const { return nullptr; }
CWidgetEffectBase* CWidget::GetEffectOver(int32_t index) const { return nullptr; }
CWidgetEffectBase* CWidget::GetEffectOverlay(int32_t index) const { return nullptr; }
CWidgetEffectBase* CWidget::FindEffect(uint32_t typeCode) { return nullptr; }
int32_t CWidget::RenderComposite(const gCRect* inParent, CImageBase* image, int32_t alpha, gCRect* covered) { return 0; }
int32_t CWidget::RenderTree(const gCRect* inParent, CImageBase* image, int32_t alpha) { return 0; }
int32_t CWidget::RenderChildrenFrom(const gCRect* local, CImageBase* image, int32_t alpha, int32_t lastIndex) { return 0; }
int32_t CWidget::RenderEffectGroup(CWidgetEffectBase* const group[kEffectPlaces], const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
int32_t CWidget::PreRenderEffectGroup(CWidgetEffectBase* const group[kEffectPlaces], const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
void CWidget::InvalidateContainerRect(const gCRect* local, int32_t flush) {}
void CWidget::InvalidateSelf(int32_t flush) {}
int32_t CWidget::RenderWidgetInto(const gCRect* rect, CWidget* top, CImageBase* image) { return 0; }
int32_t CWidget::DispatchDraw(const gCRect* local, CImageBase* image, int32_t alpha) { return Draw(local, image, alpha); }
