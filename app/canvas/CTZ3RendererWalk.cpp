// The row walk of CTZ3Renderer::RenderCanvas: layers, groups, paper and relief heights, the
// checkerboard and the lighting, row by row.
#include "app/canvas/CTZ3RendererWalk.h"

#include <algorithm>
#include <cstring>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/gRenderCheckerColours.h"
#include "app/canvas/gRenderCellSpans.h"
#include "app/paint/CCanvasGuards.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "app/canvas/CRenderBandPool.h"
#include "framework/core/gResult.h"

// Checkerboard copies these two colours once per row; they start as the defaults.
uint32_t gRenderCheckerColours[2] = {kRenderCheckerDefaults[0], kRenderCheckerDefaults[1]};

namespace {

// Cells handled at once: at most one tile row, so a span of cells never crosses a tile.
constexpr int32_t kChunk = CPaintCellMap::kTileSize;

bool IsHeader(const CLayerBase* layer)
{
    const int32_t kind = layer->GetKind();
    return kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed;
}

inline int32_t LerpDown(int32_t a, int32_t b, int32_t t) { return gRenderLerpDown(a, b, t); }
inline uint32_t LerpPair(uint32_t a, uint32_t b, int32_t t) { return gRenderLerpPair(a, b, t); }

// The stencil mix of a layer cell's colour with the working cell's by mask value m (1..254).
inline uint32_t MixColour(uint32_t k, uint32_t w, int32_t m)
{
    // When both alphas are non-zero, all four bytes, alpha included, are lerped by m. When only
    // one is non-zero, that colour keeps its RGB and its alpha is scaled: ak 200 with m 64 gives
    // 200 x 192 >> 8 = 150, and aw 200 with m 64 gives 50. When neither is non-zero, k is returned
    // with alpha 0.
    const uint32_t ak = k >> 24;
    const uint32_t aw = w >> 24;
    if (ak != 0 && aw != 0) {
        uint32_t mixed = 0;
        for (int32_t shift = 0; shift < 32; shift += 8)
            mixed |= uint32_t(LerpDown(int32_t((k >> shift) & 0xFF), int32_t((w >> shift) & 0xFF), m)) << shift;
        return mixed;
    }
    if (ak != 0) return (k & 0x00FFFFFFu) | (((ak * uint32_t(256 - m)) >> 8) << 24);
    if (aw != 0) return (w & 0x00FFFFFFu) | (((aw * uint32_t(m)) >> 8) << 24);
    return k;
}

// Mask values 0 and 255 fall outside 1..254, so they leave the layer cell unmixed.
inline bool Mixes(int32_t m) { return m >= 1 && m <= 254; }

template <int32_t Op> inline int32_t CombineHeight(int64_t base, int64_t b, int64_t e)
{
    return gRenderCombineHeight<Op>(base, b, e);
}

// Walks columns xStart..xEnd of one row of a cell map in runs inside one tile:
// run(x, n, cells or null where no tile exists or the map ends).
template <class Run>
void ForEachCellRun(const CRenderCellTiles& map, int32_t y, int32_t xStart, int32_t xEnd, Run&& run)
{
    int32_t x = xStart;
    // A start column outside the map, or a row TileRow does not give, sends the whole span to the
    // null runs at the end.
    const CPaintCell* const* tileRow = xStart >= 0 && xStart < map.width ? map.TileRow(y) : nullptr;
    if (tileRow) {
        const int32_t end = std::min(xEnd, map.width - 1);
        const int32_t rowOffset = (y & CPaintCellMap::kTileMask) * CPaintCellMap::kTileSize;
        // The last row of a tile is not prefetched, because the next row lies in another tile.
        const bool prefetch = (y & CPaintCellMap::kTileMask) != CPaintCellMap::kTileMask;
        while (x <= end) {
            // A run stops at the tile's right edge: a start column kTileSize - 3 into a tile gives
            // at most 3 cells.
            const int32_t n = std::min(end + 1 - x, CPaintCellMap::kTileSize - (x & CPaintCellMap::kTileMask));
            const CPaintCell* tile = tileRow[x >> CPaintCellMap::kTileShift];
            const CPaintCell* cells = tile ? tile + rowOffset + (x & CPaintCellMap::kTileMask) : nullptr;
            if (cells && prefetch) {
                // Rows are walked in order: ask for this tile's next row while this one is worked.
                const char* next = reinterpret_cast<const char*>(cells + CPaintCellMap::kTileSize);
                // One prefetch per 64-byte line covering the span in the next row.
                for (int32_t b = 0; b < n * int32_t(sizeof(CPaintCell)); b += 64) __builtin_prefetch(next + b);
            }
            run(x, n, cells);
            x += n;
        }
    }
    // Columns past the map's width, or the whole span when there is no tile row, come as null runs
    // of at most kChunk cells.
    while (x <= xEnd) {
        const int32_t n = std::min(xEnd + 1 - x, kChunk);
        run(x, n, static_cast<const CPaintCell*>(nullptr));
        x += n;
    }
}

// The cells of map at (x, y), or null where it has no tile; x..x + n - 1 lie in one tile.
const CPaintCell* CellsAt(const CRenderCellTiles& map, int32_t x, int32_t y)
{
    // Returns null for a row outside the planned tile rows, a column outside the map or a missing
    // tile. The caller reads n cells from the result, which holds only when its span stops at the
    // same tile edges, as the runs of ForEachCellRun do.
    const CPaintCell* const* tileRow = map.TileRow(y);
    if (!tileRow || x < 0 || x >= map.width) return nullptr;
    const CPaintCell* tile = tileRow[x >> CPaintCellMap::kTileShift];
    if (!tile) return nullptr;
    return tile + (y & CPaintCellMap::kTileMask) * CPaintCellMap::kTileSize + (x & CPaintCellMap::kTileMask);
}

// Lays n pixels onto dst: blended with the layer's blend function (dissolve seeded with seed for the
// first), or copied where their alpha is not 0 (single mode).
void LayPixels(BlendSpanFunction blend, uint32_t* dst, const uint32_t* pixels, int32_t n, bool copy, uint32_t seed)
{
    // Copy mode writes only pixels with non-zero alpha, without blending.
    if (copy) {
        for (int32_t j = 0; j < n; ++j)
            if (pixels[j] >> 24) dst[j] = pixels[j];
        return;
    }
    // The seed reaches the blend through the global gDissolveSeed, so it is set right before every
    // call.
    gDissolveSeed = seed;
    blend(dst, pixels, n, &gGammaTable);
}

} // namespace

