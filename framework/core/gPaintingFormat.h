#pragma once
// The painting file's (.tzp) fixed marks, shared by the program that writes and reads it and by the
// thumbnailer that only reads its preview: the two meet in the file alone, so both take the header
// lines, the format version and the chunk ids from here.
//
// A file is the maker line and the product line (8-bit text, each ended by CR LF), the int32 format
// version, then chunks {u32 id, u64 payload length, payload} up to the end of the file.
#include <cstdint>

// The first line of every painting file (29 bytes, ending with a blank) and the format version.
inline constexpr const char* kPaintingMakerLine = "Quillmoor Labs Project file. ";
inline constexpr int32_t kPaintingFormatVersion = 0x00020500;
// The product line of current files when the string table lacks its text.
inline constexpr const char16_t* kFallbackProductName = u"Tintora 2";
// The product lines of the older product line's files.
inline constexpr const char16_t* kOlderProductNames[2] = {u"Tintora", u"Easelkit"};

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
