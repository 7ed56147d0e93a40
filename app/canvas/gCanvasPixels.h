#pragma once
// Pixel mixes shared by the canvas's view drawing and the preview canvas. Plain 8-bit arithmetic on
// 0xAARRGGBB words; shifts of negative differences round towards minus infinity.
#include <cstdint>

// Red, green and blue each moved towards c by t (0..255) with lerp-up, a + (((b + 1 - a) x t) >> 8);
// p's alpha stays.
inline uint32_t gCanvasMixTowards(uint32_t p, uint32_t c, int32_t t)
{
    uint32_t out = p & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = int32_t((p >> shift) & 0xFF);
        const int32_t b = int32_t((c >> shift) & 0xFF);
        out |= uint32_t(a + (((b + 1 - a) * t) >> 8)) << shift;
    }
    return out;
}

// All four channels with lerp-down, a + (((b - a) x t) >> 8), t 0..255. Written as
// (a x (256 - t) + b x t) >> 8, which is the same floor and keeps two channels per 32-bit lane.
inline uint32_t gCanvasLerpDown(uint32_t a, uint32_t b, uint32_t t)
{
    const uint32_t s = 256u - t;
    const uint32_t rb = (((a & 0x00FF00FFu) * s + (b & 0x00FF00FFu) * t) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * s + ((b >> 8) & 0x00FF00FFu) * t)) & 0xFF00FF00u;
    return rb | ag;
}

// The alpha scaled by k/256 the way the effects do it: the top byte of (pixel >> 8) x k, k 0..256.
inline uint32_t gCanvasScaleAlpha(uint32_t p, uint32_t k)
{
    return (p & 0x00FFFFFFu) | ((((p >> 8) * k) >> 24) << 24);
}

// Opaque averages of 2 x 2 blocks: out[i] takes red, green and blue of top[2i], top[2i + 1],
// bottom[2i] and bottom[2i + 1], each sum divided by 4 (the view at zoom 0.5); alpha 0xFF.
void gBoxAverage2x2(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int32_t n);

// out[i] = gCanvasLerpDown(a[i], b[i], t) for i in 0..n - 1.
void gLerpDownSpan(uint32_t* out, const uint32_t* a, const uint32_t* b, uint32_t t, int32_t n);
