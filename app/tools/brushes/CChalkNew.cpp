/*
 * Lays the tool's current colour into paint cells without reading its head. Recompute fills the
 * head profile that ApplyToCell reads for cover. ApplyToCell dries each touched cell and paints an
 * amount of colour that depends on grain and pressure, with a shine taken from NextGlint, then
 * wipes relief. NextGlint advances mNoiseSeed, so the glints follow the order in which cells are
 * visited.
 */
#include "app/tools/brushes/CChalkNew.h"

#include <algorithm>

#include "app/tools/brushes/gDryMediaMarks.h"
#include "app/tools/brushes/gToolPropertyRows.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCRandom.h"

CChalkNew::CChalkNew()
{
    mToolId = kToolChalk;
}

CChalkNew::~CChalkNew() = default;

float CChalkNew::GetActualSize(float pressure) const
{
    return drymedia::StickSize(pressure, mSize, kMinSize, kMaxSize);
}

int32_t CChalkNew::Recompute()
{
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        // Only the first half of each slot is used; the second half is zeroed.
        mHeadProfile[i].first = drymedia::StickProfile(i);
        mHeadProfile[i].second = 0.0f;
    }
    return 0;
}

uint32_t CChalkNew::NextGlint()
{
    const uint64_t seed = uint64_t(mNoiseSeed);
    gCRandom random;
    random.s1 = uint32_t(seed);
    random.s2 = uint32_t(seed >> 32);
    const uint32_t r = random.Next();
    // Packing both state words back lets the next call continue the sequence instead of repeating
    // the same draw.
    mNoiseSeed = int64_t(uint64_t(random.s2) << 32 | random.s1);
    return r;
}

void CChalkNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    const float u = pos[0];
    float m = 0.0f;
    HeadProfileAt(&m, nullptr, mHeadReversed ? 1.0f - pos[1] : pos[1], width);
    uint32_t colour = 0;
    (void)GetColour(&colour);
    m = drymedia::DabKindTaper(m, u, pos[1], mDabKind);
    // k is colour alpha x cover x coverage / 256. For example, alpha 255, m 0.5 and coverage 256
    // give 32640 >> 8 = 127.
    const int32_t k = drymedia::Round(float(int32_t(colour >> 24)) * m * float(coverage)) >> 8;

    const drymedia::CGrainBand band(mPreviousDab, mCurrentDab, u, grain);
    const float p = drymedia::PressureAt(mPreviousDab, mCurrentDab, u);
    drymedia::Dry(cell, k);

    // Chalk settles on the peaks; pressing harder wipes more relief and reaches deeper.
    const float depth = band.Flat() ? -0.05f : 0.95f - band.Rise();
    const float f = std::min(1.0f, p * 0.8f * m);
    const float q = std::min(1.0f, p * 0.2f + 0.2f);
    // Example at full pressure with m = 1: f = 0.8 and q = 0.4. On flat grain depth = -0.05, so e
    // = 1.25 and alpha = 3.125k, capped at 255. With Rise 0, depth = 0.95, e = 0.25 and alpha =
    // 0.625k.
    const float e = std::max(0.0f, q - (depth - f));
    const int32_t alpha = std::min(255, drymedia::Round((p * float(k) * e) / q));
    if (alpha != 0) {
        const uint32_t r = NextGlint();
        const int32_t shine = int32_t((r * uint32_t(alpha)) >> 16);
        const int32_t value = drymedia::Round(GetColourValue() * float(r)) >> 8;
        PaintCellOver(cell, drymedia::WithAlpha(colour, alpha), shine, value);
    }
    drymedia::WipeRelief(cell, f);
}

int32_t CChalkNew::ListProperties(gCArray<CToolProperty*>* list)
{
    static const CToolProperty kRows[] = {
        {kPropertyPressure, kPropertyDial},
        {kPropertyResetButton, kPropertyPushButton},
    };
    return gAppendToolProperties(list, kRows, int32_t(std::size(kRows)));
}

int32_t CChalkNew::SetProperty(uint32_t textId, float value)
{
    if (textId == kPropertyPressure) SetPressureAmount(value);
    return 0;
}

float CChalkNew::GetProperty(uint32_t textId) const
{
    return textId == kPropertyPressure ? GetPressureAmount() : 0.0f;
}
