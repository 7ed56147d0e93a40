// One heartbeat of a shown three-button prompt while the pointer moves from button to button: each
// button follows the pointer, steps its glow animator and repaints its glow when the opacity moves.
#include <benchmark/benchmark.h>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/platform/Clock.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

constexpr int32_t kButtons = 3;

void BM_PromptGlowHeartbeat(benchmark::State& state)
{
    // Heartbeats come every few milliseconds: the glows move by the fake clock, 4 ms a beat.
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    CBackdrop backdrop;
    (void)backdrop.SetSize(1024, 768, 0);
    backdrop.frameRect = {0, 0, 1024, 768};
    backdrop.SetShown(1, 0);
    backdrop.EnableEvents(eHeartbeatEvent);

    auto* root = new CImWidget();
    root->SetShown(1, 0);
    root->EnableEvents(eHeartbeatEvent);
    (void)backdrop.InsertChild(root, 0);
    (void)root->SetPosition(300, 300, 0);
    (void)root->SetSize(330, 122, 0);
    CWidget* buttons[kButtons] = {};
    for (int32_t i = 0; i < kButtons; ++i) {
        (void)root->AttachEffectOverlay(new CWidgetEffectGradient(), i + 1, 0);
        auto* button = new CImWidget();
        button->SetID(1031 + i);
        button->SetShown(1, 0);
        button->EnableEvents(eHeartbeatEvent | eLButtonEvent);
        (void)root->InsertChild(button, 0);
        (void)button->SetPosition(110 * i, 82, 0);
        (void)button->SetSize(110, 40, 0);
        buttons[i] = button;
    }
    CTZ2Pane pane;
    pane.root = root;
    CPromptButtons glows(&pane, 50.0f, kGlowOnRoot);
    (void)glows.Setup({{1031, 1, kPromptHideAtOnce}, {1032, 2, kPromptHideAtOnce}, {1033, 3, kPromptHideFading}});

    int64_t beat = 0;
    for (auto _ : state) {
        // The pointer rests on a button for 40 beats, then moves on: glows rise and fall all the time.
        backdrop.rolloverWidget = buttons[(beat++ / 40) % kButtons];
        clock.Advance(4);
        benchmark::DoNotOptimize(backdrop.DispatchHeartbeat());
        backdrop.dirtyRegion.Empty();
    }
    state.SetItemsProcessed(state.iterations());
    backdrop.rolloverWidget = nullptr;
    (void)backdrop.DeleteAllChildren(0);
}

} // namespace

BENCHMARK(BM_PromptGlowHeartbeat)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
