// One heartbeat of the main window's backdrop, built from the program's own resources, while nothing
// is under way: no pane shown, no notice fading, no animation running.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/core/gCCmdTarget.h"

namespace {

// The document target: every message answered 0.
class QuietBackbone : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) override { return 0; }
};

void BM_IdleBackdropHeartbeat(benchmark::State& state)
{
    // The stage's own root stays alive until the stage has gone.
    std::unique_ptr<CBackdrop> stageRoot;
    benchstage::ShippedResourceStage stage(1280, 800);
    if (!stage.ready) {
        state.SkipWithError("the built Resources/system.grf is missing");
        return;
    }
    stageRoot.reset(gBackdropOf(&stage.window));
    stage.window.root = nullptr;
    auto* backdrop = new CEKXBackdrop();
    const gCString name(u"Tintora");
    if (backdrop->CreateFromResource(&name, &stage.file, &stage.index) != 0) {
        delete backdrop;
        state.SkipWithError("no backdrop tree");
        return;
    }
    stage.window.SetRootWidget(backdrop, false);
    (void)backdrop->SetSize(1280, 800, 0);
    QuietBackbone backbone;
    gSetBackboneTarget(&backbone);
    if (backdrop->BuildInterface() != 0) state.SkipWithError("the interface does not build");
    for (auto _ : state) benchmark::DoNotOptimize(backdrop->DispatchHeartbeat());
    gSetBackboneTarget(nullptr);
    // The stage lets go of the window's root; the backdrop goes with it.
    stage.backdrop = static_cast<CBackdrop*>(backdrop);
}
BENCHMARK(BM_IdleBackdropHeartbeat)->Unit(benchmark::kMicrosecond);

} // namespace
