#pragma once
// The range of paper heights under a tool tip: the tools let paint settle between its low and high
// value. Samples near the tip's centre move the range more than those near its rim (the falloff
// table), so a single deep pore at the edge barely widens it.
#include <cstdint>

#include "app/tools/engine/CGrainSampler.h"
#include "framework/core/gCPoint.h"

struct CTipGrainRange {
    int32_t low = 0;
    int32_t high = 0;
};

// The cells a tip is measured over: the box round centre + (+-d +- n) x w widened by a cell and clipped
// to width x height cells, columns x0..x1 - 1 and rows y0..y1 - 1.
struct CTipGrainBox {
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
CTipGrainBox gTipGrainBox(gCFPoint centre, gCFPoint d, gCFPoint n, float w, int32_t width, int32_t height);

// Measures the tip centred at centre with half-width w, over the box centre + (+-d +- n) x w clipped
// to width x height cells. A tip that reaches no cell gives 0..0.
CTipGrainRange gMeasureTipGrain(const CGrainSampler& grain, gCFPoint centre, gCFPoint d, gCFPoint n, float w,
                                int32_t width, int32_t height);
