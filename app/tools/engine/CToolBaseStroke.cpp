// The stroke driver: pointer tracking between strokes, and the begin, continue and end of a stroke.
// It filters and stores the pen samples, asks the dab path for path points, hands each segment to the
// dab engine, widens the canvas's dirty rows and renders them, a time slice at a time.
#include <algorithm>
#include <cmath>

#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/StrokeGeometry.h"
#include "framework/platform/Clock.h"

using namespace strokegeometry;

namespace {

constexpr uint32_t kInputIntervalMs = 18;   // samples closer together are dropped (mouse, small moves)
constexpr uint32_t kPaintSliceMs = 30;      // painting per sample before the message loop gets a turn
constexpr uint32_t kTailRefreshMs = 100;    // screen refreshes while the stroke's tail is drawn
constexpr double kTabletJumpSquared = 25.0; // a pen sample that moved more than 5 pixels passes at once

bool IsEmpty(const gCRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

void AddRect(gCRect* total, const gCRect& r)
{
    if (IsEmpty(r)) return;
    if (IsEmpty(*total)) *total = r;
    else (void)total->Union(total, r);
}

// Turns more than a right angle at q, between points that are not on one spot.
bool InputTurnsBack(const gCPenSample& p, const gCPenSample& q, const gCPenSample& r)
{
    return SquaredDistance(r, p) > 0.0 && TurnsBack(p, q, r);
}

// The oil paint's taper at the end of a stroke: each of the last path points at about 95 % of its
// pressure.
void Taper(int32_t toolId, CStrokePoint* point, float* factor)
{
    if (toolId == kToolOilPaint) point->pressure *= *factor;
    *factor = (*factor + 0.0499f) * *factor;
}

} // namespace

int32_t CToolBase::TrackPointer(CToolCanvas* canvas, const gCPenSample* point)
{
    if (!point) return 0;
    const double zoom = canvas ? canvas->GetZoom() : 1.0;
    const CStrokePoint sample(*point);
    if (mToolId == kToolAirbrush) {
        TrackAirbrush(sample, zoom);
        ApplyTiltRule();
        return 0;
    }
    if (!mPointerTracked) {
        mPath[0] = mPath[1] = mPath[2] = sample;
        mPointerTracked = 1;
    }
    double dx = double(sample.x) - mCurrentDab.mPoint.x;
    double dy = double(sample.y) - mCurrentDab.mPoint.y;
    if (std::sqrt(dx * dx + dy * dy) * zoom > 0.901) {
        mPreviousDab.mPoint = mCurrentDab.mPoint;
        mPreviousDab.mDirection = mCurrentDab.mDirection;
        mPath[2] = mPath[1];
        mPath[1] = mPath[0];
        mPath[0] = CStrokePoint();
        mPath[0].x = sample.x;
        mPath[0].y = sample.y;
        if (Distance(mPath[2].Position(), mPath[1].Position()) < 1.42 &&
            Distance(mPath[1].Position(), mPath[0].Position()) < 1.42) {
            // Small moves: smooth the middle point and take the direction across all three.
            mPath[1] = Midpoint(mPath[2], mPath[0]);
            dx = double(mPath[0].x) - mPath[2].x;
            dy = double(mPath[0].y) - mPath[2].y;
        }
        dx += 8.0 * mPreviousDab.mDirection.x;
        dy += 8.0 * mPreviousDab.mDirection.y;
        if (dx != 0.0 || dy != 0.0) mCurrentDab.mDirection = Normalised(dx, dy);
    }
    ApplyTiltRule();
    mCurrentDab.mPoint = sample;
    return 0;
}

// The airbrush follows the pen point for point, with the corner and smoothing rules of the dab path.
void CToolBase::TrackAirbrush(const CStrokePoint& sample, double zoom)
{
    if (!mPointerTracked) {
        mPath[0] = mPath[1] = mPath[2] = sample;
        mLastPoint = mPrevPoint = sample;
        mPointerTracked = 1;
    }
    const double threshold = zoom <= 1.0 ? 1.0 : 1.0 / zoom;
    if (!(SquaredDistance(sample, mLastPoint) > threshold)) return;

    mPreviousDab.mPoint = mCurrentDab.mPoint;
    mPreviousDab.mDirection = mCurrentDab.mDirection;
    mPath[2] = mPath[1];
    mPath[1] = mPath[0];
    mPath[0] = sample;
    mPath[0].corner = InputTurnsBack(mPrevPoint, mLastPoint, sample) ? 1 : 0;
    mPrevPoint = mLastPoint;
    mLastPoint = sample;
    if (mSegmentCount > 0 && TurnsBack(mPath[0], mPath[1], mPath[2])) mPath[2].corner = 1;

    const CStrokePoint& at = mCurrentDab.mPoint;
    double dx = double(mPath[0].x) - at.x;
    double dy = double(mPath[0].y) - at.y;
    if (!mPath[0].corner && !mPath[1].corner && !mPath[2].corner) {
        mPath[1] = Midpoint(mPath[0], mPath[2]);
        dx += 8.0 * mPreviousDab.mDirection.x;
        dy += 8.0 * mPreviousDab.mDirection.y;
    }
    mCurrentDab.mDirection = Normalised(dx, dy);
    SettleDirections();
    mCurrentDab.mPoint = mPath[0];
    if (mCurrentDab.mPoint.corner) mHeadReversed = !mHeadReversed;
}

// A tilted pen keeps a head direction even when it has not moved yet.
void CToolBase::ApplyTiltRule()
{
    const double meanTilt = (double(mPreviousDab.mPoint.tilt) + mCurrentDab.mPoint.tilt) * 0.5;
    if (meanTilt <= 0.98 && mCurrentDab.mDirection == gCFPoint{}) mCurrentDab.mDirection = {1.0f, 0.0f};
}

int32_t CToolBase::BeginStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point)
{
    (void)context;
    if (!point) return 0;
    mFollowingStencil = 0;
    if (int32_t rc = TrackPointer(canvas, point)) return rc;

    mSegmentCount = 0;
    mInputCount = 0;
    mPeakPressure = -10000.0f;
    mStrokeLength = 0.0f;
    mDistSinceDab = 0.0f;
    mPathPosition = 0.0f;
    mExchangeScale = 1.0f;
    mPreviousDab.mGrainLow = mPreviousDab.mGrainHigh = -1;
    mPrevEdgeCentre = {-2000000000.0f, 0.0f};
    mPoints.Release();
    mDroppedCount = 0;
    mStrokeMoved = 0;

    if (canvas && canvas->StencilsActive()) {
        gCFPoint at{point->x, point->y};
        canvas->MaskStroke(at);
        point->x = at.x;
        point->y = at.y;
    }
    const CStrokePoint first(*point);
    (void)mPoints.Add(first); // without memory the point is simply not stored
    mLastPoint = first;
    mPrevPoint = mLastPoint;
    mPath[0] = mPath[1] = mPath[2] = first;
    if (canvas) canvas->ResetDirtyRows();
    mPreviousDab.mLeftEdge = mPreviousDab.mRightEdge = {-10000.0f, -10000.0f};

    if (mStrokeCount == 0 || mHeadResetPending)
        for (CHeadSample& slot : mCurrentDab.mHead) slot = CHeadSample{};
    FillHeadColour();
    mHeadResetPending = 0;
    std::copy(std::begin(mCurrentDab.mHead), std::end(mCurrentDab.mHead), std::begin(mPreviousDab.mHead));
    return 0;
}

