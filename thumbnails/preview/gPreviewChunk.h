#pragma once
// Finding the preview picture of a painting file and fitting it into a thumbnail box. The file is
// outside input: every size is checked against what remains, and nothing but the chunk heads and
// the preview itself is read.
#include <cstdint>

#include "framework/platform/ImageCodecs.h"

// Where the preview's PNG lies: its payload's position and length in the stream.
struct PreviewChunk {
    uint32_t id = 0;
    int64_t payload = 0;
    int64_t size = 0;
    int32_t format = 0;       // 2: current files; 1: files of the older product line
    bool hasBackground = false; // an older file named its background colour
    uint32_t background = 0;
};

// Decoded previews with a side above this are refused.
inline constexpr int32_t kPreviewMaxSide = 100000;

// Reads the header lines from the stream's position 0 and walks the chunks to the preview. With
// preferFull, a full-painting chunk right after a current file's preview is taken instead. False
// for a file that is no painting file, a chunk head that does not fit, or no preview.
[[nodiscard]] bool gFindPreview(platform::CodecStream& stream, bool preferFull, PreviewChunk* out);

// Fits a w x h picture into a boxWidth x boxHeight box, keeping its proportions and never enlarging
// it; the sides come out at least 1. False for a side below 1.
[[nodiscard]] bool gFitPreview(int32_t w, int32_t h, int32_t boxWidth, int32_t boxHeight, int32_t* tw, int32_t* th);
