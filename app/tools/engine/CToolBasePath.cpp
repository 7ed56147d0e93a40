// The dab path: the smooth curve through the stored input points, cut into path points one dab
// spacing apart. Each new path point joins the three-point path, which marks corners, smooths its
// middle point and forms the head direction of the next dab segment.
#include <algorithm>
#include <cmath>

#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/StrokeGeometry.h"
#include "app/tools/engine/gCatmullRomPoint.h"

using namespace strokegeometry;

// The four control points of the span from points[i] to points[i + 1], with the tangents straightened
// next to a corner, and along a stencil edge, and the spline through them.
struct CPathSpan {
    CStrokePoint p0, p1, p2, p3;
    CCatmullRomSpan curve;

    CPathSpan(const CStrokePoint& q0, const CStrokePoint& q1, const CStrokePoint& q2, const CStrokePoint& q3)
        : p0(q0), p1(q1), p2(q2), p3(q3), curve(q0.Position(), q1.Position(), q2.Position(), q3.Position())
    {
    }

    gCFPoint At(double t) const { return curve.At(float(t)); }

    // A path point at parameter t of the span: position on the curve, pressure and tilt along the
    // chord, the end's rotation.
    CStrokePoint PointAt(const gCFPoint& position, double t, int32_t fromTablet) const
    {
        CStrokePoint point;
        point.x = position.x;
        point.y = position.y;
        point.pressure = Lerp(p1.pressure, p2.pressure, t);
        point.tilt = Lerp(p1.tilt, p2.tilt, t);
        point.rotation = p2.rotation;
        point.fromTablet = fromTablet;
        return point;
    }
};

namespace {

CPathSpan SpanAt(const gCArray<CStrokePoint>& points, int32_t i, bool straight)
{
    const int32_t n = points.Count();
    CStrokePoint p0 = points[std::max(i - 1, 0)];
    const CStrokePoint& p1 = points[i];
    const CStrokePoint& p2 = points[std::min(i + 1, n - 1)];
    CStrokePoint p3 = points[std::min(i + 2, n - 1)];
    if (p2.corner || straight) p0 = Extrapolate(p1, p2);
    if (p3.corner || straight) p3 = Extrapolate(p2, p1);
    return CPathSpan(p0, p1, p2, p3);
}

} // namespace

int32_t CToolBase::PrepareSegment(CToolCanvas* canvas)
{
    const double zoom = canvas ? canvas->GetZoom() : 1.0;
    bool produced = false;
    int32_t n = mPoints.Count();
    while (!produced && n > 3) {
        if (mPathPosition < float(n - 1)) {
            const int32_t i = int32_t(mPathPosition);
            const double frac = double(mPathPosition) - i;
            const CPathSpan span = SpanAt(mPoints, i, mFollowingStencil != 0);
            const double chord = Distance(span.p2.Position(), span.p1.Position());
            const float pressure = std::clamp(Lerp(span.p1.pressure, span.p2.pressure, frac), 0.0f, 1.0f);
            double spacing = MapSize(GetActualSize(pressure));

            if (StepsAlongCurve()) {
                produced = WalkCurve(span, i, frac, spacing, zoom);
            } else {
                mExchangeScale = 1.0f;
                if (zoom > 1.0) {
                    // The spacing shrinks with the square of the zoom, down to a floor.
                    const double floor = (mToolId == kToolOilPaint || mToolId == kToolPaletteKnife) ? 1.1 : 0.5;
                    const double zoomed = std::max(spacing / (zoom * zoom), floor);
                    if (zoomed < spacing) mExchangeScale = float(zoomed / spacing);
                    spacing = zoomed;
                }
                const double need = chord * frac + (spacing - mDistSinceDab);
                if (spacing > mDistSinceDab + chord || chord <= 0.0 || !(chord > need)) {
                    mDistSinceDab = float(mDistSinceDab + (1.0 - frac) * chord);
                    mPathPosition = float(i + 1);
                } else {
                    const double t = std::max(0.0, need / chord);
                    mPathPosition = float(i + t);
                    mDistSinceDab = 0.0f;
                    const int32_t fromTablet = (span.p1.fromTablet | span.p2.fromTablet) ? 1 : 0;
                    AppendPathPoint(span.PointAt(span.At(t), t, fromTablet), true);
                    produced = true;
                }
            }
        }
        // Drop the input the walk has passed: the first point stays the one before the current span.
        if (mPathPosition >= 2.0f) {
            mPoints.RemoveAt(0);
            mPathPosition -= 1.0f;
        }
        n = mPoints.Count();
    }
    if (produced) mDabTimer.Reset();
    return produced ? 1 : 0;
}

