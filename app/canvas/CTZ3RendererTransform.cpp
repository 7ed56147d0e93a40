// The layer transform's preview: the target's paint layers shown through the transform record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CLayer.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Cells around the shown part that a rough preview transforms as well: the relief of a pixel reads
// the heights of its neighbours, so the shown pixels come out exactly as in the whole preview.
constexpr int32_t kReliefMargin = 3;

bool IsEmpty(const gCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Covers(const gCRect& outer, const gCRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The entries the target covers, from *first down to *last; *first is -1 when it covers none.
void TargetRange(CLayerManager& layers, int32_t target, int32_t* first, int32_t* last)
{
    const int32_t count = layers.GetCount();
    *first = -1;
    *last = 0;
    if (target == kTransformAllLayers) {
        *first = count - 1;
        return;
    }
    if (target < 0 || target >= count || !layers.GetLayer(target)) return;
    *first = *last = target;
    const int32_t kind = layers.GetLayer(target)->GetKind();
    if (kind != kLayerKindGroupOpen && kind != kLayerKindGroupClosed) return;
    *last = -1;
    for (int32_t i = target - 1; i >= 0 && *last < 0; --i) {
        CLayerBase* entry = layers.GetLayer(i);
        if (!entry) break;
        if (entry->GetKind() == kLayerKindGroupEnd && entry->GetGroupStart() == target) *last = i;
    }
    if (*last < 0) *first = -1;
}

// Neighbouring coarse cells lie k cells apart: their heights are divided by k, so that the slopes a
// stroke's relief is lit by stay as steep as at full size.
void FlattenCoarseRelief(CPaintCellMap* map, int32_t k)
{
    for (int32_t i = 0; i < map->TileCount(); ++i) {
        CPaintCellMap::CPaintCellTile* tile = map->tiles.data[i];
        if (!tile || !tile->HasPixels()) continue;
        CPaintCellMap::CPaintCellTileNav nav(tile);
        for (int32_t y = 0; y < nav.height; ++y) {
            CPaintCell* row = nav.Row(y);
            for (int32_t x = 0; x < nav.width; ++x) row[x].thickness = uint16_t(row[x].thickness / k);
        }
    }
}

} // namespace

void CTZ3Renderer::GetLayerRecord(float out[6]) const
{
    static_assert(sizeof(float) * 6 == sizeof(transform));
    std::memcpy(out, &transform, sizeof(transform));
    out[0] = -transform.angle;
}

CPaintCellMap* CTZ3Renderer::CellsToRender(CLayer* layer) const
{
    if (coarseRendering)
        for (const CoarseCells& coarse : coarseCells)
            if (coarse.layer == layer) return coarse.cells.get();
    for (const TransformPreview& preview : transformPreview)
        if (preview.layer == layer) return preview.cells.get();
    return layer->GetCells();
}

gCRect CTZ3Renderer::VisibleCanvasArea(const CCanvas& canvas)
{
    const gCRect whole{0, 0, canvas.width, canvas.height};
    if (!canvas.view || canvas.view->GetWidth() <= 0 || canvas.view->GetHeight() <= 0) return whole;
    // The view's corners in root coordinates, taken back onto the canvas (turned, zoomed, flipped).
    gCPoint origin{};
    canvas.view->LocalToRootPoint(origin);
    const float x0 = float(origin.x);
    const float y0 = float(origin.y);
    const float x1 = x0 + float(canvas.view->GetWidth());
    const float y1 = y0 + float(canvas.view->GetHeight());
    gCFPoint corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    float minX = HUGE_VALF, minY = HUGE_VALF, maxX = -HUGE_VALF, maxY = -HUGE_VALF;
    for (gCFPoint& p : corners) {
        canvas.ViewToCanvas(p);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (!(minX <= maxX && minY <= maxY)) return whole;
    // One cell more on each side: the view's edge pixels mix their neighbours in.
    const auto edge = [](float v, int32_t limit) {
        return int32_t(std::clamp(double(v), -1.0, double(limit) + 1.0));
    };
    const gCRect seen{edge(std::floor(minX) - 1.0f, canvas.width), edge(std::floor(minY) - 1.0f, canvas.height),
                      edge(std::ceil(maxX) + 1.0f, canvas.width), edge(std::ceil(maxY) + 1.0f, canvas.height)};
    return seen & whole;
}

int32_t CTZ3Renderer::CoarseFactor(float zoom)
{
    if (!(zoom > 0.0f) || zoom > 0.5f) return 1;
    return int32_t(std::clamp(std::floor(1.0f / zoom), 2.0f, float(kMaxCoarse)));
}

int32_t CTZ3Renderer::CoarsePreview(CImage* image, CCanvas* canvas, int32_t first, int32_t last,
                                    const float record[6], const gCRect& shown, int32_t k)
{
    CLayerManager& layers = canvas->layers;
    const CCellTransform::BandRunner bands = [canvas](int32_t n, const CCellTransform::BandJob& job) {
        canvas->RunBands(n, job);
    };
    const bool moving = first >= 0 && !CLayer::IsIdentityTransform(record);
    static constexpr float kIdentity[6] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The coarse canvas and the part of it the view shows; the moved cells are needed there only.
    const int32_t w = (canvas->width + k - 1) / k;
    const int32_t h = (canvas->height + k - 1) / k;
    const gCRect part = gCRect{shown.left / k, shown.top / k, (shown.right + k - 1) / k, (shown.bottom + k - 1) / k} &
                        gCRect{0, 0, w, h};
    const bool whole = Covers(part, gCRect{0, 0, w, h});
    const gCRect movedPart = gCRect{part.left - kReliefMargin, part.top - kReliefMargin, part.right + kReliefMargin,
                                    part.bottom + kReliefMargin} & gCRect{0, 0, w, h};
    // Every paint layer gets coarse cells; the ones that stay are sampled once per drag.
    std::vector<CoarseCells> kept;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        CLayer* layer = CLayerManager::AsPaintLayer(layers.GetLayer(i));
        if (!layer) continue;
        CoarseCells entry;
        entry.layer = layer;
        entry.factor = k;
        entry.moved = moving && i <= first && i >= last;
        bool fresh = true;
        for (CoarseCells& earlier : coarseCells) {
            if (earlier.layer != layer || !earlier.cells) continue;
            fresh = earlier.factor != k || earlier.moved || entry.moved;
            entry.cells = std::move(earlier.cells);
        }
        if (!entry.cells) entry.cells = std::make_unique<CPaintCellMap>();
        if (fresh) {
            CCellTransform sampled;
            sampled.SetSampling(k);
            sampled.SetSpareTiles(&previewTiles);
            int32_t rc = sampled.Prepare(*layer->GetCells(), entry.moved ? record : kIdentity, canvas->width,
                                         canvas->height);
            if (rc == kResultSuccess)
                rc = sampled.Write(*layer->GetCells(), entry.cells.get(), entry.moved ? movedPart : sampled.Area(),
                                   bands);
            if (rc != kResultSuccess) {
                ClearTransformPreview();
                return rc;
            }
            FlattenCoarseRelief(entry.cells.get(), k);
        }
        kept.push_back(std::move(entry));
    }
    coarseCells = std::move(kept);

    // The walk renders a canvas of the coarse size whose layers show their coarse cells; the stencil's
    // working layer (drawn at the canvas's own size) stays out of it.
    if (coarseImage.width != w || coarseImage.height != h) {
        if (int32_t rc = coarseImage.SetSize(w, h)) return rc;
    }
    const int32_t savedWidth = canvas->width;
    const int32_t savedHeight = canvas->height;
    const int32_t savedWorking = canvas->workingLayerActive;
    canvas->width = w;
    canvas->height = h;
    canvas->workingLayerActive = 0;
    coarseRendering = true;
    int32_t rc = kResultSuccess;
    if (whole) {
        rc = RenderCanvas(&coarseImage, canvas, 1, kRenderAllChecker, nullptr, 0);
    } else {
        canvas->ResetDirtyRows();
        canvas->MarkDirty(part.left, part.top, part.right - 1, part.bottom - 1);
        rc = RenderCanvas(&coarseImage, canvas, 0, kRenderAllChecker, nullptr, 0);
        canvas->ResetDirtyRows();
    }
    coarseRendering = false;
    canvas->width = savedWidth;
    canvas->height = savedHeight;
    canvas->workingLayerActive = savedWorking;
    if (rc != kResultSuccess) {
        coarseShown = 0;
        return rc;
    }

    // The view draws this picture at its own scale: spreading it to the canvas's size first would only
    // have the view shrink it back.
    coarseShown = k;
    return kResultSuccess;
}

int32_t CTZ3Renderer::TransformTargetCells(CCanvas* canvas, int32_t first, int32_t last, const float record[6],
                                           const gCRect* clip)
{
    // Nothing is moved: the layers show as they are.
    if (first < 0 || CLayer::IsIdentityTransform(record)) {
        transformPreview.clear();
        return kResultSuccess;
    }
    // Each layer keeps its preview map from the step before: rewritten in place, its tiles reused, and
    // the tiles it lets go of kept for the steps that follow.
    CLayerManager& layers = canvas->layers;
    const CCellTransform::BandRunner bands = [canvas](int32_t n, const CCellTransform::BandJob& job) {
        canvas->RunBands(n, job);
    };
    std::vector<TransformPreview> previews;
    for (int32_t i = first; i >= last; --i) {
        CLayer* layer = CLayerManager::AsPaintLayer(layers.GetLayer(i));
        if (!layer) continue;
        TransformPreview preview;
        preview.layer = layer;
        for (TransformPreview& earlier : transformPreview)
            if (earlier.layer == layer) preview.cells = std::move(earlier.cells);
        if (!preview.cells) preview.cells = std::make_unique<CPaintCellMap>();
        CCellTransform moved;
        moved.SetSpareTiles(&previewTiles);
        int32_t rc = moved.Prepare(*layer->GetCells(), record, canvas->width, canvas->height);
        if (rc == kResultSuccess)
            rc = moved.Write(*layer->GetCells(), preview.cells.get(), clip ? *clip : moved.Area(), bands);
        if (rc != kResultSuccess) {
            ClearTransformPreview();
            return rc;
        }
        previews.push_back(std::move(preview));
    }
    transformPreview = std::move(previews);
    return kResultSuccess;
}

int32_t CTZ3Renderer::PreviewTransform(CImage* image, CCanvas* canvas, int32_t target, const gCRect* visible,
                                       int32_t coarse)
{
    transformTarget = target;
    ++transformPreviewSteps;
    if (!canvas) {
        ClearTransformPreview();
        return kResultSuccess;
    }
    CLayerManager& layers = canvas->layers;
    const int32_t count = layers.GetCount();
    float record[6];
    GetLayerRecord(record);
    int32_t first = -1;
    int32_t last = 0;
    TargetRange(layers, target, &first, &last);

    const gCRect whole{0, 0, canvas->width, canvas->height};
    const gCRect shown = visible ? (*visible & whole) : whole;
    if (visible && coarse > 1 && image && count > 0 && canvas->halfImage && !IsEmpty(shown)) {
        transformRough = 1;
        transformExactShown = {};
        return CoarsePreview(image, canvas, first, last, record, shown, std::min(coarse, int32_t(kMaxCoarse)));
    }
    // A drag step in a view that shows most of the canvas gets the whole preview at once: a rough one
    // would cost nearly as much, and the whole one again when the pointer rests.
    const bool rough = visible && !IsEmpty(shown) &&
                       int64_t(shown.right - shown.left) * (shown.bottom - shown.top) * 2 <
                           int64_t(whole.right) * whole.bottom;
    return ExactPreview(image, canvas, first, last, record, rough ? &shown : nullptr);
}

int32_t CTZ3Renderer::ExactPreview(CImage* image, CCanvas* canvas, int32_t first, int32_t last,
                                   const float record[6], const gCRect* part)
{
    const gCRect whole{0, 0, canvas->width, canvas->height};
    const bool rough = part != nullptr;
    const gCRect shown = rough ? (*part & whole) : whole;
    const gCRect clip =
        gCRect{shown.left - kReliefMargin, shown.top - kReliefMargin, shown.right + kReliefMargin,
               shown.bottom + kReliefMargin} & whole;

    if (int32_t rc = TransformTargetCells(canvas, first, last, record, rough ? &clip : nullptr)) return rc;
    transformRough = rough ? 1 : 0;
    transformExactShown = rough ? shown : gCRect{};
    coarseShown = 0; // image is the picture again once rendered below

    // Without a layer there is nothing to show through the record; a canvas without its half-size
    // image (made with the images of every canvas that is drawn) has no picture to update.
    if (!image || canvas->layers.GetCount() == 0 || !canvas->halfImage) return kResultSuccess;
    if (!rough) return RenderCanvas(image, canvas, 1, kRenderAllChecker, nullptr, 0);
    canvas->ResetDirtyRows();
    canvas->MarkDirty(shown.left, shown.top, shown.right - 1, shown.bottom - 1);
    const int32_t rc = RenderCanvas(image, canvas, 0, kRenderAllChecker, nullptr, 0);
    canvas->ResetDirtyRows();
    return rc;
}

int32_t CTZ3Renderer::OnTransformChanged(CImage* image, CCanvas* canvas, const gCRect& /*rect*/, int32_t target,
                                         int32_t /*flag*/)
{
    // A drag step needs only what the view shows; the rest follows when the pointer rests.
    if (canvas && canvas->navigating && canvas->view) {
        const gCRect visible = VisibleCanvasArea(*canvas);
        return PreviewTransform(image, canvas, target, &visible, CoarseFactor(canvas->zoom));
    }
    return PreviewTransform(image, canvas, target, nullptr);
}

int32_t CTZ3Renderer::SettleTransformPreview(CImage* image, CCanvas* canvas, bool* viewChanged)
{
    if (viewChanged) *viewChanged = false;
    if (!transformRough) return kResultSuccess;
    if (viewChanged) *viewChanged = true;
    if (!canvas || !canvas->view || !image || !canvas->halfImage || canvas->layers.GetCount() == 0)
        return PreviewTransform(image, canvas, transformTarget, nullptr);
    float record[6];
    GetLayerRecord(record);
    int32_t first = -1;
    int32_t last = 0;
    TargetRange(canvas->layers, transformTarget, &first, &last);
    ++transformPreviewSteps;
    // The part in view first, exact, whenever the view shows less than the whole canvas: the painter
    // looks there, and the rest costs the time of what is out of view.
    const gCRect whole{0, 0, canvas->width, canvas->height};
    const gCRect shown = VisibleCanvasArea(*canvas);
    if (IsEmpty(shown) || Covers(shown, whole)) return ExactPreview(image, canvas, first, last, record, nullptr);
    if (!Covers(transformExactShown, shown)) return ExactPreview(image, canvas, first, last, record, &shown);
    // Then the rest, which the view does not show: every moved cell now, the pixels outside the part
    // in view a piece a tick.
    if (viewChanged) *viewChanged = false;
    if (int32_t rc = TransformTargetCells(canvas, first, last, record, nullptr)) return rc;
    const gCRect exact = transformExactShown;
    transformRough = 0;
    transformExactShown = {};
    return canvas->RenderLaterOutside(exact);
}