const CPaintCell* const* CRenderCellTiles::TileRow(int32_t y) const
{
    if (y < 0 || y >= height) return nullptr;
    // The tile row is counted from firstRow, the first row PlanCells locked, so rows outside the
    // planned band give null.
    const int32_t row = (y >> CPaintCellMap::kTileShift) - firstRow;
    if (row < 0 || row >= rows) return nullptr;
    return tiles.data() + size_t(row) * size_t(columns);
}

// The rows of one band (or of the whole render) with the scratch rows of one thread.
class CRenderWalk::Band {
public:
    struct Scratch {
        int32_t* relief[3] = {nullptr, nullptr, nullptr}; // the three ring rows of paint heights
        int32_t* paper[3] = {nullptr, nullptr, nullptr};  // and of paper heights
        uint32_t* shine = nullptr;
        uint32_t* groups = nullptr;
    };
    // The per-header vectors have one slot for each plan, indexed by layer index.
    Band(const CRenderWalk& walk, CTZ3Renderer& renderer, const Scratch& scratch)
        : w(walk), renderer(renderer), scratch(scratch), shine(scratch.shine), groupRows(scratch.groups),
          savedTarget(walk.plans.size(), nullptr), passFactors(walk.plans.size(), 1.0f), setInWalk(walk.plans.size(), 0)
    {
    }

    // Rows top..bottom, starting two rows above for the relief; 0 or a result code.
    [[nodiscard]] int32_t Rows(int32_t top, int32_t bottom, CPaintCell* sample);

private:
    [[nodiscard]] int32_t WalkLayers(int32_t y);
    void FooterStep(const LayerPlan& footer);
    void HeaderStep(const LayerPlan& header, int32_t index, int32_t y);
    [[nodiscard]] int32_t PaintLayerStep(const LayerPlan& layer, int32_t index, int32_t y);
    [[nodiscard]] int32_t ReliefStep(const LayerPlan& layer, int32_t y, int32_t k, int32_t ko, int32_t o, bool mix);
    void ColourStep(const LayerPlan& layer, int32_t index, int32_t y, int32_t k, int32_t o, bool mix);
    void CloseGroups(const LayerPlan& layer, int32_t y);
    void CompositeGroupRow(const LayerPlan& header, int32_t index, int32_t y, uint32_t* dst, bool copy);
    void Checkerboard(uint32_t* row, int32_t y) const;
    void Light(uint32_t* row);
    // The header at index whose saved target or pass factor this row's walk has set, or null.
    const LayerPlan* HeaderSetInWalk(int32_t index) const;
    uint32_t* GroupRow(const LayerPlan& header) const
    {
        // Group rows lie one after another in the groups buffer, each w.width pixels wide. A
        // header with groupRow -1 has none.
        return header.groupRow >= 0 ? groupRows + size_t(header.groupRow) * size_t(w.width) : nullptr;
    }

    const CRenderWalk& w;
    CTZ3Renderer& renderer;
    Scratch scratch;
    uint32_t* shine;
    uint32_t* groupRows;
    int32_t x0 = 0;          // the span of the current row
    int32_t x1 = -1;
    bool outputRow = false;  // the current row is rendered (y >= first row)
    // Where the current layer's pixels go: the output row, a group's row, or null on a row that is
    // not output.
    uint32_t* target = nullptr;
    // The product of the opacities of the pass-through groups that enclose the current entry.
    float passFactor = 1.0f;
    const uint8_t* maskRow = nullptr;     // workMask row y
    const uint8_t* maskNextRow = nullptr; // workMask row y + 1
    // The ring: rows y - 1, y, y + 1 of the paint and paper heights.
    int32_t* reliefRows[3] = {nullptr, nullptr, nullptr};
    int32_t* paperRows[3] = {nullptr, nullptr, nullptr};
    // The scratch row that the next row of heights will take, cycling 0, 1, 2.
    int32_t ringNext = 0;
    // Per header: the target saved by its footer, the pass factor, and whether this row set them.
    std::vector<uint32_t*> savedTarget;
    std::vector<float> passFactors;
    std::vector<uint8_t> setInWalk;
};

CRenderWalk::CRenderWalk(CTZ3Renderer& r, CCanvas& c, CImage* output)
    : renderer(r), canvas(c), out(output, nullptr), reliefNav(&r.ReliefHeights, nullptr),
      paperNav(&r.PaperHeights, nullptr), shineNav(&r.ShineRow, nullptr), halfNav(c.halfImage, nullptr)
{
}

CRenderWalk::~CRenderWalk()
{
    // Unlocks every tile PlanCells locked, once the walk is over.
    for (CImageBase* tile : lockedTiles) (void)tile->UnlockAll();
}

