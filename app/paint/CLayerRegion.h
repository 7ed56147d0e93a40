#pragma once
// A set of rectangles that the present tiles of a map are added to (the canvas's redraw region). The
// widget toolkit's region implements it once it exists.
#include "framework/core/gCRect.h"

class CLayerRegion {
public:
    virtual ~CLayerRegion() = default;
    // An empty rectangle is ignored.
    virtual void AddRect(const gCRect& rect) = 0;
};
