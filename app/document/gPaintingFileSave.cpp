// Writing the painting file. The file goes to a temporary file beside the target that replaces the
// target only once everything was written, so a failed save leaves the previous file as it was.
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/gDocumentText.h"
#include "app/document/gPaintingFile.h"
#include "app/document/gSwatchFile.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// Sent first in every image chunk's PNG parameter list, ahead of the resolution.
constexpr int32_t kPngQuality = 85;
// Resolution tag of the full composite and the tracing image chunks. The preview carries the
// document's resolution instead.
constexpr int32_t kScreenResolution = 72;

// A count the interface answers, as the progress total may use it.
int32_t QueryCount(CEKXBackbone* backbone, uint32_t message)
{
    int32_t count = 0;
    (void)backbone->QueryBackdrop(message, backbone, gMessageValue(&count));
    // A negative answer or one above 65535 counts as 0, so it adds nothing to the progress total.
    return count < 0 || count > 65535 ? 0 : count;
}

// The memory stream's bytes as one chunk, then the stream emptied for the next payload.
int32_t WriteBuiltChunk(gCStream* file, uint32_t id, gCMemFile& payload)
{
    // Sizes above INT32_MAX cannot be passed to gWriteChunkBytes. They fail as out of memory, and
    // nothing is written.
    const int32_t rc = payload.size > INT32_MAX
                           ? kResultNoMemory
                           : gWriteChunkBytes(file, id, payload.block->data, int32_t(payload.size));
    // The payload is reset on success and on failure, so each caller's next payload starts from an
    // empty stream.
    payload.Reset();
    return rc;
}

// Encodes an image as PNG with the resolution tag into the payload stream and writes it as a chunk.
int32_t WriteImageChunk(gCStream* file, uint32_t id, CImage* image, int32_t resolution, gCMemFile& payload)
{
    // The resolution goes into both of the last two parameters.
    const int32_t params[3] = {kPngQuality, resolution, resolution};
    if (int32_t rc = gSaveImage(&payload, image, gCString(u"PNG"), params)) {
        // Reset here too, so whatever the encoder left in the stream cannot reach the next chunk.
        payload.Reset();
        return rc;
    }
    return WriteBuiltChunk(file, id, payload);
}

// The preview's chunk; a failure of any step leaves the chunk out.
void WritePreview(gCStream* file, CImage* composite, float resolution, gCMemFile& payload)
{
    int32_t w = 0;
    int32_t h = 0;
    // gPreviewSize never enlarges, so a composite within kPreviewSide on both sides keeps its
    // size.
    gPreviewSize(composite->width, composite->height, &w, &h);
    CImage preview(w, h);
    // A failed allocation or scaling returns before any byte reaches the payload or the file. The
    // document resolution is rounded to the nearest integer, so 299.6 is tagged as 300.
    if (!preview.allocated || gScaleImage(&preview, composite, true) != kResultSuccess) return;
    (void)WriteImageChunk(file, kChunkPreview, &preview, int32_t(std::nearbyint(resolution)), payload);
}