void CRenderWalk::PlanCells(const CRenderCellTiles& constTiles, CPaintCellMap* map, int32_t firstCellRow,
                            int32_t lastCellRow)
{
    CRenderCellTiles& t = const_cast<CRenderCellTiles&>(constTiles);
    t.width = map ? map->Width() : 0;
    t.height = map ? map->Height() : 0;
    t.columns = map ? map->GridColumns() : 0;
    const int32_t gridRows = map ? map->GridRows() : 0;
    // A first row of -1 clamps to tile row 0; the last tile row is clipped to the grid.
    const int32_t top = std::max(firstCellRow, 0) >> CPaintCellMap::kTileShift;
    const int32_t bottom = std::min(lastCellRow >> CPaintCellMap::kTileShift, gridRows - 1);
    t.firstRow = top;
    t.rows = std::max(bottom - top + 1, 0);
    // With no map, no rows or a last row above 0, rows is 0, so TileRow gives null for every y.
    if (!map || t.rows == 0 || t.columns <= 0 || lastCellRow < 0) {
        t.rows = 0;
        return;
    }
    t.tiles.assign(size_t(t.rows) * size_t(t.columns), nullptr);
    for (int32_t row = 0; row < t.rows; ++row)
        for (int32_t column = 0; column < t.columns; ++column) {
            const int32_t index = (top + row) * t.columns + column;
            if (index >= map->TileCount()) continue;
            CPaintCellMap::CPaintCellTile* tile = map->GetTile(index, true);
            void* p = nullptr;
            // A tile that is missing or fails to lock stays null and reads as empty cells.
            if (!tile || tile->LockAll(&p) != 0 || !p) continue;
            lockedTiles.push_back(tile);
            t.tiles[size_t(row) * size_t(t.columns) + size_t(column)] = static_cast<const CPaintCell*>(p);
        }
}

// A valid layerIndex renders that layer alone, or every entry from 0 up to it when upTo is set.
// Any other index renders every entry.
int32_t CRenderWalk::Plan(int32_t layerIndex, int32_t upTo)
{
    const int32_t count = canvas.layers.GetCount();
    single = layerIndex >= 0 && layerIndex < count;
    if (single) {
        last = layerIndex;
        first = upTo ? 0 : last;
    } else {
        first = 0;
        last = count - 1;
    }
    currentLayer = canvas.GetCurrentLayerIndex();
    // Cells are read from the row above the first prepared row to the row below the last.
    const int32_t cellTop = std::max(firstRow - 2, -1);
    const int32_t cellBottom = lastRow + 1;
    // The working layer's tiles are planned only while its mask is read; otherwise the table stays
    // empty.
    PlanCells(workingTiles, mask ? canvas.layers.workingLayer->GetCells() : nullptr, cellTop, cellBottom);
    plans.clear();
    plans.resize(size_t(count > 0 ? count : 0));
    // Every entry is planned: a walk that ends inside a group closes headers above the last layer.
    for (int32_t i = 0; i < count; ++i) {
        LayerPlan& p = plans[size_t(i)];
        CLayerBase* layer = canvas.layers.GetLayer(i);
        if (!layer) continue;
        p.layer = layer;
        p.kind = layer->GetKind();
        LayerGroupState state;
        layer->GetGroupState(&state);
        // In single mode every entry is shown; otherwise an entry needs effective visibility and a
        // non-zero effective opacity.
        p.shown = single || (state.effectiveVisible && state.effectiveOpacity != 0.0f);
        p.blend = gLayerBlendSpanOf(layer->GetBlendMode(), kBlendKindTransparent);
        // Only non-pass-through headers at least as wide as the render get a group row. groupCount
        // numbers them and sizes each band's group buffer.
        if (IsHeader(layer) && layer->GetBlendMode() != kLayerBlendPassThrough && layer->GetWidth() >= width)
            p.groupRow = groupCount++;
        // Only paint layers inside first..last get cell tables and paper settings.
        if (p.kind != kLayerKindPaint || i < first || i > last) continue;
        CLayer* paint = static_cast<CLayer*>(layer);
        p.paint = paint;
        auto tiles = std::make_unique<CRenderCellTiles>();
        CPaintCellMap* paintCells = renderer.CellsToRender(paint);
        PlanCells(*tiles, paintCells, cellTop, cellBottom);
        p.cells = tiles.get();
        cellTiles.push_back(std::move(tiles));
        CPaintCellMap* workingCells = canvas.layers.workingLayer->GetCells();
        p.sameGridAsWorking = workingCells->rect.right == paintCells->rect.right &&
                              workingCells->rect.bottom == paintCells->rect.bottom;
        p.opacity = paint->GetOpacity();
        p.strength = paint->GetPaperStrength();
        p.paperPixel = paint->PaperColourAsDrawn();
        p.paperShine = paint->GetPaperShine();
        p.paperMaterial = paint->GetPaperMaterial2();
        p.reliefMode = paint->GetReliefMode();
        p.grainStep = paint->GrainStep();
        p.grainDepth = paint->PaperFactor();
        // The grain is set up under the same rounded strength that ReliefStep uses as k. With
        // relief on, a layer with k not 0 therefore has a grain, and canvas.blankGrain stands in
        // when the layer has no texture.
        if (gLayerRound(p.strength * 255.0f) != 0 && relief) {
            CImage8* grainImage = paint->GetPaperTexture();
            p.grain = std::make_unique<CImNav8>(grainImage ? static_cast<CImageBase*>(grainImage) : &canvas.blankGrain,
                                                nullptr);
            p.grainMissing = !p.grain->pixels || p.grain->width <= 0 || p.grain->height <= 0;
        }
    }
    return kResultSuccess;
}

