// The stroke mask (window pixels, stencils that guide strokes), the paint mask (canvas pixels,
// stencils that mask paint), the canvas flags that say whether to consult them, and the commit of the
// working layer through the paint mask.
#include <algorithm>
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CPaintCellMap.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gCompositing.h"

namespace {

bool IsEmpty(const gCRect& r) { return !(r.left < r.right && r.top < r.bottom); }

// The parts to recompose for an old area a and a new area b: b, then what of a lies outside b.
int32_t AreasToRebuild(const gCRect& a, const gCRect& b, gCRect out[5])
{
    out[0] = b;
    if (IsEmpty(a)) return 1;
    if (IsEmpty(b)) {
        out[0] = a;
        return 1;
    }
    return 1 + gSubtractRect(a, b, out + 1);
}

uint8_t AlphaOf(uint32_t pixel) { return uint8_t(pixel >> 24); }

// Max rule: every pixel of area (mask coordinates) takes the stencil picture's alpha at the pixel
// shifted by toPicture, where that is larger. 5 when the picture cannot be locked.
int32_t MergePicture(CImNav8& mask, const gCRect& maskClip, const gCRect& area, CImageBase* picture, gCPoint toPicture)
{
    if (!picture) return kResultSuccess;
    CImNav src(picture, nullptr);
    if (!src.pixels || src.bytesPerPixel != 4) return kResultNoMemory;
    // Only the part of the area the picture covers.
    const gCRect covered = area & gCRect{-toPicture.x, -toPicture.y, src.width - toPicture.x, src.height - toPicture.y};
    for (int32_t y = covered.top; y < covered.bottom; ++y) {
        const uint32_t* row = src.Row(y + toPicture.y);
        uint8_t* out = mask.Row(y - maskClip.top);
        for (int32_t x = covered.left; x < covered.right; ++x) {
            const uint8_t a = AlphaOf(row[x + toPicture.x]);
            uint8_t& m = out[x - maskClip.left];
            if (a != 0 && m < a) m = a;
        }
    }
    return kResultSuccess;
}

} // namespace

CImage8* CTZ3FrisketManager::StrokeMask() const
{
    CImage8* mask = host ? host->GetStencilMask() : nullptr;
    return mask && mask->pixels ? mask : nullptr;
}

CImage8* CTZ3FrisketManager::PaintMask() const
{
    CImage8* mask = canvas ? canvas->workMask : nullptr;
    return mask && mask->pixels ? mask : nullptr;
}

