// The canvas model: construction, sizing (and what a failed sizing leaves), dirty rows, the zoom
// ladder, the undo hooks and the small accessors.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CProjectInfo.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/WidgetTrees.h"

namespace {

using testsupport::CanvasHostDouble;
using testsupport::CanvasTargets;

// Records the zoom that travels by pointer with kMsgZoom while the pointer is still good.
class ZoomRecorder : public gCCmdTarget {
public:
    // Appends every message to order, and for kMsgZoom reads the float behind the pointer inside
    // the call, before the sender's value can go away.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        order.push_back(message);
        if (message == kMsgZoom) zooms.push_back(*gMessagePointer<float>(value));
        return 0;
    }
    // Messages in the order they arrived, including those that carry no zoom.
    std::vector<uint32_t> order;
    // One entry per kMsgZoom, so its size shows how many zooms were sent.
    std::vector<float> zooms;
};

// A canvas bound to an 800 x 600 view (id 5) that fills its root.
struct BoundCanvas {
    // The w and h arguments size only the view; the root stays 800 x 600. EXPECT rather than
    // ASSERT lets a failing Init or AttachView be recorded without leaving the constructor early.
    BoundCanvas(int32_t w = 800, int32_t h = 600)
    {
        view = AddWidget(&root, gCRect{0, 0, w, h});
        view->SetID(kCanvasViewId);
        canvas.SetHost(&host);
        EXPECT_EQ(canvas.Init(), 0);
        EXPECT_EQ(canvas.AttachView(view), 0);
    }
    // Declared first, so it is built before the canvas and destroyed after it; tests read the
    // canvas's outgoing messages from its backbone and backdrop.
    CanvasTargets targets;
    CanvasHostDouble host;
    CCanvas canvas;
    // Members are built in declaration order, so the root exists before the constructor body adds
    // the view to it.
    RecordingRoot root{800, 600};
    CWidget* view = nullptr;
};

// Every buffer of the canvas has the canvas's size, and so has every layer (unless only the canvas
// was sized: the layers follow in their own step).
void ExpectConsistent(CCanvas& c, bool withLayers = true)
{
    // A failed ASSERT here returns only from this helper, so the checks below never dereference a
    // missing buffer.
    ASSERT_NE(c.image, nullptr);
    ASSERT_NE(c.workMask, nullptr);
    ASSERT_NE(c.halfImage, nullptr);
    ASSERT_NE(c.halfImage2, nullptr);
    EXPECT_EQ(c.image->width, c.width);
    EXPECT_EQ(c.image->height, c.height);
    EXPECT_EQ(c.workMask->width, c.width);
    EXPECT_EQ(c.workMask->height, c.height);
    // Both half-size scratch images round the half down and add 2 on each side; for 90 x 70 that
    // is 47 x 37.
    for (CImage* half : {c.halfImage, c.halfImage2}) {
        EXPECT_EQ(half->width, c.width / 2 + 2);
        EXPECT_EQ(half->height, c.height / 2 + 2);
    }
    // One entry per canvas row in each row block.
    EXPECT_EQ(c.rowMinX.count, c.height);
    EXPECT_EQ(c.rowMaxX.count, c.height);
    // The dirty-rows record must point into the canvas's own row blocks, so a block that moved
    // without the record being updated fails here.
    CCanvasDirtyRows* rows = c.GetDirtyRows();
    EXPECT_EQ(rows->rowMinX, c.rowMinX.data);
    EXPECT_EQ(rows->rowMaxX, c.rowMaxX.data);
    // With withLayers false the layer loop does not run at all; otherwise only paint layers are
    // compared and other kinds are skipped.
    for (int32_t i = 0; withLayers && i < c.layers.GetCount(); ++i) {
        CLayerBase* layer = c.layers.GetLayer(i);
        if (layer->GetKind() != kLayerKindPaint) continue;
        EXPECT_EQ(layer->GetWidth(), c.width) << "layer " << i;
        EXPECT_EQ(layer->GetHeight(), c.height) << "layer " << i;
    }
}