int32_t CToolBase::ContinueStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point, int32_t live)
{
    if (!point) return 0;
    const int32_t waiting = mPoints.Count();
    const double threshold = MoveThreshold(canvas);

    // A stroke never starts fainter than the firmest pressure reached before its first dab.
    mPeakPressure = std::max(mPeakPressure, point->pressure);
    if (mSegmentCount == 0) {
        for (CStrokePoint& p : mPath) p.pressure = mPeakPressure;
        mLastPoint.pressure = mPeakPressure;
        point->pressure = mPeakPressure;
        for (CStrokePoint& p : mPoints) p.pressure = mPeakPressure;
    }
    const gCPenSample cursorSample = *point;

    if (canvas && canvas->StencilsActive() && !mFollowingStencil)
        if (int32_t rc = FollowStencil(canvas, context, point, live)) return rc;

    if (mFollowingStencil) {
        if (mPoints.Add(CStrokePoint(*point)) == 0) {
            if (SquaredDistance(*point, mLastPoint) > threshold) mStrokeMoved = 1;
            mPrevPoint = mLastPoint;
            mLastPoint = CStrokePoint(*point);
        }
    } else {
        StoreInputPoint(point, live, waiting, threshold);
    }

    gCRect painted{};
    CTimer slice;
    do {
        if (!PrepareSegment(canvas)) break;
        mPreviousDab.mPoint = mCurrentDab.mPoint;
        mCurrentDab.mPoint = mPath[0];
        gCRect r{};
        const int32_t rc = mSegmentCount == 0 ? DabStrokeStart(canvas, context, &r)
                                              : DabStrokeSegment(canvas, context, &r);
        if (rc) return rc;
        CountSegment(canvas, r, &painted);
    } while (slice.ElapsedMilliseconds() <= kPaintSliceMs);

    // Let the message loop run between pen samples.
    if (live == 1) platform::Clock::Get().Sleep(0);

    const bool moveCursor = canvas && !canvas->IsPreview() && !mFollowingStencil;
    if (IsEmpty(painted)) {
        if (moveCursor) canvas->UpdateToolCursor(&cursorSample, 1);
    } else {
        if (moveCursor) canvas->UpdateToolCursor(&cursorSample, 0);
        if (canvas) {
            if (int32_t rc = canvas->RenderRect(painted, 1)) return rc;
            canvas->ResetDirtyRows();
        }
    }
    ++mInputCount;
    return 0;
}

