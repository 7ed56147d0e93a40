#pragma once
// The document controller on its own, as a benchmark or a fuzz target runs it without the test
// framework: the image file types, a fake window system, the controller as the document target with
// its canvas bound to a view widget, and a request naming a temporary painting file of its own.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/platform/NativeWindow.h"
#include "framework/widgets/core/CWidget.h"

namespace testsupport {

struct StandaloneController {
    StandaloneController()
    {
        (void)gBuildImageFileTypes();
        gSetBackboneTarget(&backbone);
        initialised = backbone.OnMessage(kMsgInitialiseBackbone, nullptr, 0, kMessageCommand);
        view.frameRect = gCRect{0, 0, 800, 600};
        view.extentRect = view.frameRect;
        if (CCanvas* canvas = backbone.GetCanvas()) canvas->view = &view;
        (void)request.file.SetPath(gCString::FromUtf8(path.string()));
    }
    ~StandaloneController()
    {
        gSetBackboneTarget(nullptr);
        std::filesystem::remove(path);
    }
    StandaloneController(const StandaloneController&) = delete;
    StandaloneController& operator=(const StandaloneController&) = delete;

    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> windowScope{windows};
    CWidget view; // outlives the canvas that shows into it
    CEKXBackbone backbone;
    CProjectInfo request;
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tz_painting_" + std::to_string(std::random_device{}()) + ".tzp");
    int32_t initialised = 0; // the initialisation's code
};

} // namespace testsupport
