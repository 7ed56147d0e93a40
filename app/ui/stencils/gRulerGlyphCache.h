#pragma once
// The digit images of the stencil ruler, drawn once and kept for the whole run. The stencil manager
// deletes the images when the main window's backdrop goes; the start-up routine frees the list itself.
#include "framework/core/gCArray.h"

class CImageBase;

extern gCArray<CImageBase*> gRulerGlyphCache;
