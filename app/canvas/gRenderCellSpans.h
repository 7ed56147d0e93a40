#pragma once
// The per-cell arithmetic of the renderer's row walk on spans of one tile row: reading the cells'
// colours and shine, the shine row and the layer's pixels after the paint is laid on the paper, and
// the relief heights. Each runs an AVX2 body where gSimdLevel() allows and the plain one otherwise;
// both give the same bits.
#include <cstdint>

#include "app/paint/CLayerBlend.h"
#include "app/paint/CPaintCell.h"

// a + (((b - a) x t) >> 8), flooring.
inline int32_t gRenderLerpDown(int32_t a, int32_t b, int32_t t) { return a + (((b - a) * t) >> 8); }

// Each of the two values of a packed pair 0x00SS00MM moved towards the other pair's by lerp-down.
inline uint32_t gRenderLerpPair(uint32_t a, uint32_t b, int32_t t)
{
    const int32_t hi = gRenderLerpDown(int32_t(a >> 16), int32_t(b >> 16), t);
    const int32_t lo = gRenderLerpDown(int32_t(a & 0xFFFF), int32_t(b & 0xFFFF), t);
    return (uint32_t(hi) << 16) | uint32_t(lo);
}

// A paint height combined with a layer's: heights are kept in 32 bits; the products are taken in 64
// so that thick layers added on each other cannot overflow before the store.
template <int32_t Op> inline int32_t gRenderCombineHeight(int64_t base, int64_t b, int64_t e)
{
    if constexpr (Op == kChannelOpLerp) return int32_t(uint32_t(base + (((b + 1 - base) * e) >> 8)));
    else if constexpr (Op == kChannelOpAdd) return int32_t(uint32_t(base + b));
    else return int32_t(uint32_t(base > b ? base : b));
}

// colours[j] and pixels[j] = cells[j].colour, pairs[j] = shine << 16 | colourValue.
void gRenderCellColours(const CPaintCell* cells, int32_t n, uint32_t* colours, uint32_t* pixels, uint32_t* pairs);

// The shine row s moved towards the paper's pair by t, where no paint lies.
void gRenderBareShine(uint32_t* s, int32_t n, uint32_t paperPair, int32_t t);

// After pixels (the colours) were laid on the paper: the shine row s moves towards each cell's pair
// (a cell without paint shows the paper's pair with weight bareWeight, where the paper has alpha),
// and the pixels' alpha is scaled by the opacity o (0..256).
void gRenderColourShine(const uint32_t* colours, const uint32_t* pairs, uint32_t* pixels, uint32_t* s, int32_t n,
                        uint32_t paperPixel, uint32_t paperPair, int32_t bareWeight, int32_t o);

// The layer's paint heights combined (op: a kChannelOp) into heights: each kept at keep / 256, then
// the cells' thickness (none where cells is null) at the weight the strength k (0..255) and the
// opacity o (0..256) give.
void gRenderReliefCells(int32_t op, const CPaintCell* cells, int32_t* heights, int32_t n, int32_t k, int32_t o,
                        int32_t keep);

// The paper's heights of grain values g (0..255) laid into paper with weight ko: each becomes
// paper + (((g - off) x d + 1 - paper) x ko) >> 8, taken in 64 bits and kept in 32.
void gRenderLayPaper(const int32_t* g, int32_t* paper, int32_t n, int64_t off, int64_t d, int32_t ko);

// The gradients and shine of one row for the shading: columns start..start + n - 1 of the three
// rows of paint (r) and paper (q) heights, the edge columns reading themselves for the missing
// neighbour; s from the shine pairs' upper value.
void gRenderLightInputs(const int32_t* const r[3], const int32_t* const q[3], const uint32_t* shine, int32_t start,
                        int32_t n, int32_t lastColumn, int32_t* gx, int32_t* gy, int32_t* s);

