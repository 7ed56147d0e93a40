#pragma once
// The painting file (.tzp): writing, reading, and reading files of the older product line. Its layout,
// header lines and chunk ids are in framework/core/gPaintingFormat.h.
#include <cstdint>
#include <span>

#include "app/canvas/gTracingImage.h"
#include "app/document/StreamBlockRecord.h"
#include "framework/core/gCString.h"
#include "framework/core/gPaintingFormat.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/gDecodeWork.h"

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

// The decode work one read of a painting file may spend (platform::DecodeBudget units), in shares
// of what the largest sound painting needs of each kind of picture; a read that spends a share is a
// damaged file. A crafted file spends at most each share and the one charge that found it spent.
// Rounding a side up to its 16-pixel tile adds at most 16 pixels across the other side: an image of
// P pixels with sides of at most S walks at most P + 32 S tiled pixels.
//  - The tracing image: one, of at most kTracingMaxPixels (its own limit), at kSoundImageScans scans
//    as a progressive JPEG may take.
inline constexpr int64_t kPaintingTracingWork = kSoundImageScans * (kTracingMaxPixels + 32 * int64_t(kTracingMaxSide));
//  - Stencil masks (current files): kStencilMaskPixelBudget pixels together, at as many scans, in at
//    most 32 masks of sides up to 8192.
inline constexpr int64_t kPaintingMaskWork = kSoundImageScans * (kStencilMaskPixelBudget + 32 * 32 * int64_t(8192));
//  - Grains (current files): one grain PNG per paint layer record, walked once. Papers bring grains
//    of 256 x 256, a picture of the painter's own at most 8192 a side; each layer's is stored even
//    where layers share one. The share holds kPaintingReadGrains of the largest, thousands of the
//    usual: more than a painting holds unless it was crafted.
inline constexpr int32_t kPaintingReadGrains = 8;
inline constexpr int64_t kPaintingGrainWork = kPaintingReadGrains * gTiledPixels(8192, 8192);
//  - Planes (older files): one colour, thickness and wetness picture, each a PNG of the canvas walked
//    once.
// The whole read's budget: the sum of its shares.
[[nodiscard]] int64_t gPaintingReadWork(int32_t width, int32_t height, bool olderFile);

// What one read of a painting file carries from chunk to chunk: how the layer chunks build the stack,
// what it left out, and the decode work each share has left.
struct PaintingReadState {
    int32_t entries = 0;          // list entries read so far; the next one goes to this index
    int32_t lastPaintLayer = -1;  // the paint layer a following properties chunk belongs to, or -1
    bool firstLayerFree = false;  // the new painting's own paint layer still waits for its chunk
    bool stencilsLeftOut = false; // a stencil block was left out (told once, when the read ends)
    bool tracingSeen = false;     // the file's one tracing image chunk was met; later ones are skipped
    bool tracingLeftOut = false;  // that image was too large for a tracing image (told when the read ends)
    int32_t tracingWidth = 0;     // its sides, as its header gives them
    int32_t tracingHeight = 0;
    // A stencil block or tracing image came before the canvas header and was passed over undecoded,
    // a picture (tracing image, grain, mask) was other than a PNG (passed over undecoded too), or a
    // decode spent its share of the budget: the file is damaged, and the read ends with 17 once the
    // rest is in.
    bool damaged = false;
    // The stencil mask pixels the read may still decode, and the work their decodes may still do.
    int64_t maskPixelsLeft = kStencilMaskPixelBudget;
    int64_t maskWorkLeft = kPaintingMaskWork;
    // The work the grain decodes of the layer records may still do.
    int64_t grainWorkLeft = kPaintingGrainWork;
    // Older files: the picture planes (bit 0 colour, 1 thickness, 2 wetness) met so far; a painting
    // has one of each, and a later one is passed over undecoded.
    uint32_t planesSeen = 0;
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
// state null: the chunk is applied as the only one of a read.
[[nodiscard]] int32_t ReadOldPaintingChunk(CEKXBackbone* backbone, gCStream* stream, uint32_t id, uint64_t length,
                                           PaintingReadState* state = nullptr);

// Shared by the readers of both product lines.

// Reads one 8-bit header line and drops its line end: 1 when it cannot be read.
[[nodiscard]] int32_t gReadPaintingLine(gCFile* file, gCString* line);
// Checks the chunks from the file's position on without applying any: 0 when their framing holds up
// to a canvas header chunk whose sides lie in 50..32000, else the code the read would stop with (17
// for a file without such a header, or with one of layerChunks before it), with the header's sides in
// width and height. The position is the same afterwards.
[[nodiscard]] int32_t gCheckPaintingHeader(gCFile* file, std::span<const uint32_t> layerChunks, int32_t* width,
                                           int32_t* height);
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
// did not take is deleted). A read reaches it through gReadTracingChunk, which takes PNG alone.
[[nodiscard]] int32_t gSendTracingImage(CEKXBackbone* backbone, gCStream* stream);
// A tracing image chunk of a read: the first is sent (gSendTracingImage's code), later ones are
// skipped (0); a refused one is noted in the state, and so is one before the canvas header, one other
// than a PNG (both damage, skipped) and one that could not be decoded (damage).
[[nodiscard]] int32_t gReadTracingChunk(CEKXBackbone* backbone, gCStream* stream, PaintingReadState& state);
// Tells, once each, what the read left out; a damaged read (result other than 0) is told once by
// whoever opened the file, and nothing more.
void gTellLeftOut(const PaintingReadState& state, int32_t result);
// The code a read of chunks ends with: the chunks' result, else 17 when the read met damage (a decode
// that spent its share of the budget among it).
[[nodiscard]] int32_t gPaintingReadOutcome(const PaintingReadState& state, int32_t result);
// The steps after the chunks of either product line, result being the chunks' code: the document is
// bound to file only when it was read whole. The refresh notice's result.
[[nodiscard]] int32_t gEndPaintingRead(CEKXBackbone* backbone, bool fitToView, const gCFPath& file, int32_t result);
