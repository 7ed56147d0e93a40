/*
 * Defines the single shared list of the ruler's digit images, which the header declares extern.
 */
#include "app/ui/stencils/gRulerGlyphCache.h"

gCArray<CImageBase*> gRulerGlyphCache;
