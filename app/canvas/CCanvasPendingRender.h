#pragma once
// CCanvasPendingRender: the parts of the canvas image still to be rendered after a whole-canvas render
// that did the part in view first. Rectangles of canvas cells (right and bottom exclusive) that never
// overlap; the canvas hands them to the renderer a band of rows at a time on later heartbeat ticks,
// and at once where the view is about to draw them or someone is about to read the whole image.
// Owned by the canvas, UI thread only.
#include <cstdint>
#include <vector>

#include "framework/core/gCRect.h"

class CCanvasPendingRender {
public:
    // Everything of whole except shown is pending; whatever was pending before is dropped.
    void Set(const gCRect& whole, const gCRect& shown);
    void Clear() { rects.clear(); }
    bool Empty() const { return rects.empty(); }
    int64_t Pixels() const;
    const std::vector<gCRect>& Rects() const { return rects; }

    // Takes the next piece: at least one row of the first pending rectangle, no more rows than keep
    // the piece near maxPixels cells. False when nothing is pending.
    bool TakeNext(int64_t maxPixels, gCRect* out);
    // Takes every pending cell inside area: the pieces are appended to out.
    void TakeWithin(const gCRect& area, std::vector<gCRect>* out);
    // A taken piece that could not be rendered is pending again, first in line.
    void PutBack(const gCRect& piece);

private:
    // Appends the parts of r outside cut (at most four bands) to into.
    static void AddOutside(const gCRect& r, const gCRect& cut, std::vector<gCRect>& into);

    std::vector<gCRect> rects;
};