// Every step of the file after its opening; the first failing step's code.
int32_t WritePainting(CEKXBackbone* backbone, gCStream* file, const gCString& name, gCProgress& progress)
{
    CCanvas* canvas = backbone->GetCanvas();
    CProjectInfo& document = backbone->GetDocument();
    // One memory stream serves every chunk built below, and each chunk writer empties it
    // afterwards.
    gCMemFile payload;

    // The maker line, the product name line and the format version come before any chunk.
    if (int32_t rc = file->WriteLine(gCString::FromNarrow(kPaintingMakerLine), true)) return rc;
    if (int32_t rc = file->WriteLine(gDocumentText(kTextProductName, kFallbackProductName), true)) return rc;
    if (int32_t rc = file->WriteInt32(kPaintingFormatVersion)) return rc;

    // The canvas header payload is the request's name, not the document's current one, followed by
    // the document's width and height.
    if (int32_t rc = payload.WriteString(name, false)) return rc;
    if (int32_t rc = payload.WriteInt32(document.width)) return rc;
    if (int32_t rc = payload.WriteInt32(document.height)) return rc;
    if (int32_t rc = WriteBuiltChunk(file, kChunkCanvasHeader, payload)) return rc;

    // The composite is the whole canvas image: what a shown-first render left for later comes first.
    if (int32_t rc = canvas->FinishPendingRender()) return rc;
    CImage* composite = canvas->image;
    // A canvas without pixels or with a zero side writes neither preview nor composite, and skips
    // their two progress steps.
    if (composite && composite->pixels && composite->width > 0 && composite->height > 0) {
        // Preview and composite failures are ignored, so the save goes on without those chunks.
        WritePreview(file, composite, document.resolution, payload);
        (void)progress.Advance(1);
        (void)WriteImageChunk(file, kChunkFullComposite, composite, kScreenResolution, payload);
        (void)progress.Advance(1);
    }

    // Each non-null tool becomes one chunk, all with the same id, in list order. A failure here
    // ends the save.
    for (const auto& tool : backbone->GetToolList().tools) {
        if (!tool) continue;
        if (int32_t rc = tool->SaveSettings(&payload)) return rc;
        if (int32_t rc = WriteBuiltChunk(file, kChunkToolSettings, payload)) return rc;
    }
    (void)progress.Advance(1);

    uint32_t colour = 0;
    backbone->GetColour(&colour);
    // The top eight bits are set whatever GetColour returned, so a zero colour is written as
    // 0xFF000000.
    if (int32_t rc = gWriteChunkUInt(file, kChunkColour, colour | 0xFF000000u)) return rc;
    if (int32_t rc = gWriteChunkFloat(file, kChunkColourValue, backbone->GetColourValue())) return rc;
    // The current tool's chunk is present only while a tool is selected.
    if (CToolBase* tool = backbone->GetCurrentTool()) {
        if (int32_t rc = gWriteChunkInt(file, kChunkCurrentTool, tool->GetToolId())) return rc;
    }
    if (int32_t rc = gWriteChunkFloat(file, kChunkZoom, canvas->zoom)) return rc;
    if (int32_t rc = gWriteChunkFloat(file, kChunkRotation, canvas->rotation)) return rc;
    // The rectangle stays zeroed if GetViewRect fails, since its result is ignored. Only the
    // top-left corner is saved.
    gCRect view{};
    (void)canvas->GetViewRect(&view);
    if (int32_t rc = gWriteChunkPoint(file, kChunkViewPosition, gCPoint{view.left, view.top})) return rc;
    if (int32_t rc = gWriteChunkFloat(file, kChunkResolution, document.resolution)) return rc;
    if (int32_t rc = gWriteChunkInt(file, kChunkUnit, document.unit)) return rc;

    CLayerManager& layers = canvas->GetLayers();
    // Layers go in index order, each writing its own chunks and receiving the progress object.
    // Null layers are skipped.
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        CLayerBase* layer = layers.GetLayer(i);
        if (!layer) continue;
        if (int32_t rc = layer->Write(file, 0, &progress)) return rc;
    }

    if (int32_t rc = gWriteChunkInt(file, kChunkCurrentLayer, canvas->GetCurrentLayerIndex())) return rc;
    if (int32_t rc = gWriteChunkInt(file, kChunkTracingShown, canvas->tracingShown ? 1 : 0)) return rc;
    if (int32_t rc = gWriteChunkInt(file, kChunkTracingWord, canvas->tracingPickColour)) return rc;
    if (int32_t rc = gWriteChunkInt(file, kChunkTracingMode, canvas->tracingFit)) return rc;
    if (int32_t rc = gWriteChunkFloat(file, kChunkTracingValue1, canvas->tracingOpacity)) return rc;
    if (int32_t rc = gWriteChunkFloat(file, kChunkTracingValue2, canvas->tracingScale)) return rc;
    if (int32_t rc = gWriteChunkFloat(file, kChunkTracingValue3, canvas->tracingExtra)) return rc;
    // If GetTracingParams leaves the pair untouched, 0, 0 is written.
    int32_t pair[2] = {0, 0};
    (void)canvas->GetTracingParams(pair);
    if (int32_t rc = gWriteChunkPoint(file, kChunkTracingPair, gCPoint{pair[0], pair[1]})) return rc;

    // The image is written only when present, matching the one progress term SavePaintingFile
    // counts for it.
    if (canvas->tracingImage) {
        if (int32_t rc = WriteImageChunk(file, kChunkTracingImage, canvas->tracingImage, kScreenResolution, payload))
            return rc;
    }
    (void)progress.Advance(1);

    // An empty swatch list writes no chunk and still counts as success.
    if (int32_t rc = WriteSwatches(backbone->GetSwatches(), file)) return rc;
    (void)progress.Advance(1);

    // Without a renderer the option chunk is left out.
    if (CTZ3Renderer* renderer = backbone->GetRenderer()) {
        if (int32_t rc = gWriteChunkInt(file, kChunkRendererOption, renderer->reliefOn)) return rc;
    }
    return kResultSuccess;
}

} // namespace

