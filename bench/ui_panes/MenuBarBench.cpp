// One heartbeat of the menu bar built from the program's own resources (the built
// Resources/system.grf beside the program folder) while the pointer moves from control to control:
// every title and button follows the pointer and applies its glow.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/Clock.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/shell/CApp.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/framework/widgets/core/PresentingWindow.h"

namespace {

class PointerApp : public CApp {
public:
    void GetCursorPosition(gCPoint* out) override { *out = pointer; }
    gCPoint pointer{};
};

struct BarScene {
    tztest::ShellServices services;
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    PointerApp app;
    tztest::PresentingWindow window;
    CBackdrop* backdrop = new CBackdrop;
    gCFile file;
    gCResIndex index;
    CTZ2MenuBar bar;
    std::vector<CTZ2Control*> controls;
    bool ready = false;

    BarScene()
    {
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const gCFRef grf(gCString::FromUtf8((program.parent_path() / "bin/Resources/system.grf").string()));
        if (file.Open(&grf, gCFile::kAccessRead) != 0 || index.Build(&file) != 0) return;
        gSetResourceFallback(kResourceFallbackApplication, &file, &index);
        if (gBuildImageFileTypes() != 0 || gInitFreeType() != 0) return;
        gBuildTextGammaTables(1.0f);
        backdrop->frameRect = {0, 0, 1280, 800};
        backdrop->SetShown(1, 0);
        backdrop->EnableEvents(0xFFFFFFFFu);
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        if (bar.Create(nullptr, nullptr) != 0) return;
        for (int32_t i = 0; i < bar.titles.Count(); ++i) controls.push_back(bar.titles[i]);
        for (int32_t i = 0; i < bar.buttons.Count(); ++i) controls.push_back(bar.buttons[i]);
        ready = true;
    }
    ~BarScene()
    {
        backdrop->rolloverWidget = nullptr;
        if (bar.root && bar.root->parent) (void)bar.root->parent->DeleteChild(bar.root, 0);
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        gClearImageResourceCache();
        gFreeFileTypeTables();
    }
    BarScene(const BarScene&) = delete;
    BarScene& operator=(const BarScene&) = delete;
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
