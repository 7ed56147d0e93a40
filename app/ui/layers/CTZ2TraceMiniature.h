#pragma once
// CTZ2TraceMiniature: the geometry and drawing of the tracing controls' miniature, the canvas in
// small with the tracing image placed the way the canvas places it. Kept apart from the pane so that
// the drawing runs on plain images.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CImage;

// How the canvas places the tracing image (the tracing mode).
enum eTracingMode : int32_t {
    kTracingStretch = 0, // over the whole canvas
    kTracingFit = 1,     // inside the canvas, proportions kept, centred
    kTracingCover = 2,   // covering the canvas, proportions kept, centred
    kTracingPlaced = 3,  // one copy at the scale factor, centred and moved by the offset
    kTracingTiled = 4,   // as placed, repeated in both directions
};

class CTZ2TraceMiniature {
public:
    // Where the image's copy lies in the miniature in the placed and tiled modes: its top-left
    // corner and how many miniature pixels one image pixel takes.
    struct CPlacement {
        double left = 0.0;
        double top = 0.0;
        double k = 0.0;
    };

    // The scale factor of a scale value: 0.5 at 0, 1 at 0.5, 4 at 1.
    static float ScaleFactor(float value);
    // The miniature image's rectangle inside the area (pw x ph) in the stretch, fit and cover modes.
    // Empty for an empty image or area.
    static gCRect FitRect(int32_t mode, int32_t pw, int32_t ph, int32_t iw, int32_t ih);
    // The placement for a canvas of width canvasWidth shown in an area of pw x ph. False while there
    // is nothing to place against (no canvas yet, an empty area or image, a scale that is not a
    // number): the miniature then shows no copy.
    static bool Place(int32_t canvasWidth, int32_t pw, int32_t ph, int32_t iw, int32_t ih, float factor,
                      gCPoint offset, CPlacement* out);
    // The placed mode: the image's copy, clipped to dst, resampled into it. dst keeps its pixels
    // elsewhere. 0 or the scaler's code.
    [[nodiscard]] static int32_t DrawPlaced(CImage* dst, CImage* src, const CPlacement& at);
    // The tiled mode: every pixel of dst samples the image repeated in both directions. 0, or 6 for
    // images that are not 32-bit, 5 when a table cannot be made.
    [[nodiscard]] static int32_t DrawTiled(CImage* dst, CImage* src, const CPlacement& at);
};
