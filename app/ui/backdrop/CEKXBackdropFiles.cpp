#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::NewPainting(int32_t) { return 0; }
int32_t CEKXBackdrop::OpenPainting(const gCFRef*, int32_t) { return 0; }
int32_t CEKXBackdrop::SavePainting(int32_t) { return 0; }
int32_t CEKXBackdrop::NewPaintingFromImage(int32_t) { return 0; }
int32_t CEKXBackdrop::ExportImage() { return 0; }
int32_t CEKXBackdrop::LoadTracingImage() { return 0; }
