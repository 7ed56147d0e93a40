#pragma once
// A tool for testing the dab engine: its head size is set directly, and its per-cell routine records
// every call (where, grain, dab parameters, head length, coverage) and marks the cell it was given.
// Its protected stroke state is readable and writable.
#include <cstdint>
#include <utility>
#include <vector>

#include "app/paint/CPaintCellMap.h"
#include "app/tools/engine/CToolBase.h"

namespace testsupport {

// The position of a cell from its address in one of the map's tiles; (-1, -1) when it lies in none.
inline std::pair<int32_t, int32_t> LocateCell(const CPaintCellMap& map, const CPaintCell* cell)
{
    for (int32_t t = 0; t < map.TileCount(); ++t) {
        const CPaintCellMap::CPaintCellTile* tile = map.tiles.data[t];
        if (!tile || !tile->pixels) continue;
        const CPaintCell* base = reinterpret_cast<const CPaintCell*>(tile->pixels);
        if (cell >= base && cell < base + CPaintCellMap::kTileSize * CPaintCellMap::kTileSize) {
            const int32_t i = int32_t(cell - base);
            const int32_t cols = map.GridColumns();
            return {(t % cols) * CPaintCellMap::kTileSize + i % CPaintCellMap::kTileSize,
                    (t / cols) * CPaintCellMap::kTileSize + i / CPaintCellMap::kTileSize};
        }
    }
    return {-1, -1};
}

struct CellCall {
    int32_t x = 0;
    int32_t y = 0;
    int32_t grain = 0;
    float along = 0.0f;
    float across = 0.0f;
    float width = 0.0f;
    int32_t coverage = 0;
    int32_t dabKind = 0;
    float strokeLength = 0.0f;
};

class DabCellProbe : public CToolBase {
public:
    explicit DabCellProbe(CPaintCellMap* cells = nullptr, int32_t id = kToolPencil) : map(cells) { mToolId = id; }

    int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 40.0f; }
    float MapSize(float size) const override { return size; }
    float GetActualSize(float) const override { return headSize; }
    int32_t PicksUpPaint() const override { return picksUp; }
    void OnBeforePickup() override { ++pickups; }

    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override
    {
        CellCall c;
        if (map) std::tie(c.x, c.y) = LocateCell(*map, cell);
        c.grain = grain;
        c.along = pos[0];
        c.across = pos[1];
        c.width = width;
        c.coverage = coverage;
        c.dabKind = mDabKind;
        c.strokeLength = mStrokeLength;
        calls.push_back(c);
        cell->colour = paint;
    }

    int64_t CoverageSum() const
    {
        int64_t sum = 0;
        for (const CellCall& c : calls) sum += c.coverage;
        return sum;
    }

    int32_t& ToolId() { return mToolId; }
    CHeadState& Previous() { return mPreviousDab; }
    CHeadState& Current() { return mCurrentDab; }
    CHeadProfilePair* Profile() { return mHeadProfile; }
    int32_t& SegmentCount() { return mSegmentCount; }
    int32_t& DabKind() { return mDabKind; }
    int32_t& HeadReversed() { return mHeadReversed; }
    float& PeakPressure() { return mPeakPressure; }
    float& StrokeLength() { return mStrokeLength; }
    gCFPoint& PrevEdgeCentre() { return mPrevEdgeCentre; }

    // Places the two head states for a dab from `from` to `to` heading along d with half-width
    // headSize / 2, as the stroke driver leaves them.
    void Place(gCFPoint from, gCFPoint to, gCFPoint d)
    {
        const gCFPoint n{-d.y, d.x};
        const float w = headSize / 2.0f;
        mPreviousDab.mPoint.x = from.x;
        mPreviousDab.mPoint.y = from.y;
        mCurrentDab.mPoint.x = to.x;
        mCurrentDab.mPoint.y = to.y;
        mPreviousDab.mDirection = mCurrentDab.mDirection = d;
        mPreviousDab.mNormal = mCurrentDab.mNormal = n;
        mPreviousDab.mLeftEdge = from - n * w;
        mPreviousDab.mRightEdge = from + n * w;
        mCurrentDab.mLeftEdge = to - n * w;
        mCurrentDab.mRightEdge = to + n * w;
    }

    CPaintCellMap* map = nullptr;
    float headSize = 10.0f;
    int32_t picksUp = 0;
    int32_t pickups = 0;
    uint32_t paint = 0xFF102030u;
    std::vector<CellCall> calls;
};

} // namespace testsupport
