#pragma once
// Stroke masking over the stroke mask: the 8-bit mask of the main window in which a value of 128 or
// more blocks stroke points. Points here are mask coordinates: view pixels plus half a pixel, whose
// pixel is (trunc(x), trunc(y)). The stencil manager maps canvas points in and out; these functions
// only look at the mask (and at one ruler's band), so they are tested on tiny masks.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CImNav8;

// The mask point that stands for "no free pixel anywhere".
constexpr float kNoFreePoint = -10000.0f;
// Mask values from here up block stroke points.
constexpr uint8_t kBlockedLevel = 128;

// A ruler as the stroke sees it, in view pixels: its widget frame, its centre, the unit vectors along
// its length and across it (as the view shows them, so turns and flips of the view are in them), and
// its thickness and length.
struct StencilRulerBand {
    gCRect frame{};
    gCFPoint centre{};
    gCFPoint along{1.0f, 0.0f};
    gCFPoint across{0.0f, 1.0f};
    float thickness = 0.0f;
    float length = 0.0f;
};

// The squared distance from p to the nearer long edge of the ruler's band; -1 when p lies outside the
// frame (edges count as inside), off the band across, or (with checkLength) beyond the ruler's ends.
float gRulerEdgeDistance(const StencilRulerBand& ruler, gCFPoint p, int32_t checkLength);

// Moves p, which lies on a free pixel, inside that pixel away from the blocked neighbours (the
// smoother the edge, the nearer the point keeps to it). Nothing for a blocked pixel or one outside.
void gRefineFreePoint(gCFPoint* p, const CImNav8& mask);

// The free pixel nearest to q by rings around q's pixel (first of equals in ring order: top row, left
// column, bottom row, right column), refined. ruler, when given, also refuses the pixels of its band,
// so a point leaves a ruler by a long edge. false and (-10000, -10000) when every pixel is blocked.
bool gFindFreePoint(const CImNav8& mask, gCFPoint q, const StencilRulerBand* ruler, gCFPoint* out);

// Walks from *last towards target one pixel step at a time while a step comes nearer. Every step that
// touches a blocked pixel is an edge step: *last moves there and the step is appended to steps (mask
// coordinates). A walk that ends against a blocked pixel ends there too: where it got after its last
// edge step (free steps straight up to the edge) is appended and becomes *last. Returns 0 with
// *lastBlocked = whether the walk ended against a blocked pixel, or 5 when steps cannot grow (the
// steps appended before stay).
[[nodiscard]] int32_t gWalkTowards(const CImNav8& mask, gCFPoint* last, gCFPoint target, gCArray<gCFPoint>* steps,
                                   bool* lastBlocked);

// Whether the pixel of the mask point lies inside the mask, and whether it is blocked.
bool gMaskHoldsPoint(const CImNav8& mask, gCFPoint p);
bool gMaskBlocksPoint(const CImNav8& mask, gCFPoint p);
