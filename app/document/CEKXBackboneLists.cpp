#include "app/document/CEKXBackbone.h"

int32_t CEKXBackbone::GetSwatch(CSwatchInfo* info) const { (void)info; return 0; }
int32_t CEKXBackbone::SetSwatch(CSwatchInfo* info) { (void)info; return 0; }
int32_t CEKXBackbone::SwatchCount() const { return int32_t(swatches.size()); }
int32_t CEKXBackbone::UsedSwatchCount() const { return 0; }
void CEKXBackbone::RemoveSwatches(int32_t index) { (void)index; }
void CEKXBackbone::AddRecentPainting(const gCString* path) { (void)path; }
void CEKXBackbone::RemoveRecentPainting(const gCString* path) { (void)path; }
gCString CEKXBackbone::GetRecentPainting(int32_t index) const { (void)index; return gCString(); }
void CEKXBackbone::SetRecentMaximum(int32_t maximum) { recentMaximum = maximum; }
