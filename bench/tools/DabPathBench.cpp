/*
 * Times CToolBase::PrepareSegment, which turns a stroke's input points into path points, on a
 * 40-point wavy line. PathTool fills in the tool's pure virtuals with constants so that only the
 * spacing and the curve setting it is built with affect the path, and Load puts a stroke back to
 * its start. ZoomCanvas is a canvas whose hooks do nothing and whose zoom is the only thing that
 * changes between runs. Each pass reloads the points and calls PrepareSegment until it stops
 * returning 1, counting those calls.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/tools/engine/CToolBase.h"

namespace {

// A tool whose path spacing is fixed, reachable from outside for the benchmark.
class PathTool : public CToolBase {
public:
    // curve becomes what StepsAlongCurve reports and spacing what MapSize returns, whatever the
    // size it is asked about.
    PathTool(int32_t curve, float spacing) : curve_(curve), spacing_(spacing) { mToolId = kToolPencil; }
    int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 10.0f; }
    float MapSize(float) const override { return spacing_; }
    int32_t StepsAlongCurve() const override { return curve_; }
    int32_t SkipsRestingDabs() const override { return 1; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}

    // Loads the input points of a fresh stroke.
    void Load(const std::vector<CStrokePoint>& points)
    {
        // Clears the points and the path counters the last pass moved on, so every timed pass
        // walks the same stroke from its start instead of carrying on from where the previous one
        // ended.
        mPoints.Release();
        for (const CStrokePoint& p : points) (void)mPoints.Add(p);
        mPathPosition = 0.0f;
        mDistSinceDab = 0.0f;
        mSegmentCount = 1;
    }

private:
    int32_t curve_ = 0;
    float spacing_ = 1.0f;
};

// A 2000 x 2000 canvas with no rotation, stencil or preview, and every drawing and undo hook
// empty.
class ZoomCanvas : public CToolCanvas {
public:
    explicit ZoomCanvas(float zoom) : zoom_(zoom) {}
    int32_t GetWidth() const override { return 2000; }
    int32_t GetHeight() const override { return 2000; }
    float GetZoom() const override { return zoom_; }
    float GetRotation() const override { return 0.0f; }
    int32_t StencilsActive() const override { return 0; }
    int32_t IsPreview() const override { return 0; }
    void MaskStroke(gCFPoint&) override {}
    int32_t ConstrainToStencil(const gCFPoint&, gCArray<gCFPoint>&) override { return 0; }
    void ResetDirtyRows() override {}
    CCanvasDirtyRows* GetDirtyRows() override { return nullptr; }
    void ExtendDirtyColumns(int32_t, int32_t) override {}
    int32_t RenderRect(const gCRect&, int32_t) override { return 0; }
    int32_t RefreshLayerArea(CLayer*) override { return 0; }
    void BeginPaintUndo() override {}
    void CommitPaintUndo() override {}
    void SaveUndoBlocks(const CStrokeContext*, const gCRect*) override {}
    void CanvasToView(gCFPoint*) const override {}
    void UpdateToolCursor(const gCPenSample*, int32_t) override {}

private:
    float zoom_ = 1.0f;
};

// 40 input points on a wavy line about 1000 pixels long.
std::vector<CStrokePoint> WavyLine()
{
    std::vector<CStrokePoint> points;
    for (int32_t i = 0; i < 40; ++i) {
        CStrokePoint p;
        p.x = 25.0f * float(i);
        // The x values run from 0 to 975 and y swings 40 pixels either side of 500; for example, i
        // = 1 gives (25, about 525.8).
        p.y = 500.0f + 40.0f * std::sin(float(i) * 0.7f);
        p.pressure = 0.5f;
        points.push_back(p);
    }
    return points;
}

// Path points of one 1000-pixel stroke: arg 0 is the placement (0 along the chord, 1 walking the
// curve), arg 1 the zoom.
void BM_PrepareSegment(benchmark::State& state)
{
    // Argument 0 picks chord or curve placement; the spacing is fixed at 2.
    PathTool tool(int32_t(state.range(0)), 2.0f);
    ZoomCanvas canvas(float(state.range(1)));
    const std::vector<CStrokePoint> points = WavyLine();
    // Adds up over all passes, so dividing by the iteration count below gives path points per
    // stroke.
    int64_t made = 0;
    for (auto _ : state) {
        tool.Load(points);
        while (tool.PrepareSegment(&canvas) == 1) ++made;
    }
    state.SetItemsProcessed(made);
    state.counters["points"] = benchmark::Counter(double(made) / double(state.iterations()));
}
// Chord at zoom 1, then the curve at zooms 1 and 8.
BENCHMARK(BM_PrepareSegment)->Args({0, 1})->Args({1, 1})->Args({1, 8});

} // namespace
