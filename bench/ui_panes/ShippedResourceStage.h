/*
 * Builds a shared scene for benchmarks from the resource file found near the running program. It
 * registers that file as the application resource fallback, installs the built-in image codecs,
 * file types, FreeType and text gamma, and hangs a backdrop into a presenting window made the main
 * window. Derived scenes check ready before using any of it, and the destructor undoes the
 * registrations.
 */
#pragma once
// A window whose root panes hang into, on the program's own resources (the built
// Resources/system.grf beside the program folder), with the image readers and fonts set up and an
// application whose pointer the benchmark places. ready says whether all of it could be had.
#include <filesystem>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/shell/CApp.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/framework/widgets/core/PresentingWindow.h"

namespace benchstage {

class PointerApp : public CApp {
public:
    // Reports the pointer field as the cursor position, so a benchmark places the pointer by
    // assigning to it.
    void GetCursorPosition(gCPoint* out) override { *out = pointer; }
    gCPoint pointer{};
};

struct ShippedResourceStage {
    tztest::ShellServices services;
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    PointerApp app;
    tztest::PresentingWindow window;
    CBackdrop* backdrop = new CBackdrop;
    gCFile file;
    gCResIndex index;
    bool ready = false;

    ShippedResourceStage(int32_t width, int32_t height)
    {
        // The file is looked for under bin/Resources beside the folder that holds the running
        // executable, found through the Linux /proc/self/exe link.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const gCFRef grf(gCString::FromUtf8((program.parent_path() / "bin/Resources/system.grf").string()));
        // Any failure returns early with ready still false, so none of the later setup runs.
        if (file.Open(&grf, gCFile::kAccessRead) != 0 || index.Build(&file) != 0) return;
        gSetResourceFallback(kResourceFallbackApplication, &file, &index);
        if (gBuildImageFileTypes() != 0 || gInitFreeType() != 0) return;
        gBuildTextGammaTables(1.0f);
        backdrop->frameRect = {0, 0, width, height};
        backdrop->SetShown(1, 0);
        backdrop->EnableEvents(0xFFFFFFFFu);
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        ready = true;
    }
    ~ShippedResourceStage()
    {
        backdrop->rolloverWidget = nullptr;
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        gClearImageResourceCache();
        gFreeFileTypeTables();
    }
    // Copying is forbidden because the resource fallback and the main window point at this
    // object's members.
    ShippedResourceStage(const ShippedResourceStage&) = delete;
    ShippedResourceStage& operator=(const ShippedResourceStage&) = delete;
};

} // namespace benchstage
