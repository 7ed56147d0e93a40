#include "framework/widgets/core/CWidget.h"

#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

// Skeleton: tree, geometry and layout.
CWidget::CWidget() { SetTypeCode(kWidgetTypeCode); }
CWidget::~CWidget() {}

void CWidget::SetPropagateOpacity(int32_t value, int32_t flush) { propagateOpacity = value; }
void CWidget::DeleteUserObjects() {}
int32_t CWidget::SetUserValue(uint32_t index, int64_t value) { return 0; }
int64_t CWidget::GetUserValue(uint32_t index) const { return 0; }
int32_t CWidget::SetUserObject(uint32_t index, gCBaseObject* object) { return 0; }
gCBaseObject* CWidget::GetUserObject(uint32_t index) const { return nullptr; }
int32_t CWidget::SetSizePoint(gCPoint size, int32_t flush) { return SetSize(size.x, size.y, flush); }
int32_t CWidget::SetSize(int32_t w, int32_t h, int32_t flush) { return 0; }
int32_t CWidget::SetWidth(int32_t w, int32_t flush) { return 0; }
int32_t CWidget::SetHeight(int32_t h, int32_t flush) { return 0; }
void CWidget::SetShown(int32_t value, int32_t flush) { shown = value; }
CWidget* CWidget::SetActive(int32_t value) { active = value; return this; }
void CWidget::SetOpacity(int32_t value, int32_t flush) { opacity = value; }
CWidget* CWidget::SetKeepInParent(int32_t value) { keepInParent = value; return this; }
CWidget* CWidget::SetOpaqueThreshold(int32_t value) { opaqueThreshold = value; return this; }
CWidget* CWidget::SetOpaque(int32_t value) { opaque = value; return this; }
CWidget* CWidget::SetDirectBlit(int32_t value) { directBlit = value; return this; }
CWidget* CWidget::SetTakesFocus(int32_t value) { takesFocus = value; return this; }
CWidget* CWidget::GetRoot() { CWidget* w = this; while (w->parent) w = w->parent; return w; }
int32_t CWidget::SetPositionPoint(gCPoint position, int32_t flush) { return SetPosition(position.x, position.y, flush); }
int32_t CWidget::SetPosition(int32_t x, int32_t y, int32_t flush) { return 0; }
int32_t CWidget::SetX(int32_t x, int32_t flush) { return 0; }
int32_t CWidget::SetY(int32_t y, int32_t flush) { return 0; }
int32_t CWidget::MoveByPoint(gCPoint delta, int32_t flush) { return MoveBy(delta.x, delta.y, flush); }
int32_t CWidget::MoveBy(int32_t dx, int32_t dy, int32_t flush) { return 0; }
int32_t CWidget::Layout(int32_t flush) { return 0; }
int32_t CWidget::InsertChild(CWidget* child, int32_t flush) { return 0; }
CWidget* CWidget::FindByName(const gCString& name) { return nullptr; }
CWidget* CWidget::FindById(int32_t id) { return nullptr; }
int32_t CWidget::IndexOfChild(const CWidget* child) const { return -1; }
int32_t CWidget::DeleteChildAt(int32_t index, int32_t flush) { return 0; }
int32_t CWidget::DeleteChild(CWidget* child, int32_t flush) { return 0; }
int32_t CWidget::DeleteChildByName(const gCString& name, int32_t flush) { return 0; }
int32_t CWidget::DeleteChildById(int32_t id, int32_t flush) { return 0; }
int32_t CWidget::DeleteAllChildren(int32_t flush) { return 0; }
int32_t CWidget::DetachChildAt(int32_t index, int32_t flush) { return 0; }
int32_t CWidget::DetachChild(CWidget* child, int32_t flush) { return 0; }
int32_t CWidget::CountWidgets() const { return 1; }
void CWidget::BringChildToFront(int32_t index, int32_t flush) {}
void CWidget::SendChildToBack(int32_t index, int32_t flush) {}
void CWidget::BringToFront(int32_t flush) {}
void CWidget::SendToBack(int32_t flush) {}
void CWidget::LocalToParentRect(gCRect& r) const {}
void CWidget::LocalToParentPoint(gCPoint& p) const {}
void CWidget::ParentToLocalRect(gCRect& r) const {}
void CWidget::ParentToLocalPoint(gCPoint& p) const {}
void CWidget::ScreenToLocalRect(gCRect& r) const {}
void CWidget::ScreenToLocalPoint(gCPoint& p) const {}
void CWidget::LocalToScreenRect(gCRect& r) const {}
void CWidget::LocalToScreenPoint(gCPoint& p) const {}
void CWidget::RootToLocalRect(gCRect& r) const {}
void CWidget::RootToLocalPoint(gCPoint& p) const {}
void CWidget::LocalToRootRect(gCRect& r) const {}
void CWidget::LocalToRootPoint(gCPoint& p) const {}
int32_t CWidget::IsDescendantOf(const CWidget* widget) const { return 0; }
int32_t CWidget::HasAncestorId(int32_t id) const { return 0; }
int32_t CWidget::HasAncestorNamed(const gCString& name) const { return 0; }
CWidget* CWidget::FindAncestorById(int32_t id) const { return nullptr; }
CWidget* CWidget::FindAncestorByName(const gCString& name) const { return nullptr; }
void CWidget::DeleteChildren() {}
CWidget* CWidget::SetParent(CWidget* newParent) { parent = newParent; return this; }