int32_t CRenderWalk::Run(int32_t fullFlag, int32_t layerIndex, CPaintCell* sample, int32_t upTo)
{
    canvasWidth = canvas.width;
    canvasHeight = canvas.height;
    full = fullFlag != 0;
    checker = layerIndex == kRenderAllChecker;
    // A missing row in any of the images ends the render with kResultNoMemory.
    if (!out.Row(0) || !reliefNav.Row(0) || !paperNav.Row(0) || !shineNav.Row(0) || !halfNav.Row(0))
        return kResultNoMemory;
    if (reliefNav.width < canvasWidth || paperNav.width < canvasWidth || shineNav.width < canvasWidth)
        return kResultNoMemory;
    CLayer* working = canvas.layers.workingLayer;
    if (!working || !working->GetCells()) return kResultNoMemory;
    // The mask is the canvas's size; one of another width is not read.
    maskNav = std::make_unique<CImNav8>(canvas.workingLayerActive ? canvas.workMask : nullptr, nullptr);
    if (maskNav->pixels && maskNav->width >= canvasWidth) mask = maskNav.get();

    // Only the part of the output that the canvas covers is rendered.
    width = std::min(canvasWidth, out.width);
    height = std::min(canvasHeight, out.height);
    if (width <= 0 || height <= 0) return kResultSuccess;
    firstRow = 0;
    lastRow = height - 1;
    // Three modes: full renders every row and column, an area renders its rectangle, and otherwise
    // the canvas's dirty rows and their extents are rendered.
    if (full) {
        reliefLeft = 0;
        reliefRight = width - 1;
    } else if (hasArea) {
        // The area as inclusive bounds, clipped to what is rendered.
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
        // The right and bottom edges become inclusive and are clipped: area.right 100 with width
        // 80 gives 79.
        area.right = std::min(area.right, width) - 1;
        area.bottom = std::min(area.bottom, height) - 1;
        if (area.left > area.right || area.top > area.bottom) return kResultSuccess;
        firstRow = area.top;
        lastRow = area.bottom;
        // Heights are prepared one column beyond the area on each side, clipped to the rendered
        // width.
        reliefLeft = std::max(area.left - 1, 0);
        reliefRight = std::min(area.right + 1, width - 1);
    } else {
        firstRow = std::max(canvas.dirtyTop, 0);
        lastRow = std::min(canvas.dirtyBottom, height - 1);
        reliefLeft = int32_t(std::max<int64_t>(int64_t(canvas.dirtyLeft) - 1, 0));
        reliefRight = int32_t(std::min<int64_t>(int64_t(canvas.dirtyRight) + 1, width - 1));
        // Row extent arrays shorter than the render leave lastRow at -1, so no row is output.
        if (canvas.rowMinX.count < height || canvas.rowMaxX.count < height) lastRow = -1;
    }
    relief = renderer.reliefOn != 0;
    // With relief on, part of the half-size image is set to opaque black, in half-size coordinates
    // with a margin of 3 before and 4 after: dirty left 10 gives 2 and right 20 gives 14.
    if (relief) {
        const gCRect bounds = hasArea && !full ? area
                                               : gCRect{canvas.dirtyLeft, canvas.dirtyTop, canvas.dirtyRight,
                                                        canvas.dirtyBottom};
        gCRect dark = full ? gCRect{0, 0, canvasWidth / 2 + 4, canvasHeight / 2 + 4}
                           : gCRect{bounds.left / 2 - 3, bounds.top / 2 - 3, bounds.right / 2 + 4, bounds.bottom / 2 + 4};
        dark.left = std::max(dark.left, 0);
        dark.top = std::max(dark.top, 0);
        dark.right = std::min(dark.right, halfNav.width);
        dark.bottom = std::min(dark.bottom, halfNav.height);
        for (int32_t y = dark.top; y < dark.bottom && dark.left < dark.right; ++y)
            std::fill(halfNav.Row(y) + dark.left, halfNav.Row(y) + dark.right, 0xFF000000u);
    }
    if (int32_t rc = Plan(layerIndex, upTo)) return rc;

    // Large renders are split into bands of rows on the render pool; a stroke's slice stays here.
    CRenderBandPool& pool = CRenderBandPool::Shared();
    const int32_t rows = lastRow - firstRow + 1;
    const int64_t pixels = int64_t(std::max(rows, 0)) * int64_t(std::max(reliefRight - reliefLeft + 1, 0));
    int32_t bands = 1;
    // Bands are used only without a sample, with more than one pool thread and at least
    // kBandMinPixels pixels. The count is rows / kBandMinRows, clamped to 1..4 x threads.
    if (!sample && pool.Threads() > 1 && pixels >= kBandMinPixels)
        bands = std::clamp(rows / kBandMinRows, 1, pool.Threads() * 4);
    // No more scratch slots than threads. Slot 0 uses the renderer's own images, so only the other
    // slots need vectors of three rows.
    const int32_t slots = std::min(bands, pool.Threads());
    if (int32_t(renderer.bandRows.size()) < slots) renderer.bandRows.resize(size_t(slots));
    for (int32_t slot = 0; slot < slots; ++slot) {
        CRenderBandRows& r = renderer.bandRows[size_t(slot)];
        if (slot > 0) {
            if (int32_t(r.relief.size()) < 3 * canvasWidth) r.relief.resize(size_t(3 * canvasWidth));
            if (int32_t(r.paper.size()) < 3 * canvasWidth) r.paper.resize(size_t(3 * canvasWidth));
            if (int32_t(r.shine.size()) < canvasWidth) r.shine.resize(size_t(canvasWidth));
        }
        const size_t groupPixels = size_t(groupCount) * size_t(width);
        if (r.groups.size() < groupPixels) r.groups.resize(groupPixels);
    }
    // The caller's thread works in the renderer's own scratch images, the workers in rows of their own.
    const auto makeBand = [&](int32_t slot) {
        CRenderBandRows& r = renderer.bandRows[size_t(slot)];
        Band::Scratch s;
        for (int32_t i = 0; i < 3; ++i) {
            s.relief[i] = slot == 0 ? reinterpret_cast<int32_t*>(reliefNav.Row(i)) : r.relief.data() + i * canvasWidth;
            s.paper[i] = slot == 0 ? reinterpret_cast<int32_t*>(paperNav.Row(i)) : r.paper.data() + i * canvasWidth;
        }
        s.shine = slot == 0 ? shineNav.Row(0) : r.shine.data();
        s.groups = r.groups.data();
        return Band(*this, renderer, s);
    };
    if (bands == 1) {
        Band band = makeBand(0);
        return band.Rows(firstRow, lastRow, sample);
    }
    std::vector<int32_t> results(size_t(bands), kResultSuccess);
    pool.Run(bands, [&](int32_t index, int32_t slot) {
        // Band edges come from 64-bit products so large renders do not overflow. With 10 rows and
        // 3 bands, the bands take rows 0..2, 3..5 and 6..9 after firstRow.
        const int32_t top = firstRow + int32_t(int64_t(rows) * index / bands);
        const int32_t bottom = firstRow + int32_t(int64_t(rows) * (index + 1) / bands) - 1;
        // Each band builds its own ring from two rows above its top, so the rows at a band's edge
        // are prepared again by the band below.
        Band band = makeBand(slot);
        results[size_t(index)] = band.Rows(top, bottom, nullptr);
    });
    // The first failing code in band order is returned.
    for (int32_t rc : results)
        if (rc) return rc;
    return kResultSuccess;
}

