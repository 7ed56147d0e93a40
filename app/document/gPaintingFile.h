#pragma once
// The painting file (.tzp): writing, reading, and reading files of the older product line.
//
// A file is the maker line and the product line (8-bit text, each ended by CR LF), the int32 format
// version, then chunks {u32 id, u64 payload length, payload} up to the end of the file.
#include <cstdint>
#include <span>

#include "framework/core/gCString.h"

class CEKXBackbone;
class CProjectInfo;
class gCFile;
class gCFPath;
class gCProgress;
class gCStream;

// The first line of every painting file (29 bytes, ending with a blank) and the format version.
inline constexpr const char* kPaintingMakerLine = "Quillmoor Labs Project file. ";
inline constexpr int32_t kPaintingFormatVersion = 0x00020500;
// The text whose 8-bit form is the product line of current files, and the line used when the string
// table lacks it.
inline constexpr int64_t kTextProductName = 3000000001;
inline constexpr const char16_t* kFallbackProductName = u"Tintora 2";
// The product lines of the older product line's files.
inline constexpr const char16_t* kOlderProductNames[2] = {u"Tintora", u"Easelkit"};
// Progress titles: saving, reading.
inline constexpr int64_t kTextSavingPainting = 3000000268;
inline constexpr int64_t kTextReadingPainting = 3000000267;
// The longest preview side.
inline constexpr int32_t kPreviewSide = 200;
// The sides a painting file may give its canvas.
inline constexpr int32_t kPaintingFileMinSide = 50;
inline constexpr int32_t kPaintingFileMaxSide = 32000;

// Chunk ids of the painting file (layer records use the ids of CLayerBase.h).
enum ePaintingChunk : uint32_t {
    kChunkCanvasHeader = 0xFF003002,
    kChunkColour = 0xFF003003,
    kChunkCurrentTool = 0xFF003004,
    kChunkTracingShown = 0xFF00300F,
    kChunkTracingWord = 0xFF003010,
    kChunkTracingImage = 0xFF003011,
    kChunkTracingMode = 0xFF003012,
    kChunkPreview = 0xFF003081,
    kChunkToolSettings = 0xFF003082,
    kChunkZoom = 0xFF003083,
    kChunkRotation = 0xFF003084,
    kChunkViewPosition = 0xFF003085,
    kChunkCurrentLayer = 0xFF00308B,
    kChunkColourValue = 0xFF00308E,
    kChunkTracingValue1 = 0xFF003090,
    kChunkTracingValue2 = 0xFF003091,
    kChunkTracingValue3 = 0xFF003092,
    kChunkTracingPair = 0xFF003093,
    kChunkResolution = 0xFF003101,
    kChunkUnit = 0xFF003400,
    kChunkInterfaceBlock = 0xFF003500,
    kChunkRendererOption = 0xFF003600,
    kChunkStencilBlock = 0xFF003800,
    kChunkFullComposite = 0xFF003B00,
};

// Chunk ids only files of the older product line hold.
enum eOldPaintingChunk : uint32_t {
    kChunkOldToolSize = 0xFF003005,
    kChunkOldToolState = 0xFF003006,
    kChunkOldPaperColour = 0xFF003007,
    kChunkOldPaperValue2 = 0xFF003008,
    kChunkOldPaperValue1 = 0xFF003009,
    kChunkOldUnused = 0xFF00300A,
    kChunkOldColourPlane = 0xFF00300B,
    kChunkOldThicknessPlane = 0xFF00300C,
    kChunkOldWetnessPlane = 0xFF00300D,
};

// What one read of a current file carries from chunk to chunk: how the layer chunks build the stack.
struct PaintingReadState {
    int32_t entries = 0;          // list entries read so far; the next one goes to this index
    int32_t lastPaintLayer = -1;  // the paint layer a following properties chunk belongs to, or -1
    bool firstLayerFree = false;  // the new painting's own paint layer still waits for its chunk
    bool stencilsLeftOut = false; // a stencil block was left out (told once, when the read ends)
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
// Decodes a tracing image from the stream and hands it to the canvas: the decoder's code, or the
// message's (an image the canvas did not take is deleted).
[[nodiscard]] int32_t gSendTracingImage(CEKXBackbone* backbone, gCStream* stream);
// The steps after the chunks of either product line, result being the chunks' code: the document is
// bound to file only when it was read whole. The refresh notice's result.
[[nodiscard]] int32_t gEndPaintingRead(CEKXBackbone* backbone, bool fitToView, const gCFPath& file, int32_t result);
