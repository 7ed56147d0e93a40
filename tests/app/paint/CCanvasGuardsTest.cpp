/*
 * Checks the canvas helpers: the relief normal of a flat and a sloped height, and the clamping of
 * dirty columns to the canvas width. It also checks that the undo scope, capture guard and
 * press-and-hold guards each act once as their scopes end. Press-and-hold is turned off on
 * entering the outer guard and back on when leaving it.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CCanvasGuards.h"
#include "app/paint/CLayerStackOwner.h"

namespace {

std::vector<int32_t> gPressAndHoldCalls;
int32_t gReleases = 0;

struct CountingCanvas : CLayerStackOwner {
    int32_t GetCanvasWidth() const override { return 10; }
    int32_t GetCanvasHeight() const override { return 10; }
    void CommitPaintUndo() override { ++commits; }
    int32_t commits = 0;
};

} // namespace

TEST(CanvasGuards, ReliefNormal)
{
    float n[3];
    const double zero = 0.0, g = 112680.0;
    MakeReliefNormal(n, &zero, &zero);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], -1.0f);
    MakeReliefNormal(n, &g, &zero);
    EXPECT_NEAR(n[0], 0.70710678f, 1e-6);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_NEAR(n[2], -0.70710678f, 1e-6);
}

TEST(CanvasGuards, GeometryHelpers)
{
    int32_t lo = 10, hi = 20;
    // -4 and 5000 clamp to 0 and 999 for width 1000; a narrower range afterwards leaves them wide.
    gExtendDirtyColumns(&lo, &hi, 1000, -4, 5000);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 999);
    gExtendDirtyColumns(&lo, &hi, 1000, 15, 17);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 999);
}

TEST(CanvasGuards, ScopesReleaseOnce)
{
    gSetPressAndHoldFunction([](void*, int32_t enable) { gPressAndHoldCalls.push_back(enable); });
    gSetReleaseCaptureFunction([] { ++gReleases; });
    CountingCanvas canvas;
    {
        CCanvasUndoScope undo(&canvas);
        // Only the guard built with 1 releases, so the release count is 1.
        CMouseCaptureGuard capture(1);
        CMouseCaptureGuard notHeld(0);
        CPressAndHoldGuard outer(nullptr);
        {
            CPressAndHoldGuard inner(nullptr);
            EXPECT_EQ(gStrokeNesting, 2);
        }
    }
    EXPECT_EQ(canvas.commits, 1);
    EXPECT_EQ(gReleases, 1);
    EXPECT_EQ(gPressAndHoldCalls, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(gStrokeNesting, 0);
    gSetPressAndHoldFunction(nullptr);
    gSetReleaseCaptureFunction(nullptr);
}
