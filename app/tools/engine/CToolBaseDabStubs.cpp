// Placeholder bodies of the dab engine (head, placement, pickup, rendering) until it lands.
#include "app/tools/engine/CToolBase.h"

void CToolBase::FillHeadColour()
{
}

void CToolBase::SampleHead(CToolCanvas*, CStrokeContext*)
{
}

void CToolBase::OnPickupSample(const CPaintCell*, CHeadSample*, int32_t)
{
}

// Returns 0 without placing a dab, and a zero result lets the stroke carry on.
int32_t CToolBase::DabStrokeStart(CToolCanvas*, CStrokeContext*, gCRect*)
{
    return 0;
}

int32_t CToolBase::DabStrokeSegment(CToolCanvas*, CStrokeContext*, gCRect*)
{
    return 0;
}

int32_t CToolBase::DabStrokeEnd(CToolCanvas*, CStrokeContext*, gCRect*)
{
    return 0;
}

void CToolBase::ExtendDirtyRows(CToolCanvas*, const gCRect*)
{
}

void CToolBase::PickupCycle(CToolCanvas*, CStrokeContext*)
{
}

void CToolBase::ProcessHead()
{
}

void CToolBase::HeadProfileAt(float* first, float* second, float, float) const
{
    // Each output is written only through a non-null pointer, so a caller can ask for one value
    // alone. Both come back as zero.
    if (first) *first = 0.0f;
    if (second) *second = 0.0f;
}

void CToolBase::CellFromHead(CPaintCell*, float* profileOut, float, float, float) const
{
    // The cell is left untouched; only the profile, when asked for, is set to zero.
    if (profileOut) *profileOut = 0.0f;
}

float CToolBase::HeadProfileLerp(const float*, float, float) const
{
    return 0.0f;
}

int32_t CToolBase::RenderDab(CToolCanvas*, CStrokeContext*, gCRect*)
{
    // Returns 0 and leaves the sweep rectangle as it was, so no area is reported as painted.
    return 0;
}

int32_t CToolBase::ForEachDabCell(CStrokeContext*, int32_t, gCFPoint)
{
    return 0;
}
