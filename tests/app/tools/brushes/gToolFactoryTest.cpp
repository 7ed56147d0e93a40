#include "app/tools/brushes/gToolFactory.h"

#include <climits>
#include <typeinfo>

#include <gtest/gtest.h>

#include "app/tools/brushes/CAirBrushNew.h"
#include "app/tools/brushes/CGlitterGun.h"
#include "app/tools/brushes/CMoveTool.h"
#include "app/tools/brushes/CPaintRoller.h"
#include "app/tools/brushes/CRotateTool.h"
#include "app/tools/brushes/CSampleTool.h"
#include "app/tools/brushes/CTubeNew.h"
#include "app/tools/brushes/CZoomTool.h"

namespace {

// Reads a tool's protected state through member pointers of the base.
struct ToolState : CToolBase {
    static int32_t HeadResetPending(const CToolBase& tool) { return tool.*(&ToolState::mHeadResetPending); }
    static const CHeadProfilePair* Profile(const CToolBase& tool) { return tool.*(&ToolState::mHeadProfile); }
};

// The class each id names. Ids whose classes are still on other branches are not listed: the factory
// may or may not make them yet, and when it does the tool must carry its id.
const struct {
    int32_t id;
    const std::type_info& type;
} kMadeHere[] = {{kToolTube, typeid(CTubeNew)},
                 {kToolGlitter, typeid(CGlitterGun)},
                 {kToolAirbrush, typeid(CAirBrushNew)},
                 {kToolRoller, typeid(CPaintRoller)},
                 {kToolSampler, typeid(CSampleTool)},
                 {kToolMove, typeid(CMoveTool)},
                 {kToolRotate, typeid(CRotateTool)},
                 {kToolZoom, typeid(CZoomTool)}};

TEST(gToolFactoryTest, MakesTheClassOfEachIdMarkedDirty)
{
    for (const auto& made : kMadeHere) {
        const std::unique_ptr<CToolBase> tool = gCreateTool(made.id);
        ASSERT_NE(tool, nullptr) << made.id;
        EXPECT_EQ(typeid(*tool), made.type) << made.id;
    }
    for (int32_t id = kToolOilPaint; id <= kToolRoller; ++id) {
        const std::unique_ptr<CToolBase> tool = gCreateTool(id);
        if (!tool) continue;
        EXPECT_EQ(tool->GetToolId(), id);
        EXPECT_EQ(ToolState::HeadResetPending(*tool), 1) << id;
        // What every new tool answers; the roller keeps a lighter pressure setting of its own.
        EXPECT_EQ(tool->GetStrokeCount(), 0) << id;
        EXPECT_EQ(tool->GetAutoClean(), 1) << id;
        EXPECT_EQ(tool->GetPressureAmount(), id == kToolRoller ? 0.25f : 0.5f) << id;
    }
    // Marking dirty built the head profiles.
    EXPECT_EQ(ToolState::Profile(*gCreateTool(kToolTube))[60].first, 1.0f);
    EXPECT_GT(ToolState::Profile(*gCreateTool(kToolRoller))[60].first, 0.9f);
}

TEST(gToolFactoryTest, NoToolForTheSmudgeIdOrOutsideTheIds)
{
    for (int32_t id : {int32_t(kToolSmudge), 4899, 4916, 0, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(gCreateTool(id), nullptr) << id;
}

TEST(gToolFactoryTest, TheToolSetFollowsTheStartupOrder)
{
    const int32_t order[] = {4900, 4901, 4902, 4903, 4904, 4905, 4906, 4913, 4908, 4910, 4911, 4912, 4909, 4914, 4915};
    ASSERT_EQ(std::size(kToolStartupOrder), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(kToolStartupOrder[i], order[i]) << i;

    std::vector<std::unique_ptr<CToolBase>> tools;
    gCreateToolSet(&tools);
    std::vector<int32_t> expected;
    for (int32_t id : order)
        if (gCreateTool(id)) expected.push_back(id);
    ASSERT_EQ(tools.size(), expected.size());
    for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(tools[i]->GetToolId(), expected[i]) << i;
    EXPECT_GE(tools.size(), std::size(kMadeHere));
}

} // namespace
