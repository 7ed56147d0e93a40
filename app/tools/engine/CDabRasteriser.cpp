/*
 * Rasterises one dab quad row by row. The constructor takes the start cap (sl to sr), the end cap
 * (el to er) and the two sides. In a fan mode it replaces one end of each cap with the crossing
 * point. It precomputes side slopes, parameter scales, flat-side flags and the row range yStart_
 * to yEnd_. Span then finds a row's left and right ends from the caps, falling back to the sides.
 * It interpolates the along/across dab parameters between those ends, and writes pixel limits,
 * inner full-coverage limits and edge factors into a CDabRowSpan for its ramps.
 */
#include "app/tools/engine/CDabRasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/paint/CLayerRowMath.h"
#include "framework/core/gGeometry.h"

namespace {

// 1 / v, or 1 where v is 0.
double Reciprocal(double v) { return v == 0.0 ? 1.0 : 1.0 / v; }

// kNoIntersection marks an edge that does not reach the row.
bool Exists(float x) { return x != kNoIntersection; }

} // namespace

// The two ends of a row's span as they are found, each with its dab parameters.
struct CDabRasteriser::RowEnds {
    // If no edge meets a row, these sentinels leave start far above end after clamping, so Span
    // returns false.
    double xl = 100000.0;
    double xr = -100000.0;
    End left{};
    End right{};
    int32_t count = 0;
    bool leftFromSide = false;
    bool rightFromSide = false;
    // Cap ends keep a factor of 1. Side ends take their side's factor, which is below 1 for sides
    // shallower than 45 degrees.
    double fLeft = 1.0;
    double fRight = 1.0;
    double innerL = 0.0;
    double innerR = 0.0;
};

int32_t CDabRowSpan::Ramp(double v) const
{
    // Example: with interiorCoverage 128, a value of 200.4 gives 128 and a negative value gives 0.
    const int32_t c = gLayerRound(v);
    return c < 0 ? 0 : (c > interiorCoverage ? interiorCoverage : c);
}

CDabRasteriser::End CDabRasteriser::SideEdge::Pair(int32_t y) const
{
    // along is the row's fraction of the side's height, (y - from.y) / dy, so it is 0 at from's
    // row and 1 at to's. across is fixed: 0 on the left side, 1 on the right.
    return {(double(y) - double(from.y)) * k, across};
}

CDabRasteriser::CDabRasteriser(const CDabQuad& quad, int32_t mode, gCFPoint crossing, int32_t width, int32_t height)
    : q_(quad), mode_(mode), width_(width), height_(height)
{
    const gCFPoint& sl = q_.sl;
    const gCFPoint& sr = q_.sr;
    const gCFPoint& el = q_.el;
    const gCFPoint& er = q_.er;
    // In the right-fan mode the left ends of both caps collapse to the crossing; in the left-fan
    // mode the right ends do.
    startA_ = mode == kDabSweepRightFan ? crossing : sl;
    startB_ = mode == kDabSweepLeftFan ? crossing : sr;
    endA_ = mode == kDabSweepRightFan ? crossing : el;
    endB_ = mode == kDabSweepLeftFan ? crossing : er;

    se_ = sr - sl;
    const gCFPoint ee = er - el;
    // dEdge_ is the change in the cap vector from start to end, which HeadLength interpolates.
    dEdge_ = ee - se_;
    const double lsx = double(el.x) - double(sl.x);
    const double lsy = double(el.y) - double(sl.y);
    const double rsx = double(er.x) - double(sr.x);
    const double rsy = double(er.y) - double(sr.y);
    const auto side = [](gCFPoint from, gCFPoint to, double dx, double dy, double across) {
        SideEdge s;
        s.from = from;
        s.to = to;
        // slope is x pixels per row; a horizontal side (dy 0) uses |dx|. factor is min(1,
        // 1/slope), and k falls back to 1 when dy is 0.
        s.slope = std::fabs(dy == 0.0 ? dx : dx / dy);
        s.factor = s.slope > 1.0 ? 1.0 / s.slope : 1.0;
        s.k = Reciprocal(dy);
        s.across = across;
        return s;
    };
    left_ = side(sl, el, lsx, lsy, 0.0);
    right_ = side(sr, er, rsx, rsy, 1.0);
    kS_ = Reciprocal(double(sr.y) - double(sl.y));
    kE_ = Reciprocal(double(er.y) - double(el.y));

    // A horizontal left or right side counts as top-flat when it lies above the other side's end,
    // and as bottom-flat when it lies below.
    topFlat_ = (lsy == 0.0 && el.y < er.y) || (rsy == 0.0 && er.y < el.y);
    bottomFlat_ = (lsy == 0.0 && er.y < el.y) || (rsy == 0.0 && el.y < er.y);

    float ys[4] = {sl.y, sr.y, el.y, er.y};
    std::sort(ys, ys + 4);
    y1_ = ys[0];
    y4_ = ys[3];
    // m1_ and m2_ are the rounded middle corner rows, which Span treats specially.
    m1_ = gLayerRound(double(ys[1]));
    m2_ = gLayerRound(double(ys[2]));
    // Example: y1 = 3.2 starts at row 4, or at row 3 if the top is flat. y4 = 10.2 ends before row
    // 11 either way, but never beyond height_.
    yStart_ = gLayerRound(std::max(0.0, y1_ + (topFlat_ ? 0.0 : 0.5)));
    yEnd_ = std::min(height_, gLayerRound(y4_ + (bottomFlat_ ? 1.0 : 0.5)));
}

