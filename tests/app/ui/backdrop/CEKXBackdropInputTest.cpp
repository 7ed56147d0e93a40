// The backdrop's resize, the rectangles panes step aside by under a stroke, the left-button dispatch
// under ink and the pen-gesture answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/paint/CCanvasGuards.h"
#include "framework/core/gAlloc.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/gCTablet.h"
#include "tests/app/ui/backdrop/BackdropInputKit.h"

namespace {

using tztest::BackdropStage;
using tztest::RecordingPane;

struct InputStage : BackdropStage {
    CWidget view;
    std::vector<RecordingPane*> panes;
    InputStage()
    {
        view.SetID(CEKXBackdrop::kCanvasViewId);
        view.parent = &backdrop;
        for (int32_t i = 0; i < 2; ++i) {
            panes.push_back(Own<RecordingPane>(nullptr, "pane"));
            EXPECT_EQ(backdrop.allPanes.Add(panes.back()), kResultSuccess);
        }
    }
    ~InputStage() { backdrop.canvasView = nullptr; }
};

TEST(CEKXBackdropInput, ResizeKeepsTheViewCentreAndTellsThePanesTheOldSize)
{
    InputStage s;
    ASSERT_EQ(s.backdrop.SetSize(200, 100, 0), kResultSuccess);
    s.backdrop.canvasView = &s.view;
    s.document.placement = {10, 20};
    ASSERT_EQ(s.backdrop.SetSize(400, 300, 1), kResultSuccess);
    // The painting point at (100, 50) - (10, 20) from the view's corner moves to the new centre.
    ASSERT_EQ(s.document.placements.size(), 1u);
    EXPECT_EQ(s.document.placements[0], (gCPoint{110, 120}));
    for (RecordingPane* p : s.panes) EXPECT_EQ(p->layouts.back(), (gCPoint{200, 100}));
    ASSERT_NE(s.backdrop.stencilMask, nullptr);
    EXPECT_EQ(s.backdrop.stencilMask->width, 400);
    EXPECT_EQ(s.backdrop.stencilMask->height, 300);

    // Below 30 pixels a side, 30.
    ASSERT_EQ(s.backdrop.SetSize(10, 10, 0), kResultSuccess);
    EXPECT_EQ(s.backdrop.GetWidth(), 30);
    EXPECT_EQ(s.backdrop.GetHeight(), 30);
    EXPECT_EQ(s.backdrop.stencilMask->width, 30);
    for (RecordingPane* p : s.panes) EXPECT_EQ(p->layouts.back(), (gCPoint{400, 300}));
}

// Fails the stencil mask's pixels (one byte a pixel) and nothing else.
size_t gFailedBytes = 0;
void* FailMaskAlloc(size_t bytes) { return bytes == gFailedBytes ? nullptr : gDefaultAlloc(bytes); }

TEST(CEKXBackdropInput, AMaskThatCannotBeMadeKeepsTheOldOneAndAnswersFive)
{
    InputStage s;
    ASSERT_EQ(s.backdrop.SetSize(64, 32, 0), kResultSuccess);
    CImage8* old = s.backdrop.stencilMask;
    ASSERT_NE(old, nullptr);
    ASSERT_NE(old->pixels, nullptr);
    {
        gFailedBytes = size_t(128) * 40;
        gCScopedAllocHooks hooks(&FailMaskAlloc, &gDefaultRealloc, &gDefaultFree);
        EXPECT_EQ(s.backdrop.SetSize(128, 40, 0), kResultNoMemory);
    }
    EXPECT_EQ(s.backdrop.GetWidth(), 128); // the base took the new size
    EXPECT_EQ(s.backdrop.stencilMask, old);
    EXPECT_NE(s.backdrop.stencilMask->pixels, nullptr);
    for (RecordingPane* p : s.panes) EXPECT_EQ(p->layouts.size(), 1u) << "panes are not told";
}

TEST(CEKXBackdropInput, AutoHideRectanglesAreClippedToTheViewInItsCoordinates)
{
    InputStage s;
    // Without a canvas view nothing is built.
    ASSERT_EQ(s.backdrop.autoHideWidgets.Add(nullptr), kResultSuccess);
    ASSERT_EQ(s.backdrop.UpdateAutoHideRects(), kResultSuccess);
    EXPECT_EQ(s.backdrop.autoHideRects.Count(), 0);

    s.view.frameRect = {10, 20, 210, 120};
    s.backdrop.canvasView = &s.view;
    CWidget framed;
    framed.SetID(7000);
    framed.frameRect = {50, 60, 150, 110};
    auto* inner = new CWidget;
    inner->SetID(7001);
    ASSERT_EQ(framed.InsertChild(inner, 0), kResultSuccess);
    inner->frameRect = {5, 5, 25, 15};
    CWidget bare;
    bare.SetID(7000);
    bare.frameRect = {0, 0, 40, 40};
    CWidget beside;
    beside.frameRect = {300, 30, 350, 60};
    for (CWidget* w : {&framed, &bare, &beside}) ASSERT_EQ(s.backdrop.autoHideWidgets.Add(w), kResultSuccess);

    // A stale list is replaced.
    ASSERT_EQ(s.backdrop.autoHideRects.Add(gCRect{1, 2, 3, 4}), kResultSuccess);
    ASSERT_EQ(s.backdrop.UpdateAutoHideRects(), kResultSuccess);
    ASSERT_EQ(s.backdrop.autoHideRects.Count(), 4);
    EXPECT_EQ(s.backdrop.autoHideRects.GetAt(0), (gCRect{0, 0, -10, -20}));   // no widget: holds no point
    EXPECT_EQ(s.backdrop.autoHideRects.GetAt(1), (gCRect{35, 35, 75, 65}));    // 7001 widened by 10
    EXPECT_EQ(s.backdrop.autoHideRects.GetAt(2), (gCRect{0, 0, 30, 20}));      // own frame, clipped
    EXPECT_EQ(s.backdrop.autoHideRects.GetAt(3), (gCRect{290, 10, 200, 40}));  // beside the view
    s.backdrop.autoHideWidgets.Release();
}

TEST(CEKXBackdropInput, PenGesturesAreSuppressedOverTheCanvasAndDuringStrokes)
{
    InputStage s;
    CWidget pane;
    EXPECT_EQ(s.backdrop.SuppressPenGestures(), 0);
    s.backdrop.rolloverWidget = &pane;
    EXPECT_EQ(s.backdrop.SuppressPenGestures(), 0);
    gStrokeNesting = 1;
    EXPECT_EQ(s.backdrop.SuppressPenGestures(), 1);
    gStrokeNesting = 0;
    s.backdrop.rolloverWidget = &s.view;
    EXPECT_EQ(s.backdrop.SuppressPenGestures(), 1);
    s.backdrop.rolloverWidget = nullptr;
}

TEST(CEKXBackdropInput, UnderInkAPressOnTheCanvasIsLeftToTheInk)
{
    InputStage s;
    ASSERT_EQ(s.backdrop.SetSize(100, 100, 0), kResultSuccess);
    s.backdrop.canvasView = &s.view;
    const gCPoint at{5, 5};
    CWidget* handledBy = nullptr;

    // Without ink a press is dispatched and the queue is left alone.
    s.services.queue.PostMessage(platform::kMsgPenButton, 1, 0);
    s.backdrop.rolloverWidget = &s.view;
    EXPECT_EQ(s.backdrop.DispatchLButtonDown(&handledBy, &at), kResultSuccess);
    EXPECT_EQ(s.services.queue.Size(), 1u);

    gCTablet tablet;
    tablet.ink = reinterpret_cast<CInkInput*>(&tablet); // only looked at, never used
    s.app.tablet = &tablet;
    handledBy = nullptr;
    EXPECT_EQ(s.backdrop.DispatchLButtonDown(&handledBy, &at), kResultSuccess);
    EXPECT_EQ(handledBy, &s.view);
    EXPECT_EQ(s.services.queue.Size(), 1u);

    // A press elsewhere is dispatched and takes one pending pen-down notice with it.
    s.services.queue.PostMessage(platform::kMsgPenButton, 1, 0);
    CWidget pane;
    s.backdrop.rolloverWidget = &pane;
    (void)s.backdrop.DispatchLButtonDown(&handledBy, &at);
    EXPECT_EQ(s.services.queue.Size(), 1u);

    s.app.tablet = nullptr;
    tablet.ink = nullptr;
    s.backdrop.rolloverWidget = nullptr;
}

} // namespace
