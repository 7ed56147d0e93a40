#include "framework/widgets/core/CFrameWidget.h"

// Skeleton.
CFrameWidget::CFrameWidget() { SetTypeCode(kFrameWidgetTypeCode); }
CFrameWidget::~CFrameWidget() = default;
CFrameWidget* CFrameWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index) { return nullptr; }
int32_t CFrameWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
int32_t CFrameWidget::Prepare() { return 0; }
int32_t CFrameWidget::ReadFromStream(gCStream* file) { return CWidget::ReadFromStream(file); }
void CFrameWidget::SetFrameColour(uint32_t value, int32_t flush) { frameColour = value; }
uint32_t* CFrameWidget::GetFrameColour(uint32_t* out) const { *out = frameColour; return out; }
int32_t CFrameWidget::AddFrameRect(const gCRect* local, int32_t flush) { return 0; }
int32_t CFrameWidget::RemoveFrameRect(const gCRect* local, int32_t flush) { return 0; }
int32_t CFrameWidget::ClearFrameRects(int32_t flush) { return 0; }
int32_t CFrameWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder) { return CCoWidget::ReadChunk(code, block, holder); }
