// One heartbeat of the menu bar built from the program's own resources (the built
// Resources/system.grf beside the program folder) while the pointer moves from control to control:
// every title and button follows the pointer and applies its glow.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/platform/Clock.h"

namespace {

struct BarScene : benchstage::ShippedResourceStage {
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    CTZ2MenuBar bar;
    std::vector<CTZ2Control*> controls;

    BarScene() : ShippedResourceStage(1280, 800)
    {
        if (!ready) return;
        ready = false;
        if (bar.Create(nullptr, nullptr) != 0) return;
        for (int32_t i = 0; i < bar.titles.Count(); ++i) controls.push_back(bar.titles[i]);
        for (int32_t i = 0; i < bar.buttons.Count(); ++i) controls.push_back(bar.buttons[i]);
        ready = true;
    }
    ~BarScene()
    {
        backdrop->rolloverWidget = nullptr;
        if (bar.root && bar.root->parent) (void)bar.root->parent->DeleteChild(bar.root, 0);
    }
};

void BM_MenuBarHeartbeat(benchmark::State& state)
{
    BarScene scene;
    if (!scene.ready) {
        state.SkipWithError("the built Resources/system.grf is needed beside the program folder");
        return;
    }
    // A control the pointer rests on must glow, or the figures measure nothing.
    CWidget* first = scene.controls[0]->GetWidget();
    const int32_t rest = first->GetOpacity();
    scene.backdrop->rolloverWidget = first;
    for (int32_t i = 0; i < 5; ++i) {
        scene.clock.Advance(16);
        (void)scene.backdrop->DispatchHeartbeat();
    }
    if (first->GetOpacity() == rest) {
        state.SkipWithError("the controls do not follow the pointer");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        // The pointer moves on to the next control every beat, 16 ms later.
        CWidget* over = scene.controls[next]->GetWidget();
        next = (next + 1) % scene.controls.size();
        gCRect frame = over->frameRect;
        if (over->parent) over->parent->LocalToRootRect(frame);
        scene.app.pointer = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
        scene.backdrop->rolloverWidget = over;
        scene.clock.Advance(16);
        benchmark::DoNotOptimize(scene.backdrop->DispatchHeartbeat());
        scene.backdrop->dirtyRegion.Empty();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["controls"] = double(scene.controls.size());
}
BENCHMARK(BM_MenuBarHeartbeat)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
