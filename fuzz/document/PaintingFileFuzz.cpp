// Painting files of both product lines opened by the document controller: the header lines, the
// chunk framing and every chunk handler, the layer stack built from the layer chunks, the pictures of
// the older files, the tracing image and the stencil blocks, which the stencil manager places on the
// canvas as the main window does. The input goes to a file, since the readers open files.
//
// Every read is measured by its own decode budget, whatever the file holds: the work all its decodes
// did (rows decoded, once per scan or pass, as the codecs count it) past what the read may spend for
// its canvas (gPaintingReadWork, either format, and the one charge per share that found it spent)
// is a finding. So is a read past the mask budget in decoded stencil masks (counted by the codecs
// from each mask's header while a stencil block is handled, whether its decode succeeds or not), a
// mask decoder that did more work than it promises for the headers charged, a canvas left with
// more stencils than it takes, and a codec handed a picture other than a PNG (the program stores
// every picture of a painting as PNG, and the readers pass any other over undecoded).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "app/document/CEKXBackbone.h"
#include "app/document/StreamBlockRecord.h"
#include "app/document/gPaintingFile.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "framework/core/gCFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "fuzz/FuzzSilentBoxes.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/DocumentController.h"

namespace {

// The read's budget and its shares (tracing image, masks, grains): each may be passed by the one
// charge that found it spent, which is at most an image's pixels.
constexpr int64_t kShares = 4;

// Whether the file asks for a large canvas, as the reader's own header check finds it. Large canvases
// are valid, and a few bytes can ask for one and its full render, which takes seconds; the reader's
// checks are the same at any size, so such files are passed over. Only the render is spared this
// way: a small canvas with large pictures is read, and its decodes are measured by its budget.
bool AsksForALargeCanvas(const gCFRef& path)
{
    constexpr int64_t kMaxPixels = int64_t(1) << 20;
    gCFile file;
    if (file.Open(&path, gCFile::kAccessRead) != kResultSuccess) return false;
    gCString line;
    int32_t version = 0;
    if (gReadPaintingLine(&file, &line) || gReadPaintingLine(&file, &line) || file.ReadInt32(&version)) return false;
    int32_t width = 0;
    int32_t height = 0;
    if (gCheckPaintingHeader(&file, {}, &width, &height) != kResultSuccess) return false;
    return int64_t(width) * height > kMaxPixels;
}

// The main window's side of the stencils: the stencil manager with its host layer.
class StencilWindow : public CTZ3FrisketManager::CHost {
public:
    StencilWindow(testsupport::CountingImageCodecs& codecs, CCanvas* canvas)
    {
        ui.codecs = &codecs;
        hostLayer->SetID(CTZ3FrisketManager::kHostLayerId);
        hostLayer->SetShown(1, 0);
        hostLayer->frameRect = {0, 0, 800, 600};
        (void)root.InsertChild(hostLayer, 0);
        manager.SetHost(this);
        manager.SetCanvas(canvas);
    }
    CImage8* GetStencilMask() override { return &mask; }
    CWidget* GetStencilRoot() override { return &root; }

    CWidget root;
    CWidget* hostLayer = new CWidget; // owned by the root
    CImage8 mask{800, 600};
    CTZ3FrisketManager manager;
    // The user interface target: the manager, with the mask decodes counted.
    testsupport::CountingWhileStencilBlocks ui{&manager};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    fuzzsupport::SilenceBoxes();
    static testsupport::PngOnlyWatch codecs;
    static platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    static testsupport::StandaloneController controller; // every input opens over the last one's painting
    // Kept to the end of the run: its widgets would otherwise be torn down after the canvas's.
    static StencilWindow& window = *new StencilWindow(codecs, controller.backbone.GetCanvas());
    gSetBackdropTarget(&window.ui);
    {
        std::ofstream out(controller.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (AsksForALargeCanvas(controller.request.file)) return 0;
    codecs.counting = false;
    codecs.pixels = 0;
    codecs.work = 0;
    codecs.mostWork = 0;
    codecs.foreign = 0;
    CProjectInfo& document = controller.backbone.GetDocument();
    document.width = 0;
    document.height = 0;
    const int64_t before = platform::CodecDecodeWork();
    (void)OpenPaintingFile(&controller.backbone, &controller.request);
    const int64_t readWork = platform::CodecDecodeWork() - before;
    // A file refused before its canvas header decodes nothing.
    const int64_t budget = document.width == 0 ? 0
                                               : std::max(gPaintingReadWork(document.width, document.height, false),
                                                          gPaintingReadWork(document.width, document.height, true));
    if (readWork > budget + kShares * platform::kCodecMaxPixels) __builtin_trap();
    if (codecs.pixels > kStencilMaskPixelBudget) __builtin_trap();
    if (codecs.work > codecs.mostWork || codecs.overspent > 0 || codecs.walkedOn > 0) __builtin_trap();
    if (window.manager.GetStencilCount() > CTZ3FrisketManager::kMaxStencils) __builtin_trap();
    if (codecs.foreign > 0) __builtin_trap();
    return 0;
}