// Fails the allocation with this number (counted from 0) and every later one.
// With gFailOnce only that one fails.
int64_t gFailFrom = -1;
// When set, only the allocation numbered gFailFrom fails, not the ones after it.
bool gFailOnce = false;
// Counts every allocation and reallocation made while the hooks are installed, failed ones
// included.
int64_t gAllocations = 0;
// With gFailFrom 3, calls 0 to 2 succeed; call 3 fails, and so does every later call unless
// gFailOnce is set. The initial -1 would fail every call, so the test sets gFailFrom before
// installing the hooks.
bool FailNow()
{
    const int64_t n = gAllocations++;
    return gFailOnce ? n == gFailFrom : n >= gFailFrom;
}
void* FailFromAlloc(size_t bytes) { return FailNow() ? nullptr : gDefaultAlloc(bytes); }
void* FailFromRealloc(void* block, size_t bytes) { return FailNow() ? nullptr : gDefaultRealloc(block, bytes); }

} // namespace

// Checks the state of a new canvas and the small accessors before any sizing.
TEST(CCanvas, ConstructionAndInit)
{
    CCanvas c;
    EXPECT_EQ(c.zoom, 1.0f);
    // Each dirty bound starts past its far end (top and left at INT32_MAX, bottom and right at
    // -1), so the first mark sets all four through min and max.
    EXPECT_EQ(c.dirtyTop, 0x7FFFFFFF);
    EXPECT_EQ(c.dirtyBottom, -1);
    EXPECT_EQ(c.dirtyLeft, 0x7FFFFFFF);
    EXPECT_EQ(c.dirtyRight, -1);
    EXPECT_EQ(c.shadowColour, 0x60000000u);
    EXPECT_EQ(c.image, nullptr);
    // Init is what ties the layer stack to the canvas and builds the 4 x 4 blank grain; the
    // constructor alone leaves image null.
    EXPECT_EQ(c.Init(), 0);
    EXPECT_EQ(c.layers.owner, static_cast<CLayerStackOwner*>(&c));
    EXPECT_EQ(c.blankGrain.width, 4);
    EXPECT_EQ(c.blankGrain.height, 4);
    EXPECT_EQ(c.SetOptionWord(7), &c);
    c.tracingOffset[0] = -3;
    c.tracingOffset[1] = 9;
    int32_t pair[2] = {};
    // GetTracingParams copies both tracing offsets into the caller's array and returns that same
    // array.
    EXPECT_EQ(c.GetTracingParams(pair), pair);
    EXPECT_EQ(pair[0], -3);
    EXPECT_EQ(pair[1], 9);
    c.canvasRect = gCRect{4, 5, 60, 70};
    gCRect r{};
    // GetViewRect copies canvasRect out and returns its argument.
    EXPECT_EQ(c.GetViewRect(&r), &r);
    EXPECT_EQ(r, c.canvasRect);
}

TEST(CCanvas, SetSizeFitsTheViewAndSizesEveryBuffer)
{
    struct Case {
        int32_t w, h;
        float zoom;
    };
    // The zoom chosen for each size is checked against the 800 x 600 view; a 9 x 9 canvas sits
    // just above the smallest side of 8 accepted below, and stays at zoom 1.
    for (const Case& k : {Case{400, 500, 1.0f}, Case{2000, 1000, 0.6f}, Case{9, 9, 1.0f}, Case{1600, 3000, 0.5f}}) {
        BoundCanvas b;
        // A non-zero rotation beforehand shows that a successful SetSize puts rotation back to 0.
        b.canvas.rotation = 0.3f;
        ASSERT_EQ(b.canvas.SetSize(k.w, k.h), 0) << k.w << "x" << k.h;
        EXPECT_EQ(b.canvas.width, k.w);
        EXPECT_EQ(b.canvas.height, k.h);
        EXPECT_EQ(b.canvas.rotation, 0.0f);
        EXPECT_FLOAT_EQ(b.canvas.zoom, k.zoom);
        ExpectConsistent(b.canvas);
        // After sizing, every row's dirty extent is empty: INT32_MAX for its minimum and -1 for
        // its maximum.
        for (int32_t y = 0; y < k.h; ++y) {
            ASSERT_EQ(b.canvas.rowMinX.data[y], 0x7FFFFFFF);
            ASSERT_EQ(b.canvas.rowMaxX.data[y], -1);
        }
    }
}

