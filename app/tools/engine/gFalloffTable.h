#pragma once
// The falloff of a tool tip: entry i is the weight of a paper-grain sample at squared distance i from
// the tip's centre, distances in hundredths of the half-width. A Gaussian rescaled to be exactly 1 at
// the centre and exactly 0 at the last entry, so the tip measurement never calls exp per sample.
#include <cstdint>

inline constexpr int32_t kFalloffTableSize = 10000;

extern float gFalloffTable[kFalloffTableSize];

// Fills gFalloffTable. The table is also built during static initialisation; building it again
// writes the same values.
void gBuildFalloffTable();
