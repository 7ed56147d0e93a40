// Painting files of both product lines opened by the document controller: the header lines, the
// chunk framing and every chunk handler, the layer stack built from the layer chunks and the
// pictures of the older files. The input goes to a file, since the readers open files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/gPaintingFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/platform/NativeWindow.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// The controller with its canvas, made once; every input opens over the painting the last one left.
struct Controller {
    Controller()
    {
        (void)gBuildImageFileTypes();
        gSetBackboneTarget(&backbone);
        (void)backbone.OnMessage(kMsgInitialiseBackbone, nullptr, 0, kMessageCommand);
        view.frameRect = gCRect{0, 0, 200, 200};
        view.extentRect = view.frameRect;
        if (CCanvas* canvas = backbone.GetCanvas()) canvas->view = &view;
        (void)request.file.SetPath(gCString::FromUtf8(path.string()));
    }
    ~Controller()
    {
        gSetBackboneTarget(nullptr);
        std::filesystem::remove(path);
    }

    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> windowScope{windows};
    CWidget view;
    CEKXBackbone backbone;
    CProjectInfo request;
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tz_fuzz_painting_" + std::to_string(std::random_device{}()) + ".tzp");
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static Controller controller;
    {
        std::ofstream out(controller.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    (void)OpenPaintingFile(&controller.backbone, &controller.request);
    return 0;
}
