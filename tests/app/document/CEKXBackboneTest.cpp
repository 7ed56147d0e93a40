// The backbone object: what construction installs and its destruction takes back, initialisation of
// the canvas, the tools and the renderer, the tool factory, and the selection of the current tool.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/tools/engine/CToolColourSource.h"
#include "framework/core/gResult.h"
#include "tests/support/DocumentBackbone.h"

namespace {

using testsupport::BackboneKit;
using testsupport::BackboneProbe;

// Construction installs the backbone as the tool colour source and destruction puts back the one
// that was there before. It makes only the default record: 800 by 600, 72 in pixels, unmodified.
TEST(Backbone, ConstructionMakesOnlyTheRecordAndTakesBackWhatItInstalled)
{
    // Kept so the check after the inner block can show destruction restored it.
    CToolColourSource* before = gGetToolColourSource();
    {
        BackboneProbe backbone;
        EXPECT_EQ(gGetToolColourSource(), &backbone);
        EXPECT_EQ(backbone.GetCanvas(), nullptr);
        EXPECT_EQ(backbone.GetRenderer(), nullptr);
        EXPECT_EQ(backbone.GetCurrentTool(), nullptr);
        EXPECT_TRUE(backbone.GetToolList().tools.empty());
        // The document target is the application's to set.
        EXPECT_EQ(gGetBackboneTarget(), nullptr);

        const CProjectInfo& record = backbone.GetDocument();
        EXPECT_EQ(record.width, 800);
        EXPECT_EQ(record.height, 600);
        EXPECT_EQ(record.name.ToUtf8(), "%%%");
        EXPECT_EQ(record.resolution, 72.0f);
        EXPECT_EQ(record.unit, kUnitPixels);
        EXPECT_EQ(record.modified, 0);
        uint32_t colour = 0;
        backbone.GetColour(&colour);
        EXPECT_EQ(colour, 0xFF6060FFu);
        EXPECT_EQ(backbone.GetColourValue(), 0.0f);
    }
    EXPECT_EQ(gGetToolColourSource(), before);
}

// The canvas is hosted by the backbone and shares its renderer. The tools come in the listed
// order, which skips 4907 and puts 4913 after 4906, and the eraser is handed to the canvas. No
// error codes are reported.
TEST(Backbone, InitialiseMakesCanvasFifteenToolsInOrderAndRenderer)
{
    BackboneKit kit;
    CCanvas* canvas = kit.backbone.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetHost(), &kit.backbone);
    ASSERT_NE(kit.backbone.GetRenderer(), nullptr);
    EXPECT_EQ(canvas->GetRenderer(), kit.backbone.GetRenderer());

    std::vector<int32_t> ids;
    // A missing tool shows as -1, so a gap in the list would show up.
    for (const auto& tool : kit.backbone.GetToolList().tools) ids.push_back(tool ? tool->GetToolId() : -1);
    const std::vector<int32_t> order = {4900, 4901, 4902, 4903, 4904, 4905, 4906, 4913,
                                        4908, 4910, 4911, 4912, 4909, 4914, 4915};
    EXPECT_EQ(ids, order);
    EXPECT_EQ(canvas->eraserTool, kit.backbone.FindTool(kToolEraser));
    EXPECT_TRUE(kit.app.codes.empty());
}

// A second initialisation replaces the canvas and renderer but adds 15 more tools, 30 in all.
// Lookup still returns the oil tool made the first time.
TEST(Backbone, InitialisingTwiceReplacesCanvasAndRendererAndKeepsTheFirstTools)
{
    BackboneKit kit(false);
    ASSERT_EQ(kit.Command(kMsgInitialiseBackbone, 0), 0);
    CToolBase* firstOil = kit.backbone.FindTool(kToolOilPaint);
    kit.ui.sent.clear();

    ASSERT_EQ(kit.Command(kMsgInitialiseBackbone, 0), 0);
    CCanvas* second = kit.backbone.GetCanvas();
    ASSERT_NE(second, nullptr);
    // The interface hears of the old canvas going before it hears of the new one.
    std::vector<int64_t> created;
    for (const auto& m : kit.ui.sent)
        if (m.message == kMsgCanvasCreated) created.push_back(m.value);
    // First a 0 for the old canvas leaving, then the new canvas, sent as its CCursorCanvas
    // pointer.
    const std::vector<int64_t> expected = {0, gMessageValue(static_cast<CCursorCanvas*>(second))};
    EXPECT_EQ(created, expected);
    EXPECT_EQ(kit.backbone.GetToolList().tools.size(), 30u);
    EXPECT_EQ(kit.backbone.FindTool(kToolOilPaint), firstOil);
    EXPECT_NE(kit.backbone.GetRenderer(), nullptr);
}

