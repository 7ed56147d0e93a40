/*
 * Turns tool ids into tool objects and builds the start-up tool set. gCreateToolSet walks
 * kToolStartupOrder and calls gCreateTool for each id; gCreateTool gets the object from MakeTool
 * and marks it dirty. Only non-null tools are appended, so the vector follows the start-up order
 * (glitter before tube, for instance), not the order of the switch below. Each tool is returned in
 * a unique_ptr that the caller owns.
 */
#include "app/tools/brushes/gToolFactory.h"

#include "app/tools/brushes/CAirBrushNew.h"
#include "app/tools/brushes/CChalkNew.h"
#include "app/tools/brushes/CCrayonNew.h"
#include "app/tools/brushes/CEraserNew.h"
#include "app/tools/brushes/CGlitterGun.h"
#include "app/tools/brushes/CMoveTool.h"
#include "app/tools/brushes/COilPaintNew.h"
#include "app/tools/brushes/CPaintRoller.h"
#include "app/tools/brushes/CPaletteKnifeNew.h"
#include "app/tools/brushes/CPenNew.h"
#include "app/tools/brushes/CPencilNew.h"
#include "app/tools/brushes/CRotateTool.h"
#include "app/tools/brushes/CSampleTool.h"
#include "app/tools/brushes/CTubeNew.h"
#include "app/tools/brushes/CZoomTool.h"

namespace {

std::unique_ptr<CToolBase> MakeTool(int32_t toolId)
{
    // One case per tool id, each making a new object; any id not listed yields null.
    switch (toolId) {
    case kToolOilPaint: return std::make_unique<COilPaintNew>();
    case kToolPencil: return std::make_unique<CPencilNew>();
    case kToolCrayon: return std::make_unique<CCrayonNew>();
    case kToolChalk: return std::make_unique<CChalkNew>();
    case kToolPen: return std::make_unique<CPenNew>();
    case kToolPaletteKnife: return std::make_unique<CPaletteKnifeNew>();
    case kToolEraser: return std::make_unique<CEraserNew>();
    case kToolTube: return std::make_unique<CTubeNew>();
    case kToolGlitter: return std::make_unique<CGlitterGun>();
    case kToolAirbrush: return std::make_unique<CAirBrushNew>();
    case kToolRoller: return std::make_unique<CPaintRoller>();
    case kToolSampler: return std::make_unique<CSampleTool>();
    case kToolMove: return std::make_unique<CMoveTool>();
    case kToolRotate: return std::make_unique<CRotateTool>();
    case kToolZoom: return std::make_unique<CZoomTool>();
    default: return nullptr; // kToolSmudge has no tool of its own
    }
}

} // namespace

std::unique_ptr<CToolBase> gCreateTool(int32_t toolId)
{
    // A null from MakeTool is passed straight through, and only a real tool is marked dirty.
    std::unique_ptr<CToolBase> tool = MakeTool(toolId);
    // A recompute only rebuilds tables from the settings: the tool is kept whatever it answers.
    if (tool) (void)tool->MarkDirty();
    return tool;
}

void gCreateToolSet(std::vector<std::unique_ptr<CToolBase>>* tools)
{
    // A null vector is ignored; tools already in it stay, and the new ones go after them.
    if (!tools) return;
    // Every one of the 15 start-up ids has a case in MakeTool, so each call appends one tool.
    for (int32_t id : kToolStartupOrder)
        if (std::unique_ptr<CToolBase> tool = gCreateTool(id)) tools->push_back(std::move(tool));
}
