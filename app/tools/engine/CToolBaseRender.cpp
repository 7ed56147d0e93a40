// Dab rendering: measures the paper grain under the tool tip, lets the canvas keep the swept cells for
// undo, rasterises the swept quadrilateral and hands every covered cell to the tool's ApplyToCell.
#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CDabRasteriser.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/StrokeGeometry.h"
#include "app/tools/engine/gTipGrainRange.h"
#include "framework/core/gGeometry.h"
#include "framework/core/gResult.h"

namespace {

// The marker of an edge centre that no dab has set yet in this stroke.
constexpr float kUnsetEdgeCentre = -2000000000.0f;

gCFPoint Centre(gCFPoint a, gCFPoint b)
{
    return {float((double(a.x) + b.x) / 2.0), float((double(a.y) + b.y) / 2.0)};
}

using strokegeometry::Distance;

} // namespace

// Sets mEdgeCentre to the midpoint of the current dab's edges and adds its distance from the
// previous centre to mStrokeLength; on the first segment the previous centre is set to the same
// point first, so that dab adds zero.
void CToolBase::AddEdgeCentreToLength(bool firstOfStroke)
{
    mEdgeCentre = Centre(mCurrentDab.mLeftEdge, mCurrentDab.mRightEdge);
    if (firstOfStroke) mPrevEdgeCentre = mEdgeCentre;
    mStrokeLength = float(double(mStrokeLength) + Distance(mEdgeCentre, mPrevEdgeCentre));
    mPrevEdgeCentre = mEdgeCentre;
}

// Returns success without painting when the half width is zero or NaN, or when the one-cell-padded
// sweep misses the canvas; in the miss case *sweepRect still receives the unclipped sweep.
int32_t CToolBase::RenderDab(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    CPaintCellNav* cells = context ? context->cells : nullptr;
    const int32_t width = cells && cells->map ? cells->map->Width() : 0;
    const int32_t height = cells && cells->map ? cells->map->Height() : 0;
    const float w = DabHalfWidth(mCurrentDab.mPoint.pressure);
    // w != w holds only for NaN.
    if (w == 0.0f || w != w) return kResultSuccess;

    // The grain range under the tip: the start state takes the end state's range and the end state
    // measures afresh; the first dab of a stroke gives both the new range.
    const bool first = mPreviousDab.mGrainHigh == -1;
    mPreviousDab.mGrainLow = mCurrentDab.mGrainLow;
    mPreviousDab.mGrainHigh = mCurrentDab.mGrainHigh;
    CGrainSampler grain;
    CTipGrainRange range;
    // If the tool reads no grain or the sampler cannot be set, range keeps CTipGrainRange's
    // default values.
    if (mReadsTipGrain && context && grain.Set(context->grain, context->paperFactor, context->grainStep))
        range = gMeasureTipGrain(grain, mCurrentDab.mPoint.Position(), mPreviousDab.mDirection, mCurrentDab.mNormal,
                                 w, width, height);
    mCurrentDab.mGrainLow = range.low;
    mCurrentDab.mGrainHigh = range.high;
    if (first) {
        mPreviousDab.mGrainLow = range.low;
        mPreviousDab.mGrainHigh = range.high;
    }

    // The tube adds to its length inside ForEachDabCell, and only for dabs that reach the
    // rasteriser.
    if (mToolId != kToolTube) AddEdgeCentreToLength(mSegmentCount == 0);

    const gCFPoint sl = mPreviousDab.mLeftEdge, sr = mPreviousDab.mRightEdge;
    const gCFPoint el = mCurrentDab.mLeftEdge, er = mCurrentDab.mRightEdge;
    const double minX = std::min({sl.x, sr.x, el.x, er.x});
    const double maxX = std::max({sl.x, sr.x, el.x, er.x});
    const double minY = std::min({sl.y, sr.y, el.y, er.y});
    const double maxY = std::max({sl.y, sr.y, el.y, er.y});
    const gCRect sweep{gLayerRound(minX - 1.0), gLayerRound(minY - 1.0), gLayerRound(maxX + 1.0),
                       gLayerRound(maxY + 1.0)};
    if (sweepRect) *sweepRect = sweep;
    // Clips the sweep to the canvas. Example: width 100 and sweep.left 120 give 120 < 100, which
    // is false, so nothing is drawn.
    if (!(std::max(0, sweep.left) < std::min(width, sweep.right) && std::max(0, sweep.top) < std::min(height, sweep.bottom)))
        return kResultSuccess;

    // The swept cells go to undo before ApplyToCell changes any of them.
    if (canvas) canvas->SaveUndoBlocks(context, &sweep);
    gCFPoint crossing;
    // When the start edge and the end edge cross, the quadrilateral folds into a bow-tie and is
    // drawn as a fan about the crossing. The sign of the cross product of (crossing − er) and (sr
    // − er) tells which side of the line from er to sr the crossing lies on.
    gSegmentIntersect(crossing, sl, sr, el, er);
    int32_t mode = kDabSweepQuad;
    if (crossing.x != kNoIntersection || crossing.y != kNoIntersection) {
        const double c = (double(crossing.y) - er.y) * (double(sr.x) - er.x) -
                         (double(crossing.x) - er.x) * (double(sr.y) - er.y);
        mode = c < 0.0 ? kDabSweepLeftFan : kDabSweepRightFan;
    }
    const int32_t rc = ForEachDabCell(context, mode, crossing);
    // On failure the previous edges stay as they were, so the next dab sweeps from the last edges
    // that were drawn.
    if (rc != 0) return rc;
    mPreviousDab.mLeftEdge = el;
    mPreviousDab.mRightEdge = er;
    return kResultSuccess;
}

