// The heartbeat walk of a window's tree: 1000 shown widgets (9 panes of 10 groups of 10 leaves under
// a root), every one taking the heartbeat, with the application's main window open.
#include <benchmark/benchmark.h>

#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "framework/shell/CWinWindow.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// The heartbeat handler that every widget in the tree shares. user carries the address of the
// counter, cast back here, so each call adds one visit. It always returns 0.
int32_t CountBeat(int64_t user, CWidget*)
{
    ++*reinterpret_cast<int64_t*>(user);
    return 0;
}

// Makes a widget, gives it the counting handler, inserts it at index 0 of parent and shows it. If
// the insert fails it returns nullptr, and the new widget is left unshown.
CWidget* AddShown(CWidget* parent, int64_t* beats)
{
    auto* w = new CWidget();
    (void)w->SetHeartbeatHandler(CountBeat, reinterpret_cast<int64_t>(beats));
    if (parent->InsertChild(w, 0) != 0) return nullptr;
    w->SetShown(1, 0);
    return w;
}

void BM_HeartbeatWalk(benchmark::State& state)
{
    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> scope{windows};
    CApp app;
    CWinWindow window;
    CAppBase::SetMainWindow(&window);

    int64_t beats = 0;
    CWidget root;
    root.SetShown(1, 0);
    (void)root.SetHeartbeatHandler(CountBeat, reinterpret_cast<int64_t>(&beats));
    // 9 panes x (1 + 10 groups x (1 + 10 leaves)) = 9 x 111 = 999 widgets; with the root that
    // makes 1000.
    for (int p = 0; p < 9; ++p) {
        CWidget* pane = AddShown(&root, &beats);
        for (int g = 0; g < 10; ++g) {
            CWidget* group = AddShown(pane, &beats);
            for (int l = 0; l < 10; ++l) (void)AddShown(group, &beats);
        }
    }
    const int64_t widgets = root.CountWidgets();
    for (auto _ : state) benchmark::DoNotOptimize(root.DispatchHeartbeat());
    // Each walk must call the handler once per counted widget, so after N iterations beats equals
    // widgets x N. Any other total means a walk skipped part of the tree.
    if (beats != widgets * int64_t(state.iterations())) state.SkipWithError("not every widget was visited");
    state.SetItemsProcessed(int64_t(state.iterations()) * widgets);
    // Unsets the main window before window is destroyed at the end of the function.
    CAppBase::SetMainWindow(nullptr);
}
BENCHMARK(BM_HeartbeatWalk);

} // namespace
