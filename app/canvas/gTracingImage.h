#pragma once
// The one limit of a tracing image, wherever it comes from (a file the painter picks, a painting
// file): it is stored as loaded, so a painting the program saved always opens again with it.
#include <cstdint>

class CImage;
class gCStream;

// The most pixels (64 Mpx) and the longest side a tracing image may have.
constexpr int64_t kTracingMaxPixels = int64_t(64) * 1024 * 1024;
constexpr int32_t kTracingMaxSide = 30000;

// Whether an image of w x h may be a tracing image.
bool gTracingSizeAllowed(int32_t w, int32_t h);

// Decodes the image at the stream's position into image once its header has promised a size within
// the limit: 0; 12 (kResultOutOfRange) for a larger one, of which nothing is decoded; else the
// header's or the decoder's failure. The decode is charged to the read it is part of, or, alone, to a
// budget of what a sound image of its size needs (gSoundDecodeWork), which stops a crafted one.
[[nodiscard]] int32_t gLoadTracingImage(gCStream* stream, CImage* image);
