#pragma once
// A tool for testing the tool base: its sizes and spacing are settable, its dab operations record the
// head state they were called with and hand back a chosen rectangle (or a failure), and its stroke
// state is readable. A counting clock tells how often the driver yielded.
#include <cstdint>
#include <vector>

#include "app/tools/engine/CToolBase.h"
#include "framework/platform/Clock.h"

namespace testsupport {

enum class DabCall { Start, Segment, End };

struct DabRecord {
    DabCall call = DabCall::Start;
    CStrokePoint from; // mPreviousDab's point
    CStrokePoint to;   // mCurrentDab's point
    gCFPoint direction;
    int32_t segmentsBefore = 0;
    CStrokePoint path[3]; // the dab path at the call
};

class ToolProbe : public CToolBase {
public:
    explicit ToolProbe(int32_t id = kToolPencil) { mToolId = id; }

    int32_t Recompute() override
    {
        ++recomputes;
        return recomputeResult;
    }
    float GetMinSize() const override { return minSize; }
    float GetMaxSize() const override { return maxSize; }
    float MapSize(float size) const override { return spacingFactor * size + spacingOffset; }
    // Size follows pressure so that spacing tests can see it.
    float GetActualSize(float pressure) const override
    {
        return sizeFollowsPressure ? minSize + pressure * (maxSize - minSize) : CToolBase::GetActualSize(pressure);
    }
    int32_t StepsAlongCurve() const override { return stepsAlongCurve; }
    int32_t SkipsRestingDabs() const override { return skipsRestingDabs; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}

    int32_t DabStrokeStart(CToolCanvas*, CStrokeContext*, gCRect* r) override { return Record(DabCall::Start, r); }
    int32_t DabStrokeSegment(CToolCanvas*, CStrokeContext*, gCRect* r) override
    {
        return Record(DabCall::Segment, r);
    }
    int32_t DabStrokeEnd(CToolCanvas*, CStrokeContext*, gCRect* r) override { return Record(DabCall::End, r); }
    void FillHeadColour() override { ++headFills; }

    int32_t Record(DabCall call, gCRect* r)
    {
        dabs.push_back({call, mPreviousDab.mPoint, mCurrentDab.mPoint, mCurrentDab.mDirection, mSegmentCount,
                        {mPath[0], mPath[1], mPath[2]}});
        if (dabResult && int32_t(dabs.size()) >= failAtDab) return dabResult;
        if (paintsRects) {
            const int32_t x = int32_t(mCurrentDab.mPoint.x);
            const int32_t y = int32_t(mCurrentDab.mPoint.y);
            *r = {x - 2, y - 2, x + 3, y + 3};
        }
        return 0;
    }

    int32_t Count(DabCall call) const
    {
        int32_t n = 0;
        for (const DabRecord& d : dabs) n += d.call == call;
        return n;
    }

    // Stroke state, read and set by the tests.
    gCArray<CStrokePoint>& Points() { return mPoints; }
    CStrokePoint* Path() { return mPath; }
    CHeadState& Previous() { return mPreviousDab; }
    CHeadState& Current() { return mCurrentDab; }
    CStrokePoint& LastPoint() { return mLastPoint; }
    float& PathPosition() { return mPathPosition; }
    float& DistSinceDab() { return mDistSinceDab; }
    int32_t& SegmentCount() { return mSegmentCount; }
    int32_t& HeadResetPending() { return mHeadResetPending; }
    int32_t& FollowingStencil() { return mFollowingStencil; }
    int32_t InputCount() const { return mInputCount; }
    float PeakPressure() const { return mPeakPressure; }
    CTimer& DabTimer() { return mDabTimer; }

    float minSize = 2.0f;
    float maxSize = 18.0f;
    float spacingFactor = 0.0f;
    float spacingOffset = 4.0f;
    bool sizeFollowsPressure = false;
    int32_t stepsAlongCurve = 0;
    int32_t skipsRestingDabs = 0;
    bool paintsRects = true;
    int32_t dabResult = 0;
    int32_t failAtDab = 1;
    int32_t recomputeResult = 0;
    int32_t recomputes = 0;
    int32_t headFills = 0;
    std::vector<DabRecord> dabs;
};

// A fake clock that counts the driver's zero-length sleeps.
class CountingClock : public platform::FakeClock {
public:
    void Sleep(uint32_t milliseconds) override
    {
        ++sleeps;
        FakeClock::Sleep(milliseconds);
    }
    int32_t sleeps = 0;
};

} // namespace testsupport
