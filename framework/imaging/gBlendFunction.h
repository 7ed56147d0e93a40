#pragma once
// The numbered per-pixel blend functions of widget drawing (modes 0 to 27). Each combines one
// source colour with one destination pixel, both 0xAARRGGBB and not premultiplied. Layer
// compositing has blend functions of its own and does not use this table.
#include <cstdint>

// Stores the blended pixel in *out and returns out.
using gWidgetBlendProc = uint32_t* (*)(uint32_t* out, uint32_t source, uint32_t destination);

constexpr int32_t kBlendModeCount = 28;

// The function of modes 0 to 27; null for any other number.
gWidgetBlendProc gGetBlendFunction(int32_t mode);

// The dissolve generator of mode 4: two multiply-with-carry words, both 0 when the process starts
// and never reseeded. Each mode 4 call makes exactly one step.
struct gCDissolveGenerator {
    uint32_t w1 = 0;
    uint32_t w2 = 0;

    // One step; returns r (0..255).
    uint32_t Step()
    {
        w1 = 36969u * (w1 & 0xFFFFu) + (w1 >> 16) + 214013u;
        w2 = 18000u * (w2 & 0xFFFFu) + (w2 >> 16) + 0x9E3779B9u;
        return (w1 ^ w2) & 0xFFu;
    }
};

// The process-wide generator that mode 4 advances (UI thread only).
gCDissolveGenerator& gDissolveGenerator();
