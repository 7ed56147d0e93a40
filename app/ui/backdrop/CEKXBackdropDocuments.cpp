#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::UpdateTitle() { return 0; }
int32_t CEKXBackdrop::OpenManual() { return 0; }
int32_t CEKXBackdrop::OpenSupportPage() { return 0; }
int32_t CEKXBackdrop::OpenHelpDocument() { return 0; }
CWidget* CEKXBackdrop::AddStencilFromFile(const gCFRef*, int32_t, int32_t, int32_t) { return nullptr; }
CWidget* CEKXBackdrop::AddStencil(int32_t, int32_t) { return nullptr; }
int32_t CEKXBackdrop::ApplyToAllStencils(int32_t) { return 0; }
