/*
 * Implements a tool that has sizing and a saved settings block but places no dabs. Stroke start
 * only records the start point through gStartWithoutDab; segments and stroke end report nothing
 * swept.
 */
#include "app/tools/brushes/CGlitterGun.h"

#include <algorithm>
#include <cmath>

#include "app/tools/brushes/gNoDabPlacement.h"
#include "app/tools/brushes/gToolPartReader.h"
#include "framework/core/gCStream.h"

CGlitterGun::CGlitterGun()
{
    mToolId = kToolGlitter;
    mReadsTipGrain = 0; // its cells ignore the paper under the tip
}

void CGlitterGun::ResetToDefaults()
{
    mGlitterParams[0] = 0.0f;
    mGlitterParams[1] = 0.25f;
    mGlitterParams[2] = 0.0f;
    mGlitterKind = 0;
    CToolBase::ResetToDefaults();
}

float CGlitterGun::GetActualSize(float pressure) const
{
    const float a = std::sqrt(1.0f - pressure * pressure);
    // The pressure factor runs from 0.6 at no pressure to 1 at full pressure; with mSize 1 that
    // gives sizes from 86 to 140.
    return GetMinSize() + (GetMaxSize() - GetMinSize()) * ((1.0f - a) * 20.0f + 30.0f) * mSize / 50.0f;
}

int32_t CGlitterGun::SaveToolSettings(gCStream* stream)
{
    for (float value : mGlitterParams)
        if (int32_t rc = stream->WriteFloat(value)) return rc;
    return stream->WriteInt32(mGlitterKind);
}

int32_t CGlitterGun::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    // The parameters are read past and not applied; an older part ends before the kind.
    int32_t consumed = 0;
    if (int32_t rc = gSkipToolValues(stream, bytes, 3, &consumed)) return rc;
    // Fewer than four remaining bytes means no kind was stored, so mGlitterKind keeps its current
    // value.
    if (bytes - consumed < 4) return 0;
    int32_t kind = 0;
    if (int32_t rc = stream->ReadInt32(&kind)) return rc;
    mGlitterKind = std::clamp(kind, 0, kMaxGlitterKind);
    return 0;
}

int32_t CGlitterGun::DabStrokeStart(CToolCanvas*, CStrokeContext*, gCRect* sweepRect)
{
    return gStartWithoutDab(mCurrentDab.mPoint.Position(), &mPrevEdgeCentre, &mEdgeCentre, sweepRect);
}

int32_t CGlitterGun::DabStrokeEnd(CToolCanvas*, CStrokeContext*, gCRect* sweepRect)
{
    // Clears the sweep rectangle so that no area is reported as changed.
    if (sweepRect) *sweepRect = gCRect{};
    return 0;
}