// Both sides are divided by the same factor, which brings the longer side to kPreviewSide, and
// each is rounded to the nearest integer. For example, 4·kPreviewSide by 2·kPreviewSide gives f =
// 4 and a preview of kPreviewSide by kPreviewSide/2.
void gPreviewSize(int32_t width, int32_t height, int32_t* previewWidth, int32_t* previewHeight)
{
    double f = double(width > height ? width : height) / double(kPreviewSide);
    // A factor below 1 means the image already fits, and it is never enlarged.
    if (f < 1.0) f = 1.0;
    *previewWidth = int32_t(std::lrintf(float(width / f)));
    *previewHeight = int32_t(std::lrintf(float(height / f)));
}

// Saves the whole painting to the request's file, or to one the user picks, then binds the
// document to that file and announces its path as a recent painting.
int32_t SavePaintingFile(CEKXBackbone* backbone, const CProjectInfo* request)
{
    // Without a backbone or a canvas there is nothing to save: success is returned without asking
    // or writing.
    if (!backbone || !backbone->GetCanvas()) return kResultSuccess;
    if (!request) return kResultBadParameter;
    CCanvas* canvas = backbone->GetCanvas();
    (void)backbone->SendToBackdrop(kMsgCommitStencilWork, backbone, 0);
    const int32_t listCount = QueryCount(backbone, kMsgBackdropListCount);
    const int32_t stencilCount = QueryCount(backbone, kMsgStencilCount);

    // The document takes the request's name and file only once the file is written: a cancelled or
    // failed save leaves it bound to the file it came from.
    gCFRef target(request->file);
    // A request without a file asks the user. A dialog that leaves the target unset ends with bad
    // parameter before any file is opened.
    if (!target.IsSet()) {
        if (int32_t rc = gAskSaveFile(&target, nullptr)) return rc;
        if (!target.IsSet()) return kResultBadParameter;
    }
    // Until Commit succeeds the target keeps its old contents, and every early return below leaves
    // it that way.
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&target)) return rc;

    // Ten steps per layer, one for a tracing image, two, the two queried counts and one more. For
    // example, 3 layers, a tracing image, 4 and 2 give 30 + 1 + 2 + 4 + 2 + 1 = 40.
    const int32_t total = 10 * canvas->GetLayers().GetCount() + (canvas->tracingImage ? 1 : 0) + 2 + listCount +
                          stencilCount + 1;
    {
        // The progress display lives only for the writing and ends before the commit.
        gCProgress progress(total, gDocumentText(kTextSavingPainting, u""), 0);
        if (int32_t rc = WritePainting(backbone, &file, request->name, progress)) return rc;
    }
    if (int32_t rc = file.Commit()) return rc;

    CProjectInfo& document = backbone->GetDocument();
    document.name = request->name;
    document.file = target;
    // The recent-painting message gets the full path of the file just committed.
    gCString path = document.file.FullPath();
    (void)backbone->OnMessage(kMsgAddRecentPainting, backbone, gMessageValue(&path), kMessageCommand);
    return kResultSuccess;
}
