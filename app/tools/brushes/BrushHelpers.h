#pragma once
// Small pieces the brush classes share: the clamp of settings read from a file, and the Gaussian fade
// of a stroke's ends and corners.
#include <cmath>
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

// A setting from a file kept in 0..1; not a number takes 0.
inline float gClampUnit(float v)
{
    return !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// exp(-t^2 / 2), the bell every end and corner fade is made of.
inline float gBell(float t)
{
    return std::exp(-t * t / 2.0f);
}

// How far into a stroke's end or corner a cell lies, by the dab kind: the first dab and the return
// from a corner fade in toward their end edge, the others fade out from their start edge.
inline float gDabEndBell(int32_t dabKind, float along)
{
    return dabKind == kDabFirst || dabKind == kDabReturn ? gBell(3.5f * (1.0f - along)) : gBell(3.5f * along);
}
