// The layer thumbnail: a small picture of a paint layer over a checkerboard and the paper colour,
// rendered incrementally from the cells in 16.16 fixed point.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/paint/gCornerColours.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gScaleNav.h"

int32_t gThumbnailCheckerSize = 4;
uint32_t gLayerCheckerColours[2] = {kLayerCheckerDefaults[0], kLayerCheckerDefaults[1]};

namespace {

// Above 1.25 cells per thumbnail pixel on both axes the thumbnail box-filters.
constexpr int64_t kBoxFilterStep = 81920;

// The background blended toward colour c by alpha a (1..254); the background keeps its alpha.
inline uint32_t BlendToward(uint32_t d, uint32_t c, int32_t a)
{
    uint32_t out = d & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t cd = int32_t((d >> shift) & 0xFF);
        const int32_t cs = int32_t((c >> shift) & 0xFF);
        out |= uint32_t((cd + (((cs - cd + 1) * a) >> 8)) & 0xFF) << shift;
    }
    return out;
}

// Working paint merged into a layer colour under mask value m (not 0).
inline uint32_t MergeWorking(uint32_t e, uint32_t f, int32_t m)
{
    const uint32_t ea = e >> 24;
    const uint32_t fa = f >> 24;
    if (ea != 0) {
        if (fa == 0) return (e & 0x00FFFFFFu) | (((ea * uint32_t(256 - m)) >> 8) << 24);
        return gLerpPixel(e, f, m);
    }
    if (fa != 0) return (f & 0x00FFFFFFu) | (((uint32_t(m) * fa) >> 8) << 24);
    return e;
}

// Random access to the cells of a map, keeping the last tile locked.
class CCellReader {
public:
    explicit CCellReader(CPaintCellMap* map) : map_(map), columns_(map->GridColumns()) {}
    ~CCellReader() { Release(); }
    CCellReader(const CCellReader&) = delete;
    CCellReader& operator=(const CCellReader&) = delete;

    // The cell at (x, y) of the map's rectangle, or null when outside or in an absent tile.
    const CPaintCell* At(int32_t x, int32_t y)
    {
        if (x < map_->rect.left || y < map_->rect.top || x >= map_->rect.right || y >= map_->rect.bottom)
            return nullptr;
        const int32_t index = CPaintCellMap::TileIndexOf(x, y, columns_);
        if (index != index_) {
            Release();
            index_ = index;
            if (index >= 0 && index < map_->tiles.count) {
                CPaintCellMap::CPaintCellTile* tile = map_->tiles.data[index];
                void* p = nullptr;
                if (tile && tile->LockAll(&p) == 0 && p) {
                    tile_ = tile;
                    base_ = static_cast<const CPaintCell*>(p);
                }
            }
        }
        if (!base_) return nullptr;
        return base_ + (y & CPaintCellMap::kTileMask) * CPaintCellMap::kTileSize + (x & CPaintCellMap::kTileMask);
    }
    uint32_t ColourAt(int32_t x, int32_t y)
    {
        const CPaintCell* c = At(x, y);
        return c ? c->colour : 0;
    }

private:
    void Release()
    {
        if (tile_) (void)tile_->UnlockAll();
        tile_ = nullptr;
        base_ = nullptr;
        index_ = -1;
    }

    CPaintCellMap* map_;
    int32_t columns_;
    int32_t index_ = -1;
    CPaintCellMap::CPaintCellTile* tile_ = nullptr;
    const CPaintCell* base_ = nullptr;
};


inline int32_t Lerp8Mask(int32_t m00, int32_t m10, int32_t m01, int32_t m11, int32_t tx, int32_t ty)
{
    return gLerp256(gLerp256(m00, m10, tx), gLerp256(m01, m11, tx), ty);
}

inline int32_t MaskAt(const CImNav8* mask, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= mask->width || y >= mask->height) return 0;
    return mask->Row(y)[x];
}

// Where a render reads its colours: the layer's cells and, under the mask, the working layer's.
struct ThumbnailSources {
    CCellReader* layerCells = nullptr; // random access, for the bilinear filter
    CCellReader* workCells = nullptr;
    CPaintCellNav* layerNav = nullptr; // along cell rows, for the box filter
    CPaintCellNav* workNav = nullptr;
    CImNav8* mask = nullptr;
    bool useWorking = false;

