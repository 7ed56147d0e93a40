#pragma once
// A precomputed sine and cosine table for per-dab and per-pixel loops. Entry i holds the sine and
// cosine of i steps of 2*pi / 7999: entry 7999 is the full turn and entry 8000 one step beyond, so a
// reader can always interpolate towards i + 1. Filled once at start-up by gInitSinCosTable.
#include <cstdint>

struct gSinCosEntry {
    float sine = 0.0f;
    float cosine = 0.0f;
};

constexpr int32_t kSinCosSteps = 7999;
constexpr int32_t kSinCosTableSize = kSinCosSteps + 2;

extern gSinCosEntry gSinCosTable[kSinCosTableSize];

void gInitSinCosTable();

// Sine and cosine of an angle in [0, 2*pi) by linear interpolation between neighbouring entries.
// Angles outside that range are clamped to its ends rather than read outside the table.
gSinCosEntry gSinCosLookup(float angle);
