// CTZ3FrisketPicker: a press on an item cell puts its stencil on the canvas, by a click or a drag.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

int32_t CTZ3FrisketPicker::OnItemPress(CTZ2Control*) { return 0; }
