#pragma once
// The painting file (.tzp): writing, reading, and reading files of the older product line. Its layout,
// header lines and chunk ids are in framework/core/gPaintingFormat.h.
#include <cstdint>
#include <span>

#include "app/document/StreamBlockRecord.h"
#include "framework/core/gCString.h"
#include "framework/core/gPaintingFormat.h"
#include "framework/core/gTextIds.h"

class CEKXBackbone;
class CProjectInfo;
class gCFile;
class gCFPath;
class gCProgress;
class gCStream;

// The progress title of saving (the string files have no text of it).
// The longest preview side.
inline constexpr int32_t kPreviewSide = 200;
// The sides a painting file may give its canvas.
inline constexpr int32_t kPaintingFileMinSide = 50;
inline constexpr int32_t kPaintingFileMaxSide = 32000;

// What one read of a current file carries from chunk to chunk: how the layer chunks build the stack.
struct PaintingReadState {
    int32_t entries = 0;          // list entries read so far; the next one goes to this index
    int32_t lastPaintLayer = -1;  // the paint layer a following properties chunk belongs to, or -1
    bool firstLayerFree = false;  // the new painting's own paint layer still waits for its chunk
    bool stencilsLeftOut = false; // a stencil block was left out (told once, when the read ends)
    bool tracingSeen = false;     // the file's one tracing image chunk was met; later ones are skipped
    bool tracingLeftOut = false;  // that image was too large for a tracing image (told when the read ends)
    // A stencil block or tracing image came before the canvas header and was passed over undecoded:
    // the file is damaged, and the read ends with 17 once the rest is in.
    bool damaged = false;
    // The stencil mask pixels the read may still decode.
    int64_t maskPixelsLeft = kStencilMaskPixelBudget;
};

// The format version of the last file read (nothing compares it).
extern int32_t gPaintingFileVersion;

// The preview's size for a composite of width x height: fitted into 200 x 200, never enlarged.
void gPreviewSize(int32_t width, int32_t height, int32_t* previewWidth, int32_t* previewHeight);

[[nodiscard]] int32_t SavePaintingFile(CEKXBackbone* backbone, const CProjectInfo* request);
[[nodiscard]] int32_t OpenPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request);
[[nodiscard]] int32_t ReadPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request);
// stream: the chunk's payload alone. state null: the layer chunks are applied as the first of a read.
[[nodiscard]] int32_t ReadPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length,
                                        gCProgress* progress, PaintingReadState* state = nullptr);
[[nodiscard]] int32_t ReadOldPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length);

// Shared by the readers of both product lines.

// Reads one 8-bit header line and drops its line end: 1 when it cannot be read.
[[nodiscard]] int32_t gReadPaintingLine(gCFile* file, gCString* line);
// Checks the chunks from the file's position on without applying any: 0 when their framing holds up
// to a canvas header chunk whose sides lie in 50..32000, else the code the read would stop with (17
// for a file without such a header, or with one of layerChunks before it). The position is the same
// afterwards.
[[nodiscard]] int32_t gCheckPaintingHeader(gCFile* file, std::span<const uint32_t> layerChunks);
// The canvas header chunk of either product line: a new painting of the saved size, left unrendered
// for the render gEndPaintingRead makes.
[[nodiscard]] int32_t gReadCanvasHeader(CEKXBackbone* backbone, gCStream* stream);
// Starts a read into the backbone's document: drops the tracing image and gives the document the
// request's name, no file and no size yet.
void gBeginPaintingRead(CEKXBackbone* backbone, const CProjectInfo* request, const gCFPath& file);
// The rest of an older file, from its version on (the header lines were read).
[[nodiscard]] int32_t gReadOldPaintingFile(CEKXBackbone* backbone, const CProjectInfo* request, gCFile* file,
                                           const gCFPath& path);
// Decodes a tracing image from the stream and hands it to the canvas: the decoder's code, 12 for an
// image larger than a tracing image may be (nothing decoded), or the message's (an image the canvas
// did not take is deleted).
[[nodiscard]] int32_t gSendTracingImage(CEKXBackbone* backbone, gCStream* stream);
// A tracing image chunk of a read: the first is sent (gSendTracingImage's code), later ones are
// skipped (0); a refused one is noted in the state, and so is one before the canvas header (skipped).
[[nodiscard]] int32_t gReadTracingChunk(CEKXBackbone* backbone, gCStream* stream, PaintingReadState& state);
// Tells, once each, what the read left out.
void gTellLeftOut(const PaintingReadState& state);
// The steps after the chunks of either product line, result being the chunks' code: the document is
// bound to file only when it was read whole. The refresh notice's result.
[[nodiscard]] int32_t gEndPaintingRead(CEKXBackbone* backbone, bool fitToView, const gCFPath& file, int32_t result);
