/*
 * Every override answers from, or records into, the public fields below, so a test sets the fields
 * before a call and reads the counters and logs after it. The dirty-row record handed out by
 * GetDirtyRows points into the storage of rowMin and rowMax, one entry per canvas row. ClearRows
 * brings the rows and the column range back to their empty state, both at construction and on each
 * ResetDirtyRows.
 */
#pragma once
// A recording double of the canvas the tools paint on: its size, zoom and flags are plain fields; the
// dirty rows are real arrays; every call the tools make is counted or logged, and the results of
// RenderRect and ConstrainToStencil can be set to fail.
#include <cstdint>
#include <vector>

#include "app/tools/engine/CToolCanvas.h"

namespace testsupport {

class ToolCanvasDouble : public CToolCanvas {
public:
    // The dirty record's row pointers are taken from the vectors' storage, so rowMin and rowMax
    // must keep their size of one entry per row.
    ToolCanvasDouble(int32_t w = 256, int32_t h = 256) : width(w), height(h), rowMin(size_t(h)), rowMax(size_t(h))
    {
        dirty.rowMinX = rowMin.data();
        dirty.rowMaxX = rowMax.data();
        ClearRows();
    }

    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    float GetZoom() const override { return zoom; }
    float GetRotation() const override { return rotation; }
    int32_t StencilsActive() const override { return stencilsActive; }
    int32_t IsPreview() const override { return preview; }

    void MaskStroke(gCFPoint& point) override { maskedPoints.push_back(point); }
    // A nonzero constrainResult is returned before points is touched. Otherwise the array is
    // emptied and refilled with stencilPoints; if that list is empty, the given point alone goes
    // in. Any failing Add stops the loop and returns its code.
    int32_t ConstrainToStencil(const gCFPoint& point, gCArray<gCFPoint>& points) override
    {
        ++constrainCalls;
        if (constrainResult) return constrainResult;
        points.Release();
        for (const gCFPoint& p : stencilPoints)
            if (int32_t rc = points.Add(p)) return rc;
        if (stencilPoints.empty()) return points.Add(point);
        return 0;
    }

    void ResetDirtyRows() override
    {
        ++resetCount;
        ClearRows();
    }
    CCanvasDirtyRows* GetDirtyRows() override { return &dirty; }
    // Only widens the range, clamped to 0 .. width-1. For example, from the cleared state with
    // width 256, x0 = -5 and x1 = 300 give 0 .. 255.
    void ExtendDirtyColumns(int32_t x0, int32_t x1) override
    {
        dirtyLeft = x0 < dirtyLeft ? x0 : dirtyLeft;
        if (dirtyLeft < 0) dirtyLeft = 0;
        dirtyRight = x1 > dirtyRight ? x1 : dirtyRight;
        if (dirtyRight > width - 1) dirtyRight = width - 1;
    }

    int32_t RenderRect(const gCRect& rect, int32_t flush) override
    {
        rendered.push_back(rect);
        lastFlush = flush;
        return renderResult;
    }
    int32_t RefreshLayerArea(CLayer*) override { return 0; }

    void BeginPaintUndo() override { ++undoBegun; }
    void CommitPaintUndo() override { ++undoCommitted; }
    void SaveUndoBlocks(const CStrokeContext*, const gCRect* rect) override
    {
        if (rect) undoRects.push_back(*rect);
    }

    void CanvasToView(gCFPoint* point) const override
    {
        // Scales by zoom alone; rotation is not applied.
        if (point) *point = *point * zoom;
    }

    void UpdateToolCursor(const gCPenSample* sample, int32_t flush) override
    {
        // A null sample is logged as a default sample, so cursorSamples and cursorFlushes keep the
        // same length.
        cursorSamples.push_back(sample ? *sample : gCPenSample{});
        cursorFlushes.push_back(flush);
    }

    void ClearRows()
    {
        // The minimum sentinels start at the largest int32 and the maximum sentinels at -1, so the
        // first real row or column replaces both. A top above bottom means nothing is dirty.
        for (int32_t& v : rowMin) v = 0x7FFFFFFF;
        for (int32_t& v : rowMax) v = -1;
        dirty.top = 0x7FFFFFFF;
        dirty.bottom = -1;
        dirtyLeft = 0x7FFFFFFF;
        dirtyRight = -1;
    }

    int32_t width = 256;
    int32_t height = 256;
    float zoom = 1.0f;
    float rotation = 0.0f;
    int32_t stencilsActive = 0;
    int32_t preview = 0;

    std::vector<int32_t> rowMin;
    std::vector<int32_t> rowMax;
    CCanvasDirtyRows dirty;
    int32_t dirtyLeft = 0x7FFFFFFF;
    int32_t dirtyRight = -1;

    // Positions ConstrainToStencil hands back; empty: the point alone.
    std::vector<gCFPoint> stencilPoints;
    int32_t constrainResult = 0;
    int32_t renderResult = 0;

    int32_t constrainCalls = 0;
    int32_t resetCount = 0;
    int32_t undoBegun = 0;
    int32_t undoCommitted = 0;
    int32_t lastFlush = -1;
    std::vector<gCFPoint> maskedPoints;
    std::vector<gCRect> rendered;
    std::vector<gCRect> undoRects;
    std::vector<gCPenSample> cursorSamples;
    std::vector<int32_t> cursorFlushes;
};

} // namespace testsupport
