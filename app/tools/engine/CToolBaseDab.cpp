// Dab placement: where the head's edges lie at each new position, the fan of dabs round a bend, the
// overshoot and return at a sharp corner, the caps at both ends and the single square of a tap.
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/StrokeGeometry.h"

namespace {

// Turns of the head below 20 degrees lay one dab, up to 30 degrees two, beyond that four:
// thresholds on |ns + n|^2 = 2 + 2 cos(turn).
constexpr float kOneDabTurn = 3.8793852f;  // 2 + 2 cos 20
constexpr float kTwoDabTurn = 3.732051f;   // 2 + 2 cos 30
constexpr float kTwoPi = 6.2831855f;
constexpr float kOilEndCap = 0.7f;

// p + v x s, in double and stored as floats.
gCFPoint Offset(gCFPoint p, gCFPoint v, double s)
{
    return {float(double(p.x) + double(v.x) * s), float(double(p.y) + double(v.y) * s)};
}

gCFPoint Normalise(gCFPoint v) { return strokegeometry::Normalised(v.x, v.y); }

bool IsEmptyRect(const gCRect& r) { return r.left >= r.right || r.top >= r.bottom; }

void UnionInto(gCRect* total, const gCRect& r)
{
    if (IsEmptyRect(r)) return;
    if (IsEmptyRect(*total)) *total = r;
    else (void)total->Union(total, r);
}

} // namespace

float CToolBase::DabHalfWidth(float pressure) const
{
    return GetActualSize(pressure < 1.0f ? pressure : 1.0f) / 2.0f;
}

void CToolBase::SetEndEdge(gCFPoint centre, gCFPoint normal, float w)
{
    mCurrentDab.mLeftEdge = Offset(centre, normal, -double(w));
    mCurrentDab.mRightEdge = Offset(centre, normal, double(w));
}

int32_t CToolBase::PickupAndRender(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect, bool unite)
{
    PickupCycle(canvas, context);
    if (!unite) return RenderDab(canvas, context, sweepRect);
    gCRect r{};
    const int32_t rc = RenderDab(canvas, context, &r);
    if (rc == 0) UnionInto(sweepRect, r);
    return rc;
}

int32_t CToolBase::DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    const gCFPoint p = mCurrentDab.mPoint.Position();
    const gCFPoint n = mCurrentDab.mNormal;
    const float wEnd = DabHalfWidth(mCurrentDab.mPoint.pressure);
    const float wStart = DabHalfWidth(mPreviousDab.mPoint.pressure);
    const float wAvg = (wStart + wEnd) / 2.0f;
    SetEndEdge(p, n, wEnd);

    // The start cap: the first dab begins behind the first point, with the end state's normal.
    const gCFPoint start = Offset(p, mCurrentDab.mDirection, -double(wAvg) * double(GetStartCapFactor()));
    mPreviousDab.mPoint = mCurrentDab.mPoint;
    mPreviousDab.mPoint.x = start.x;
    mPreviousDab.mPoint.y = start.y;
    mPreviousDab.mPoint.corner = 0;
    mPreviousDab.mLeftEdge = Offset(start, n, -double(wStart));
    mPreviousDab.mRightEdge = Offset(start, n, double(wStart));

    mDabKind = kDabFirst;
    if (int32_t rc = PickupAndRender(canvas, context, sweepRect, false)) return rc;
    mStrokeTravel += gLayerRound(double(wAvg) + 5.5);
    return 0;
}