TEST(CCanvas, RefusedSizesChangeNothing)
{
    struct Case {
        int32_t w, h, code;
    };
    // Sides below 8, zero, negative, above 32000 or at the int32 extremes are refused as bad
    // parameters; 32000 x 32000 passes those checks and fails only for memory.
    const Case cases[] = {{7, 100, kResultBadParameter},     {100, 7, kResultBadParameter},
                          {0, 0, kResultBadParameter},       {-5, 100, kResultBadParameter},
                          {32001, 10, kResultBadParameter},  {100, 40000, kResultBadParameter},
                          {32000, 32000, kResultNoMemory},   {INT32_MIN, INT32_MAX, kResultBadParameter}};
    BoundCanvas b;
    ASSERT_EQ(b.canvas.SetSize(64, 48), 0);
    // Kept to show that a refused size leaves the same image buffer in place, not just the same
    // numbers.
    CImage* image = b.canvas.image;
    for (const Case& k : cases) {
        EXPECT_EQ(b.canvas.SetSize(k.w, k.h), k.code) << k.w << "x" << k.h;
        // InitialiseFromInfo must refuse the same sizes with the same codes as SetSize.
        CProjectInfo info(k.w, k.h, gCString(), gCString(), 0);
        EXPECT_EQ(b.canvas.InitialiseFromInfo(&info), k.code) << k.w << "x" << k.h;
        EXPECT_EQ(b.canvas.width, 64);
        EXPECT_EQ(b.canvas.height, 48);
        EXPECT_EQ(b.canvas.image, image);
        ExpectConsistent(b.canvas);
    }
    // CheckCanvasSize is static and accepts both the largest size tested here and the smallest.
    EXPECT_EQ(CCanvas::CheckCanvasSize(32000, 16000), 0);
    EXPECT_EQ(CCanvas::CheckCanvasSize(8, 8), 0);
}

// Whichever allocation fails, the canvas keeps one size across its image, scratch images, mask,
// row blocks and layers: the old one when its own buffers cannot be had, the new one on success.
TEST(CCanvas, FailedSizingLeavesOneConsistentSize)
{
    // SetSize sizes only the canvas; InitialiseFromInfo and Resize also reach the layers, so the
    // layer check is skipped for SetSize below.
    enum Mode { kSetSize, kInitialise, kResize };
    for (Mode mode : {kSetSize, kInitialise, kResize}) {
        // A first pass fails nothing and counts the allocations the later passes fail in turn.
        int64_t total = -1;
        // The clean pass sets total and then failAt to -1, so the ++ starts the failing passes at
        // 0. They run up to failAt equal to total, a pass in which no allocation fails. With total
        // 6 that is seven failing passes, from 0 to 6.
        for (int64_t failAt = 0; total < 0 || failAt <= total; ++failAt) {
            const bool clean = total < 0;
            BoundCanvas b;
            CProjectInfo first(40, 30, gCString(), gCString(), 0);
            ASSERT_EQ(b.canvas.InitialiseFromInfo(&first), 0);
            CProjectInfo next(90, 70, gCString(), gCString(), 0);
            const int32_t size[2] = {90, 70};
            int32_t rc = 0;
            {
                // Every allocation from failAt on fails; a resize meets one failure only, so that it
                // can put the old size back.
                gFailFrom = clean ? INT64_MAX : failAt;
                gFailOnce = mode == kResize;
                gAllocations = 0;
                // The hooks are removed at the end of this block, so the checks below and the
                // BoundCanvas destructor run on the default allocator.
                gCScopedAllocHooks hooks(FailFromAlloc, FailFromRealloc, gDefaultFree);
                rc = mode == kSetSize      ? b.canvas.SetSize(90, 70)
                     : mode == kInitialise ? b.canvas.InitialiseFromInfo(&next)
                                           : b.canvas.Resize(size, 0);
            }
            if (clean) {
                ASSERT_EQ(rc, 0);
                total = gAllocations;
                failAt = -1;
                continue;
            }
            SCOPED_TRACE(testing::Message() << "mode " << mode << " failing from " << failAt << " -> " << rc);
            ExpectConsistent(b.canvas, mode != kSetSize);
            // A create failure in any mode, or any failure of SetSize or Resize, must leave the
            // old 40 x 30. A failed InitialiseFromInfo with another code may leave either size, so
            // only consistency is checked for it.
            if (rc == kResultCreateFailed || (mode != kInitialise && rc)) {
                EXPECT_EQ(b.canvas.width, 40);
                EXPECT_EQ(b.canvas.height, 30);
            }
        }
        // More than four allocations per sizing make sure the loop really exercises several
        // distinct failure points.
        EXPECT_GT(total, 4);
    }
}

