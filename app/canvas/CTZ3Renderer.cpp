// Construction, the transform record, RenderCanvas and Sample.
#include "app/canvas/CTZ3Renderer.h"

#include <algorithm>
#include <cstring>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3RendererWalk.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"

namespace {

// Makes the block the canvas's only dirty area: rows top..bottom, columns left..right.
void SetDirtyBlock(CCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The dirty rows are reset and then set to the block, so a render draws only this block and no
    // earlier dirty rows.
    canvas->ResetDirtyRows();
    canvas->ExtendDirtyColumns(left, right);
    canvas->dirtyTop = top;
    canvas->dirtyBottom = bottom;
    for (int32_t y = top; y <= bottom; ++y) {
        // Rows past the end of either per-row bounds array are left as they are.
        if (y >= canvas->rowMinX.count || y >= canvas->rowMaxX.count) break;
        canvas->rowMinX.data[y] = left;
        canvas->rowMaxX.data[y] = right;
    }
}

} // namespace

CTZ3Renderer::CTZ3Renderer() { ResetTransform(); }

CTZ3Renderer::~CTZ3Renderer()
{
    // The texture is deleted only when the renderer owns it.
    if (textureOwned) delete texture;
    texture = nullptr;
}

void CTZ3Renderer::ResetTransform()
{
    transform = TransformState{};
    transformTarget = kTransformTargetView;
    transformHookArg = 0;
    ClearTransformPreview();
}

int32_t CTZ3Renderer::RenderCanvas(CImage* output, CCanvas* canvas, int32_t full, int32_t layerIndex,
                                   CPaintCell* sample, int32_t upTo)
{
    if (!output || !canvas) return kResultBadParameter;
    const int32_t w = canvas->width;
    // A canvas with no area is not an error: nothing is written and success is returned.
    if (w <= 0 || canvas->height <= 0) return kResultSuccess; // nothing to render
    // The scratch rows must be at least the canvas width before the walk, because it writes whole
    // rows into them.
    if (int32_t rc = GrowScratch(w)) return rc;
    CRenderWalk walk(*this, *canvas, output);
    return walk.Run(full, layerIndex, sample, upTo);
}

int32_t CTZ3Renderer::RenderArea(CImage* output, CCanvas* canvas, const gCRect& area)
{
    if (!output || !canvas) return kResultBadParameter;
    const int32_t w = canvas->width;
    if (w <= 0 || canvas->height <= 0 || area.right <= area.left || area.bottom <= area.top) return kResultSuccess;
    if (int32_t rc = GrowScratch(w)) return rc;
    CRenderWalk walk(*this, *canvas, output);
    walk.SetArea(area);
    // With full 0 the walk renders only the area given by SetArea, and it does not use the
    // canvas's dirty rows.
    return walk.Run(0, kRenderAllChecker, nullptr, 0);
}

int32_t CTZ3Renderer::GrowScratch(int32_t w)
{
    // The scratch rows only grow; each is checked on its own so that one left small by a failed
    // resize is grown by the next call.
    if (ReliefHeights.width < w) {
        // A failed resize returns at once, and any later rows are grown by the next call.
        if (int32_t rc = ReliefHeights.SetSize(w, 3)) return rc;
    }
    if (ShineRow.width < w) {
        if (int32_t rc = ShineRow.SetSize(w, 1)) return rc;
    }
    if (PaperHeights.width < w) {
        if (int32_t rc = PaperHeights.SetSize(w, 3)) return rc;
    }
    return kResultSuccess;
}

CPaintCell CTZ3Renderer::Sample(CImage* image, CCanvas* canvas, float px, float py, int32_t currentLayerOnly,
                                int32_t withRelief)
{
    CPaintCell result;
    if (!canvas) return result;
    // Sampling renders into image itself, so the 7x7 block around the point is saved and put back
    // afterwards. For example, with x = 1 on a wide image, left = 0 and right = 4, so 5 columns
    // are saved in each row, and rows are stored at a stride of 7.
    constexpr int32_t kBlock = 7;
    uint32_t saved[kBlock * kBlock];
    int32_t x = 0, y = 0, left = 0, top = 0, right = -1, bottom = -1;
    {
        CImNav nav(image, nullptr);
        // An image with no rows gives the default cell.
        if (!nav.Row(0)) return result;
        x = std::clamp(gLayerRound(px), 0, nav.width - 1);
        y = std::clamp(gLayerRound(py), 0, nav.height - 1);
        left = std::max(x - 3, 0);
        right = std::min(x + 3, nav.width - 1);
        top = std::max(y - 3, 0);
        bottom = std::min(y + 3, nav.height - 1);
        for (int32_t r = top; r <= bottom; ++r)
            std::copy(nav.Row(r) + left, nav.Row(r) + right + 1, saved + (r - top) * kBlock);
    }
    // The relief setting is switched for this one render only and restored at the end.
    const int32_t savedRelief = reliefOn;
    reliefOn = withRelief;
    if (withRelief) {
        // The whole saved block is made dirty, so the render writes only pixels that are restored
        // below.
        SetDirtyBlock(canvas, left, top, right, bottom);
        const int32_t index = currentLayerOnly ? canvas->GetCurrentLayerIndex() : kRenderAllPlain;
        (void)RenderCanvas(image, canvas, 0, index, nullptr, 0);
        CImNav nav(image, nullptr);
        if (nav.Row(0)) result.colour = nav.Row(y)[x];
    } else if (currentLayerOnly) {
        // This path reads the layer's own cell under the point without rendering anything.
        CLayer* layer = CLayerManager::AsPaintLayer(canvas->GetCurrentLayer());
        if (layer) {
            const gCRect cell{x, y, x + 1, y + 1};
            CPaintCellNav nav(layer->GetCells(), &cell);
            if (nav.width > 0 && nav.height > 0) {
                nav.SeekRow(0);
                if (const CPaintCell* c = nav.NextCell()) result.Assign(*c);
            }
        }
    } else {
        // Only the one pixel is dirty, so the render's sample output receives exactly that pixel's
        // cell.
        SetDirtyBlock(canvas, x, y, x, y);
        (void)RenderCanvas(image, canvas, 0, kRenderAllPlain, &result, 0);
    }
    {
        // The image is left as it was before sampling. The canvas's dirty rows, however, stay set
        // to the block.
        CImNav nav(image, nullptr);
        if (nav.Row(0)) {
            for (int32_t r = top; r <= bottom; ++r)
                std::copy(saved + (r - top) * kBlock, saved + (r - top) * kBlock + (right - left + 1),
                          nav.Row(r) + left);
        }
    }
    reliefOn = savedRelief;
    return result;
}
