#pragma once
// The rasteriser of one dab: the quadrilateral that a tool head sweeps from its start edge SL-SR to
// its end edge EL-ER. Each row between the corners becomes a span whose two ends come from the start
// and end edges (the caps) or from the left and right sides; cells along a side get a coverage ramp,
// cells inside 256. Every cell carries the dab parameters (along: 0 on the start edge, 1 on the end
// edge; across: 0 on the left side, 1 on the right). When the two edges cross, only the triangle
// beside the crossing is swept (modes 5 and 6).
#include <cstdint>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CGrainSampler.h"
#include "framework/core/gCPoint.h"
#include "framework/imaging/CImNav.h"

struct CDabQuad {
    gCFPoint sl{};
    gCFPoint sr{};
    gCFPoint el{};
    gCFPoint er{};
};

enum eDabSweepMode : int32_t {
    kDabSweepQuad = -1,       // an ordinary quadrilateral
    kDabSweepRightFan = 5,    // edges cross at C: the triangle C, SR, ER
    kDabSweepLeftFan = 6,     // edges cross at C: the triangle SL, EL, C
};

// One row of a dab: cells start .. end - 1, a left ramp up to interiorStart, full coverage up to
// interiorEnd, a right ramp up to end.
struct CDabRowSpan {
    int32_t start = 0;
    int32_t interiorStart = 0;
    int32_t interiorEnd = 0;
    int32_t end = 0;
    double xl = 0.0; // left and right ends the ramps measure from
    double xr = 0.0;
    double fLeft = 1.0; // ramp steepness: 1 over the slope of the side, at most 1
    double fRight = 1.0;
    double along = 0.0; // parameters one cell before start
    double across = 0.0;
    double dAlong = 0.0; // per cell
    double dAcross = 0.0;
    int32_t interiorCoverage = 256; // less on a horizontal top or bottom side's row

    int32_t LeftCoverage(int32_t x) const { return Ramp((double(x) - xl) * 256.0 * fLeft); }
    int32_t RightCoverage(int32_t x) const { return Ramp((xr - double(x)) * 256.0 * fRight); }
    int32_t Ramp(double v) const;
};

class CDabRasteriser {
public:
    // width and height bound the cells (the current layer's cell map).
    CDabRasteriser(const CDabQuad& quad, int32_t mode, gCFPoint crossing, int32_t width, int32_t height);

    int32_t FirstRow() const { return yStart_; }
    int32_t EndRow() const { return yEnd_; }

    // The span of row y (FirstRow() <= y < EndRow()); false when the row paints nothing.
    bool Span(int32_t y, CDabRowSpan* span) const;

    // The length in cells of the head at parameter along.
    float HeadLength(float along) const;

    // v clamped to 0..1 (NaN gives 0).
    static float UnitClamp(double v) { return !(v > 0.0) ? 0.0f : v < 1.0 ? float(v) : 1.0f; }

    // Walks every covered cell of the current layer row by row and calls
    // visit(cell, grain, pos, width, coverage). cells: the current layer (tiles are created as the
    // walk reaches them); a mask byte of 255 skips the cell, 1..254 first copies the cell's tile into
    // the working map once. Returns 0.
    template <class Visit>
    int32_t Walk(CPaintCellNav* cells, CPaintCellNav* working, const CImNav8* mask, const CGrainSampler& grain,
                 Visit&& visit) const;

private:
    struct End {
        double along = 0.0;
        double across = 0.0;
    };
    struct SideEdge {
        gCFPoint from{};
        gCFPoint to{};
        End Pair(int32_t y) const;
        double k = 1.0;     // 1 / the side's height
        double across = 0.0;
        double slope = 0.0; // |dx/dy|
        double factor = 1.0;
    };
    struct RowEnds;
    void AddSideEdge(RowEnds& ends, const SideEdge& side, int32_t y) const;
    void NearMiddleCorner(RowEnds& ends, int32_t y, CDabRowSpan* span) const;

    CDabQuad q_{};
    int32_t mode_ = kDabSweepQuad;
    gCFPoint startA_{}, startB_{}; // the start cap segment
    gCFPoint endA_{}, endB_{};     // the end cap segment
    SideEdge left_{};
    SideEdge right_{};
    double kS_ = 1.0;
    double kE_ = 1.0;
    gCFPoint se_{}; // start edge vector
    gCFPoint dEdge_{}; // end edge vector minus start edge vector
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t yStart_ = 0;
    int32_t yEnd_ = 0;
    int32_t m1_ = 0; // rows of the two middle corners
    int32_t m2_ = 0;
    double y1_ = 0.0; // top and bottom corner heights
    double y4_ = 0.0;
    bool topFlat_ = false;
    bool bottomFlat_ = false;
};

template <class Visit>
int32_t CDabRasteriser::Walk(CPaintCellNav* cells, CPaintCellNav* working, const CImNav8* mask,
                             const CGrainSampler& grain, Visit&& visit) const
{
    CPaintCellMap* workingMap = working ? working->map : nullptr;
    // Edges of one length and direction (a straight stroke) give one head length for every cell.
    const bool parallelEdges = dEdge_.x == 0.0f && dEdge_.y == 0.0f;
    const float fixedLength = HeadLength(0.0f);
    int64_t gy = grain.StartY(yStart_);
    CDabRowSpan span;
    for (int32_t y = yStart_; y < yEnd_; ++y, grain.StepY(gy)) {
        if (!Span(y, &span)) continue;
        const CGrainSampler::Rows rows = grain.RowsAt(gy);
        int64_t gx = grain.StartX(span.start);
        const uint8_t* maskRow =
            mask && mask->pixels && y < mask->height ? mask->Row(y) : nullptr;
        const int32_t maskWidth = maskRow ? mask->width : 0;
        double along = span.along;
        double across = span.across;
        cells->Seek(span.start - cells->rect.left, y - cells->rect.top);
        const int32_t interiorStart = span.interiorStart < span.end ? span.interiorStart : span.end;
        const int32_t interiorEnd = span.interiorEnd < span.end ? span.interiorEnd : span.end;
        for (int32_t x = span.start; x < span.end; ++x, grain.StepX(gx)) {
            const int32_t coverage = x < interiorStart ? span.LeftCoverage(x)
                                     : x < interiorEnd ? span.interiorCoverage
                                                       : span.RightCoverage(x);
            CPaintCell* cell = cells->NextCellForWrite(true);
            along += span.dAlong;
            across += span.dAcross;
            if (!cell) continue;
            if (maskRow && x < maskWidth) {
                const uint8_t m = maskRow[x];
                if (m == 255) continue;
                if (m != 0 && workingMap && cells->tileIndex < workingMap->TileCount() &&
                    !workingMap->tiles.data[cells->tileIndex])
                    (void)workingMap->CopyTile(cells->tileIndex, cells->tile);
            }
            const float pos[2] = {UnitClamp(along), UnitClamp(across)};
            visit(cell, grain.Height(grain.Level(rows, gx)), pos, parallelEdges ? fixedLength : HeadLength(pos[0]),
                  coverage);
        }
    }
    cells->Unlock();
    return 0;
}