float CDabRasteriser::HeadLength(float along) const
{
    // along 0 gives the length of sr - sl, and along 1 gives the length of er - el.
    const double x = double(se_.x) + double(dEdge_.x) * double(along);
    const double y = double(se_.y) + double(dEdge_.y) * double(along);
    return float(std::sqrt(x * x + y * y));
}

void CDabRasteriser::AddSideEdge(RowEnds& e, const SideEdge& side, int32_t y) const
{
    const float xf = gSegmentXAtY(side.from, side.to, float(y));
    if (!Exists(xf)) return;
    const double x = xf;
    const End pair = side.Pair(y);
    // The first side hit sets both ends. A later one replaces the left end if it lies at or left
    // of xl, otherwise the right. Full coverage begins one slope-width inside the end.
    if (e.count == 0) {
        e.xl = e.xr = x;
        e.left = e.right = pair;
        e.innerL = x + side.slope;
        e.innerR = x - side.slope;
        e.fLeft = e.fRight = side.factor;
        e.leftFromSide = e.rightFromSide = true;
    } else if (x <= e.xl) {
        e.xl = x;
        e.left = pair;
        e.innerL = x + side.slope;
        e.fLeft = side.factor;
        e.leftFromSide = true;
    } else {
        e.xr = x;
        e.right = pair;
        e.innerR = x - side.slope;
        e.fRight = side.factor;
        e.rightFromSide = true;
    }
    ++e.count;
}

