/*
 * Tests for CAirBrushNew: how its size tapers with stroke length, how its settings part is written
 * and read, and a full stroke driven by a fake clock. The AirBrush wrapper exposes protected
 * fields, so each test sets the taper, flag and stroke length directly and reads back the cached
 * size and edge centres. The stroke test needs its clock and canvas double in place before
 * BeginStroke, then calls ContinueStroke and EndStroke on the same canvas and context.
 */
#include "app/tools/brushes/CAirBrushNew.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/Clock.h"
#include "tests/support/ToolCanvasDouble.h"
#include "tests/support/ToolSettingsBlock.h"

namespace {

using testsupport::Bits;
using testsupport::BlockWithToolPart;
using testsupport::LoadBlock;
using testsupport::ToolPartWords;

// Only re-exports protected members. It adds no behaviour, so each test acts on the real
// CAirBrushNew code.
struct AirBrush : CAirBrushNew {
    using CAirBrushNew::mActualSize;
    using CAirBrushNew::mAirFlag;
    using CAirBrushNew::mAirSpare;
    using CAirBrushNew::mAirTaper;
    using CAirBrushNew::mEdgeCentre;
    using CAirBrushNew::mPrevEdgeCentre;
    using CAirBrushNew::mStrokeLength;
};

TEST(CAirBrushNewTest, SizeTapersWithTheStrokeLength)
{
    // For size 0.01, the actual value 2.49 is 1 + 149 x 0.01. The returned 3 is a floor applied
    // after mActualSize is written. For the taper rows, 38.25 = 1 + 149 x 0.5 x (1 - 0.5).
    const struct {
        float size;
        float taper;
        float length;
        float expected;
        float actual; // mActualSize, before the lower limit
    } cases[] = {
        {0.5f, 0.0f, 5000.0f, 75.5f, 75.5f},   // no taper: 1 + 149 x size whatever the length
        {0.01f, 0.0f, 0.0f, 3.0f, 2.49f},      // the lower limit
        {0.5f, 0.001f, 5000.0f, 75.5f, 75.5f}, // a taper of 0.001 is off
        {0.5f, 0.5f, 0.0f, 75.5f, 75.5f},
        {0.5f, 0.5f, 515.0f, 38.25f, 38.25f},  // q = 515 / (0.5 x 4000 x 0.515) = 0.5
        {0.5f, 0.5f, 1030.0f, 0.0f, -1.0f},    // q = 1: nothing, and mActualSize is left alone
        {0.5f, 0.5f, 9999.0f, 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        AirBrush air;
        air.SetSize(c.size);
        air.mAirTaper = c.taper;
        air.mStrokeLength = c.length;
        // The -1 sentinel shows when GetActualSize leaves the field untouched, as in the last two
        // rows.
        air.mActualSize = -1.0f;
        EXPECT_FLOAT_EQ(air.GetActualSize(0.0f), c.expected) << c.taper << " " << c.length;
        EXPECT_FLOAT_EQ(air.GetActualSize(1.0f), c.expected) << "pressure is not used";
        EXPECT_FLOAT_EQ(air.mActualSize, c.actual) << c.taper << " " << c.length;
    }
}

TEST(CAirBrushNewTest, SettingsPartIsSavedButNotRestored)
{
    AirBrush saved;
    saved.mAirSpare = 0.25f;
    saved.mAirTaper = 0.75f;
    saved.mAirFlag = 3;
    EXPECT_EQ(ToolPartWords(saved), (std::vector<int32_t>{Bits(0.25f), Bits(0.75f), 3}));

    AirBrush loaded;
    // The saved words are read back, but the fields stay at zero. A save followed by a load does
    // not return the saved values.
    ASSERT_EQ(LoadBlock(loaded, BlockWithToolPart(kToolAirbrush, {Bits(0.25f), Bits(0.75f), 3})), 0);
    EXPECT_EQ(loaded.mAirSpare, 0.0f);
    EXPECT_EQ(loaded.mAirTaper, 0.0f);
    EXPECT_EQ(loaded.SkipsRestingDabs(), 0);
    // The same zero state also follows a reset of the brush that did the saving.
    saved.ResetToDefaults();
    EXPECT_EQ(saved.SkipsRestingDabs(), 0);
    EXPECT_EQ(saved.mAirTaper, 0.0f);
}

// No dab is placed, so the stroke covers no length and a taper never shrinks the head mid-stroke.
TEST(CAirBrushNewTest, AStrokeCoversNoLength)
{
    platform::FakeClock clock;
    // Installs the fake clock as the Clock service for this scope. Each Advance then sets the time
    // the stroke sees.
    platform::ScopedService<platform::Clock> useClock{clock};
    testsupport::ToolCanvasDouble canvas{300, 100};
    CStrokeContext context;
    for (int32_t flag : {0, 1}) {
        AirBrush air;
        air.mAirTaper = 0.2f;
        air.mAirFlag = flag;
        gCPenSample pen{20.0f, 50.0f, 0.7f, 1.0f, 0.0f, 1};
        const float full = air.GetActualSize(0.7f);
        ASSERT_EQ(air.BeginStroke(&canvas, &context, &pen), 0);
        for (int32_t i = 1; i < 20; ++i) {
            clock.Advance(20);
            pen.x = 20.0f + 12.0f * float(i);
            ASSERT_EQ(air.ContinueStroke(&canvas, &context, &pen, 1), 0);
            EXPECT_EQ(air.mStrokeLength, 0.0f);
            EXPECT_EQ(air.GetActualSize(0.7f), full);
        }
        // The edge centres follow the head without a dab.
        EXPECT_EQ(air.mEdgeCentre.x, air.mPrevEdgeCentre.x);
        EXPECT_EQ(air.mEdgeCentre.y, 50.0f);
        clock.Advance(20);
        ASSERT_EQ(air.EndStroke(&canvas, &context, &pen), 0);
        EXPECT_TRUE(canvas.rendered.empty());
        // The dirty rectangle's top is below its bottom, so it is empty and nothing was marked for
        // redraw.
        EXPECT_GT(canvas.dirty.top, canvas.dirty.bottom);
    }
}

} // namespace
