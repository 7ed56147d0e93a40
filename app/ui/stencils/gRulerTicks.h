#pragma once
// The walk along one scale of the ruler's picture. A scale's k-th tick stands at
// origin + direction * (k * spacing), k from 0 to count; the walk visits, in order, only the ticks whose
// place can lie in a picture spanning [0, maxX] x [0, maxY] (and a few just past its edges), so the
// work is bounded by the picture, whatever the stored length and scale make of count.
#include <cstdint>
#include <functional>

#include "framework/core/gCPoint.h"

void gWalkRulerTicks(gCFPoint origin, gCFPoint direction, float spacing, int32_t count, float maxX, float maxY,
                     const std::function<void(int32_t k)>& visit);