    // The colour of one cell with the working paint merged in where the mask says.
    uint32_t Merged(const CPaintCell* cell, const CPaintCell* work, const uint8_t* maskRow, int64_t cx) const
    {
        uint32_t e = cell->colour;
        if (maskRow && work && maskRow[cx]) e = MergeWorking(e, work->colour, maskRow[cx]);
        return e;
    }
};

// The box filter of one thumbnail row: every cell a pixel covers counts, alpha-weighted, and
// unpainted cells count as transparent. bounds holds the rw + 1 column boundaries of the pixels'
// footprints; sums is scratch of 4 x rw.
void BoxFilterRow(const ThumbnailSources& src, const int64_t* bounds, uint64_t* sums, int32_t rw, int32_t cw,
                  int64_t cy0, int64_t cy1, uint32_t* c)
{
    std::memset(sums, 0, sizeof(uint64_t) * 4 * size_t(rw));
    const int64_t first = bounds[0] < 0 ? 0 : bounds[0];
    const int64_t last = bounds[rw] > cw ? cw : bounds[rw];
    for (int64_t cy = cy0; cy < cy1 && first < last; ++cy) {
        const uint8_t* maskRow = src.useWorking ? src.mask->Row(int32_t(cy)) : nullptr;
        src.layerNav->Seek(int32_t(first), int32_t(cy));
        if (src.useWorking) src.workNav->Seek(int32_t(first), int32_t(cy));
        int32_t i = 0;
        while (i < rw && bounds[i + 1] <= first) ++i;
        // A tile row's span of cells at a time; within it, the run of cells under each pixel.
        for (int64_t cx = first; cx < last;) {
            int32_t n = 0;
            const CPaintCell* cells = src.layerNav->NextSpan(int32_t(last - cx), &n);
            int32_t workCount = 0;
            const CPaintCell* work = src.useWorking ? src.workNav->NextSpan(n, &workCount) : nullptr;
            for (int32_t k = 0; cells && k < n;) {
                while (cx + k >= bounds[i + 1]) ++i;
                const int32_t end = int32_t(std::min<int64_t>(n, bounds[i + 1] - cx));
                uint64_t* sum = sums + 4 * i;
                if (!maskRow) {
                    // Red and blue times alpha fit 16 bits each, so one multiply makes both; a run
                    // of at most a tile row keeps every lane within 32 bits.
                    uint64_t redBlue = 0;
                    uint32_t alphas = 0;
                    uint32_t green = 0;
                    for (; k < end; ++k) {
                        const uint32_t e = cells[k].colour;
                        const uint32_t alpha = e >> 24;
                        const uint32_t product = (e & 0x00FF00FFu) * alpha;
                        alphas += alpha;
                        green += ((e >> 8) & 0xFF) * alpha;
                        redBlue += (uint64_t(product >> 16) << 32) | (product & 0xFFFFu);
                    }
                    sum[0] += alphas;
                    sum[1] += redBlue >> 32;
                    sum[2] += green;
                    sum[3] += redBlue & 0xFFFFFFFFu;
                    continue;
                }
                for (; k < end; ++k) {
                    const uint32_t e = maskRow ? src.Merged(&cells[k], work ? &work[k] : nullptr, maskRow, cx + k)
                                               : cells[k].colour;
                    const uint64_t alpha = e >> 24;
                    sum[0] += alpha;
                    sum[1] += ((e >> 16) & 0xFF) * alpha;
                    sum[2] += ((e >> 8) & 0xFF) * alpha;
                    sum[3] += (e & 0xFF) * alpha;
                }
            }
            cx += n;
        }
    }
    const uint64_t rows = cy1 > cy0 ? uint64_t(cy1 - cy0) : 0;
    for (int32_t i = 0; i < rw; ++i) {
        const uint64_t* sum = sums + 4 * i;
        c[i] = 0;
        if (sum[0] == 0) continue;
        const int64_t ax0 = bounds[i] < 0 ? 0 : bounds[i];
        const int64_t ax1 = bounds[i + 1] > cw ? cw : bounds[i + 1];
        const uint64_t n = uint64_t(ax1 - ax0) * rows; // every covered cell, painted or not
        c[i] = uint32_t(((sum[0] / n) << 24) | ((sum[1] / sum[0]) << 16) | ((sum[2] / sum[0]) << 8) |
                        (sum[3] / sum[0]));
    }
}

