/*
 * Removes paint from the cells under the tip. Recompute builds a bell-shaped head profile bent by
 * mSoftness. GetActualSize narrows the tip at low pressure by an amount set by softness.
 * ApplyToCell reads the profile, shapes it for dots and stroke ends, takes relief from each cell,
 * and spends only the overflow on alpha, wetness, shine and colour value. Changing softness,
 * whether through SetProperty or by loading, rebuilds the profile.
 */
#include "app/tools/brushes/CEraserNew.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/tools/brushes/BrushHelpers.h"
#include "app/tools/brushes/gToolPropertyRows.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCStream.h"

CEraserNew::CEraserNew()
{
    mToolId = kToolEraser;
    mReadsTipGrain = 0; // its cells ignore the paper under the tip
    (void)CEraserNew::Recompute();
}

CEraserNew::~CEraserNew() = default;

void CEraserNew::ResetToDefaults()
{
    mSoftness = 0.5f;
    CToolBase::ResetToDefaults();
}

float CEraserNew::GetActualSize(float pressure) const
{
    const float a = std::sqrt(1.0f - pressure * pressure);
    // At softness 0, k runs from about 0.29 at no pressure to 1 at full pressure; at softness 1, k
    // stays at 1.
    const float k = 1.0f - ((1.0f - mSoftness) / 1.4f) * a;
    const float low = GetMinSize();
    return low + (GetMaxSize() - low) * (mSize + 0.01f) * k;
}

int32_t CEraserNew::SaveToolSettings(gCStream* stream)
{
    return stream->WriteFloat(mSoftness);
}

// The softness is kept like the other settings, so the head a user chose comes back with the file.
int32_t CEraserNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    (void)bytes;
    float softness = 0.0f;
    if (int32_t rc = stream->ReadFloat(&softness)) return rc;
    mSoftness = gClampUnit(softness);
    // A failed read returns before mSoftness changes; out-of-range values are clamped before the
    // profile is rebuilt.
    return Recompute();
}

int32_t CEraserNew::Recompute()
{
    // bias is 1 at softness 0 and 0.5 at softness 1.
    const float bias = 1.0f - mSoftness / 2.0f;
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        // t runs from -1 at slot 0 to 0 at slot 60.
        const float t = float(i - 60) / 60.0f;
        mHeadProfile[i].first = BiasCurve(gBell(3.5f * t), bias);
        mHeadProfile[i].second = 0.0f;
    }
    return 0;
}

void CEraserNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    (void)grain;
    const float u = pos[0];
    const float v = pos[1];
    // Pressure is interpolated linearly by u between the previous dab and the current one.
    const float pressure =
        mPreviousDab.mPoint.pressure + (mCurrentDab.mPoint.pressure - mPreviousDab.mPoint.pressure) * u;
    // An empty cell, no pressure or no cover leave the cell as it is: skip the head lookup.
    if (cell->IsBlank() || pressure == 0.0f || coverage == 0) return;
    float s = 0.0f;
    HeadProfileAt(&s, nullptr, mHeadReversed ? 1.0f - v : v, width);

    if (mDabKind == kDabDot) {
        // A tap erases a disc with a soft rim two cells wide.
        const float x = 2.0f * (u - 0.5f);
        const float y = 2.0f * (v - 0.5f);
        const float r2 = x * x + y * y;
        if (r2 > 1.0f) {
            s = 0.0f;
        } else {
            const float r = std::sqrt(r2);
            // The disc centre samples the profile's middle (0.5), and the rim samples its edge
            // (0).
            HeadProfileAt(&s, nullptr, 0.5f - r / 2.0f, width);
            // Within 2/width of the rim, cover falls linearly to 0. For example, at width 20 and r
            // 0.95 the cover is halved.
            if (2.0f / width > 1.0f - r) s = s * (1.0f - r) * width / 2.0f;
        }
    } else if (mDabKind != kDabSegment) {
        const float g = gBell(3.5f * (v - 0.5f)) * gDabEndBell(mDabKind, u);
        if (g <= 0.0f) s = 0.0f;
        else if (g < 0.3f) s *= g / 0.3f;
    }

    const float e = pressure * pressure * s * float(coverage) / 240.0f;
    const int32_t thickness = cell->thickness;
    // Example: thickness 100 with e = 0.5 gives k = 190, so relief drops to 0 and the overflow x =
    // 90 takes alpha from 255 to 165. At e = 1 the overflow is 280, which clears alpha, shine and
    // colour value and cuts wetness by 280.
    const int32_t k = gLayerRound(float(thickness + 280) * e);
    const int32_t x = k - thickness;
    cell->thickness = uint16_t(thickness - std::clamp(k, 0, thickness));
    // If relief remains or there is no overflow, the erase ends here.
    if (cell->thickness != 0 || x <= 0) return;

    const int32_t alpha = std::max(0, int32_t(cell->Alpha()) - x);
    cell->colour = (cell->colour & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    cell->wetness = uint16_t(cell->wetness - std::min(int32_t(cell->wetness), x));
    cell->shine = uint8_t(cell->shine - std::min(int32_t(cell->shine), x));
    cell->colourValue = uint8_t(cell->colourValue - std::min(int32_t(cell->colourValue), x));
}

int32_t CEraserNew::ListProperties(gCArray<CToolProperty*>* list)
{
    const CToolProperty rows[] = {{kPropertyPressure, kPropertyDial},
                                  {kPropertySoftness, kPropertyDial},
                                  {kPropertyResetButton, kPropertyPushButton}};
    return gAppendToolProperties(list, rows, 3);
}

int32_t CEraserNew::SetProperty(uint32_t textId, float value)
{
    if (textId == kPropertyPressure) {
        SetPressureAmount(value);
    } else if (textId == kPropertySoftness) {
        // The slider moves the head's shape and its narrowing at once.
        mSoftness = gClampUnit(value);
        (void)Recompute();
    }
    return 0;
}

float CEraserNew::GetProperty(uint32_t textId) const
{
    if (textId == kPropertyPressure) return GetPressureAmount();
    if (textId == kPropertySoftness) return mSoftness;
    return 0.0f;
}
