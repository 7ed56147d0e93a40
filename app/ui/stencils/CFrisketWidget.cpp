#include "app/ui/stencils/CFrisketWidget.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImageBase.h"

namespace {
int32_t gSerialCounter = 0;
} // namespace

CFrisketWidget::CFrisketWidget()
{
    images.SetGrowBy(-1);
    serial = gSerialCounter++;
}

CFrisketWidget::~CFrisketWidget()
{
    for (int32_t i = 0; i < images.Count(); ++i) delete images[i];
    images.Release();
    if (manager) (void)manager->RemoveStencil(this);
}

int32_t CFrisketWidget::NextSerial() { return gSerialCounter; }
int32_t CFrisketWidget::SetKind(int32_t) { return 0; }
int32_t CFrisketWidget::SetImage(CImageBase*) { return kResultBadParameter; }
int32_t CFrisketWidget::SetMode(int32_t, int32_t) { return 0; }
int32_t CFrisketWidget::SetRulerLength(float, int32_t) { return 0; }
int32_t CFrisketWidget::SetPosition(const gCFPoint*, int32_t) { return 0; }
int32_t CFrisketWidget::SetPivotOffset(const gCFPoint*, int32_t) { return 0; }
int32_t CFrisketWidget::SetScale(float, int32_t, int32_t) { return 0; }
int32_t CFrisketWidget::SetRotation(float, int32_t, int32_t) { return 0; }
int32_t CFrisketWidget::SetSuspended(int32_t, int32_t) { return 0; }
void CFrisketWidget::SetSecondEdgeUnit(int32_t) {}
gCFPoint* CFrisketWidget::GetPosition(gCFPoint* out) const { if (out) *out = position; return out; }
gCFPoint* CFrisketWidget::GetSize(gCFPoint* out) const { if (out) *out = pivotOffset; return out; }
CImage8* CFrisketWidget::GetSourceImage() const { return nullptr; }
int32_t CFrisketWidget::UpdateGeometry(int32_t) { return 0; }
gCRect* CFrisketWidget::GetCanvasBounds(gCRect* out) const { return out; }
int32_t CFrisketWidget::RasterizeRulerMask(CImage8*, int32_t, int32_t, int32_t, int32_t) const { return 0; }
void CFrisketWidget::InvalidateQuad(const gCFPoint*) {}
void CFrisketWidget::InvalidateMove(const gCFPoint*, const gCFPoint*, int32_t) {}
int32_t CFrisketWidget::DrawImageStencil() { return 0; }
int32_t CFrisketWidget::DrawRuler() { return 0; }
void CFrisketWidget::SetMaskFromImage(CImageBase*) {}
int32_t CFrisketWidget::RulerEndAt(const gCPoint*) { return kEndNone; }
void CFrisketWidget::ClearGlyphCache() {}
void CFrisketWidget::SetShown(int32_t, int32_t, int32_t) {}
void CFrisketWidget::ResetAnimation(int32_t) {}
void CFrisketWidget::ShowPivotHandle(int32_t, int32_t) {}
void CFrisketWidget::SetPivotHandle(CImWidget* handle) { pivotHandle = handle; }
int32_t CFrisketWidget::OnPivotHandleDown(int64_t, CWidget*, CWidget**, const gCPoint*) { return 0; }
int32_t CFrisketWidget::HandleFadeValue() { return 0; }
int32_t CFrisketWidget::FadeValue() { return 0; }
int32_t CFrisketWidget::Write(gCStream*, int32_t) { return 0; }
int32_t CFrisketWidget::Read(gCStream*, uint64_t) { return 0; }
void CFrisketWidget::StartAnimation() {}
void CFrisketWidget::RemoveFromParent(int32_t) {}
int32_t CFrisketWidget::OnHeartbeat() { return 0; }
int32_t CFrisketWidget::OnMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) { return 0; }
void CFrisketWidget::ApplyModeLook(int32_t) {}
bool CFrisketWidget::CanvasNow(CanvasView*) const { return false; }
