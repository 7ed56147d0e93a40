#pragma once
// The two colours of the transparency checkerboard the renderer draws under see-through pixels (alpha
// in the top byte): a pixel whose x and y differ in bit 3 takes the second, any other the first.
#include <cstdint>

inline constexpr uint32_t kRenderCheckerDefaults[2] = {0xFFE0E0E0u, 0xFFF0F0F0u};
extern uint32_t gRenderCheckerColours[2];
