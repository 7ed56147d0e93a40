#pragma once
// A stencil's source picture: an image file read as the 8-bit grey image a stencil covers with (dark
// covers, white leaves free). Transparent parts of a picture are no stencil: a pixel's coverage,
// 255 minus its grey level, is weighed by its alpha, which is the picture laid on white. An opaque
// picture gives the very bytes a plain 8-bit load gives.
#include <cstdint>

class CImage8;
class gCFRef;
class gCStream;

// Grey levels of count 32-bit pixels (0xAARRGGBB): grey = (R + G + B) / 3, then the coverage
// 255 - grey times alpha / 255, rounded, as a grey level again.
void gStencilGreyFromArgb(const uint32_t* argb, uint8_t* grey, int32_t count);

// Reads the image at the stream's position into out (resized): 0, the image reader's code, or 6 for a
// picture with a side over a stencil's limit, refused from its header before anything is decoded.
[[nodiscard]] int32_t gLoadStencilSource(gCStream* stream, CImage8* out);
// The same for the image file at a path.
[[nodiscard]] int32_t gLoadStencilSourceFile(const gCFRef& path, CImage8* out);
