#pragma once
// CStrokeStencils: the stencils a brush stroke passes through, as the document controller reaches
// them for its canvas. The stencil manager implements it and the main window hands it to the
// controller at start-up, so a pen event costs a call, not a message.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"

class CStrokeStencils {
public:
    virtual ~CStrokeStencils() = default;
    // The first point of a stroke (canvas pixels), moved off the stencils that guide strokes.
    virtual void SnapPointOutOfStencil(gCFPoint& point) = 0;
    // Appends the points (canvas pixels) that replace one further stroke point; 0 or 5.
    [[nodiscard]] virtual int32_t ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points) = 0;
};