// The bilinear filter of one thumbnail row at 16.16 cell position y, columns from xStart by stepX.
void BilinearRow(const ThumbnailSources& src, int32_t y, int64_t xStart, int64_t stepX, int32_t rw, uint32_t* c)
{
    const int32_t by0 = y >> 16;
    const int32_t ty = (y >> 8) & 255;
    int64_t x = xStart;
    for (int32_t i = 0; i < rw; ++i, x += stepX) {
        const int32_t bx0 = int32_t(x >> 16);
        const int32_t tx = int32_t((x >> 8) & 255);
        const auto corners = [&](CCellReader* cells) {
            return gInterpolateCorners(cells->ColourAt(bx0, by0), cells->ColourAt(bx0 + 1, by0),
                                      cells->ColourAt(bx0, by0 + 1), cells->ColourAt(bx0 + 1, by0 + 1), tx, ty);
        };
        uint32_t v = corners(src.layerCells);
        if (src.useWorking) {
            const CImNav8* mask = src.mask;
            const int32_t m = Lerp8Mask(MaskAt(mask, bx0, by0), MaskAt(mask, bx0 + 1, by0), MaskAt(mask, bx0, by0 + 1),
                                        MaskAt(mask, bx0 + 1, by0 + 1), tx, ty);
            if (m != 0) v = MergeWorking(v, corners(src.workCells), m);
        }
        c[i] = v;
    }
}

// The checkerboard, then the paper, then the sampled colours, into one row of the thumbnail.
void ComposeThumbnailRow(uint32_t* row, const uint32_t* c, int32_t rw, int32_t colPhase0, int32_t rowPhase,
                         int32_t period, uint32_t paper)
{
    const int32_t half = period / 2;
    const int32_t paperAlpha = int32_t(paper >> 24);
    int32_t colPhase = colPhase0;
    // Read once: the row's stores could otherwise alias the table.
    const uint32_t checker[2] = {gLayerCheckerColours[0], gLayerCheckerColours[1]};
    for (int32_t i = 0; i < rw; ++i) {
        uint32_t b = checker[(colPhase < half) == (rowPhase < half) ? 1 : 0];
        if (paperAlpha == 255) b = paper;
        else if (paperAlpha > 0) b = BlendToward(b, paper, paperAlpha);
        const uint32_t ca = c[i] >> 24;
        if (ca == 255) b = c[i];
        else if (ca > 0) b = BlendToward(b, c[i], int32_t(ca));
        row[i] = b;
        if (++colPhase == period) colPhase = 0;
    }
}

} // namespace

int32_t CLayer::RefreshThumbnail(const gCFPoint* size)
{
    gCRect all;
    thumbnail.GetRect(&all);
    return RenderThumbnail(all, size, nullptr, nullptr);
}

int32_t CLayer::UpdateThumbnail(LayerThumbnailUpdate* record, const gCFPoint* size)
{
    if (!record) return kResultSuccess;
    bool render = true;
    const bool dirtyEmpty = dirtyRect.right == dirtyRect.left || dirtyRect.bottom == dirtyRect.top;
    if (gLayerAppearanceChanged) {
        dirtyRect = cells.rect;
    } else if (dirtyEmpty || record->copyOnly) {
        dirtyRect = cells.rect;
        render = false;
    }
    CImageBase* image = record->widget ? record->widget->GetImage() : nullptr;
    if (!image || !image->pixels) return kResultSuccess;
    const int64_t tw = thumbnail.width, th = thumbnail.height;
    const int64_t W = GetWidth(), H = GetHeight();
    if (W <= 0 || H <= 0) return kResultSuccess;
    // Wide products: a big layer times the thumbnail size does not fit 32 bits.
    gCRect r{int32_t(dirtyRect.left * tw / W - 1), int32_t(dirtyRect.top * th / H - 1),
             int32_t(dirtyRect.right * tw / W + 1), int32_t(dirtyRect.bottom * th / H + 1)};
    dirtyRect = {0, 0, 0, 0};
    gCRect thumbRect, imageRect;
    thumbnail.GetRect(&thumbRect);
    image->GetRect(&imageRect);
    r = r & thumbRect & imageRect;
    if (r.right <= r.left || r.bottom <= r.top) return kResultSuccess;
    if (render) {
        if (int32_t rc = RenderThumbnail(r, size, record->mask, record->working)) return rc;
    }
    {
        CImNav from(&thumbnail, &r);
        CImNav to(image, &r);
        if (!from.pixels || !to.pixels) return kResultNoMemory;
        if (int32_t rc = gCopyNav(&to, &from)) return rc;
    }
    record->widget->InvalidateChildRect(&r, 1);
    return kResultSuccess;
}