TEST(CCanvas, InitialiseFromInfoCentresOnTheViewAndSetsUpTracing)
{
    BoundCanvas b;
    b.canvas.zoom = 3.0f;
    b.canvas.rotation = 0.5f;
    CProjectInfo info(200, 100, gCString(), gCString(), 0);
    ASSERT_EQ(b.canvas.InitialiseFromInfo(&info), 0);
    // 200 x 100 centred at zoom 1 in the 800 x 600 view: left (800 - 200) / 2 = 300, top (600 -
    // 100) / 2 = 250.
    EXPECT_EQ(b.canvas.canvasRect, (gCRect{300, 250, 500, 350}));
    EXPECT_EQ(b.canvas.zoom, 1.0f);
    EXPECT_EQ(b.canvas.rotation, 0.0f);
    EXPECT_EQ(b.canvas.layers.GetCount(), 1);
    ExpectConsistent(b.canvas);
    // With an empty second text the tracing image is cleared, and no load is asked for.
    EXPECT_EQ(b.targets.backbone.Count(kMsgClearTracingImage), 1);
    EXPECT_EQ(b.targets.backbone.Count(kMsgLoadTracingImage), 0);

    b.targets.backbone.sent.clear();
    // A path in the second text makes the canvas ask the backbone to load it and then to show
    // tracing with value 1; tracingFit is reset from 3 to 1.
    info.secondText = gCString(u"/tmp/trace.png");
    b.canvas.tracingFit = 3;
    ASSERT_EQ(b.canvas.InitialiseFromInfo(&info), 0);
    EXPECT_EQ(b.canvas.tracingFit, 1);
    ASSERT_EQ(b.targets.backbone.sent.size(), 2u);
    EXPECT_EQ(b.targets.backbone.sent[0].message, kMsgLoadTracingImage);
    EXPECT_EQ(b.targets.backbone.sent[1].message, kMsgShowTracing);
    EXPECT_EQ(b.targets.backbone.sent[1].value, 1);

    // A preview leaves the tracing image alone; an answer of the document target is passed back.
    b.targets.backbone.sent.clear();
    b.canvas.SetPreview(1);
    b.canvas.tracingFit = 3;
    ASSERT_EQ(b.canvas.InitialiseFromInfo(&info), 0);
    EXPECT_EQ(b.canvas.tracingFit, 3);
    EXPECT_TRUE(b.targets.backbone.sent.empty());
    b.canvas.SetPreview(0);
    // The answer set here for kMsgLoadTracingImage comes back as InitialiseFromInfo's own result.
    b.targets.backbone.answers[kMsgLoadTracingImage] = kResultFileNotFound;
    EXPECT_EQ(b.canvas.InitialiseFromInfo(&info), kResultFileNotFound);
}

