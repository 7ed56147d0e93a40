#pragma once
// A current colour for tool tests, and the head states of a plain dab for calling a per-cell routine
// directly: installed for the double's lifetime, the previous source put back
// afterwards.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/CToolColourSource.h"

namespace testsupport {

class ToolColourDouble : public CToolColourSource {
public:
    explicit ToolColourDouble(uint32_t c = 0xFF204080u, float v = 0.0f)
        : colour(c), value(v), previous_(gSetToolColourSource(this))
    {
    }
    ~ToolColourDouble() override { (void)gSetToolColourSource(previous_); }
    ToolColourDouble(const ToolColourDouble&) = delete;
    ToolColourDouble& operator=(const ToolColourDouble&) = delete;

    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return value; }

    uint32_t colour = 0;
    float value = 0.0f;

private:
    CToolColourSource* previous_ = nullptr;
};

// Both ends of a dab at one pen pressure over a flat grain band, as an ordinary segment: a per-cell
// routine called with these sees no taper and no grain.
inline void PlainDab(CHeadState& start, CHeadState& end, int32_t& dabKind, float pressure = 1.0f)
{
    for (CHeadState* s : {&start, &end}) {
        s->mPoint.pressure = pressure;
        s->mGrainLow = 0;
        s->mGrainHigh = 0;
    }
    dabKind = kDabSegment;
}

} // namespace testsupport