int32_t CRenderWalk::Band::Rows(int32_t top, int32_t bottom, CPaintCell* sample)
{
    int32_t* previous = nullptr;
    int32_t* current = nullptr;
    int32_t* next = nullptr;
    int32_t* paperPrevious = nullptr;
    int32_t* paperCurrent = nullptr;
    int32_t* paperNext = nullptr;
    const CImNav8* mask = w.mask;
    // Rows before top only fill the ring; outputRow stays false for them and nothing is written.
    for (int32_t y = std::max(top - 2, -1); y <= bottom; ++y) {
        maskRow = mask && y >= 0 && y < mask->height ? mask->Row(y) : nullptr;
        maskNextRow = mask && y + 1 < mask->height ? mask->Row(y + 1) : nullptr;
        outputRow = y >= top;
        target = nullptr;
        x0 = 0;
        x1 = -1;
        uint32_t* row = nullptr;
        if (outputRow) {
            if (w.full) {
                x0 = 0;
                x1 = w.width - 1;
            } else if (w.hasArea) {
                x0 = w.area.left;
                x1 = w.area.right;
            } else {
                // In dirty mode each row has its own extent, clipped to the rendered width.
                x0 = std::max(w.canvas.rowMinX.data[y], 0);
                x1 = std::min(w.canvas.rowMaxX.data[y], w.width - 1);
            }
            row = w.out.Row(y);
            if (x0 <= x1) {
                // The span and its shine are cleared before the layers are laid onto them.
                std::fill(row + x0, row + x1 + 1, 0u);
                std::fill(shine + x0, shine + x1 + 1, 0u);
            }
            target = row;
        }
        // The ring moves on one row; a row without a newer one stands in for it.
        if (current) previous = current, paperPrevious = paperCurrent;
        if (next) current = next, paperCurrent = paperNext;
        // On the last canvas row no new next is taken, so next still equals current and the row
        // serves as its own neighbour below.
        if (y < w.canvasHeight - 1 && w.relief) {
            next = scratch.relief[ringNext];
            paperNext = scratch.paper[ringNext];
            ringNext = ringNext == 2 ? 0 : ringNext + 1;
            if (w.reliefLeft <= w.reliefRight) {
                std::fill(next + w.reliefLeft, next + w.reliefRight + 1, 0);
                std::fill(paperNext + w.reliefLeft, paperNext + w.reliefRight + 1, 0);
            }
        }
        if (!previous) previous = current, paperPrevious = paperCurrent;
        reliefRows[0] = previous;
        reliefRows[1] = current;
        reliefRows[2] = next;
        paperRows[0] = paperPrevious;
        paperRows[1] = paperCurrent;
        paperRows[2] = paperNext;

        // passFactor starts at 1 on each row; pass-through footers multiply it.
        passFactor = 1.0f;
        if (int32_t rc = WalkLayers(y)) return rc;

        if (!outputRow || x0 > x1) continue;
        if (w.checker) Checkerboard(row, y);
        if (!w.relief) {
            // Without relief, a sample takes the first pixel of the span and the low byte of its
            // shine.
            if (sample) {
                sample->colour = row[x0];
                sample->colourValue = uint8_t(shine[x0] & 0xFF);
            }
        } else if (current && previous && next) {
            Light(row);
        }
    }
    return kResultSuccess;
}

const CRenderWalk::LayerPlan* CRenderWalk::Band::HeaderSetInWalk(int32_t index) const
{
    if (index < 0 || index >= int32_t(setInWalk.size()) || !setInWalk[size_t(index)]) return nullptr;
    const LayerPlan& header = w.plans[size_t(index)];
    return header.layer && IsHeader(header.layer) ? &header : nullptr;
}

