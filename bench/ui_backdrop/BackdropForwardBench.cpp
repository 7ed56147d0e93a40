// One application message through the backdrop's handler, passed on to every target it forwards to:
// every command that comes back from the document takes this road.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gMessages.h"

namespace {

void BM_ForwardToEveryTarget(benchmark::State& state)
{
    auto backdrop = std::make_unique<CEKXBackdrop>();
    std::vector<std::unique_ptr<CTZ2Pane>> panes;
    CTZ2Pane** members[] = {&backdrop->cleanBrushPane, &backdrop->layerStack,    &backdrop->toolbox,
                            &backdrop->stencilPicker,  &backdrop->layerTransformPanel, &backdrop->colourPicker,
                            &backdrop->traceControls,  &backdrop->toolPicker,    &backdrop->toolControls,
                            &backdrop->newPaintingPane, &backdrop->layerInfo,    &backdrop->layerInfoList,
                            &backdrop->updatePane};
    for (CTZ2Pane** member : members) {
        panes.push_back(std::make_unique<CTZ2Pane>());
        *member = panes.back().get();
    }
    auto popups = std::make_unique<CTZ2PopupManager>();
    auto menuBar = std::make_unique<CTZ2MenuBar>();
    backdrop->popupManager = popups.get();
    backdrop->menuBar = menuBar.get();

    uint32_t colour = 0xFF102030u;
    for (auto _ : state) {
        benchmark::DoNotOptimize(backdrop->OnMessage(kMsgColourChanged, nullptr, int64_t(colour), 1));
        ++colour;
    }
    state.SetItemsProcessed(state.iterations());

    // The bench owns the targets, not the backdrop.
    for (CTZ2Pane** member : members) *member = nullptr;
    backdrop->popupManager = nullptr;
    backdrop->menuBar = nullptr;
}
BENCHMARK(BM_ForwardToEveryTarget)->Unit(benchmark::kNanosecond);

} // namespace
