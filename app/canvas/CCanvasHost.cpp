#include "app/canvas/CCanvasHost.h"

int32_t CCanvasHost::ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points)
{
    // Without stencils a stroke point stands for itself.
    points.Release();
    return points.Add(point);
}
