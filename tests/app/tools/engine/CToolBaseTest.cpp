#include "app/tools/engine/CToolBase.h"

#include <gtest/gtest.h>

#include "tests/support/ToolCanvasDouble.h"

namespace {

class PlainTool : public CToolBase {
public:
    PlainTool() { mToolId = kToolPencil; }
    int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 21.0f; }
    float MapSize(float size) const override { return size * 0.25f; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
};

TEST(CToolBaseTest, NewToolDefaults)
{
    PlainTool tool;
    EXPECT_EQ(tool.GetStrokeCount(), 0);
    EXPECT_EQ(tool.GetAutoClean(), 1);
    EXPECT_EQ(tool.GetPressureAmount(), 0.5f);
    EXPECT_EQ(tool.GetSize(), 0.5f);
    EXPECT_EQ(tool.GetActualSize(0.0f), 11.0f);
}

} // namespace
