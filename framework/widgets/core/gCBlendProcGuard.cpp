/*
 * Construction swaps the global pixel procs to the over pair; Restore puts the saved pair back,
 * only once.
 */
#include "framework/widgets/core/CBackdrop.h"

gCBlendProcGuard::gCBlendProcGuard() : armed(1), savedOver(gPixelProc), savedAlpha(gPixelProcAlpha)
{
    gPixelProc = gOverPixel;
    gPixelProcAlpha = gOverPixelAlpha;
}

void gCBlendProcGuard::Restore()
{
    if (!armed) return;
    gPixelProc = savedOver;
    gPixelProcAlpha = savedAlpha;
    armed = 0;
}