bool CDabRasteriser::Span(int32_t y, CDabRowSpan* span) const
{
    RowEnds e;
    const float yf = float(y);

    // Caps: the start and end edges (or their halves beside the crossing).
    const float xs = gSegmentXAtY(startA_, startB_, yf);
    if (Exists(xs)) {
        e.xl = e.xr = xs;
        // The start cap has along 0, with across found from y between sl.y and sr.y.
        e.left = e.right = End{0.0, (double(y) - double(q_.sl.y)) * kS_};
        e.count = 1;
    }
    const float xe = gSegmentXAtY(endA_, endB_, yf);
    if (Exists(xe)) {
        const End pair{1.0, (double(y) - double(q_.el.y)) * kE_};
        // The end cap has along 1 and replaces only the end it lies beyond.
        if (xe <= e.xl) e.left = pair;
        if (xe >= e.xr) e.right = pair;
        e.xl = std::min(e.xl, double(xe));
        e.xr = std::max(e.xr, double(xe));
        ++e.count;
    }
    e.innerL = e.xl;
    e.innerR = e.xr;

    // Sides, for the ends the caps did not give.
    if (e.count < 2 && mode_ != kDabSweepRightFan) AddSideEdge(e, left_, y);
    if (e.count < 2 && mode_ != kDabSweepLeftFan) AddSideEdge(e, right_, y);

    const double xl0 = e.xl;
    const double xr0 = e.xr;
    // A single-point span gets zero parameter steps.
    const double inv = xr0 == xl0 ? 0.0 : 1.0 / (xr0 - xl0);
    span->dAlong = (e.right.along - e.left.along) * inv;
    span->dAcross = (e.right.across - e.left.across) * inv;

    // Rows within one of a middle corner row get the corner adjustment.
    const bool nearCorner = std::llabs(int64_t(y) - m1_) <= 1 || std::llabs(int64_t(y) - m2_) <= 1;
    int32_t start = 0;
    int32_t interiorStart = 0;
    int32_t end = 0;
    int32_t interiorEnd = 0;
    if (e.leftFromSide) {
        // Example: xl 10.2 with slope 0.5 gives start Round(9.7) = 10 and interiorStart
        // Round(12.2) = 12.
        start = gLayerRound(e.xl - 0.5);
        interiorStart = gLayerRound(e.innerL + 1.5);
    } else {
        start = gLayerRound(e.xl);
        interiorStart = gLayerRound(e.innerL);
        if (nearCorner) {
            // A cap end just inside a side near a middle corner ramps like that side.
            const double xa = gLineXAtY(left_.from, left_.to, yf);
            const double z = xa + left_.slope;
            const double xb = gLineXAtY(right_.from, right_.to, yf);
            const double zb = xb + right_.slope;
            // A cap end lying within half a pixel of a side's ramp snaps to that side's line and
            // takes its factor.
            if (xa < e.xl && e.xl <= z + 0.5) {
                interiorStart = gLayerRound(z + 1.5);
                e.fLeft = left_.factor;
                e.xl = xa;
            } else if (xb < e.xl && e.xl <= zb + 0.5) {
                interiorStart = gLayerRound(zb + 1.5);
                e.fLeft = right_.factor;
                e.xl = xb;
            }
        }
    }
    if (e.rightFromSide) {
        end = gLayerRound(e.xr + 0.5);
        interiorEnd = gLayerRound(e.innerR - 1.0);
    } else {
        end = gLayerRound(e.xr);
        interiorEnd = gLayerRound(e.innerR);
        if (nearCorner) {
            const double xa = gLineXAtY(left_.from, left_.to, yf);
            const double z = xa - left_.slope;
            const double xb = gLineXAtY(right_.from, right_.to, yf);
            const double zb = xb - right_.slope;
            if (z - 0.5 <= e.xr && e.xr < xa) {
                interiorEnd = gLayerRound(z - 1.0);
                e.fRight = left_.factor;
                e.xr = xa;
            } else if (zb - 0.5 <= e.xr && e.xr < xb) {
                interiorEnd = gLayerRound(zb - 1.0);
                e.fRight = right_.factor;
                e.xr = xb;
            }
        }
    }
    // start and end are clamped to [0, width], and the inner start is kept no later than the inner
    // end.
    start = std::max(0, start);
    end = std::min(width_, end);
    interiorEnd = std::min(width_, interiorEnd);
    interiorStart = std::min(interiorEnd, interiorStart);
    if (start >= end) return false;

    // A horizontal top or bottom side: its row is only partly inside the dab.
    span->interiorCoverage = 256;
    if ((topFlat_ && y == yStart_) || (bottomFlat_ && y == yEnd_ - 1)) {
        // Example: a flat bottom at y4 = 10.25 gives yEnd_ 11, so row 10 gets f = 0.75 and
        // coverage 192. A flat top at y1 = 3.2 gives f = -0.2, coverage 0, and the row is dropped.
        const double f = y == yStart_ && topFlat_ ? double(yStart_) - y1_ : double(yEnd_) - y4_;
        span->interiorCoverage = gLayerRound(256.0 * std::clamp(f, 0.0, 1.0));
        if (span->interiorCoverage == 0) return false;
    }

    span->start = start;
    span->interiorStart = interiorStart;
    span->interiorEnd = interiorEnd;
    span->end = end;
    span->xl = e.xl;
    span->xr = e.xr;
    span->fLeft = e.fLeft;
    span->fRight = e.fRight;
    // The parameters are taken one pixel before start and measured from xl0, the left end before
    // any corner snapping.
    span->along = e.left.along + (double(start) - 1.0 - xl0) * span->dAlong;
    span->across = e.left.across + (double(start) - 1.0 - xl0) * span->dAcross;
    return true;
}
