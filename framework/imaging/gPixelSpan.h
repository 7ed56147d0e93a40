#pragma once
// Span forms of the pixel procedures for code that walks rows: d[i] takes source pixel s[i] for i
// below n, with the same result word as the per-pixel procedure (gPixelProc.h) bit for bit. The
// Alpha forms use one coverage a for the whole span. Destination and source may be the same span.
#include <cstdint>

void gMixSpan(uint32_t* d, const uint32_t* s, int32_t n);                   // gMixPixel
void gMixSpanAlpha(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n);  // gMixPixelAlpha
void gOverSpan(uint32_t* d, const uint32_t* s, int32_t n);                  // gOverPixel
void gOverSpanAlpha(uint32_t* d, const uint32_t* s, uint32_t a, int32_t n); // gOverPixelAlpha

// The rule gPixelProc currently points at, a span at a time (pixel by pixel through the pointer when
// it points at a procedure without a span form).
void gPixelProcSpan(uint32_t* d, const uint32_t* s, int32_t n);
