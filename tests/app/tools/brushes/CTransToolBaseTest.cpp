/*
 * Tests the move, rotate and zoom tools through their common base CTransToolBase: their ids, their
 * fixed size of 1, and their empty property lists. The transform target is a single static value,
 * gTransformTarget, so setting it through one tool is seen by all three, and a reset through any
 * of them restores it. Further tests cover how a float becomes that integer target, and settings
 * blocks that carry no tool part. The fixture puts the static back in TearDown because it outlives
 * every tool instance.
 */
#include "app/tools/brushes/CTransToolBase.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "app/tools/brushes/CMoveTool.h"
#include "app/tools/brushes/CRotateTool.h"
#include "app/tools/brushes/CZoomTool.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

class NavigationTools : public ::testing::Test {
protected:
    // Without this, a target left set by one test would be the starting value seen by the next.
    void TearDown() override { CTransToolBase::gTransformTarget = kTransformTargetNone; }

    CMoveTool move;
    CRotateTool rotate;
    CZoomTool zoom;
    // Base pointers let each test loop over the three tools.
    CTransToolBase* tools[3] = {&move, &rotate, &zoom};
};

TEST_F(NavigationTools, IdsSizesAndNoRows)
{
    const int32_t ids[3] = {4910, 4911, 4912};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tools[i]->GetToolId(), ids[i]);
        EXPECT_EQ(tools[i]->GetMinSize(), 1.0f);
        EXPECT_EQ(tools[i]->GetMaxSize(), 1.0f);
        EXPECT_EQ(tools[i]->MapSize(0.2f), 1.0f);
        gCArray<CToolProperty*> list;
        EXPECT_EQ(tools[i]->ListProperties(&list), 0);
        EXPECT_EQ(list.Count(), 0);
    }
}

// The target is one value: set through any tool, every tool answers it; a reset of any puts it back.
TEST_F(NavigationTools, SharedTransformTarget)
{
    EXPECT_EQ(move.GetProperty(kPropertyTransformTarget), -2.0f);
    for (int setter = 0; setter < 3; ++setter) {
        // The setter at index i writes 5 + i, so each round's value differs from the one before.
        CToolPropertyValue v{kPropertyTransformTarget, float(5 + setter)};
        EXPECT_EQ(tools[setter]->OnMessage(kMsgToolProperty, nullptr, gMessageValue(&v), kMessageCommand), 0);
        for (CTransToolBase* reader : tools) {
            CToolPropertyValue q{kPropertyTransformTarget, 0.0f};
            EXPECT_EQ(reader->OnMessage(kMsgToolProperty, nullptr, gMessageValue(&q), kMessageQuery), 0);
            EXPECT_EQ(q.value, float(5 + setter));
        }
        // The tool reset is not the setter, (setter + 1) % 3, which shows that a reset acts on the
        // shared value.
        tools[(setter + 1) % 3]->ResetToDefaults();
        for (CTransToolBase* reader : tools) EXPECT_EQ(reader->GetProperty(kPropertyTransformTarget), -2.0f);
    }
    // Other ids neither store nor answer.
    EXPECT_EQ(zoom.SetProperty(kPropertyResetButton, 9.0f), 0);
    EXPECT_EQ(zoom.GetProperty(kPropertyResetButton), 0.0f);
    EXPECT_EQ(zoom.GetProperty(kPropertyTransformTarget), -2.0f);
}

// Ties go to the even integer (2.5 to 2, 3.5 to 4, -2.5 to -2), NaN gives 0, and values beyond the
// int32 range saturate to INT32_MAX or INT32_MIN.
TEST_F(NavigationTools, TargetRoundsToNearestEven)
{
    const struct {
        float value;
        int32_t target;
    } cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-0.5f, 0}, {1.4f, 1}, {-3.6f, -4},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rotate.SetProperty(kPropertyTransformTarget, c.value), 0);
        // The static is read directly to see the stored integer rather than its float form.
        EXPECT_EQ(CTransToolBase::gTransformTarget, c.target) << c.value;
    }
}

TEST_F(NavigationTools, SettingsRoundTripBitExactly)
{
    // Odd values, including a negative stroke count, so the round trip must hold to the byte.
    for (CTransToolBase* tool : tools) {
        tool->SetSize(3.3333333f);
        tool->SetPressureAmount(0.1f);
        tool->SetStrokeTravel(123456);
        (void)tool->SetStrokeCount(-5);
        const std::vector<uint8_t> block = testsupport::SaveBlock(*tool);
        // Bytes 32 to 35 are the tool part length, zero for these tools.
        ASSERT_EQ(block.size(), 36u); // the common part only
        EXPECT_EQ(block[32] | block[33] | block[34] | block[35], 0);
        // The copy is of the same concrete class as the saved tool, because a block from another
        // navigation tool is refused.
        std::unique_ptr<CTransToolBase> copy;
        if (tool == &move) copy = std::make_unique<CMoveTool>();
        if (tool == &rotate) copy = std::make_unique<CRotateTool>();
        if (tool == &zoom) copy = std::make_unique<CZoomTool>();
        ASSERT_EQ(testsupport::LoadBlock(*copy, block), 0);
        EXPECT_EQ(testsupport::SaveBlock(*copy), block);
    }
    // A block of another navigation tool is refused.
    EXPECT_EQ(testsupport::LoadBlock(move, testsupport::SaveBlock(zoom)), 16);
}

} // namespace
