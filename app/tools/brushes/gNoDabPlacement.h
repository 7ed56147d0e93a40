#pragma once
// The dab placement of the tools that place no dab (airbrush, glitter tube).
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

// A stroke's first segment without a dab: nothing swept, and both end-edge centres where the head is.
[[nodiscard]] inline int32_t gStartWithoutDab(gCFPoint head, gCFPoint* prevEdgeCentre, gCFPoint* edgeCentre,
                                              gCRect* sweepRect)
{
    if (sweepRect) *sweepRect = gCRect{};
    *prevEdgeCentre = *edgeCentre = head;
    return 0;
}
