// The tool head: the falloff table, the default head fill at the start of a stroke and the head
// profile lookups.
#include "app/tools/engine/CHeadSlotWindow.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/gFalloffTable.h"

static_assert(sizeof(CHeadProfilePair) == 2 * sizeof(float), "the profile is read as pairs of floats");

void CToolBase::BuildFalloffTable() { gBuildFalloffTable(); }

void CToolBase::FillHeadColour()
{
    uint32_t colour = 0;
    (void)GetColour(&colour);
    CHeadSample sample;
    sample.colour = colour;
    sample.thickness = 5;
    for (CHeadSample& slot : mCurrentDab.mHead) slot = sample;
}

void CToolBase::HeadProfileAt(float* first, float* second, float across, float width) const
{
    float unused = 0.0f;
    gHeadProfileLookup(reinterpret_cast<const float*>(mHeadProfile), 2, across, width, first ? first : &unused,
                       second);
}

float CToolBase::HeadProfileLerp(const float* values, float across, float width) const
{
    if (!values) return 0.0f;
    float first = 0.0f;
    gHeadProfileLookup(values, 1, across, width, &first, nullptr);
    return first;
}
