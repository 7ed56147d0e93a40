// tz-dense-painting <file> [width height]: writes a painting whose two paint layers hold paint in
// every cell (short runs of random cells, as the painting file benchmark's), 4000 x 3000 unless told
// otherwise: the heaviest picture a painter makes, for measuring the program with it
// (bench/e2e/transform_latency.py).
#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/gPaintingFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/platform/NativeWindow.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/support/PaintCells.h"

namespace {

int Fail(const char* what, int32_t rc)
{
    std::fprintf(stderr, "tz-dense-painting: %s failed with %d\n", what, rc);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: tz-dense-painting <file> [width height]\n");
        return 2;
    }
    const int32_t w = argc == 4 ? std::atoi(argv[2]) : 4000;
    const int32_t h = argc == 4 ? std::atoi(argv[3]) : 3000;
    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> windowScope{windows};
    (void)gBuildImageFileTypes();
    CWidget view;
    view.frameRect = gCRect{0, 0, 800, 600};
    view.extentRect = view.frameRect;
    CEKXBackbone backbone;
    gSetBackboneTarget(&backbone);
    int rc = 0;
    if (int32_t r = backbone.OnMessage(kMsgInitialiseBackbone, nullptr, 0, kMessageCommand)) {
        rc = Fail("starting the document", r);
    } else {
        // The canvas is bound to a view before the painting is made, as in the program.
        if (CCanvas* bound = backbone.GetCanvas()) bound->view = &view;
        CProjectInfo record(w, h, gCString(u"dense"), gCString(), nullptr);
        CCanvas* canvas = nullptr;
        if (int32_t r = backbone.OnMessage(kMsgNewPainting, nullptr, gMessageValue(&record), kMessageCommand)) {
            rc = Fail("the new painting", r);
        } else if (!(canvas = backbone.GetCanvas())) {
            rc = Fail("the canvas", 1);
        } else {
            if (int32_t r = canvas->GetLayers().InsertLayer(1, kLayerKindPaint)) {
                rc = Fail("adding a layer", r);
            } else {
                for (int32_t i = 0; i < 2; ++i) {
                    std::mt19937 random(uint32_t(i + 1));
                    if (CLayer* layer = CLayerManager::AsPaintLayer(canvas->GetLayers().GetLayer(i)))
                        testsupport::PaintRandom(*layer->GetCells(), random, true);
                }
                CProjectInfo request;
                (void)request.file.SetPath(gCString::FromUtf8(argv[1]));
                if (int32_t r = backbone.GetRenderer()->RenderCanvas(canvas->image, canvas, 1, kRenderAllChecker,
                                                                     nullptr, 0))
                    rc = Fail("rendering", r);
                else if (int32_t r2 = SavePaintingFile(&backbone, &request))
                    rc = Fail("saving", r2);
            }
            canvas->view = nullptr;
        }
    }
    gSetBackboneTarget(nullptr);
    return rc;
}
