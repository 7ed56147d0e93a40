// Row compositing: one row of a paint layer, and the group-marker step that redirects rows into a
// group's private row and blends it back as one.
#include <algorithm>
#include <cstring>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"

namespace {

// Cells handled at once: one tile row, so a span of cells never crosses a tile.
constexpr int32_t kChunk = CPaintCellMap::kTileSize;

void ScaleAlphas(CPixel* pixels, int32_t count, uint32_t factor)
{
    if (factor == 256) return; // full opacity keeps every alpha
    for (int32_t i = 0; i < count; ++i) pixels[i] = gScaleAlphaBy(pixels[i], factor);
}

} // namespace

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
    // Where there are no cells the layer shows its paper alone.
    const CPixel bare = gScaleAlphaBy(paper, uint32_t(a));
    const int32_t w = GetWidth();
    const gCRect rowRect{0, row, w, row + 1};
    CPaintCellNav nav(&cells, &rowRect);
    const bool hasRow = nav.height > 0 && nav.width == w;
    if (hasRow) nav.SeekRow(0);

    // An opaque paper at full opacity under a mode that is the plain compositor (no mode function)
    // makes the layer cover the row.
    const bool direct = (paper >> 24) == 255 && a == 256 && gLayerBlendFunctionOf(blendMode) == nullptr;
    // Every cell's colour on the paper, faded by the layer's opacity, then blended into the row a
    // tile row at a time. A transparent result leaves the row's pixel as it is.
    CPixel k[kChunk];
    for (int32_t x = 0; x < w;) {
        int32_t n = std::min(w - x, kChunk);
        const CPaintCell* span = hasRow ? nav.NextSpan(n, &n) : nullptr;
        if (span && (row & CPaintCellMap::kTileMask) != CPaintCellMap::kTileMask) {
            // Cells stream from memory; the next row of this tile follows this one, so ask for it
            // while this row is being worked (the rows of a painting are composited in order).
            const char* next = reinterpret_cast<const char*>(span + CPaintCellMap::kTileSize);
            for (int32_t b = 0; b < n * int32_t(sizeof(CPaintCell)); b += 64) __builtin_prefetch(next + b);
        }
        if (span && direct) {
            // Every pixel comes out opaque and the normal blend of an opaque pixel is that pixel:
            // the cells go onto the paper straight in the row.
            CPixel* out = rowBuffer + x;
            for (int32_t i = 0; i < n; ++i) std::memcpy(&out[i], &span[i].colour, sizeof(CPixel));
            CompositeOntoSpan(out, n, paper, &gGammaTable);
            x += n;
            continue;
        }
        if (span) {
            for (int32_t i = 0; i < n; ++i) std::memcpy(&k[i], &span[i].colour, sizeof(CPixel));
            CompositeOntoSpan(k, n, paper, &gGammaTable);
            ScaleAlphas(k, n, uint32_t(a));
        } else if ((bare >> 24) != 0) {
            std::fill_n(k, n, bare);
        } else {
            x += n;
            continue;
        }
        if (dissolve) gDissolveSeed = gDissolveSeedAt(x, row, w, layerIndex);
        gBlendSpan(rowBuffer + x, k, n, &gGammaTable);
        x += n;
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
    CPixel c[kChunk];
    for (int32_t x = 0; x < w; x += kChunk) {
        const int32_t n = std::min(w - x, kChunk);
        std::copy_n(g + x, n, c);
        ScaleAlphas(c, n, uint32_t(a));
        if (dissolve) gDissolveSeed = gDissolveSeedAt(x, row, w, layerIndex);
        gBlendSpan(outer + x, c, n, &gGammaTable);
    }
}
