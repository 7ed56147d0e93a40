/*
 * Implements the wax crayon, whose head carries colour from dab to dab. At stroke start,
 * FillHeadColour fades what the head held toward the crayon's colour. OnPickupSample blends first
 * the sampled cell and then the crayon's own colour into each head slot. ApplyToCell lays the
 * head's colour into cells according to grain height, drying them and wiping relief. Recompute
 * shapes the head profile from the size.
 */
#include "app/tools/brushes/CCrayonNew.h"

#include <algorithm>

#include "app/tools/brushes/gDryMediaMarks.h"
#include "app/tools/brushes/gToolPropertyRows.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCStream.h"

namespace {

constexpr uint32_t kStrokeStartFade = 181; // of 256: what a slot keeps of its colour at stroke start
constexpr int32_t kStartTint = 180;        // of 256: how far shine and colour value move at stroke start
constexpr int32_t kWaxShine = 230;

// v + ((target - v) x weight) >> 8, kept to a byte.
uint32_t Toward(uint32_t v, int32_t target, int32_t weight)
{
    const int32_t from = int32_t(v);
    return uint32_t(from + (((target - from) * weight) >> 8)) & 255u;
}

} // namespace

CCrayonNew::CCrayonNew()
{
    mToolId = kToolCrayon;
}

CCrayonNew::~CCrayonNew() = default;

void CCrayonNew::ResetToDefaults()
{
    mStrength = 0.5f;
    CToolBase::ResetToDefaults();
}

float CCrayonNew::GetActualSize(float pressure) const
{
    return drymedia::StickSize(pressure, mSize, kMinSize, kMaxSize);
}

void CCrayonNew::FillHeadColour()
{
    uint32_t colour = 0;
    (void)GetColour(&colour);
    const int32_t value = drymedia::ColourValueByte(GetColourValue());
    // The shine target runs from 230 at value 0 to 254 at value 255.
    const int32_t shineTarget = ((value * 25) >> 8) + kWaxShine;
    // What the head carried from the last stroke fades over the crayon's own colour.
    for (CHeadSample& slot : mCurrentDab.mHead) {
        slot.colour = HeadColourOver(colour, drymedia::WithAlphaScaled(slot.colour, kStrokeStartFade));
        slot.colourValue = Toward(slot.colourValue, value, kStartTint);
        slot.shine = Toward(slot.shine, shineTarget, kStartTint);
        // Relief and load start at zero on every stroke; only colour, colour value and shine carry
        // over.
        slot.thickness = 0;
        slot.load = 0;
    }
}

int32_t CCrayonNew::SaveToolSettings(gCStream* stream)
{
    return stream->WriteFloat(mStrength);
}

int32_t CCrayonNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    (void)bytes;
    float storedStrength = 0.0f; // the strength stays fixed
    // The stored float is consumed and then discarded, so loading never changes mStrength, and
    // bytes is not checked.
    return stream->ReadFloat(&storedStrength);
}

int32_t CCrayonNew::Recompute()
{
    // b runs from 0.84 at size 0 to 0.96 at size 1 and above.
    const float b = std::min(1.0f, mSize) * 0.12f + 0.84f;
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float y = drymedia::StickProfile(i);
        mHeadProfile[i].first = y;
        mHeadProfile[i].second = 1.0f - 0.95f * BiasCurve(y, b);
    }
    return 0;
}

void CCrayonNew::OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index)
{
    if (!sample || !slot) return;
    const float p = mCurrentDab.mPoint.pressure;
    // The first dab of a stroke takes more of what lies under it.
    const int32_t w = drymedia::Round((mDabKind == kDabFirst ? 200.0f : 128.0f) * p);
    slot->colour = HeadColourOver(slot->colour, drymedia::WithAlphaScaled(sample->colour, uint32_t(w + 1)));

    const float p2 = p * p;
    // The crayon's own colour follows at weight p^5 x 255 x profile, floored at 3. For example, p
    // = 0.5 on a full slot gives 7.97, which rounds to 8. Because it is laid after the sample, the
    // crayon's colour dominates at high pressure.
    const int32_t m = std::clamp(drymedia::Round(p2 * 255.0f * p2 * p * mHeadProfile[index].first), 3, 255);
    uint32_t colour = 0;
    (void)GetColour(&colour);
    slot->colour = HeadColourOver(slot->colour, drymedia::WithAlphaScaled(colour, uint32_t(m + 1)));
    const int32_t value = drymedia::ColourValueByte(GetColourValue());
    slot->colourValue = Toward(slot->colourValue, value, m + 1);
    slot->shine = Toward(slot->shine, kWaxShine, m + 1);
}

void CCrayonNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    const float u = pos[0];
    CPaintCell head;
    float m = 0.0f;
    CellFromHead(&head, &m, u, mHeadReversed ? 1.0f - pos[1] : pos[1], width);
    m = drymedia::DabKindTaper(m, u, pos[1], mDabKind);
    const int32_t k = drymedia::Round(m * float(int32_t(head.Alpha()) * coverage)) >> 8;

    const drymedia::CGrainBand band(mPreviousDab, mCurrentDab, u, grain);
    const float p = drymedia::PressureAt(mPreviousDab, mCurrentDab, u);
    const float p2 = p * p;
    drymedia::Dry(cell, k);

    // Wax settles on the peaks; pressing harder wipes more relief and reaches deeper.
    const float depth = band.Flat() ? -0.05f : 0.95f - band.Rise();
    const float f = std::min(1.0f, p2 * 0.8f * m);
    // With mStrength at 0.5, q is at least 0.1, so the division below stays finite.
    const float q = p2 * 0.2f + (1.0f - mStrength) * 0.2f;
    const float e = std::max(0.0f, q - (depth - f));
    // Example at p = 1 and m = 1 on flat grain: f = 0.8, q = 0.3 and e = 1.15, so alpha is about
    // 3.83k, capped at 242.5 before rounding.
    const int32_t alpha = drymedia::Round(std::min((float(k) * p2 * e) / q, mStrength * 25.0f + 230.0f));
    if (alpha != 0) PaintCellOver(cell, drymedia::WithAlpha(head.colour, alpha), head.shine, head.colourValue);
    drymedia::WipeRelief(cell, f);
}

int32_t CCrayonNew::ListProperties(gCArray<CToolProperty*>* list)
{
    static const CToolProperty kRows[] = {
        {kPropertyPressure, kPropertyDial},
        {kStrengthProperty, kPropertyDial},
        {kPropertyResetButton, kPropertyPushButton},
    };
    return gAppendToolProperties(list, kRows, int32_t(std::size(kRows)));
}

int32_t CCrayonNew::SetProperty(uint32_t textId, float value)
{
    // Only pressure changes anything here; every other id, strength included, returns 0 with no
    // effect.
    if (textId == kPropertyPressure) SetPressureAmount(value);
    return 0;
}

float CCrayonNew::GetProperty(uint32_t textId) const
{
    if (textId == kPropertyPressure) return GetPressureAmount();
    if (textId == kStrengthProperty) return mStrength;
    return 0.0f;
}
