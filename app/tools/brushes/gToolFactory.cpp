#include "app/tools/brushes/gToolFactory.h"

#include "app/tools/brushes/CAirBrushNew.h"
#include "app/tools/brushes/CGlitterGun.h"
#include "app/tools/brushes/CMoveTool.h"
#include "app/tools/brushes/CPaintRoller.h"
#include "app/tools/brushes/CRotateTool.h"
#include "app/tools/brushes/CSampleTool.h"
#include "app/tools/brushes/CTubeNew.h"
#include "app/tools/brushes/CZoomTool.h"

namespace {

std::unique_ptr<CToolBase> MakeTool(int32_t toolId)
{
    switch (toolId) {
    case kToolTube: return std::make_unique<CTubeNew>();
    case kToolGlitter: return std::make_unique<CGlitterGun>();
    case kToolAirbrush: return std::make_unique<CAirBrushNew>();
    case kToolRoller: return std::make_unique<CPaintRoller>();
    case kToolSampler: return std::make_unique<CSampleTool>();
    case kToolMove: return std::make_unique<CMoveTool>();
    case kToolRotate: return std::make_unique<CRotateTool>();
    case kToolZoom: return std::make_unique<CZoomTool>();
    // ---- PENDING: tool classes still on other branches. When a class is merged, include its header
    // above and turn its line into a case:
    //   kToolOilPaint      COilPaintNew       (wt-t1)
    //   kToolPencil        CPencilNew         (wt-t2)
    //   kToolCrayon        CCrayonNew         (wt-t2)
    //   kToolChalk         CChalkNew          (wt-t2)
    //   kToolPen           CPenNew            (wt-t3)
    //   kToolPaletteKnife  CPaletteKnifeNew   (wt-t3)
    //   kToolEraser        CEraserNew         (wt-t3)
    // ---- end of PENDING
    default: return nullptr; // kToolSmudge has no tool of its own
    }
}

} // namespace

std::unique_ptr<CToolBase> gCreateTool(int32_t toolId)
{
    std::unique_ptr<CToolBase> tool = MakeTool(toolId);
    // A recompute only rebuilds tables from the settings: the tool is kept whatever it answers.
    if (tool) (void)tool->MarkDirty();
    return tool;
}

void gCreateToolSet(std::vector<std::unique_ptr<CToolBase>>* tools)
{
    if (!tools) return;
    for (int32_t id : kToolStartupOrder)
        if (std::unique_ptr<CToolBase> tool = gCreateTool(id)) tools->push_back(std::move(tool));
}
