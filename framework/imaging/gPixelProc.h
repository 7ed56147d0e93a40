#pragma once
// The pixel procedures through which widget, text and effect drawing put a colour with a coverage
// into one ARGB pixel. Mix keeps the destination's alpha (for opaque targets); over composites onto
// any destination alpha (for transparent captures). Drawing code calls them through the two global
// pointers so that the toolkit can swap the rule while it captures into a transparent image.
#include <cstdint>

using gPixelProcFn = void (*)(uint32_t* pixel, uint32_t argb);
using gPixelProcAlphaFn = void (*)(uint32_t* pixel, uint32_t alpha, uint32_t argb);

void gMixPixel(uint32_t* d, uint32_t s);
void gMixPixelAlpha(uint32_t* d, uint32_t a, uint32_t s);
void gOverPixel(uint32_t* d, uint32_t s);
void gOverPixelAlpha(uint32_t* d, uint32_t a, uint32_t s);

// Initially gMixPixel and gMixPixelAlpha.
extern gPixelProcFn gPixelProc;
extern gPixelProcAlphaFn gPixelProcAlpha;

// The rules as pure functions of the two words (a from 0 to 255).
inline uint32_t gMixRule(uint32_t d, uint32_t a, uint32_t s)
{
    if (a == 0) return d;
    if (a >= 255) return s;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t dc = int32_t((d >> shift) & 0xFF);
        const int32_t sc = int32_t((s >> shift) & 0xFF);
        out |= uint32_t((dc + ((int32_t(a) * (sc - dc + 1)) >> 8)) & 0xFF) << shift;
    }
    return out;
}

inline uint32_t gOverRule(uint32_t d, uint32_t a, uint32_t s)
{
    if (a == 0) return d;
    if (a >= 255) return s;
    const uint32_t dAlpha = d >> 24;
    if (dAlpha == 0) return (s & 0x00FFFFFFu) | (a << 24);
    if (dAlpha == 255) return gMixRule(d, a, s);
    const uint32_t sa = a * 257;
    const uint32_t da = dAlpha * 257;
    const uint32_t wd = ((65535 - sa) * da) >> 16;
    const uint32_t outA = 65535 - (((65535 - da) * (65535 - sa)) >> 16);
    const uint32_t k = 0x01010101u / outA;
    uint32_t out = (outA >> 8) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF;
        const uint32_t dc = (d >> shift) & 0xFF;
        const uint64_t c = ((uint64_t(sc) * sa + uint64_t(dc) * wd) * k) >> 24;
        out |= uint32_t(c < 255 ? c : 255) << shift;
    }
    return out;
}
