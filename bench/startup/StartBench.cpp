// The program's own work from start to ready: the language choice, the fonts and string files, the
// backdrop, the backbone, the splash, the main window and the first painting, with the real Resources
// folder of the build and the splash's wait taken away. The window system is the fake one, so the
// figure is the program's work, not the display's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/startup/CEKXApp.h"
#include "framework/core/gCBasePath.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/NativeWindow.h"
#include "framework/platform/ServiceSlot.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CWindowBase.h"

namespace {

class ReadyApp : public CEKXApp {
protected:
    uint32_t SplashMilliseconds() const override { return 0; }
};

void BM_StartToReady(benchmark::State& state)
{
    // The build's program folder (bin/, beside this benchmark's folder) holds the Resources.
    const std::string bench = gCPathBases::ProgramFolder().ToUtf8();
    const std::filesystem::path program = std::filesystem::path(bench).parent_path().parent_path() / "bin";
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "tz_bench_start_data";
    std::filesystem::create_directories(data);

    platform::FakeShell shell;
    shell.executableFolder = program.string() + "/";
    shell.appDataFolder = data.string() + "/";
    platform::ScopedService<platform::Shell> shellScope(shell);
    platform::LocalEventQueue queue;
    platform::ScopedService<platform::EventQueue> queueScope(queue);
    platform::FakeNativeWindows windows;
    windows.workArea = {0, 0, 1280, 800};
    platform::ScopedService<platform::NativeWindows> windowsScope(windows);
    gCPathBases::SetProgramFolder(gCString::FromUtf8(program.string() + "/"));

    for (auto _ : state) {
        auto app = std::make_unique<ReadyApp>();
        const int32_t initialised = app->Initialise();
        const int32_t started = initialised ? initialised : app->OnStart(gCString());
        state.PauseTiming();
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        gSetBackdropTarget(nullptr);
        app.reset();
        state.ResumeTiming();
        if (started) {
            state.SkipWithError("the start failed");
            break;
        }
    }
    gCPathBases::Reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartToReady)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
