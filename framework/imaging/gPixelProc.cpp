#include "framework/imaging/gPixelProc.h"

void gMixPixel(uint32_t* d, uint32_t s) { *d = gMixRule(*d, s >> 24, s); }

void gMixPixelAlpha(uint32_t* d, uint32_t a, uint32_t s) { *d = gMixRule(*d, a, s); }

// With the source's own alpha a transparent destination simply takes the source word.
void gOverPixel(uint32_t* d, uint32_t s)
{
    const uint32_t a = s >> 24;
    if (a != 0 && (*d >> 24) == 0) {
        *d = s;
        return;
    }
    *d = gOverRule(*d, a, s);
}

void gOverPixelAlpha(uint32_t* d, uint32_t a, uint32_t s) { *d = gOverRule(*d, a, s); }

gPixelProcFn gPixelProc = gMixPixel;
gPixelProcAlphaFn gPixelProcAlpha = gMixPixelAlpha;
