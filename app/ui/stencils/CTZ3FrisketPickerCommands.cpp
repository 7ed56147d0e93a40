// CTZ3FrisketPicker: the message handler, the buttons, the two popup menus and following the
// stencils on the canvas.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

int32_t CTZ3FrisketPicker::HandleMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) { return 0; }

int32_t CTZ3FrisketPicker::RefreshCanvasStencils(const StencilRef*, int32_t) { return 0; }

int32_t CTZ3FrisketPicker::OnButtonClick(CTZ2Control*) { return 0; }

int32_t CTZ3FrisketPicker::OnMenuItem(CTZ2PopupMenu*, int64_t) { return 0; }
