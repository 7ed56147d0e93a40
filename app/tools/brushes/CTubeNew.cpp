#include "app/tools/brushes/CTubeNew.h"

#include <algorithm>
#include <cmath>

CTubeNew::CTubeNew()
{
    mToolId = kToolTube;
    mReadsTipGrain = 0; // its cells ignore the paper under the tip
}

float CTubeNew::GetActualSize(float pressure) const
{
    const float a = std::sqrt(1.0f - pressure * pressure);
    return GetMinSize() + (GetMaxSize() - GetMinSize()) * ((1.0f - a) * 30.0f + 20.0f) * mSize / 50.0f;
}

int32_t CTubeNew::Recompute()
{
    // A half circle across the head.
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float d = float(i - 60);
        mHeadProfile[i].second = std::sqrt(3600.0f - d * d) / 60.0f;
        mHeadProfile[i].first = 1.0f;
    }
    // Ends ramped over more slots the bigger the head.
    const float b = std::min(GetActualSize(1.0f), 110.0f);
    const int32_t n = int32_t(std::lrintf((b / 120.0f) * (b / 10.0f)));
    for (int32_t i = 0; i < n; ++i)
        mHeadProfile[i].first = mHeadProfile[kHeadSlots - 1 - i].first = float(i) / float(n);
    return 0;
}