int32_t CTZ3FrisketManager::RebuildViewMask(gCRect oldArea, gCRect newArea)
{
    if (!canvas) return kResultSuccess;
    CImage8* mask = StrokeMask();
    if (!mask) return kResultSuccess;

    canvas->stencilsActive = 0;
    const CImage8* paint = canvas->workMask;
    const gCRect canvasArea{0, 0, paint ? paint->width : canvas->width, paint ? paint->height : canvas->height};
    for (CFrisketWidget* stencil : stencils) {
        if (!stencil || !stencil->CWidget::IsShown() || !stencil->GuidesStrokes()) continue;
        gCRect bounds{};
        (void)stencil->GetCanvasBounds(&bounds);
        if (!IsEmpty(bounds & canvasArea)) {
            canvas->stencilsActive = 1;
            break;
        }
    }

    gCRect parts[5];
    const int32_t n = AreasToRebuild(oldArea, newArea, parts);
    const gCRect whole{0, 0, mask->width, mask->height};
    for (int32_t i = 0; i < n; ++i) {
        const gCRect part = parts[i] & whole;
        if (IsEmpty(part)) continue;
        CImNav8 nav(mask, &part);
        if (!nav.pixels) return kResultNoMemory;
        nav.Fill(0);
        for (CFrisketWidget* stencil : stencils) {
            if (!stencil || !stencil->CWidget::IsShown() || !stencil->GuidesStrokes()) continue;
            const gCRect frame = stencil->frameRect;
            const gCRect area = frame & part;
            if (IsEmpty(area)) continue;
            if (int32_t rc = MergePicture(nav, part, area, stencil->GetImage(), gCPoint{-frame.left, -frame.top}))
                return rc;
        }
    }
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::RebuildCanvasMask(gCRect oldArea, gCRect newArea)
{
    if (int32_t rc = CommitWorkingLayer()) return rc;
    CImage8* mask = PaintMask();
    if (!canvas || !mask) return kResultSuccess;

    canvas->workingLayerActive = 0;
    // One canvas pixel to one view pixel, unturned and unmirrored: the pictures can be copied.
    const bool identity = canvas->rotation == 0.0f && canvas->zoom == 1.0f && !canvas->flipX && !canvas->flipY;
    const gCRect whole{0, 0, mask->width, mask->height};
    const gCFPoint origin = CanvasToView({0.0f, 0.0f});
    const gCPoint canvasAt{int32_t(std::lround(origin.x)), int32_t(std::lround(origin.y))};
    for (CFrisketWidget* stencil : stencils) {
        if (!stencil || !stencil->CWidget::IsShown() || !stencil->MasksPaint()) continue;
        gCRect bounds{};
        (void)stencil->GetCanvasBounds(&bounds);
        const bool overlaps = identity ? !IsEmpty(stencil->frameRect & (whole + canvasAt)) : !IsEmpty(bounds & whole);
        if (overlaps) {
            canvas->workingLayerActive = 1;
            break;
        }
    }

    // Elsewhere each canvas pixel centre is looked up in the picture through the canvas's mapping,
    // which is affine: its origin and the steps of one pixel right and one down.
    const gCFPoint centre0 = CanvasToView({0.5f, 0.5f});
    const gCFPoint stepX = CanvasToView({1.5f, 0.5f}) - centre0;
    const gCFPoint stepY = CanvasToView({0.5f, 1.5f}) - centre0;

    gCRect parts[5];
    const int32_t n = AreasToRebuild(oldArea, newArea, parts);
    for (int32_t i = 0; i < n; ++i) {
        const gCRect part = parts[i] & whole;
        if (IsEmpty(part)) continue;
        {
            CImNav8 nav(mask, &part);
            if (!nav.pixels) return kResultNoMemory;
            nav.Fill(0);
        }
        for (CFrisketWidget* stencil : stencils) {
            if (!stencil || !stencil->CWidget::IsShown() || !stencil->MasksPaint()) continue;
            if (identity) {
                const gCRect frame = stencil->frameRect - canvasAt;
                const gCRect area = frame & part;
                if (IsEmpty(area)) continue;
                CImNav8 nav(mask, &part);
                if (!nav.pixels) return kResultNoMemory;
                if (int32_t rc = MergePicture(nav, part, area, stencil->GetImage(), gCPoint{-frame.left, -frame.top}))
                    return rc;
                continue;
            }
            gCRect bounds{};
            (void)stencil->GetCanvasBounds(&bounds);
            const gCRect area = bounds & part;
            if (IsEmpty(area)) continue;
            if (stencil->kind == CFrisketWidget::kKindRuler) {
                // A ruler's mask comes from its geometry, sharper than its picture when zoomed out.
                if (int32_t rc = stencil->RasterizeRulerMask(mask, area.left, area.top, area.right, area.bottom))
                    return rc;
                continue;
            }
            CImageBase* picture = stencil->GetImage();
            if (!picture) continue;
            CImNav src(picture, nullptr);
            if (!src.pixels || src.bytesPerPixel != 4) return kResultNoMemory;
            CImNav8 nav(mask, &area);
            if (!nav.pixels) return kResultNoMemory;
            const gCRect frame = stencil->frameRect;
            for (int32_t y = area.top; y < area.bottom; ++y) {
                uint8_t* out = nav.Row(y - area.top);
                gCFPoint v = centre0 + stepX * float(area.left) + stepY * float(y);
                for (int32_t x = area.left; x < area.right; ++x, v = v + stepX) {
                    const int32_t px = int32_t(std::floor(v.x)) - frame.left;
                    const int32_t py = int32_t(std::floor(v.y)) - frame.top;
                    if (px < 0 || py < 0 || px >= src.width || py >= src.height) continue;
                    const uint8_t a = AlphaOf(src.Row(py)[px]);
                    uint8_t& m = out[x - area.left];
                    if (a != 0 && m < a) m = a;
                }
            }
        }
    }
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::CommitWorkingLayer()
{
    if (!canvas || !canvas->workingLayerActive) return kResultSuccess;
    CImage8* mask = PaintMask();
    if (!mask) return kResultSuccess;
    CLayerBase* current = canvas->layers.GetCurrentLayer();
    if (!current || current->GetKind() != 0) return kResultSuccess;
    CLayer* layer = CLayerManager::AsPaintLayer(current);
    CLayer* working = canvas->layers.workingLayer;
    CPaintCellMap* cells = layer ? layer->GetCellMap() : nullptr;
    CPaintCellMap* work = working ? working->GetCellMap() : nullptr;
    if (!cells || !work) return kResultSuccess;

    const int32_t perRow = cells->GridColumns();
    const int32_t count = std::min(work->TileCount(), cells->TileCount());
    for (int32_t i = 0; i < count; ++i) {
        CPaintCellMap::CPaintCellTile* from = work->GetTile(i, true);
        if (!from) continue;
        const int32_t x = (i % perRow) * CPaintCellMap::kTileSize;
        const int32_t y = (i / perRow) * CPaintCellMap::kTileSize;
        const gCRect area{x, y, x + CPaintCellMap::kTileSize, y + CPaintCellMap::kTileSize};
        // Past the canvas edge the mask counts as 0: the navigator is cut to the mask, and the tile
        // blends over the part that lies on the canvas.
        CImNav8 nav(mask, &area);
        if (!nav.pixels || nav.clip.left != x || nav.clip.top != y) continue;
        bool anything = false;
        for (int32_t row = 0; row < nav.height && !anything; ++row) {
            const uint8_t* m = nav.Row(row);
            anything = std::any_of(m, m + nav.width, [](uint8_t v) { return v != 0; });
        }
        if (!anything) continue;
        // Paint on an empty part of the layer needs a tile to land in.
        CPaintCellMap::CPaintCellTile* to = cells->GetTile(i, false);
        if (!to) continue;
        (void)to->BlendMasked(from, &nav);
    }
    work->FreeTiles();
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::RefreshStencilArea(CFrisketWidget* stencil)
{
    if (!stencil) return kResultBadParameter;
    if (stencil->GuidesStrokes()) {
        const gCRect frame = stencil->frameRect;
        if (int32_t rc = RebuildViewMask(frame, frame)) return rc;
    }
    if (stencil->MasksPaint()) {
        gCRect bounds{};
        (void)stencil->GetCanvasBounds(&bounds);
        return RebuildCanvasMask(bounds, bounds);
    }
    return kResultSuccess;
}