// These ids make no tool and leave the list empty. A valid id adds its tool at the end of the
// list.
TEST(Backbone, ToolFactoryMakesNoToolForIdsWithoutOne)
{
    BackboneProbe backbone;
    for (int32_t id : {4907, 4899, 4916, 0, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(backbone.CreateTool(id), nullptr);
    }
    EXPECT_TRUE(backbone.GetToolList().tools.empty());
    CToolBase* roller = backbone.CreateTool(kToolRoller);
    ASSERT_NE(roller, nullptr);
    EXPECT_EQ(roller->GetToolId(), kToolRoller);
    ASSERT_EQ(backbone.GetToolList().tools.size(), 1u);
    EXPECT_EQ(backbone.GetToolList().tools[0].get(), roller);
}

TEST(Backbone, SelectingAToolCarriesThePenSampleOver)
{
    BackboneKit kit;
    ASSERT_EQ(kit.Command(kMsgToolSelected, kToolPencil), 0);
    CToolBase* pencil = kit.backbone.GetCurrentTool();
    ASSERT_EQ(pencil, kit.backbone.FindTool(kToolPencil));
    // With no tool before, the tool starts from an upright pen at the origin without pressure.
    EXPECT_EQ(pencil->GetPenSample(), (gCPenSample{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0}));

    // The sample left on the pencil must reach the chalk when it is selected.
    const gCPenSample last{120.5f, 33.0f, 0.75f, 0.5f, 0.25f, 1};
    pencil->SetPenSample(last);
    ASSERT_EQ(kit.Command(kMsgToolSelected, kToolChalk), 0);
    ASSERT_EQ(kit.backbone.GetCurrentTool(), kit.backbone.FindTool(kToolChalk));
    EXPECT_EQ(kit.backbone.GetCurrentTool()->GetPenSample(), last);
    // The canvas paints with the selected tool.
    EXPECT_EQ(kit.backbone.GetCanvas()->currentTool, kit.backbone.GetCurrentTool());
    EXPECT_EQ(kit.ui.Count(kMsgToolSelected), 2);
}

// A selection that finds no tool leaves none current and reports the code and text once. It is not
// forwarded, and a later tool id query answers 0.
TEST(Backbone, SelectingAnIdWithoutToolLeavesNoToolAndReportsIt)
{
    BackboneKit kit;
    ASSERT_EQ(kit.Command(kMsgToolSelected, kToolOilPaint), 0);
    kit.ui.sent.clear();

    EXPECT_EQ(kit.Command(kMsgToolSelected, kToolSmudge), 0);
    EXPECT_EQ(kit.backbone.GetCurrentTool(), nullptr);
    ASSERT_EQ(kit.app.codes.size(), 1u);
    EXPECT_EQ(kit.app.codes[0], kResultCreateFailed);
    EXPECT_EQ(kit.app.texts[0], "Backbone failed to pick up the requested tool.");
    // The selection ends there; a later command that needs a tool finds none and goes on.
    EXPECT_EQ(kit.ui.Count(kMsgToolSelected), 0);
    EXPECT_EQ(kit.Command(kMsgCleanBrush, 0), 0);
    EXPECT_EQ(kit.ui.Count(kMsgCleanBrush), 1);
    int32_t id = -1;
    EXPECT_EQ(kit.Query(kMsgGetToolId, &id), 0);
    EXPECT_EQ(id, 0);
}

// The canvas's stencil hooks reach the stencils the main window handed over, one call per point.
class StencilsDouble : public CStrokeStencils {
public:
    // Moves x by 1, so the test can see that the hook ran.
    void SnapPointOutOfStencil(gCFPoint& point) override
    {
        ++snaps;
        point.x += 1.0f;
    }
    // Adds the point and a copy shifted by 1 in x, so two points mean the stencils were used.
    int32_t ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points) override
    {
        ++constraints;
        (void)points.Add(point);
        return points.Add({point.x + 1.0f, point.y});
    }
    int32_t snaps = 0;
    int32_t constraints = 0;
};

TEST(Backbone, StrokesReachTheStencilsTheWindowHandedOver)
{
    BackboneKit kit;
    CCanvas* canvas = kit.backbone.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The hooks are only used while stencils are active.
    canvas->stencilsActive = 1;
    // Without stencils a point stands for itself.
    gCArray<gCFPoint> points;
    ASSERT_EQ(canvas->ConstrainToStencil({3.0f, 4.0f}, points), 0);
    ASSERT_EQ(points.Count(), 1);
    gCFPoint start{1.0f, 2.0f};
    canvas->MaskStroke(start);
    EXPECT_EQ(start, (gCFPoint{1.0f, 2.0f}));

    StencilsDouble stencils;
    kit.backbone.SetStrokeStencils(&stencils);
    canvas->MaskStroke(start);
    EXPECT_EQ(start, (gCFPoint{2.0f, 2.0f}));
    points.Release();
    ASSERT_EQ(canvas->ConstrainToStencil({3.0f, 4.0f}, points), 0);
    EXPECT_EQ(points.Count(), 2);
    EXPECT_EQ(stencils.snaps, 1);
    EXPECT_EQ(stencils.constraints, 1);
    // No message travels per point.
    EXPECT_TRUE(kit.ui.sent.empty());
    // The double lives on this test's stack, so it is handed back before it goes away.
    kit.backbone.SetStrokeStencils(nullptr);
    canvas->stencilsActive = 0;
}

} // namespace
