#include "framework/widgets/core/CShadWidget.h"

// Skeleton.
CShadWidget::CShadWidget() { SetTypeCode(kShadWidgetTypeCode); colour = 0xFF000000u; }
CShadWidget::~CShadWidget() = default;
CShadWidget* CShadWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index) { return nullptr; }
int32_t CShadWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha) { return 0; }
int32_t CShadWidget::Prepare() { profilesStale = 1; return 0; }
int32_t CShadWidget::ReadFromStream(gCStream* file) { return CWidget::ReadFromStream(file); }
void CShadWidget::SetSides(uint32_t value, int32_t flush) { sides = value; }
void CShadWidget::AddSides(uint32_t bits, int32_t flush) { sides |= bits; }
void CShadWidget::RemoveSides(uint32_t bits, int32_t flush) { sides &= ~bits; }
void CShadWidget::SetRadius(float value, int32_t flush) { radius = value; }
int32_t CShadWidget::BuildProfiles() { return 0; }
int32_t CShadWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder) { return CCoWidget::ReadChunk(code, block, holder); }
