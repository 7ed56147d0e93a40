/*
 * Gives the airbrush its size rule and settings block. A stroke's start places no dab and its end
 * runs the segment step, so neither paints.
 */
#include "app/tools/brushes/CAirBrushNew.h"

#include <algorithm>

#include "app/tools/brushes/gNoDabPlacement.h"
#include "app/tools/brushes/gToolPartReader.h"
#include "framework/core/gCStream.h"

CAirBrushNew::CAirBrushNew()
{
    mToolId = kToolAirbrush;
    mReadsTipGrain = 0; // its cells ignore the paper under the tip
}

void CAirBrushNew::ResetToDefaults()
{
    mAirTaper = 0.0f;
    mAirSpare = 0.0f;
    mAirFlag = 0;
    CToolBase::ResetToDefaults();
}

float CAirBrushNew::GetActualSize(float pressure) const
{
    (void)pressure;
    float k = 1.0f;
    if (mAirTaper > 0.001f) {
        // With mSize 0.5 and taper 0.5, a stroke length of 515 gives q = 515 / (0.5 × 4000 ×
        // 0.515) = 0.5, k = 0.5 and a size of 1 + 149 × 0.5 × 0.5 = 38.25; pressure plays no part.
        const float q = mStrokeLength / (mSize * 4000.0f * (mAirTaper + 0.015f));
        k = 1.0f - std::clamp(q, 0.0f, 1.0f);
        // A fully tapered stroke returns 0 before the lower limit of 3 and leaves mActualSize
        // unchanged.
        if (k == 0.0f) return 0.0f;
    }
    mActualSize = GetMinSize() + (GetMaxSize() - GetMinSize()) * k * mSize;
    return std::max(mActualSize, 3.0f);
}

int32_t CAirBrushNew::SaveToolSettings(gCStream* stream)
{
    // This order must match the three values that loading reads past.
    if (int32_t rc = stream->WriteFloat(mAirSpare)) return rc;
    if (int32_t rc = stream->WriteFloat(mAirTaper)) return rc;
    return stream->WriteInt32(mAirFlag);
}

int32_t CAirBrushNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    // The three values are read past and not applied: the airbrush's own settings are not restored.
    return gSkipToolValues(stream, bytes, 3);
}

int32_t CAirBrushNew::DabStrokeStart(CToolCanvas*, CStrokeContext*, gCRect* sweepRect)
{
    // The current dab's position becomes the edge centres; no cell is painted.
    return gStartWithoutDab(mCurrentDab.mPoint.Position(), &mPrevEdgeCentre, &mEdgeCentre, sweepRect);
}

int32_t CAirBrushNew::DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    return DabStrokeSegment(canvas, context, sweepRect);
}
