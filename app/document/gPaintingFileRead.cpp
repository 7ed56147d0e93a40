// Opening a painting file: the header lines choose the reader; a current file is read chunk by chunk,
// each chunk handler seeing its payload alone, and its layer chunks build the layer stack.
#include <algorithm>
#include <span>
#include <string>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/gTracingImage.h"
#include "app/document/CChunkPayloadStream.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/StreamBlockRecord.h"
#include "app/document/gDocumentText.h"
#include "app/document/gPaintingFile.h"
#include "app/document/gSwatchFile.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gChunks.h"
#include "framework/core/gMessages.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPngSignature.h"
#include "framework/platform/DecodeBudget.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"

int32_t gPaintingFileVersion = 0;

namespace {

int32_t Send(CEKXBackbone* backbone, uint32_t message, int64_t value)
{
    return backbone->OnMessage(message, backbone, value, kMessageCommand);
}

// The canvas header's fields; 17 for a side outside what a painting may have.
int32_t ReadHeaderFields(gCStream* stream, int32_t* width, int32_t* height)
{
    gCString name; // read past; the document keeps the name it was opened under
    if (int32_t rc = stream->ReadLine(&name)) return rc;
    if (int32_t rc = stream->ReadInt32(width)) return rc;
    if (int32_t rc = stream->ReadInt32(height)) return rc;
    const auto inRange = [](int32_t side) { return side >= kPaintingFileMinSide && side <= kPaintingFileMaxSide; };
    return inRange(*width) && inRange(*height) ? kResultSuccess : kResultInvalidFile;
}

// A value of the payload; false when the payload is too short for it.
bool ReadValue(gCStream* stream, float* value) { return stream->ReadFloat(value) == kResultSuccess; }
bool ReadValue(gCStream* stream, uint32_t* value) { return stream->ReadUInt32(value) == kResultSuccess; }
bool ReadValue(gCStream* stream, int32_t* value) { return stream->ReadInt32(value) == kResultSuccess; }

// A chunk's single value sent as a command with a pointer to it; a payload too short sends nothing.
template <class T> void SendPointed(CEKXBackbone* backbone, gCStream* stream, uint32_t message)
{
    T value{};
    if (ReadValue(stream, &value)) (void)Send(backbone, message, gMessageValue(&value));
}

// Runs read, which decodes pictures of one kind, under what is left of that kind's share of the read's
// budget (left, -1 once spent): what the decodes spend is taken off it, and a share they spent damages
// the read. A spent share stays spent, so that later pictures of its kind are passed over undecoded.
template <class Read> int32_t WithinShare(int64_t& left, PaintingReadState& state, Read&& read)
{
    const platform::DecodeBudget share(left);
    if (left < 0) (void)platform::ChargeDecodeWork(1);
    const int32_t rc = read();
    left = share.Spent() ? -1 : share.Left();
    if (share.Spent()) state.damaged = true;
    return rc;
}

// One record into a layer of the stack, its grain charged to the grains' share. A grain image the
// record brings in place of the layer's own is freed once no entry uses it: the pool would otherwise
// keep it until the painting closes.
int32_t ReadLayerRecord(CLayerManager& layers, CLayerBase* layer, gCStream* stream, uint64_t length,
                        gCProgress* progress, PaintingReadState& state)
{
    CLayer* paint = CLayerManager::AsPaintLayer(layer);
    CImage8* before = paint ? paint->GetPaperTexture() : nullptr;
    const int32_t rc = WithinShare(state.grainWorkLeft, state, [&] { return layer->Read(stream, length, progress); });
    if (paint && before && paint->GetPaperTexture() != before) layers.DropTextureIfUnused(before);
    if (paint && paint->grainLost) state.damaged = true;
    return rc;
}

// The layer chunks: each paint layer chunk fills a paint layer and each marker chunk makes a marker,
// in file order from the bottom of the stack; the new painting's own paint layer takes the first
// paint layer chunk, everything else is inserted below it.
int32_t ReadLayerChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length, gCProgress* progress,
                       PaintingReadState& state)
{
    CCanvas* canvas = backbone->GetCanvas();
    if (!canvas) return kResultSuccess;
    CLayerManager& layers = canvas->GetLayers();
    if (id == kChunkLayerProperties) {
        CLayerBase* layer = state.lastPaintLayer >= 0 ? layers.GetLayer(state.lastPaintLayer) : nullptr;
        state.lastPaintLayer = -1;
        return layer ? ReadLayerRecord(layers, layer, stream, length, progress, state) : kResultSuccess;
    }
    const int32_t index = state.entries;
    CLayerBase* layer = nullptr;
    if (id == kChunkLayerPaintData && state.firstLayerFree && CLayerManager::AsPaintLayer(layers.GetLayer(index))) {
        state.firstLayerFree = false;
    } else {
        // A marker's record names which marker it is; it starts as a group start.
        const int32_t kind = id == kChunkLayerPaintData ? kLayerKindPaint : kLayerKindGroupOpen;
        if (int32_t rc = layers.InsertLayer(index, kind)) return rc;
    }
    layer = layers.GetLayer(index);
    if (!layer) return kResultNoMemory;
    state.entries = index + 1;
    state.lastPaintLayer = id == kChunkLayerPaintData ? index : -1;
    return ReadLayerRecord(layers, layer, stream, length, progress, state);
}