TEST(CCanvas, ResizeResizesLayersBetweenTheViewChangeMessages)
{
    BoundCanvas b;
    const int32_t size[2] = {33, 44};
    // Before any layer exists Resize succeeds and changes nothing, so width is still 0.
    EXPECT_EQ(b.canvas.Resize(size, 0), 0); // no layer: nothing happens
    EXPECT_EQ(b.canvas.width, 0);
    CProjectInfo info(20, 20, gCString(), gCString(), 0);
    ASSERT_EQ(b.canvas.InitialiseFromInfo(&info), 0);
    b.targets.backbone.sent.clear();
    ASSERT_EQ(b.canvas.Resize(size, 1), 0);
    EXPECT_EQ(b.canvas.width, 33);
    EXPECT_EQ(b.canvas.height, 44);
    ExpectConsistent(b.canvas);
    // Exactly three backbone messages: view change 0, view change 1, then a redraw of everything;
    // the backdrop hears once that the canvas is resizing.
    ASSERT_EQ(b.targets.backbone.sent.size(), 3u);
    EXPECT_EQ(b.targets.backbone.sent[0].message, kMsgViewChange);
    EXPECT_EQ(b.targets.backbone.sent[0].value, 0);
    EXPECT_EQ(b.targets.backbone.sent[1].message, kMsgViewChange);
    EXPECT_EQ(b.targets.backbone.sent[1].value, 1);
    EXPECT_EQ(b.targets.backbone.sent[2].message, kMsgRedrawAll);
    EXPECT_EQ(b.targets.backdrop.Count(kMsgCanvasResizing), 1);
    const int32_t tiny[2] = {4, 44};
    // A side of 4 is under the minimum of 8, so it is refused and the 33 x 44 buffers stay as they
    // were.
    EXPECT_EQ(b.canvas.Resize(tiny, 0), kResultBadParameter);
    ExpectConsistent(b.canvas);
}

TEST(CCanvas, DirtyRowsAndColumns)
{
    BoundCanvas b;
    ASSERT_EQ(b.canvas.SetSize(1000, 40), 0);
    // Columns are clamped to 0 to 999, and rows 3 to 6 are marked; the second mark covers rows 5
    // to 9. Row 5 lies in both marks, so it spans 0 to 999; row 8 gets only the second mark's 50;
    // row 3 only the first mark's 20.
    b.canvas.MarkDirty(-5, 3, 20, 6);
    b.canvas.MarkDirty(50, 5, 2000, 9);
    EXPECT_EQ(b.canvas.dirtyTop, 3);
    EXPECT_EQ(b.canvas.dirtyBottom, 9);
    EXPECT_EQ(b.canvas.dirtyLeft, 0);
    EXPECT_EQ(b.canvas.dirtyRight, 999);
    EXPECT_EQ(b.canvas.rowMinX.data[5], 0);
    EXPECT_EQ(b.canvas.rowMaxX.data[5], 999);
    EXPECT_EQ(b.canvas.rowMinX.data[8], 50);
    EXPECT_EQ(b.canvas.rowMaxX.data[3], 20);
    // A reset empties every row in the dirty range as well as the four overall bounds.
    b.canvas.ResetDirtyRows();
    for (int32_t y = 0; y < 40; ++y) {
        EXPECT_EQ(b.canvas.rowMinX.data[y], 0x7FFFFFFF);
        EXPECT_EQ(b.canvas.rowMaxX.data[y], -1);
    }
    EXPECT_EQ(b.canvas.dirtyTop, 0x7FFFFFFF);
    EXPECT_EQ(b.canvas.dirtyRight, -1);

    // Rows outside the dirty range are not touched.
    b.canvas.rowMinX.data[12] = 5;
    // The range is now empty (top INT32_MAX, bottom -1), so the reset walks no rows and row 12
    // keeps its 5.
    b.canvas.ResetDirtyRows();
    EXPECT_EQ(b.canvas.rowMinX.data[12], 5);

    struct Case {
        int32_t left, right, x0, x1, wantLeft, wantRight;
    };
    // ExtendDirtyColumns widens to take in x0 to x1, clamped to 0 to 999. A span already inside
    // leaves the bounds alone; an empty range becomes exactly 7 to 8; a span may widen one side
    // only.
    const Case cases[] = {{10, 20, -4, 5000, 0, 999},     {10, 20, 15, 18, 10, 20},
                          {0x7FFFFFFF, -1, 7, 8, 7, 8},   {10, 20, 3, 998, 3, 998},
                          {10, 20, 12, 999, 10, 999}};
    for (const Case& k : cases) {
        b.canvas.dirtyLeft = k.left;
        b.canvas.dirtyRight = k.right;
        b.canvas.ExtendDirtyColumns(k.x0, k.x1);
        EXPECT_EQ(b.canvas.dirtyLeft, k.wantLeft) << k.x0;
        EXPECT_EQ(b.canvas.dirtyRight, k.wantRight) << k.x1;
    }
}

