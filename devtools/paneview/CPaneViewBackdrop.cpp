#include "devtools/paneview/CPaneViewBackdrop.h"

CPaneViewBackdrop::CPaneViewBackdrop(int32_t w, int32_t h, uint32_t colour)
{
    // The window takes its size from the placement and then sizes the root, which makes its back
    // buffer: the frame stays empty until then.
    placement.xsiz = float(w);
    placement.ysiz = float(h);
    backgroundColour = colour;
    shown = 1;
    eventMask = 0xFFFFFFFFu;
    rolloverEnabled = 1;
}
