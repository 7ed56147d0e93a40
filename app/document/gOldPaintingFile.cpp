// Files of the older product line: one paint layer described by three picture planes, the colour, the
// tool and its size, the paper and the tracing settings. Read only.
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/gDocumentText.h"
#include "app/document/gPaintingFile.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gChunks.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPngSignature.h"
#include "framework/platform/DecodeBudget.h"

namespace {

// A command whose failure ends the read; a message nobody along the chain takes is no failure.
int32_t SendChecked(CEKXBackbone* backbone, uint32_t message, int64_t value)
{
    const int32_t rc = backbone->OnMessage(message, backbone, value, kMessageCommand);
    return rc == kMessageNotMine ? kResultSuccess : rc;
}

// NaN and values below 0 give 0, values above 1 give 1.
float ClampUnit(float v)
{
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// The current entry of the stack as a paint layer, or null.
CLayer* CurrentPaintLayer(CEKXBackbone* backbone)
{
    CCanvas* canvas = backbone->GetCanvas();
    return canvas ? CLayerManager::AsPaintLayer(canvas->GetCurrentLayer()) : nullptr;
}

// What a plane's pixel gives its cell, and whether that value is worth creating a tile for.
struct PlaneValue {
    uint32_t value = 0;
    bool create = false;
};

PlaneValue PlaneValueOf(uint32_t id, uint32_t pixel)
{
    switch (id) {
    case kChunkOldColourPlane:
        return {pixel, (pixel >> 24) != 0};
    case kChunkOldThicknessPlane: {
        const uint32_t v = (pixel & 0xFFFFu) / 3;
        return {v, v != 0};
    }
    default: {
        const uint32_t v = pixel >> 24;
        return {v, v != 0};
    }
    }
}

void StorePlaneValue(uint32_t id, CPaintCell* cell, uint32_t value)
{
    if (id == kChunkOldColourPlane) cell->colour = value;
    else if (id == kChunkOldThicknessPlane) cell->thickness = uint16_t(value);
    else cell->shine = uint8_t(value);
}

// A picture plane into the cells of the current paint layer.
int32_t ReadPlane(CEKXBackbone* backbone, gCStream* stream, uint32_t id)
{
    CCanvas* canvas = backbone->GetCanvas();
    if (!canvas) return kResultSuccess;
    CLayerBase* entry = canvas->GetCurrentLayer();
    CLayer* layer = CLayerManager::AsPaintLayer(entry);
    if (!layer) return kResultSuccess;
    // Planes are PNG alone, checked before any decoder sees them; then the size, so that a plane of
    // another size is refused before anything is decoded.
    if (!gIsPngStream(stream)) return kResultInvalidFile;
    int32_t width = 0;
    int32_t height = 0;
    if (int32_t rc = gReadImageSize(stream, &width, &height)) return rc;
    if (width != layer->GetWidth() || height != layer->GetHeight()) return kResultInvalidFile;
    CImage image;
    if (int32_t rc = gLoadImage(stream, &image, nullptr)) return rc;
    if (image.width != width || image.height != height) return kResultInvalidFile;
    CImNav pixels(&image, nullptr);
    if (!pixels.Row(0)) return kResultNoMemory;

    if (id != kChunkOldThicknessPlane) layer->AddDirtyRect(layer->cells.rect);
    CPaintCellNav cells(&layer->cells, nullptr);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels.Row(y);
        cells.SeekRow(y);
        for (int32_t x = 0; x < width; ++x) {
            const PlaneValue v = PlaneValueOf(id, row[x]);
            CPaintCell* cell = cells.NextCellForWrite(v.create);
            if (cell) StorePlaneValue(id, cell, v.value);
            else if (v.create) return kResultNoMemory; // no tile could be made: the plane ends here
        }
    }
    return kResultSuccess;
}

int32_t OldToolId(int32_t number)
{
    static constexpr int32_t kToolIds[8] = {4900, 4901, 4900, 4903, 4902, 4906, 4905, 4904};
    return number >= 0 && number < 8 ? kToolIds[number] : 4900;
}

} // namespace