int32_t CRenderWalk::Band::WalkLayers(int32_t y)
{
    std::fill(setInWalk.begin(), setInWalk.end(), uint8_t(0));
    // A group's footer has a lower index than its header, so the footer's step sets up the group
    // before its members and the header's step closes it.
    for (int32_t i = w.first; i <= w.last; ++i) {
        const LayerPlan& plan = w.plans[size_t(i)];
        if (!plan.layer || !plan.shown) continue;
        if (plan.kind == kLayerKindGroupEnd) {
            FooterStep(plan);
        } else if (plan.kind == kLayerKindGroupOpen || plan.kind == kLayerKindGroupClosed) {
            HeaderStep(plan, i, y);
        } else if (plan.kind == kLayerKindPaint) {
            if (int32_t rc = PaintLayerStep(plan, i, y)) return rc;
        }
        // In single mode, the groups that enclose the last entry are closed after it.
        if (w.single && i == w.last) CloseGroups(plan, y);
    }
    return kResultSuccess;
}

void CRenderWalk::Band::FooterStep(const LayerPlan& footer)
{
    const int32_t link = footer.layer->GetGroupStart();
    if (link < 0 || link >= int32_t(w.plans.size())) return;
    const LayerPlan& header = w.plans[size_t(link)];
    if (!header.layer || !IsHeader(header.layer)) return;
    setInWalk[size_t(link)] = 1;
    // A pass-through group saves the current factor and multiplies in its own opacity: 0.5 inside
    // an outer 0.5 gives members 0.25.
    if (header.layer->GetBlendMode() == kLayerBlendPassThrough) {
        passFactors[size_t(link)] = passFactor;
        passFactor = header.layer->GetOpacity() * passFactor;
        return;
    }
    // The current target is saved under the header's index, and the members draw into the group's
    // row.
    savedTarget[size_t(link)] = target;
    // A group row narrower than the canvas cannot take the members' pixels.
    target = GroupRow(header);
    // The group row is cleared over the span before members are laid into it.
    if (target && outputRow && x0 <= x1) std::fill(target + x0, target + x1 + 1, 0u);
}

void CRenderWalk::Band::HeaderStep(const LayerPlan& header, int32_t index, int32_t y)
{
    // A header whose footer this walk did not meet (the single layer rendered alone) has nothing of
    // this walk to close.
    if (!HeaderSetInWalk(index)) return;
    if (header.layer->GetBlendMode() == kLayerBlendPassThrough) {
        passFactor = passFactors[size_t(index)];
        return;
    }
    target = savedTarget[size_t(index)];
    if (!outputRow || x0 > x1 || !target || !GroupRow(header)) return;
    // In single mode, only the last entry's group is laid down here, by copying.
    if (w.single && index != w.last) return;
    CompositeGroupRow(header, index, y, target, w.single);
}

void CRenderWalk::Band::CompositeGroupRow(const LayerPlan& header, int32_t index, int32_t y, uint32_t* dst,
                                          bool copy)
{
    // g is the group's opacity in 256ths, times the pass factor: 0.5 gives 128. Each pixel's alpha
    // is scaled by g before the blend.
    const uint32_t g = uint32_t(gLayerRound(header.layer->GetOpacity() * 256.0f * passFactor));
    const uint32_t* groupRow = GroupRow(header);
    const uint32_t seed = gDissolveSeedAt(0, y, header.layer->GetWidth(), index);
    uint32_t p[kChunk];
    for (int32_t x = x0; x <= x1; x += kChunk) {
        const int32_t n = std::min(x1 + 1 - x, kChunk);
        for (int32_t j = 0; j < n; ++j) p[j] = gScaleAlphaBy(groupRow[x + j], g);
        LayPixels(header.blend, dst + x, p, n, copy, seed + uint32_t(x));
    }
}

// Follows the links from the entry outward, header by header.
void CRenderWalk::Band::CloseGroups(const LayerPlan& layer, int32_t y)
{
    int32_t link = layer.layer->GetGroupStart();
    // The walk takes at most w.last steps, which ends it even on a chain of links that loops.
    for (int32_t steps = 0; link >= 0 && steps < w.last; ++steps) {
        if (link >= int32_t(w.plans.size())) return;
        const LayerPlan& header = w.plans[size_t(link)];
        if (!header.layer || !IsHeader(header.layer)) return;
        // Only groups whose footers this walk passed hold rows of this render.
        if (HeaderSetInWalk(link)) {
            if (header.layer->GetBlendMode() == kLayerBlendPassThrough) {
                passFactor = passFactors[size_t(link)];
            } else {
                uint32_t* saved = savedTarget[size_t(link)];
                if (saved) target = saved;
                if (saved && outputRow && x0 <= x1 && GroupRow(header)) CompositeGroupRow(header, link, y, saved, true);
            }
        }
        link = header.layer->GetGroupStart();
    }
}

int32_t CRenderWalk::Band::PaintLayerStep(const LayerPlan& layer, int32_t index, int32_t y)
{
    // o is the opacity in 256ths, k the paper strength in 255ths, and ko their product in 255ths.
    // Strength 0.2 at full opacity gives k = ko = 51 and o = 256.
    const int32_t o = gLayerRound(layer.opacity * 256.0f * passFactor);
    const int32_t k = gLayerRound(layer.strength * 255.0f);
    const int32_t ko = gLayerRound(layer.strength * 255.0f * layer.opacity * passFactor);
    // The working layer mixes in under the stencil mask only for the current layer, and only cell for
    // cell when both maps have the same grid.
    const bool mix = w.mask && index == w.currentLayer && layer.sameGridAsWorking;
    // The heights of row y + 1 are prepared while row y is walked, so the ring has the row below
    // in place. The last canvas row has no row below to prepare.
    if (w.relief && y < w.canvasHeight - 1) {
        if (int32_t rc = ReliefStep(layer, y, k, ko, o, mix)) return rc;
    }
    if (outputRow && x0 <= x1) ColourStep(layer, index, y, k, o, mix);
    return kResultSuccess;
}

