// CTZ3FrisketPicker: the two scroll lists (folder rows and item cells), their thumbs and keeping the
// strips inside their viewports.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

int32_t CTZ3FrisketPicker::UpdateScrollThumbSize(int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::UpdateScrollThumbPosition(int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::OnThumbDrag(int64_t, CWidget*, CWidget**, const gCPoint*) { return 0; }
int32_t CTZ3FrisketPicker::ClampScrollStrips(int32_t) { return 0; }
int32_t CTZ3FrisketPicker::ThumbLength(int32_t, int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::ThumbTop(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t CTZ3FrisketPicker::StripYForThumb(int32_t, int32_t, int32_t, int32_t, int32_t currentY) { return currentY; }
bool CTZ3FrisketPicker::ListParts(int32_t, CWidget**, CImWidget**, int32_t*) const { return false; }