// Whether the read has not met its canvas header yet (which gives the document its size): stencils
// and a tracing image there would be decoded for the painting that is open now, and charged to a
// read whose budgets the header has not set.
bool BeforeCanvasHeader(CEKXBackbone* backbone)
{
    const CProjectInfo& document = backbone->GetDocument();
    return document.width == 0 && document.height == 0;
}

// The maker line, which must be ours (else 17), and the product line into product.
int32_t ReadHeaderLines(gCFile* file, gCString* product)
{
    if (int32_t rc = gReadPaintingLine(file, product)) return rc;
    if (product->View() != gCString::FromNarrow(kPaintingMakerLine).View()) return kResultInvalidFile;
    return gReadPaintingLine(file, product);
}

} // namespace

int32_t gReadPaintingLine(gCFile* file, gCString* line)
{
    if (file->ReadNarrowString(line) != kResultSuccess || line->IsEmpty()) return kResultGenericFailure;
    line->Delete(line->Length() - 1, 1);
    return kResultSuccess;
}

int32_t gCheckPaintingHeader(gCFile* file, std::span<const uint32_t> layerChunks, int32_t* width, int32_t* height)
{
    const int64_t start = file->GetPosition();
    if (start < 0) return kResultReadWriteFailed;
    bool found = false;
    const int32_t rc = gReadChunks(*file, [&](gCChunk& chunk) -> int32_t {
        // A layer before the header would land in the painting that is open now.
        if (std::find(layerChunks.begin(), layerChunks.end(), chunk.type) != layerChunks.end())
            return kResultInvalidFile;
        if (chunk.type != kChunkCanvasHeader) return kResultSuccess;
        if (int32_t bad = ReadHeaderFields(&chunk.Payload(), width, height)) return bad;
        found = true;
        return kResultCompleted; // stops the walk
    });
    if (int32_t back = file->Seek(start)) return back;
    if (found) return kResultSuccess;
    return rc == kResultSuccess ? kResultInvalidFile : rc;
}

int32_t gReadCanvasHeader(CEKXBackbone* backbone, gCStream* stream)
{
    // A second header would start another painting inside this read.
    if (!BeforeCanvasHeader(backbone)) return kResultInvalidFile;
    CProjectInfo& document = backbone->GetDocument();
    int32_t width = 0;
    int32_t height = 0;
    if (int32_t rc = ReadHeaderFields(stream, &width, &height)) return rc;
    document.width = width;
    document.height = height;
    (void)backbone->SendToBackdrop(kMsgRemoveStencilsFromView, backbone, 0);
    // Every reader ends with a whole-canvas render (gEndPaintingRead): the empty painting is not
    // rendered before its layers are read.
    CCanvas* canvas = backbone->GetCanvas();
    if (canvas) canvas->newPaintingRender = CCanvas::kLeaveNewPaintingUnrendered;
    const int32_t rc = Send(backbone, kMsgNewPainting, gMessageValue(&document));
    if (canvas) canvas->newPaintingRender = CCanvas::kRenderNewPainting;
    return rc;
}

