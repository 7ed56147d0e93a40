#pragma once
// Sizes in pixels and in the physical units (inches, millimetres, centimetres) at a resolution in
// dots per inch. The unit codes are CDocumentUnit's.
#include <cstdint>

// The size in the unit; 0 for an unknown unit.
float PixelsToUnits(int32_t pixels, float resolution, int32_t unit);
// The size in whole pixels (ties to even); 0 for an unknown unit. No clamping: callers clamp.
int32_t UnitsToPixels(float value, float resolution, int32_t unit);