// Returns kResultNoMemory if the context, cells or map is missing, or if the grain sampler cannot
// be set; returns success when the rasteriser covers no rows.
int32_t CToolBase::ForEachDabCell(CStrokeContext* context, int32_t mode, gCFPoint crossing)
{
    CGrainSampler grain;
    if (!context || !context->cells || !context->cells->map ||
        !grain.Set(context->grain, context->paperFactor, context->grainStep))
        return kResultNoMemory;
    CPaintCellNav* cells = context->cells;
    const CDabQuad quad{mPreviousDab.mLeftEdge, mPreviousDab.mRightEdge, mCurrentDab.mLeftEdge,
                        mCurrentDab.mRightEdge};
    const CDabRasteriser raster(quad, mode, crossing, cells->map->Width(), cells->map->Height());
    if (raster.FirstRow() >= raster.EndRow()) return kResultSuccess;

    // The paint tube measures its stroke by the dabs it actually sweeps.
    const bool tube = mToolId == kToolTube;
    if (tube) {
        mEdgeCentre = Centre(mCurrentDab.mLeftEdge, mCurrentDab.mRightEdge);
        // BeginStroke sets x to kUnsetEdgeCentre, so the first tube dab that is swept adds zero
        // length.
        if (mPrevEdgeCentre.x == kUnsetEdgeCentre) mPrevEdgeCentre = mEdgeCentre;
    }
    // The mask is passed only when working cells exist. Walk's result is ignored.
    const CImNav8* mask = context->workingCells ? context->mask : nullptr;
    (void)raster.Walk(cells, context->workingCells, mask, grain,
                      [this](CPaintCell* cell, int32_t g, const float* pos, float headLength, int32_t coverage) {
                          ApplyToCell(cell, g, pos, headLength, coverage);
                      });
    if (tube) {
        mStrokeLength = float(double(mStrokeLength) + Distance(mEdgeCentre, mPrevEdgeCentre));
        mPrevEdgeCentre = mEdgeCentre;
    }
    return kResultSuccess;
}

// Clamps every side of rect into the canvas and treats bottom and right as included. Example: top
// −5 and bottom 3 on a canvas of height 10 mark rows 0 to 3.
void CToolBase::ExtendDirtyRows(CToolCanvas* canvas, const gCRect* rect)
{
    if (!canvas || !rect) return;
    CCanvasDirtyRows* dirty = canvas->GetDirtyRows();
    const int32_t w = canvas->GetWidth();
    const int32_t h = canvas->GetHeight();
    // Nothing is recorded when the row arrays are missing or the canvas has no area.
    if (!dirty || !dirty->rowMinX || !dirty->rowMaxX || w <= 0 || h <= 0) return;
    const int32_t top = std::clamp(rect->top, 0, h - 1);
    const int32_t bottom = std::clamp(rect->bottom, 0, h - 1);
    const int32_t left = std::clamp(rect->left, 0, w - 1);
    const int32_t right = std::clamp(rect->right, 0, w - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        dirty->rowMinX[y] = std::min(dirty->rowMinX[y], left);
        dirty->rowMaxX[y] = std::max(dirty->rowMaxX[y], right);
    }
    // top starts at 0x7FFFFFFF and bottom at −1, so the first rectangle sets both values.
    dirty->top = std::min(dirty->top, top);
    dirty->bottom = std::max(dirty->bottom, bottom);
    canvas->ExtendDirtyColumns(left, right);
}
