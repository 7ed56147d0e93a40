#include "app/tools/brushes/CPaintRoller.h"

#include <algorithm>
#include <cmath>

#include "app/tools/brushes/gToolPartReader.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCRandom.h"
#include "framework/core/gCStream.h"

namespace {

constexpr float kRollerPressure = 0.25f; // the roller's own pressure setting

} // namespace

CPaintRoller::CPaintRoller()
{
    mToolId = kToolRoller;
    mReadsTipGrain = 0; // its cells ignore the paper under the tip
    mPressureAmount = kRollerPressure;
    mAutoClean = 1;
}

void CPaintRoller::ResetToDefaults()
{
    mRollerLoad = 0.5f;
    mRollerSpare = 0.5f;
    mAutoClean = 1;
    CToolBase::ResetToDefaults();
    mPressureAmount = kRollerPressure;
}

void CPaintRoller::FillHeadColour()
{
    uint32_t colour = 0;
    (void)GetColour(&colour);
    // About a fifth of the colour's alpha: the roller lays a thin coat.
    const uint32_t alpha = ((colour >> 8) * 51u) >> 24;
    colour = (colour & 0x00FFFFFFu) | (alpha << 24);
    const uint32_t colourValue = uint32_t(std::lrintf(GetColourValue() * 255.0f));
    const float thin = std::min(mSize, 1.0f);
    const uint16_t load = uint16_t(std::lrintf((9550.0f - 9550.0f * 0.7f * thin) * (mRollerLoad * mRollerLoad)));

    // The stroke's noise seed is the random state of the head's thickness: low half s1, high half s2.
    gCRandom random;
    random.s1 = uint32_t(uint64_t(mNoiseSeed));
    random.s2 = uint32_t(uint64_t(mNoiseSeed) >> 32);
    for (CHeadSample& slot : mCurrentDab.mHead) {
        slot.colour = HeadColourOver(slot.colour, colour);
        slot.load = load;
        slot.thickness = uint16_t(random.Next() & 3u);
        slot.shine = 250;
        slot.colourValue = colourValue;
    }
    mNoiseSeed = int64_t(uint64_t(random.s1) | uint64_t(random.s2) << 32);
}

int32_t CPaintRoller::SaveToolSettings(gCStream* stream)
{
    if (int32_t rc = stream->WriteFloat(mRollerSpare)) return rc;
    return stream->WriteFloat(mRollerLoad);
}

int32_t CPaintRoller::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    // Both values are read past and not applied: the roller's own settings are not restored.
    return gSkipToolValues(stream, bytes, 2);
}

int32_t CPaintRoller::Recompute()
{
    // A flat head whose ends fall to nothing over five slots.
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        float a = 1.0f;
        if (i < 5) a = float(i) / 5.0f;
        else if (i > 115) a = float(119 - i) / 5.0f;
        const float c = 0.97f * a;
        mHeadProfile[i].second = 1.0f - 0.94f * BiasCurve(c, 0.99f);
        mHeadProfile[i].first = 0.96f * BiasCurve(c, 0.98f);
    }
    return 0;
}