int32_t CToolBase::DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    mDabKind = kDabSegment;
    const gCFPoint p = mCurrentDab.mPoint.Position();
    const gCFPoint n = mCurrentDab.mNormal;
    const gCFPoint ns = mPreviousDab.mNormal;
    const float w = DabHalfWidth(mCurrentDab.mPoint.pressure);
    // |ns + n|^2 in single precision, so that a turn of exactly 20 or 30 degrees meets its threshold.
    const float sx = ns.x + n.x;
    const float sy = ns.y + n.y;
    const float s = sx * sx + sy * sy;

    if (mCurrentDab.mPoint.corner) {
        // Overshoot past the corner in the old direction, then flip the head and return from behind
        // the corner in the new one.
        const double cap = double(w) * GetCornerCapFactor();
        mDabKind = kDabOvershoot;
        mCurrentDab.mLeftEdge = Offset(mCurrentDab.mLeftEdge, mPreviousDab.mDirection, cap);
        mCurrentDab.mRightEdge = Offset(mCurrentDab.mRightEdge, mPreviousDab.mDirection, cap);
        if (int32_t rc = PickupAndRender(canvas, context, sweepRect, false)) return rc;
        mDabKind = kDabReturn;
        mHeadReversed = mHeadReversed ? 0 : 1;
        SetEndEdge(p, n, w);
        mPreviousDab.mLeftEdge = Offset(mCurrentDab.mLeftEdge, mCurrentDab.mDirection, -cap);
        mPreviousDab.mRightEdge = Offset(mCurrentDab.mRightEdge, mCurrentDab.mDirection, -cap);
        if (int32_t rc = PickupAndRender(canvas, context, sweepRect, true)) return rc;
    } else if (s >= kOneDabTurn) {
        SetEndEdge(p, n, w);
        if (int32_t rc = PickupAndRender(canvas, context, sweepRect, false)) return rc;
    } else {
        const float len = std::sqrt(s);
        const gCFPoint nm{sx / len, sy / len};
        if (s >= kTwoDabTurn) {
            const gCPenSample m = (mPreviousDab.mPoint.Sample() + mCurrentDab.mPoint.Sample()) / 2.0f;
            SetEndEdge({m.x, m.y}, nm, w);
            if (int32_t rc = PickupAndRender(canvas, context, sweepRect, false)) return rc;
            SetEndEdge(p, n, w);
            if (int32_t rc = PickupAndRender(canvas, context, sweepRect, true)) return rc;
        } else {
            const gCFPoint normals[4] = {Normalise(ns + nm), nm, Normalise(nm + n), n};
            const gCPenSample from = mPreviousDab.mPoint.Sample();
            const gCPenSample step = mCurrentDab.mPoint.Sample() - from;
            for (int32_t k = 1; k <= 4; ++k) {
                const gCPenSample at = from + step * float(k) / 4.0f;
                SetEndEdge({at.x, at.y}, normals[k - 1], w);
                if (int32_t rc = PickupAndRender(canvas, context, sweepRect, true)) return rc;
            }
        }
    }
    mStrokeTravel += gLayerRound(double(mCurrentDab.mPoint.pressure) * 20.0 + 5.5);
    return 0;
}

int32_t CToolBase::DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    const gCFPoint p = mCurrentDab.mPoint.Position();
    if (mSegmentCount == 0) {
        // A tap: one square dab of side 2w centred on the point, turned with the pen (or with the
        // last direction when the pen stands upright), at the firmest pressure of the stroke.
        mPreviousDab.mPoint.pressure = mPeakPressure;
        mCurrentDab.mPoint.pressure = mPeakPressure;
        mStrokeLength = 10000.0f;
        const float w = DabHalfWidth(mPeakPressure);
        const float tilt = (mPreviousDab.mPoint.tilt + mCurrentDab.mPoint.tilt) / 2.0f;
        const gCFPoint d = mCurrentDab.mDirection;
        double r = mCurrentDab.mPoint.rotation;
        if (tilt > 0.95f) r = std::atan2(double(d.y), double(d.x)) / double(kTwoPi) + 0.25;
        const double a = (1.5 - r) * double(kTwoPi);
        const gCFPoint u{float(std::sin(a)), float(std::cos(a))};
        const gCFPoint v{float(std::cos(a)), float(-std::sin(a))};
        const double along = double(w) * GetDabScale();
        mDabKind = kDabDot;
        SetEndEdge(p, v, w);
        mCurrentDab.mLeftEdge = Offset(mCurrentDab.mLeftEdge, u, along);
        mCurrentDab.mRightEdge = Offset(mCurrentDab.mRightEdge, u, along);
        mPreviousDab.mLeftEdge = Offset(mCurrentDab.mLeftEdge, u, -2.0 * along);
        mPreviousDab.mRightEdge = Offset(mCurrentDab.mRightEdge, u, -2.0 * along);
        PickupCycle(canvas, context);
    } else {
        const float w = DabHalfWidth(mCurrentDab.mPoint.pressure);
        const gCFPoint ds = mPreviousDab.mDirection;
        const gCFPoint n = mCurrentDab.mNormal;
        if (mToolId == kToolOilPaint) {
            // The oil stroke ends in a point: a narrower end pushed beyond the last point.
            const double k = double(w) * double(kOilEndCap);
            mCurrentDab.mLeftEdge = {float(double(p.x) + (double(ds.x) - n.x) * k),
                                     float(double(p.y) + (double(ds.y) - n.y) * k)};
            mCurrentDab.mRightEdge = {float(double(p.x) + (double(ds.x) + n.x) * k),
                                      float(double(p.y) + (double(ds.y) + n.y) * k)};
        } else {
            const double cap = double(w) * GetEndCapFactor();
            mCurrentDab.mLeftEdge = Offset(mCurrentDab.mLeftEdge, ds, cap);
            mCurrentDab.mRightEdge = Offset(mCurrentDab.mRightEdge, ds, cap);
        }
        mDabKind = kDabEndCap;
    }
    if (int32_t rc = PickupAndRender(canvas, context, sweepRect, false)) return rc;
    mStrokeTravel += 500;
    return 0;
}
