// One update of the progress pane, as every progress notice of a long operation brings it: the
// percentage's text laid out again and the bar's picture copied from the full-length bar at its new
// length. The fraction moves on at every update, so that each one draws.
#include <benchmark/benchmark.h>

#include "app/ui/panes/CTZ2Progress.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kFullLength = 364;
constexpr int32_t kBarHeight = 10;
constexpr int32_t kSteps = 1000;

void BM_ProgressUpdate(benchmark::State& state)
{
    CBackdrop window;
    (void)window.SetSize(800, 600, 0);
    window.frameRect = {0, 0, 800, 600};
    window.SetShown(1, 0);
    auto* root = new CImWidget();
    (void)window.InsertChild(root, 0);
    (void)root->SetSize(400, 68, 0);
    root->SetShown(1, 0);
    auto* percent = new CTxWidget();
    auto* bar = new CImWidget();
    (void)root->InsertChild(percent, 0);
    (void)root->InsertChild(bar, 0);
    (void)percent->SetPosition(340, 12, 0);
    (void)percent->SetSize(40, 16, 0);
    percent->SetShown(1, 0);
    (void)bar->SetPosition(18, 41, 0);
    (void)bar->SetSize(0, kBarHeight, 0);
    bar->SetShown(1, 0);
    (void)bar->SetUserValue(0, kFullLength);

    CTZ2Progress pane;
    pane.root = root;
    pane.percentLabel = percent;
    pane.bar = bar;
    pane.fullBar = new CImage(kFullLength, kBarHeight);
    CImNav(pane.fullBar, nullptr).Fill(0xFFE0A030u);

    int32_t step = 0;
    for (auto _ : state) {
        step = step % kSteps + 1;
        benchmark::DoNotOptimize(pane.SetFraction(float(step) / float(kSteps), 0));
        window.dirtyRegion.Empty();
    }
    state.SetItemsProcessed(state.iterations());
    pane.root = nullptr;
    (void)window.DeleteAllChildren(0);
}

} // namespace

BENCHMARK(BM_ProgressUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