// Replaces the point by the positions the stencils give for it: every one but the last goes through
// the driver as a point of its own, with pressure and tilt spread from the last point to this one.
int32_t CToolBase::FollowStencil(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point, int32_t live)
{
    mFollowingStencil = 1;
    gCArray<gCFPoint> positions;
    if (int32_t rc = canvas->ConstrainToStencil(gCFPoint{point->x, point->y}, positions)) {
        mFollowingStencil = 0;
        return rc;
    }
    const int32_t k = positions.Count();
    const CStrokePoint from = mLastPoint;
    const gCPenSample delta = point->operator-(from);
    const int32_t fromTablet = (from.fromTablet | point->fromTablet) ? 1 : 0;
    for (int32_t i = 0; i < k; ++i) {
        const gCPenSample along = from.Sample() + delta * (float(i + 1) / float(k));
        point->pressure = along.pressure;
        point->tilt = along.tilt;
        point->rotation = from.rotation;
        point->fromTablet = fromTablet;
        point->x = positions[i].x;
        point->y = positions[i].y;
        if (i + 1 < k)
            if (int32_t rc = ContinueStroke(canvas, context, point, live)) {
                mFollowingStencil = 0;
                return rc;
            }
    }
    mFollowingStencil = 0;
    return 0;
}

// Filters a pen sample: the mouse is smoothed, samples come at most every 18 ms unless the pen jumps,
// a point must move at least a view pixel, and at most 40 points wait.
void CToolBase::StoreInputPoint(gCPenSample* point, int32_t live, int32_t waiting, double threshold)
{
    const gCPenSample received = *point;
    if (!point->fromTablet) {
        point->x = float((double(point->x) + mLastPoint.x) * 0.5);
        point->y = float((double(point->y) + mLastPoint.y) * 0.5);
        point->pressure = float((double(point->pressure) + mLastPoint.pressure) * 0.5);
        point->tilt = float((double(point->tilt) + mLastPoint.tilt) * 0.5);
    }
    const double moved = SquaredDistance(*point, mLastPoint);
    const bool inTime = live == 0 || mInputTimer.ElapsedMilliseconds() >= kInputIntervalMs ||
                        (point->fromTablet && moved > kTabletJumpSquared);
    if (!inTime) {
        HoldDroppedSample(received);
        return;
    }
    mInputTimer.Reset();
    mDroppedCount = 0;
    const bool far = moved > threshold || (StepsAlongCurve() && !SkipsRestingDabs());
    if (!far || waiting >= kMaxWaitingPoints) return;

    if (mPoints.Add(CStrokePoint(*point)) != 0) return; // without memory the point is dropped
    if (moved > threshold) mStrokeMoved = 1;
    if (waiting >= 2 && InputTurnsBack(mPrevPoint, mLastPoint, *point)) mPoints[mPoints.Count() - 1].corner = 1;
    mPrevPoint = mLastPoint;
    mLastPoint = CStrokePoint(*point);
}

// Keeps a move the input interval dropped; one on the spot of the move before it adds nothing.
void CToolBase::HoldDroppedSample(const gCPenSample& sample)
{
    if (mDroppedCount > 0) {
        const gCPenSample& newest = mDroppedSamples[size_t(mDroppedCount - 1)];
        if (newest.x == sample.x && newest.y == sample.y) {
            mDroppedSamples[size_t(mDroppedCount - 1)] = sample;
            return;
        }
    }
    if (mDroppedCount < int32_t(mDroppedSamples.size())) ++mDroppedCount;
    mDroppedSamples[size_t(mDroppedCount - 1)] = sample;
}

// The squared distance a point must move to be stored: a view pixel.
double CToolBase::MoveThreshold(const CToolCanvas* canvas)
{
    return 1.0 / (canvas ? canvas->GetZoom() : 1.0);
}

// After a dab segment: counts it and widens the dirty rows and the area to render by its rectangle.
void CToolBase::CountSegment(CToolCanvas* canvas, const gCRect& r, gCRect* painted)
{
    ++mSegmentCount;
    if (!IsEmpty(r)) {
        ExtendDirtyRows(canvas, &r);
        AddRect(painted, r);
    }
}