void gBeginPaintingRead(CEKXBackbone* backbone, const CProjectInfo* request, const gCFPath& file)
{
    if (CCanvas* canvas = backbone->GetCanvas()) canvas->ClearTracingImage(0);
    backbone->NoteDocumentRead(file.FullPath());
    CProjectInfo& document = backbone->GetDocument();
    // Bound to the file only once it was read whole: a save of a part must never overwrite it.
    document.file = gCFRef();
    document.width = 0;
    document.height = 0;
    document.name = request->name;
    // The file brings its own tracing image; the one a new painting would load is not this painting's.
    document.secondText = gCString();
}

int32_t gEndPaintingRead(CEKXBackbone* backbone, bool fitToView, const gCFPath& file, int32_t result)
{
    if (result == kResultSuccess) backbone->GetDocument().file = file;
    if (fitToView) (void)Send(backbone, kMsgFitToView, 0);
    uint32_t colour = 0;
    backbone->GetColour(&colour);
    (void)Send(backbone, kMsgColourChanged, int64_t(colour));
    gCString path = file.FullPath();
    (void)Send(backbone, kMsgAddRecentPainting, gMessageValue(&path));
    if (CCanvas* canvas = backbone->GetCanvas()) {
        // A damaged file may leave a group marker without its partner, which would hide what lies
        // below it; such markers go, as when the stack validates itself.
        (void)canvas->GetLayers().DropOrphanMarkers();
        canvas->GetLayers().UpdateGroupStates();
    }
    return Send(backbone, kMsgRedrawAll, 1);
}

int32_t OpenPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request)
{
    if (!backbone || !request) return kResultBadParameter;
    gCFRef path(request->file);
    gCFile file;
    const int32_t opened = gOpenFileAskOpen(&file, &path, nullptr, gCFile::kAccessRead);
    gCString pathText = path.FullPath();
    (void)Send(backbone, kMsgRemoveRecentPainting, gMessageValue(&pathText));
    if (opened) return opened;

    gCString line;
    if (int32_t rc = ReadHeaderLines(&file, &line)) return rc;
    if (line.View() == gDocumentText(kTextProductName, kFallbackProductName).View()) {
        (void)file.Close();
        CProjectInfo resolved(*request);
        resolved.file = path;
        return ReadPaintingFile(backbone, &resolved);
    }
    for (const char16_t* older : kOlderProductNames) {
        if (line.View() == older) return gReadOldPaintingFile(backbone, request, &file, path);
    }
    return kResultInvalidFile;
}

int32_t ReadPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request)
{
    if (!backbone || !request) return kResultBadParameter;
    gCProgress progress(100, gDocumentText(kTextMakingPainting, u""), 0);
    gCFRef path(request->file);
    gCFile file;
    if (int32_t rc = gOpenFileAskOpen(&file, &path, nullptr, gCFile::kAccessRead)) return rc;
    gCString line;
    if (int32_t rc = ReadHeaderLines(&file, &line)) return rc;
    if (line.View() != gDocumentText(kTextProductName, kFallbackProductName).View()) return kResultInvalidFile;
    int32_t version = 0;
    if (int32_t rc = file.ReadInt32(&version)) return rc;
    gPaintingFileVersion = version;
    // A file that would not make a painting leaves the open one as it is.
    static constexpr uint32_t kLayerChunks[] = {kChunkLayerPaintData, kChunkMarkerProperties, kChunkLayerProperties};
    int32_t width = 0;
    int32_t height = 0;
    if (int32_t rc = gCheckPaintingHeader(&file, kLayerChunks, &width, &height)) return rc;

    gBeginPaintingRead(backbone, request, path);
    const int64_t length = file.GetLength();
    PaintingReadState state;
    // Every decode of the read is charged to it; nothing is decoded before the canvas header.
    const platform::DecodeBudget budget(gPaintingReadWork(width, height, false));
    const int32_t result = gReadChunks(file, [&](gCChunk& chunk) -> int32_t {
        // Layers are read from the file in place: their payloads are the bulk of the file.
        const bool layer = chunk.type == kChunkLayerPaintData || chunk.type == kChunkMarkerProperties ||
                           chunk.type == kChunkLayerProperties;
        CChunkPayloadStream inPlace(file, chunk.start + kChunkHeaderSize, layer ? chunk.size : 0);
        if (layer && inPlace.error) return inPlace.error;
        gCStream* payload = layer ? static_cast<gCStream*>(&inPlace) : &chunk.Payload();
        const int32_t rc = ReadPaintingChunk(backbone, payload, chunk.type, uint64_t(chunk.size), &progress, &state);
        if (length > 0) (void)progress.SetFraction(float(chunk.start + kChunkHeaderSize + chunk.size) / float(length));
        return rc;
    });
    const int32_t outcome = gPaintingReadOutcome(state, result);
    (void)gEndPaintingRead(backbone, true, path, outcome);
    gTellLeftOut(state, outcome);
    return outcome;
}

