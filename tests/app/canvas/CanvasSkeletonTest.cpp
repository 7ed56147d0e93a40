// The canvas builds and links with its doubles.
#include <gtest/gtest.h>

#include "tests/support/CanvasDoubles.h"

TEST(CanvasSkeleton, ConstructsWithHostDouble)
{
    testsupport::CanvasTargets targets;
    testsupport::CanvasHostDouble host;
    CCanvas canvas;
    canvas.SetHost(&host);
    EXPECT_EQ(canvas.GetRenderer(), nullptr);
    EXPECT_EQ(canvas.GetHost(), &host);
}