int32_t CRenderWalk::Band::ReliefStep(const LayerPlan& layer, int32_t y, int32_t k, int32_t ko, int32_t o, bool mix)
{
    const int32_t reliefLeft = w.reliefLeft;
    const int32_t reliefRight = w.reliefRight;
    if (reliefLeft > reliefRight) return kResultSuccess;
    int32_t* heights = reliefRows[2];
    int32_t* paper = paperRows[2];
    const int32_t row = y + 1;
    if (k != 0) {
        if (!layer.grain || layer.grainMissing) return kResultNoMemory;
        const CImNav8& grain = *layer.grain;
        const int64_t step = layer.grainStep;
        const int64_t d = layer.grainDepth;
        const int64_t spanX = int64_t(grain.width) * 65536;
        const int64_t spanY = int64_t(grain.height) * 65536;
        // The grain position is in 16.16 fixed point, wrapped to the texture's height. r0 is the
        // texel row, and fy is the top 8 bits of the fraction.
        const int64_t v = (int64_t(row) * step) % spanY;
        const int32_t r0 = int32_t(v >> 16);
        const int32_t r1 = r0 + 1 == grain.height ? 0 : r0 + 1;
        const int32_t fy = int32_t((v & 0xFFFF) >> 8);
        const uint8_t* top = grain.Row(r0);
        const uint8_t* bottom = grain.Row(r1);
        const int64_t stepX = step % spanX; // a step wider than the texture wraps as often as it must
        int64_t u = (int64_t(reliefLeft) * step) % spanX;
        const int32_t lastColumn = grain.width - 1;
        const int64_t off = d >= 0 ? 0 : 255; // a negative depth reads the texture inverted
        int32_t g[kChunk];
        // When the step, the start column and the row fraction are whole texels, the texel values
        // are read directly.
        if ((stepX & 0xFFFF) == 0 && (u & 0xFFFF) == 0 && fy == 0) {
            // Whole texels per pixel (the default grain scale): no interpolation.
            const int32_t texels = int32_t(stepX >> 16);
            int32_t c = int32_t(u >> 16);
            for (int32_t x = reliefLeft; x <= reliefRight; x += kChunk) {
                const int32_t n = std::min(reliefRight + 1 - x, kChunk);
                for (int32_t j = 0; j < n; ++j) {
                    g[j] = top[c];
                    c += texels;
                    // One subtraction is enough, because texels is less than the width after the
                    // step % spanX reduction.
                    if (c > lastColumn) c -= grain.width;
                }
                gRenderLayPaper(g, paper + x, n, off, d, ko);
            }
        } else {
            for (int32_t x = reliefLeft; x <= reliefRight; x += kChunk) {
                const int32_t n = std::min(reliefRight + 1 - x, kChunk);
                for (int32_t j = 0; j < n; ++j) {
                    // Bilinear sampling: each of the two rows is lerped along x by fx, then the
                    // two results are lerped by fy, all with 8-bit fractions.
                    const int32_t c0 = int32_t(u >> 16);
                    const int32_t c1 = c0 == lastColumn ? 0 : c0 + 1;
                    const int32_t fx = int32_t((u & 0xFFFF) >> 8);
                    const int32_t g0 = LerpDown(top[c0], top[c1], fx);
                    const int32_t g1 = LerpDown(bottom[c0], bottom[c1], fx);
                    g[j] = LerpDown(g0, g1, fy);
                    u += stepX;
                    if (u >= spanX) u -= spanX;
                }
                gRenderLayPaper(g, paper + x, n, off, d, ko);
            }
        }
    }

    // Heights below the layer are scaled by keep / 256 before the layer's heights combine with
    // them: k 51 and o 256 give keep 205.
    const int32_t keep = 256 - ((k * o) >> 8);
    const uint8_t* m = mix ? maskNextRow : nullptr;
    // The working cells mix in only where the whole row span lies inside the working map.
    const bool work = m && row < w.workingTiles.height && reliefRight < w.workingTiles.width;
    if (!work) m = nullptr;
    const int32_t op = layer.reliefMode;
    auto combine = [&]<int32_t Op>(int32_t x, int32_t n, const CPaintCell* cells, const CPaintCell* wcells) {
        // Spans with no layer cells or no working cells go to gRenderReliefCells, which also takes
        // null cells.
        if (!cells || !wcells) {
            gRenderReliefCells(Op, cells, heights + x, n, k, o, keep);
            return;
        }
        for (int32_t j = 0; j < n; ++j) {
            int32_t a = int32_t(cells[j].colour >> 24);
            int32_t t = cells[j].thickness;
            if (wcells && Mixes(m[x + j])) {
                const int32_t mv = m[x + j];
                // Alpha and thickness move toward the working cell's values by mv / 256: a 0,
                // working alpha 255 and mv 128 give 128.
                a = a + (((int32_t(wcells[j].colour >> 24) + 1 - a) * mv) >> 8);
                t = t + (((int32_t(wcells[j].thickness) + 1 - t) * mv) >> 8);
            }
            // e = (k + (256 - k) x a / 256) x o / 256. With k 0, a 255 and o 256, e is 255.
            const int64_t e = (int64_t(k + (((256 - k) * a) >> 8)) * o) >> 8;
            heights[x + j] = CombineHeight<Op>((int64_t(keep) * heights[x + j]) >> 8, int64_t(t) * e, e);
        }
    };
    ForEachCellRun(*layer.cells, row, reliefLeft, reliefRight, [&](int32_t x, int32_t n, const CPaintCell* cells) {
        const CPaintCell* wcells = work ? CellsAt(w.workingTiles, x, row) : nullptr;
        // Each mode gets its own instantiation of the loop. Any mode other than lerp or add
        // combines as max.
        if (op == kChannelOpLerp) combine.template operator()<kChannelOpLerp>(x, n, cells, wcells);
        else if (op == kChannelOpAdd) combine.template operator()<kChannelOpAdd>(x, n, cells, wcells);
        else combine.template operator()<kChannelOpMax>(x, n, cells, wcells);
    });
    return kResultSuccess;
}