TEST(CCanvas, ZoomLadder)
{
    struct Case {
        float from;
        int32_t in;
        float to; // 0: nothing sent
    };
    // The cases show the rungs 0.05, 0.25, 0.75, 1, 2, 7 and 8. A step moves to the next rung past
    // the current zoom, even from an off-ladder value such as 0.9 or 0.01. Stepping in at 8 or
    // above, or out at 0.05 or below, sends nothing.
    const Case cases[] = {{0.9f, 1, 1.0f}, {1.0f, 1, 2.0f},  {7.5f, 1, 8.0f},   {8.0f, 1, 0.0f},
                          {9.0f, 1, 0.0f}, {8.0f, 0, 7.0f},  {1.0f, 0, 0.75f},  {0.06f, 0, 0.05f},
                          {0.05f, 0, 0.0f}, {0.01f, 0, 0.0f}, {0.01f, 1, 0.05f}, {0.3f, 0, 0.25f}};
    for (const Case& k : cases) {
        ZoomRecorder recorder;
        // The recorder lives only for one pass of the loop, so the backbone is set back to null
        // before it is destroyed.
        gSetBackboneTarget(&recorder);
        CCanvas c;
        c.zoom = k.from;
        EXPECT_EQ(c.ZoomStep(k.in), 0);
        gSetBackboneTarget(nullptr);
        if (k.to == 0.0f) {
            EXPECT_TRUE(recorder.order.empty()) << k.from;
            continue;
        }
        // A zoom step is framed by two view-change messages, with the single zoom between them.
        ASSERT_EQ(recorder.order.size(), 3u);
        EXPECT_EQ(recorder.order[0], kMsgViewChange);
        EXPECT_EQ(recorder.order[1], kMsgZoom);
        EXPECT_EQ(recorder.order[2], kMsgViewChange);
        ASSERT_EQ(recorder.zooms.size(), 1u);
        EXPECT_EQ(recorder.zooms[0], k.to) << k.from << (k.in ? " in" : " out");
    }
}

TEST(CCanvas, UndoHooksReachTheHistoryWithTheCurrentLayer)
{
    BoundCanvas b;
    CProjectInfo info(20, 20, gCString(), gCString(), 0);
    ASSERT_EQ(b.canvas.InitialiseFromInfo(&info), 0);
    b.host.log.clear();
    b.canvas.BeginPaintUndo();
    const gCRect r{1, 2, 3, 4};
    // The cast picks the overload that takes a stroke-context pointer rather than the one taking
    // an index and a rectangle.
    b.canvas.SaveUndoBlocks(static_cast<const CStrokeContext*>(nullptr), &r);
    b.canvas.CommitPaintUndo();
    ASSERT_EQ(b.host.log.size(), 3u);
    EXPECT_EQ(b.host.log[0], "undo-open 0 0");
    EXPECT_EQ(b.host.log[1], "undo-blocks 1 2 3 4");
    EXPECT_EQ(b.host.log[2], "undo-commit");
    // With a single layer, the current layer is index 0, and it is the same object the layer stack
    // returns for 0.
    EXPECT_EQ(b.canvas.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(b.canvas.GetCurrentLayer(), b.canvas.layers.GetLayer(0));
}

TEST(CCanvas, BiasCurve)
{
    // At bias 0.5 the curve returns its input at each sampled point; a bias above 0.5 raises the
    // midpoint and one below lowers it.
    for (float d : {0.0f, 0.25f, 0.7f, 1.0f}) EXPECT_FLOAT_EQ(gBiasCurve(d, 0.5f), d);
    EXPECT_GT(gBiasCurve(0.5f, 0.8f), 0.5f);
    EXPECT_LT(gBiasCurve(0.5f, 0.2f), 0.5f);
}
