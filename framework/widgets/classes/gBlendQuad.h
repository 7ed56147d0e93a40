#pragma once
// Transparent-aware bilinear blends of 32-bit pixels (alpha in the top byte). A transparent pixel's
// colour never bleeds into the result: it borrows its neighbour's colour, so edges fade in alpha only.
#include <cstdint>

// Each channel, alpha included: a + floor((b - a) * w / 256), w from 0 to 256.
uint32_t gLerpPixel(uint32_t a, uint32_t b, int32_t w);

// a (left or upper) and b (right or lower), w the share of b. Two transparent pixels give a.
uint32_t gBlendPair(uint32_t a, uint32_t b, int32_t w);

// A 2 by 2 block; wx is the share of the right column, wy that of the lower row (0 to 256).
uint32_t gBlendQuad(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int32_t wx, int32_t wy);