int64_t gPaintingReadWork(int32_t width, int32_t height, bool olderFile)
{
    if (olderFile) return kPaintingTracingWork + 3 * gTiledPixels(width, height);
    return kPaintingTracingWork + kPaintingMaskWork + kPaintingGrainWork;
}

int32_t gPaintingReadOutcome(const PaintingReadState& state, int32_t result)
{
    return result == kResultSuccess && state.damaged ? kResultInvalidFile : result;
}

// What a read left out by the program's limits is a refusal, told as the refusals of a picked picture
// are: under the reports' caption, without a result code's text, for nothing failed.
void gTellStencilsLeftOut()
{
    if (!CAppBase::Get()) return;
    gReportRefusal(gDocumentText(kTextStencilsLeftOut, u"Some stencils were left out of this painting: there were too "
                                                       u"many, their masks were too large together, or they were "
                                                       u"damaged."));
}

void gTellLeftOut(const PaintingReadState& state, int32_t result)
{
    if (result != kResultSuccess) return;
    if (state.stencilsLeftOut) gTellStencilsLeftOut();
    if (!state.tracingLeftOut || !CAppBase::Get()) return;
    gCString text = gDocumentText(kTextTracingLeftOut, u"The tracing image of this painting was left out: it is %1 x %2 "
                                                       u"pixels, and a tracing image may be at most 30000 pixels on a "
                                                       u"side and 64 megapixels (8192 x 8192) in all.");
    (void)text.Replace(gCString(u"%1"), gCString::FromUtf8(std::to_string(state.tracingWidth)));
    (void)text.Replace(gCString(u"%2"), gCString::FromUtf8(std::to_string(state.tracingHeight)));
    gReportRefusal(text);
}

int32_t gReadTracingChunk(CEKXBackbone* backbone, gCStream* stream, PaintingReadState& state)
{
    if (BeforeCanvasHeader(backbone)) {
        state.damaged = true;
        return kResultSuccess;
    }
    // A painting has one tracing image: a later chunk is passed over undecoded.
    if (state.tracingSeen) return kResultSuccess;
    state.tracingSeen = true;
    // Stored as PNG alone: any other picture is damage, passed over undecoded.
    if (!gIsPngStream(stream)) {
        state.damaged = true;
        return kResultSuccess;
    }
    int64_t left = kPaintingTracingWork;
    const int32_t rc = WithinShare(left, state, [&] { return gSendTracingImage(backbone, stream); });
    // Too large is told on its own, with the sides its header gives; any other picture that did not
    // come in was lost to damage.
    if (rc == kResultOutOfRange) {
        state.tracingLeftOut = true;
        if (gReadImageSize(stream, &state.tracingWidth, &state.tracingHeight) != kResultSuccess)
            state.tracingWidth = state.tracingHeight = 0;
    }
    else if (rc != kResultSuccess) state.damaged = true;
    return rc;
}