int32_t CLayer::RenderThumbnail(const gCRect& pixels, const gCFPoint* size, CImage8* mask, CLayer* working)
{
    const int32_t tw = thumbnail.width, th = thumbnail.height;
    if (!thumbnail.pixels || !cells.tiles.data || tw <= 0 || th <= 0 || GetWidth() <= 0 || GetHeight() <= 0 ||
        !size || !(size->x >= 2.0f) || !(size->y >= 2.0f))
        return kResultSuccess;
    const float fx = float(tw) / size->x;
    const float fy = float(th) / size->y;
    const int64_t stepX = gLayerRound(65536.0f / fx);
    const int64_t stepY = gLayerRound(65536.0f / fy);

    gCRect thumbRect;
    thumbnail.GetRect(&thumbRect);
    const gCRect r = pixels & thumbRect;
    if (r.right <= r.left || r.bottom <= r.top) return kResultSuccess;
    CImNav out(&thumbnail, &r);
    if (!out.pixels) return kResultNoMemory;

    // The working layer counts only when it and the mask match this layer's size.
    bool useWorking = mask && working && mask->pixels && mask->width == GetWidth() && mask->height == GetHeight() &&
                      working->GetWidth() == GetWidth() && working->GetHeight() == GetHeight() &&
                      working->cells.tiles.data;
    CImNav8 maskNav(useWorking ? mask : nullptr, nullptr);
    if (!maskNav.pixels) useWorking = false;
    CCellReader layerCells(&cells);
    CCellReader workCells(useWorking ? &working->cells : &cells);
    // The box filter streams along cell rows instead.
    CPaintCellNav layerNav(&cells, nullptr);
    std::unique_ptr<CPaintCellNav> workNav;
    if (useWorking) {
        workNav.reset(new CPaintCellNav(&working->cells, nullptr));
        if (!workNav) useWorking = false;
    }

    uint32_t paper = paperInThumbnail == 1 ? paperColour : 0;
    if (paperOpacity < 1.0f) paper = gScalePaperAlpha(paper, paperOpacity);
    const ThumbnailSources sources{&layerCells, &workCells, &layerNav, workNav.get(), &maskNav, useWorking};

    const int32_t period = 2 * (gThumbnailCheckerSize > 0 ? gThumbnailCheckerSize : 4);
    const int32_t colPhase0 = (tw / 2 + r.left) % period;
    int32_t rowPhase = (th / 2 + r.top) % period;
    const bool box = stepX > kBoxFilterStep && stepY > kBoxFilterStep;
    const int32_t rw = r.right - r.left;
    const int32_t rh = r.bottom - r.top;
    const int32_t cw = GetWidth(), ch = GetHeight();
    const int64_t x0Box = (stepX * r.left) >> 16;
    const int64_t y0Box = (stepY * r.top) >> 16;
    const int32_t xStart = gLayerRound(float(r.left) / fx * 65536.0f);

    // Per row: the sampled colour of every pixel; for the box filter also the column boundaries of
    // the pixels' footprints and their sums. Allocated once per render, nothing per pixel.
    CMemBlockT<uint32_t> colours;
    CMemBlockT<int64_t> bounds;
    CMemBlockT<uint64_t> sums;
    if (!colours.SetSize(rw, false)) return kResultNoMemory;
    if (box) {
        if (!bounds.SetSize(rw + 1, false) || !sums.SetSize(4 * rw, false)) return kResultNoMemory;
        for (int32_t i = 0; i <= rw; ++i) bounds.data[i] = ((stepX * i) >> 16) + x0Box;
    }

    for (int32_t j = 0; j < rh; ++j) {
        if (box) {
            // Cell rows of this pixel row, clipped to the cells.
            const int64_t cy0 = std::max<int64_t>(((stepY * j) >> 16) + y0Box, 0);
            const int64_t cy1 = std::min<int64_t>(((stepY * (j + 1)) >> 16) + y0Box, ch);
            BoxFilterRow(sources, bounds.data, sums.data, rw, cw, cy0, cy1, colours.data);
        } else {
            const int32_t y = gLayerRound((float(r.top) / fy + float(j) / fy) * 65536.0f);
            BilinearRow(sources, y, xStart, stepX, rw, colours.data);
        }
        ComposeThumbnailRow(out.Row(j), colours.data, rw, colPhase0, rowPhase, period, paper);
        if (++rowPhase == period) rowPhase = 0;
    }
    return kResultSuccess;
}