int32_t ReadOldPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length,
                             PaintingReadState* state)
{
    (void)length;
    if (!backbone || !stream) return kResultBadParameter;
    switch (id) {
    case kChunkCanvasHeader:
        return gReadCanvasHeader(backbone, stream);
    case kChunkColour: {
        uint32_t colour = 0;
        if (int32_t rc = stream->ReadUInt32(&colour)) return rc;
        backbone->SetColour(colour | 0xFF000000u, backbone->GetColourValue());
        return kResultSuccess;
    }
    case kChunkCurrentTool: {
        int32_t number = 0;
        if (int32_t rc = stream->ReadInt32(&number)) return rc;
        return SendChecked(backbone, kMsgToolSelected, OldToolId(number));
    }
    case kChunkOldToolSize:
    case kChunkOldToolState: {
        int32_t value = 0;
        if (int32_t rc = stream->ReadInt32(&value)) return rc;
        if (CToolBase* tool = backbone->GetCurrentTool()) {
            if (id == kChunkOldToolSize) tool->SetSize(float(double(value) / 100.0));
            else (void)tool->SetStrokeCount(value);
        }
        return kResultSuccess;
    }
    case kChunkOldPaperColour: {
        uint32_t colour = 0;
        if (int32_t rc = stream->ReadUInt32(&colour)) return rc;
        if (CLayer* layer = CurrentPaintLayer(backbone)) layer->SetPaperColour(colour);
        return kResultSuccess;
    }
    case kChunkOldPaperValue1:
    case kChunkOldPaperValue2:
    case kChunkOldUnused: {
        float value = 0.0f;
        if (int32_t rc = stream->ReadFloat(&value)) return rc;
        CLayer* layer = id == kChunkOldUnused ? nullptr : CurrentPaintLayer(backbone);
        if (!layer) return kResultSuccess;
        // The first and second floats of the paper record.
        if (id == kChunkOldPaperValue1) layer->SetPaperShine(ClampUnit(value));
        else layer->SetGrainStrength(ClampUnit(value));
        return kResultSuccess;
    }
    case kChunkOldColourPlane:
    case kChunkOldThicknessPlane:
    case kChunkOldWetnessPlane: {
        // A painting has one picture of each plane: a later one is passed over undecoded. (A decode
        // that spends the read's budget fails, and its failure ends the read.)
        const uint32_t bit = 1u << (id - kChunkOldColourPlane);
        if (state && (state->planesSeen & bit) != 0) return kResultSuccess;
        if (state) state->planesSeen |= bit;
        return ReadPlane(backbone, stream, id);
    }
    case kChunkTracingShown: {
        int32_t shown = 0;
        if (int32_t rc = stream->ReadInt32(&shown)) return rc;
        return SendChecked(backbone, kMsgShowTracing, shown);
    }
    case kChunkTracingWord:
    case kChunkTracingMode: {
        int32_t value = 0;
        if (int32_t rc = stream->ReadInt32(&value)) return rc;
        return SendChecked(backbone, id == kChunkTracingWord ? kMsgTracingPickColour : kMsgTracingFit,
                           gMessageValue(&value));
    }
    case kChunkTracingImage: {
        PaintingReadState alone;
        const int32_t rc = gReadTracingChunk(backbone, stream, state ? *state : alone);
        // A picture that did not come in is noted in the read's state (left out, or damage) and the
        // rest of the painting is read all the same, told once at the end. A chunk read alone has no
        // end to tell it: its failure is its result. A machine out of memory ends the read.
        if (rc == kResultOutOfRange || rc == kMessageNotMine) return kResultSuccess;
        return state && rc != kResultNoMemory ? kResultSuccess : rc;
    }
    default:
        return kResultSuccess;
    }
}

int32_t gReadOldPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request, gCFile* file, const gCFPath& path)
{
    int32_t version = 0;
    if (int32_t rc = file->ReadInt32(&version)) return rc;
    static constexpr uint32_t kLayerChunks[] = {kChunkOldPaperColour,  kChunkOldPaperValue1,    kChunkOldPaperValue2,
                                                kChunkOldColourPlane, kChunkOldThicknessPlane, kChunkOldWetnessPlane};
    int32_t width = 0;
    int32_t height = 0;
    if (int32_t rc = gCheckPaintingHeader(file, kLayerChunks, &width, &height)) return rc;
    gBeginPaintingRead(backbone, request, path);
    const int64_t length = file->GetLength();
    int32_t result = kResultSuccess;
    PaintingReadState state;
    const platform::DecodeBudget budget(gPaintingReadWork(width, height, true));
    {
        gCProgress progress(100, gDocumentText(kTextMakingPainting, u""), 0);
        result = gReadChunks(*file, [&](gCChunk& chunk) -> int32_t {
            const int32_t rc =
                ReadOldPaintingChunk(backbone, &chunk.Payload(), chunk.type, uint64_t(chunk.size), &state);
            if (length > 0)
                (void)progress.SetFraction(float(chunk.start + kChunkHeaderSize + chunk.size) / float(length));
            return rc;
        });
    }
    result = gPaintingReadOutcome(state, result);
    const int32_t ended = gEndPaintingRead(backbone, false, path, result);
    gTellLeftOut(state, result);
    if (ended) return ended;
    return result;
}