// Walks the curve in steps of about 1/(40 zoom) canvas pixels until the walked distance reaches the
// spacing. t is a double: on a long span at high zoom the step is far below a float's precision at t
// and a float t would never reach 1.
bool CToolBase::WalkCurve(const CPathSpan& span, int32_t i, double frac, double spacing, double zoom)
{
    const double speed = Distance(span.At(0.3751), span.At(0.375));
    const double dt = (speed == 0.0 ? 1000000.0 : 0.0001 / speed) / (zoom * 40.0);
    double t = frac;
    if (Distance(span.p1.Position(), span.p2.Position()) < 0.0002) t = std::max(0.0, 1.0 - 0.9 * dt);
    gCFPoint q = span.At(t);
    float walked = mDistSinceDab; // a local, so the loop keeps it in a register
    while (t < 1.0) {
        const gCFPoint r = span.At(t);
        walked = float(walked + Distance(r, q));
        q = r;
        if (walked >= spacing) {
            mPathPosition = float(i + t);
            AppendPathPoint(span.PointAt(r, t, 0), false);
            mDistSinceDab = 0.0f;
            return true;
        }
        const double next = t + dt;
        if (!(next > t)) break; // a step too small to move t (or not a number) ends the span
        t = next;
    }
    mDistSinceDab = walked;
    mPathPosition = float(i + 1);
    // A tool that builds up paint while the pen rests gets a path point at the resting position
    // every few milliseconds.
    if (!SkipsRestingDabs() && !mFollowingStencil && mDabTimer.ElapsedMilliseconds() > 3) {
        AppendPathPoint(span.p2, false);
        mDistSinceDab = 0.0f;
        return true;
    }
    return false;
}

void CToolBase::AppendPathPoint(const CStrokePoint& point, bool firstSpanRule)
{
    mPath[0] = mPath[1];
    mPath[1] = mPath[2];
    mPath[2] = point;
    if (mSegmentCount >= 1 && TurnsBack(mPath[0], mPath[1], mPath[2])) mPath[2].corner = 1;

    const bool corner = mPath[0].corner || mPath[1].corner || mPath[2].corner;
    if (!corner && !mFollowingStencil) mPath[1] = Midpoint(mPath[0], mPath[2]);

    mPreviousDab.mDirection = mCurrentDab.mDirection;
    const CStrokePoint& at = mCurrentDab.mPoint;
    double dx = mCurrentDab.mDirection.x;
    double dy = mCurrentDab.mDirection.y;
    bool previousTakesNew = false;
    if (corner) {
        dx = double(mPath[0].x) - at.x;
        dy = double(mPath[0].y) - at.y;
    } else if (mSegmentCount != 0) {
        const double inertia = GetDirectionInertia();
        dx = (double(mPath[0].x) - at.x) + inertia * mPreviousDab.mDirection.x;
        dy = (double(mPath[0].y) - at.y) + inertia * mPreviousDab.mDirection.y;
    } else if (firstSpanRule) {
        // Before the first segment the path is re-centred on its newest points and the head starts
        // out along them.
        mPath[0] = mPath[1];
        mPath[1] = Midpoint(mPath[0], mPath[2]);
        dx = double(mPath[2].x) - mPath[0].x;
        dy = double(mPath[2].y) - mPath[0].y;
        previousTakesNew = true;
    }
    mCurrentDab.mDirection = Normalised(dx, dy);
    if (previousTakesNew) mPreviousDab.mDirection = mCurrentDab.mDirection;
    SettleDirections();
}

void CToolBase::SettleDirections()
{
    if (mPreviousDab.mDirection == gCFPoint{}) mPreviousDab.mDirection = mCurrentDab.mDirection;
    mPreviousDab.mNormal = NormalOf(mPreviousDab.mDirection);
    mCurrentDab.mNormal = NormalOf(mCurrentDab.mDirection);
}
