#include "framework/widgets/core/CCoWidget.h"

// Skeleton.
CCoWidget::CCoWidget() { SetTypeCode(kCoWidgetTypeCode); }
CCoWidget::~CCoWidget() = default;
CCoWidget* CCoWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index) { return nullptr; }
CCoWidget* CCoWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index) { return nullptr; }
int32_t CCoWidget::HitTest(const gCPoint* local) { return opacity >= opaqueThreshold; }
int32_t CCoWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
int32_t CCoWidget::BuildMask(CImageBase* mask) { return 0; }
int32_t CCoWidget::ReadFromStream(gCStream* file) { return CWidget::ReadFromStream(file); }
void CCoWidget::SetColour(uint32_t value, int32_t flush) { colour = value; }
uint32_t* CCoWidget::GetColour(uint32_t* out) const { *out = colour; return out; }
int32_t CCoWidget::SetBlendMode(int32_t mode, int32_t flush) { blendMode = mode; return 0; }
int32_t CCoWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder) { return CWidget::ReadChunk(code, block, holder); }
uint32_t CCoWidget::ScaledColour(uint32_t value, int32_t alpha) const { return value; }