void CRenderWalk::Band::ColourStep(const LayerPlan& layer, int32_t index, int32_t y, int32_t k, int32_t o, bool mix)
{
    const uint32_t paperPixel = layer.paperPixel;
    // The paper's shine goes in the high 16 bits and its material in the low 16, each scaled by k.
    const uint32_t paperPair = (uint32_t(gLayerRound(layer.paperShine * float(k))) << 16) |
                               uint32_t(gLayerRound(layer.paperMaterial * float(k)));
    const int32_t bareWeight = (k * o) >> 8;
    const uint32_t seed = gDissolveSeedAt(0, y, layer.layer->GetWidth(), index);
    const bool single = w.single;
    // In single mode only the last entry writes pixels; the layers before it only add to the
    // shine.
    const bool writes = target && (!single || index == w.last);
    const uint8_t* m = mix ? maskRow : nullptr;
    const bool work = m && y < w.workingTiles.height && x1 < w.workingTiles.width;

    uint32_t colours[kChunk];
    uint32_t pixels[kChunk];
    uint32_t pairs[kChunk];
    ForEachCellRun(*layer.cells, y, x0, x1, [&](int32_t x, int32_t n, const CPaintCell* cells) {
        const CPaintCell* wcells = work ? CellsAt(w.workingTiles, x, y) : nullptr;
        uint32_t* s = shine + x;
        // Without cells the run is bare paper. Shine is added only where the paper's alpha is not
        // 0, and a single-mode render fills the paper colour in directly instead of blending it.
        if (!cells) {
            // Bare paper.
            if (paperPixel >> 24) gRenderBareShine(s, n, paperPair, bareWeight);
            const uint32_t p = gScaleAlphaBy(paperPixel, uint32_t(o));
            if (!writes || (p >> 24) == 0) return;
            if (single) {
                std::fill(target + x, target + x + n, p);
                return;
            }
            std::fill(pixels, pixels + n, p);
        } else if (!wcells) {
            // Without working cells, colours, pixels and shine pairs are unpacked in one pass.
            gRenderCellColours(cells, n, colours, pixels, pairs);
        } else {
            for (int32_t j = 0; j < n; ++j) {
                uint32_t c;
                std::memcpy(&c, &cells[j].colour, sizeof(c));
                uint32_t pair = (uint32_t(cells[j].shine) << 16) | cells[j].colourValue;
                if (wcells && Mixes(m[x + j])) {
                    const int32_t mv = m[x + j];
                    uint32_t wc;
                    std::memcpy(&wc, &wcells[j].colour, sizeof(wc));
                    c = MixColour(c, wc, mv);
                    // The pair is lerped with mv + 1, so the weight runs 2..255.
                    pair = LerpPair(pair, (uint32_t(wcells[j].shine) << 16) | wcells[j].colourValue, mv + 1);
                }
                colours[j] = c;
                pixels[j] = c;
                pairs[j] = pair;
            }
        }
        if (cells) {
            // The cell colours are laid over the paper colour, and then the shine row is updated
            // from the colours and pairs.
            CompositeOntoSpan(pixels, n, paperPixel, &gGammaTable);
            gRenderColourShine(colours, pairs, pixels, s, n, paperPixel, paperPair, bareWeight, o);
        }
        if (writes) LayPixels(layer.blend, target + x, pixels, n, single, seed + uint32_t(x));
    });
}

void CRenderWalk::Band::Checkerboard(uint32_t* row, int32_t y) const
{
    // Squares are 8 pixels wide, set by bit 3 of x and y, each offset by half the canvas size.
    const int32_t cy = w.canvasHeight / 2 + y;
    const int32_t canvasWidth = w.canvasWidth;
    // Read once: the row's stores could otherwise alias the table.
    const uint32_t checker[2] = {gRenderCheckerColours[0], gRenderCheckerColours[1]};
    for (int32_t x = x0; x <= x1; ++x) {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        // Opaque pixels stay as they are, and transparent ones take the square. Partly transparent
        // ones are lerped from the square toward the pixel by their alpha and come out opaque:
        // square 0, pixel 255 and alpha 128 give 128.
        if (a == 255) continue;
        const uint32_t square = checker[(((canvasWidth / 2 + x) ^ cy) & 8) ? 1 : 0];
        if (a == 0) {
            row[x] = square;
            continue;
        }
        uint32_t mixed = 0xFF000000u;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const int32_t sq = int32_t((square >> shift) & 0xFF);
            const int32_t pc = int32_t((p >> shift) & 0xFF);
            mixed |= uint32_t((sq + (((pc + 1 - sq) * int32_t(a)) >> 8)) & 0xFF) << shift;
        }
        row[x] = mixed;
    }
}

void CRenderWalk::Band::Light(uint32_t* row)
{
    const int32_t lastColumn = w.canvasWidth - 1;
    int32_t gx[kChunk], gy[kChunk], s[kChunk];
    // Spans of kChunk pixels: gRenderLightInputs turns the ring rows and the shine into gradients
    // and shine values, and ShadeSpan lights the row's pixels in place.
    for (int32_t start = x0; start <= x1; start += kChunk) {
        const int32_t n = std::min(x1 + 1 - start, kChunk);
        gRenderLightInputs(reliefRows, paperRows, shine, start, n, lastColumn, gx, gy, s);
        renderer.ShadeSpan(row + start, gx, gy, s, n);
    }
}
