// Row compositing: one row of a paint layer, and the group-marker step that redirects rows into a
// group's private row and blends it back as one.
#include <cstring>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"

int32_t CLayer::CompositeRow(int32_t layerIndex, int32_t row, CPixel* rowBuffer, float opacityScale,
                             int32_t rowWidth)
{
    if (GetKind() != kLayerKindPaint || !rowBuffer) return 0;
    // The layer writes its own width of pixels: a row of another width is not this layer's to fill.
    if (rowWidth != GetWidth()) return kResultBadParameter;
    const int32_t a = gLayerRound(opacity * 256.0f * opacityScale);
    if (a <= 0 || visible == 0) return 0;
    if (effectiveVisible == 0 || effectiveOpacity == 0.0f) return 0;
    SelectBlendMode(blendMode, kBlendKindTransparent);
    const bool dissolve = blendMode == kLayerBlendDissolve;

    const CPixel paper = gScaleAlphaBy(paperColour, uint32_t(gLayerRound(paperOpacity * 255.0f) + 1));
    const int32_t w = GetWidth();
    const gCRect rowRect{0, row, w, row + 1};
    CPaintCellNav nav(&cells, &rowRect);
    const bool hasRow = nav.height > 0 && nav.width == w;
    if (hasRow) nav.SeekRow(0);

    for (int32_t x = 0; x < w; ++x) {
        const CPaintCell* cell = hasRow ? nav.NextCell() : nullptr;
        CPixel k = cell ? CompositeOver(paper, cell->colour, &gGammaTable) : paper;
        k = gScaleAlphaBy(k, uint32_t(a));
        if ((k >> 24) == 0) continue;
        if (dissolve) gDissolveSeed = gDissolveSeedAt(x, row, w, layerIndex);
        rowBuffer[x] = gBlendFunction(rowBuffer[x], k, &gGammaTable);
    }
    return 0;
}

void CLayerBase::Composite(const CLayerList* layers, int32_t layerIndex, int32_t row, CPixel** rowBuffer,
                           float* opacityInOut, int32_t rowWidth)
{
    if (!layers || !rowBuffer || !opacityInOut) return;
    // Markers write their own width of pixels into the row and into their group row.
    if (rowWidth != GetWidth()) return;
    const int32_t k = GetKind();
    if (k == kLayerKindGroupEnd) {
        const int32_t s = groupStart;
        if (s < 0 || s >= layers->Count()) return;
        CLayerBase* start = (*layers)[s];
        if (!start) return;
        const int32_t startKind = start->GetKind();
        if (startKind != kLayerKindGroupOpen && startKind != kLayerKindGroupClosed) return;
        if (start->GetWidth() != rowWidth) return;
        if (start->GetBlendMode() == kLayerBlendPassThrough) {
            start->SetSavedOpacity(*opacityInOut);
            *opacityInOut = start->PassThroughFactor() * *opacityInOut;
            return;
        }
        CPixel* groupPixels = start->GetGroupRow();
        if (!groupPixels || !*rowBuffer) return; // no row to composite the members into
        start->SetSavedRow(*rowBuffer);
        *rowBuffer = groupPixels;
        std::memset(groupPixels, 0, size_t(start->GetWidth()) * sizeof(CPixel));
        return;
    }
    if (k != kLayerKindGroupOpen && k != kLayerKindGroupClosed) return;

    const int32_t w = GetWidth();
    SelectBlendMode(blendMode, kBlendKindTransparent);
    if (blendMode == kLayerBlendPassThrough) {
        *opacityInOut = savedOpacity;
        return;
    }
    // The outer row saved by this group's end marker in this pass; without one (no end marker met)
    // the members went into the outer row already and there is nothing to blend.
    CPixel* outer = savedRow;
    savedRow = nullptr;
    if (!outer) return;
    *rowBuffer = outer;
    const int32_t a = gLayerRound(opacity * 256.0f * *opacityInOut);
    if (a <= 0 || visible == 0) return;
    const CPixel* g = groupRow.data;
    if (!g) return;
    const bool dissolve = blendMode == kLayerBlendDissolve;
    for (int32_t x = 0; x < w; ++x) {
        const CPixel c = gScaleAlphaBy(g[x], uint32_t(a));
        if ((c >> 24) == 0) continue;
        if (dissolve) gDissolveSeed = gDissolveSeedAt(x, row, w, layerIndex);
        outer[x] = gBlendFunction(outer[x], c, &gGammaTable);
    }
}