int32_t ReadPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length,
                          gCProgress* progress, PaintingReadState* state)
{
    if (!backbone || !stream) return kResultBadParameter;
    PaintingReadState first;
    if (!state) {
        first.firstLayerFree = true;
        state = &first;
    }
    CCanvas* canvas = backbone->GetCanvas();
    switch (id) {
    case kChunkCanvasHeader: {
        const int32_t rc = gReadCanvasHeader(backbone, stream);
        if (rc == kResultSuccess) {
            // The new painting's layer stack starts here; what the read has spent stays spent.
            state->entries = 0;
            state->lastPaintLayer = -1;
            state->firstLayerFree = true;
        }
        return rc;
    }
    case kChunkColour: {
        uint32_t colour = 0;
        if (ReadValue(stream, &colour)) backbone->SetColour(colour | 0xFF000000u, backbone->GetColourValue());
        return kResultSuccess;
    }
    case kChunkCurrentTool: {
        int32_t toolId = 0;
        if (ReadValue(stream, &toolId)) (void)Send(backbone, kMsgToolSelected, toolId);
        return kResultSuccess;
    }
    case kChunkToolSettings: {
        int32_t toolId = 0;
        if (!ReadValue(stream, &toolId) || stream->Seek(0) != kResultSuccess) return kResultSuccess;
        if (CToolBase* tool = backbone->GetToolList().FindTool(toolId)) (void)tool->LoadSettings(stream);
        return kResultSuccess;
    }
    case kChunkResolution:
        SendPointed<float>(backbone, stream, kMsgResolution);
        return kResultSuccess;
    case kChunkUnit:
        SendPointed<int32_t>(backbone, stream, kMsgUnit);
        return kResultSuccess;
    case kChunkLayerPaintData:
    case kChunkMarkerProperties:
    case kChunkLayerProperties:
        return ReadLayerChunk(backbone, stream, id, length, progress, *state);
    case kChunkCurrentLayer: {
        int32_t index = 0;
        if (ReadValue(stream, &index) && canvas && canvas->GetLayers().GetCount() > 0)
            canvas->GetLayers().currentIndex = canvas->GetLayers().ClampIndex(index);
        return kResultSuccess;
    }
    case kChunkTracingShown: {
        int32_t shown = 0;
        if (ReadValue(stream, &shown)) (void)Send(backbone, kMsgShowTracing, shown);
        return kResultSuccess;
    }
    case kChunkTracingWord:
        SendPointed<int32_t>(backbone, stream, kMsgTracingPickColour);
        return kResultSuccess;
    case kChunkTracingMode:
        SendPointed<int32_t>(backbone, stream, kMsgTracingFit);
        return kResultSuccess;
    case kChunkTracingValue1:
        SendPointed<float>(backbone, stream, kMsgTracingOpacity);
        return kResultSuccess;
    case kChunkTracingValue2:
        SendPointed<float>(backbone, stream, kMsgTracingScale);
        return kResultSuccess;
    case kChunkTracingValue3:
        SendPointed<float>(backbone, stream, kMsgTracingExtra);
        return kResultSuccess;
    case kChunkTracingPair: {
        int32_t pair[2] = {0, 0};
        if (ReadValue(stream, &pair[0]) && ReadValue(stream, &pair[1]))
            (void)Send(backbone, kMsgTracingOffset, gMessageValue(pair));
        return kResultSuccess;
    }
    case kChunkTracingImage:
        // A picture that did not come in is noted in the state (left out, or damage): the rest of the
        // painting is read all the same.
        (void)gReadTracingChunk(backbone, stream, *state);
        return kResultSuccess;
    case kSwatchChunkId:
        (void)ReadSwatches(backbone->GetSwatches(), stream);
        return kResultSuccess;
    case kChunkInterfaceBlock:
    case kChunkStencilBlock: {
        if (id == kChunkStencilBlock && BeforeCanvasHeader(backbone)) {
            state->damaged = true;
            return kResultSuccess;
        }
        StreamBlockRecord block{stream, length};
        block.maskPixelsLeft = &state->maskPixelsLeft;
        const uint32_t message = id == kChunkStencilBlock ? kMsgStencilBlock : kMsgInterfaceBlock;
        (void)WithinShare(state->maskWorkLeft, *state, [&] { return Send(backbone, message, gMessageValue(&block)); });
        if (block.leftOut) state->stencilsLeftOut = true;
        if (block.damaged) state->damaged = true;
        return kResultSuccess;
    }
    case kChunkRendererOption: {
        int32_t option = 0;
        CTZ3Renderer* renderer = backbone->GetRenderer();
        if (renderer && ReadValue(stream, &option)) renderer->reliefOn = 1;
        return kResultSuccess;
    }
    default:
        return kResultSuccess;
    }
}

int32_t gSendTracingImage(CEKXBackbone* backbone, gCStream* stream)
{
    auto* image = new CImage();
    if (!image) return kResultNoMemory;
    if (int32_t rc = gLoadTracingImage(stream, image)) {
        delete image;
        return rc;
    }
    const int32_t rc = Send(backbone, kMsgSetTracingImage, gMessageValue(image));
    CCanvas* canvas = backbone->GetCanvas();
    // The canvas owns what it took; an image nobody took is ours to drop.
    if (!canvas || canvas->tracingImage != image) delete image;
    return rc;
}