int32_t CToolBase::EndStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point)
{
    if (!point) return 0;
    float taper = 1.0f;
    // A quick stroke may end before its moves have made a path point: the moves the input interval
    // dropped are taken now, in order, as moves that came in time, so the stroke is laid along them
    // at its own pressure and only its end tapers.
    const int32_t held = mSegmentCount == 0 ? mDroppedCount : 0;
    mDroppedCount = 0;
    for (int32_t i = 0; i < held; ++i) {
        gCPenSample move = mDroppedSamples[size_t(i)];
        if (int32_t rc = ContinueStroke(canvas, context, &move, 0)) return rc;
    }
    // With stencils on, the release goes where they let it, through the edge positions before it.
    // It is not smoothed as a move is: the stroke ends at the release, not halfway back to the last
    // move kept.
    if (canvas && canvas->StencilsActive() && mPoints.Count() > 0)
        if (int32_t rc = FollowStencil(canvas, context, point, 0)) return rc;

    // A stroke that has drawn nothing yet is drawn out whole, and the taper, which steps down with
    // every path point, would fade it to nothing along its length: it keeps the first step, 95 %.
    const bool drawnWhole = mSegmentCount == 0;
    const auto taperPoint = [&](CStrokePoint* at) {
        Taper(mToolId, at, &taper);
        if (drawnWhole) taper = 0.95f;
    };
    if (mSegmentCount > 0 || mStrokeMoved) {
        // Draw out the stored input: the end point twice lets the path reach it. A stroke that has
        // drawn nothing yet keeps its firmest pressure to the end, as its points do.
        taper = 0.95f;
        CStrokePoint end(*point);
        if (mSegmentCount == 0) end.pressure = mPeakPressure;
        (void)mPoints.Add(end);
        (void)mPoints.Add(end);
        gCRect painted{};
        CTimer refresh;
        while (PrepareSegment(canvas) == 1) {
            mPreviousDab.mPoint = mCurrentDab.mPoint;
            mCurrentDab.mPoint = mPath[0];
            if (mPoints.Count() < 5) taperPoint(&mCurrentDab.mPoint);
            gCRect r{};
            if (!(mCurrentDab.mDirection == gCFPoint{})) {
                const int32_t rc = mSegmentCount == 0 ? DabStrokeStart(canvas, context, &r)
                                                      : DabStrokeSegment(canvas, context, &r);
                if (rc) return rc;
            }
            CountSegment(canvas, r, &painted);
            if (refresh.ElapsedMilliseconds() > kTailRefreshMs && !IsEmpty(painted)) {
                if (int32_t rc = Render(canvas, painted)) return rc;
                painted = gCRect{};
                refresh.Reset();
            }
        }
        if (int32_t rc = Render(canvas, painted)) return rc;
    }

    gCRect ending{};
    if (mInputCount > 3 && mSegmentCount > 1 && !SkipsRestingDabs() && !mFollowingStencil) {
        // The tail: one more segment to the middle path point.
        StepHeadTo(mPath[1]);
        taperPoint(&mCurrentDab.mPoint);
        gCRect r{};
        if (int32_t rc = DabStrokeSegment(canvas, context, &r)) return rc;
        CountSegment(canvas, r, &ending);
    }

    StepHeadTo(mPath[2]);
    if (SkipsRestingDabs() && mSegmentCount == 0) mCurrentDab.mPoint.pressure = mPeakPressure;
    else if (mToolId == kToolOilPaint) mCurrentDab.mPoint.pressure *= taper;
    gCRect r{};
    if (int32_t rc = DabStrokeEnd(canvas, context, &r)) return rc;
    CountSegment(canvas, r, &ending);
    if (int32_t rc = Render(canvas, ending)) return rc;

    mPoints.Release();
    mStrokeCount = int32_t(uint32_t(mStrokeCount) + 1u);
    if (mStrokeCount < 0) mStrokeCount = 0;
    mNoiseSeed = mStrokeCount;
    mStrokeLength = 0.0f;
    return 0;
}

// The start state takes the end state's point and final direction; the end state moves to `to`.
void CToolBase::StepHeadTo(const CStrokePoint& to)
{
    mPreviousDab.mDirection = mCurrentDab.mDirection;
    mPreviousDab.mNormal = NormalOf(mPreviousDab.mDirection);
    mCurrentDab.mNormal = NormalOf(mCurrentDab.mDirection);
    mPreviousDab.mPoint = mCurrentDab.mPoint;
    mCurrentDab.mPoint = to;
}

int32_t CToolBase::Render(CToolCanvas* canvas, const gCRect& rect)
{
    if (!canvas || IsEmpty(rect)) return 0;
    return canvas->RenderRect(rect, 1);
}
