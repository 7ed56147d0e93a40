#include "framework/widgets/core/CWidget.h"

// Skeleton: loading from widget data blocks and the widget factory.
CWidget* CWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index) { return nullptr; }
CWidget* CWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index) { return nullptr; }
int32_t CWidget::CreateFromResource(const gCString* name, gCStream* file, gCResIndex* index) { return 22; }
int32_t CWidget::Create(int32_t id, gCStream* file, gCResIndex* index) { return 22; }
int32_t CWidget::ReadFromStream(gCStream* file) { return 0; }
int32_t CWidget::ReadDataBlock(gCStream* file, CWidgetDataHolder* holder, ChunkParser parse) { return 0; }
int32_t CWidget::BuildHierarchy(CWidgetDataHolder* holder, gCStream* file) { return 0; }
int32_t CWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder) { return 6; }
CWidget* gCreateWidget(const gCString& name, uint32_t typeCode, CWidget* parent, gCStream* file) { return nullptr; }
CWidget* gCreateWidgetByName(const gCString& name, gCStream* file) { return nullptr; }
