// Building the tool controls pane for the tool with the most properties (the oil paint: three dials,
// two toggles and the reset button), as every tool selection and every reset does.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/tools/brushes/COilPaintNew.h"
#include "app/ui/layers/CTZ2ToolControls.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/core/gCCmdTarget.h"

namespace {

// The document target: hands the tool messages to the tool, as the document controller does.
class ToolTarget : public gCCmdTarget {
public:
    explicit ToolTarget(CToolBase* current) : tool(current) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        return tool->OnMessage(message, sender, value, isCommand);
    }
    CToolBase* tool;
};

void BM_RebuildOilPaintControls(benchmark::State& state)
{
    benchstage::ShippedResourceStage stage(1024, 768);
    if (!stage.ready) {
        state.SkipWithError("the built resources are missing");
        return;
    }
    COilPaintNew oil;
    ToolTarget target(&oil);
    gSetBackboneTarget(&target);
    auto pane = std::make_unique<CTZ2ToolControls>();
    if (pane->Create(nullptr, nullptr) != 0) {
        state.SkipWithError("the pane could not be made");
        gSetBackboneTarget(nullptr);
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(pane->RebuildControls());
    state.SetItemsProcessed(state.iterations() * pane->controls.Count());
    // The controls go before the widgets they are bound to.
    CWidget* root = pane->root;
    pane.reset();
    (void)stage.backdrop->DeleteChild(root, 0);
    gSetBackboneTarget(nullptr);
}
BENCHMARK(BM_RebuildOilPaintControls)->Unit(benchmark::kMicrosecond);

} // namespace
