/*
 * Makes a tool that places no dab and touches no cell. Its stroke start only clears the sweep
 * rectangle and sets both edge centres, and the segment and end steps return 0 without drawing.
 */
#include "app/tools/brushes/CSmudgeNew.h"

#include <cmath>

CSmudgeNew::CSmudgeNew() { mToolId = kToolSmudge; }

CSmudgeNew::~CSmudgeNew() = default;

void CSmudgeNew::ResetToDefaults() { CToolBase::ResetToDefaults(); }

float CSmudgeNew::GetActualSize(float pressure) const
{
    (void)pressure;
    const float low = GetMinSize();
    // Pressure plays no part: mSize 0 gives 3 and mSize 1 gives 150.
    mActualSize = low + (GetMaxSize() - low) * mSize;
    return mActualSize < 3.0f ? 3.0f : mActualSize;
}

// The mapped size is cut to a whole number: a size of 40 gives 3.5, which becomes 3.
float CSmudgeNew::MapSize(float size) const { return std::trunc(size / 16.0f + 1.0f); }

int32_t CSmudgeNew::DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    (void)canvas;
    (void)context;
    // An empty sweep rectangle reports that nothing was drawn.
    if (sweepRect) *sweepRect = gCRect{};
    mPrevEdgeCentre = mEdgeCentre = mCurrentDab.mPoint.Position();
    return 0;
}

int32_t CSmudgeNew::DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    (void)canvas;
    (void)context;
    (void)sweepRect;
    return 0;
}

int32_t CSmudgeNew::DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    return DabStrokeSegment(canvas, context, sweepRect);
}
