// The row walk of CTZ3Renderer::RenderCanvas: layers, groups, paper and relief heights, the
// checkerboard and the lighting, row by row.
#include "app/canvas/CTZ3RendererWalk.h"

#include <algorithm>
#include <cstring>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/gRenderCheckerColours.h"
#include "app/paint/CCanvasGuards.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"

uint32_t gRenderCheckerColours[2] = {kRenderCheckerDefaults[0], kRenderCheckerDefaults[1]};

namespace {

// Cells handled at once: at most one tile row, so a span of cells never crosses a tile.
constexpr int32_t kChunk = CPaintCellMap::kTileSize;

bool IsHeader(const CLayerBase* layer)
{
    const int32_t kind = layer->GetKind();
    return kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed;
}

// a + (((b - a) x t) >> 8), flooring.
inline int32_t LerpDown(int32_t a, int32_t b, int32_t t) { return a + (((b - a) * t) >> 8); }

// Each of the two values of a packed pair 0x00SS00MM moved towards the other pair's by lerp-down.
inline uint32_t LerpPair(uint32_t a, uint32_t b, int32_t t)
{
    const int32_t hi = LerpDown(int32_t(a >> 16), int32_t(b >> 16), t);
    const int32_t lo = LerpDown(int32_t(a & 0xFFFF), int32_t(b & 0xFFFF), t);
    return (uint32_t(hi) << 16) | uint32_t(lo);
}

// The stencil mix of a layer cell's colour with the working cell's by mask value m (1..254).
inline uint32_t MixColour(uint32_t k, uint32_t w, int32_t m)
{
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

inline bool Mixes(int32_t m) { return m >= 1 && m <= 254; }

// Heights are kept in 32 bits; the products are taken in 64 so that thick layers added on each
// other cannot overflow before the store.
template <int32_t Op> inline int32_t CombineHeight(int64_t base, int64_t b, int64_t e)
{
    if constexpr (Op == kChannelOpLerp) return int32_t(uint32_t(base + (((b + 1 - base) * e) >> 8)));
    else if constexpr (Op == kChannelOpAdd) return int32_t(uint32_t(base + b));
    else return int32_t(uint32_t(base > b ? base : b));
}

// Walks columns xStart..xEnd of one row of a cell map in runs inside one tile:
// run(x, n, cells or null where no tile exists or the map ends).
template <class Run> void ForEachCellRun(CPaintCellMap* map, int32_t y, int32_t xStart, int32_t xEnd, Run&& run)
{
    const gCRect rowRect{xStart, y, xEnd + 1, y + 1};
    CPaintCellNav nav(map, &rowRect);
    int32_t x = xStart;
    if (nav.width > 0 && nav.height > 0 && nav.rect.left == xStart) {
        nav.SeekRow(0);
        const int32_t end = xStart + nav.width;
        while (x < end) {
            int32_t n = 0;
            const CPaintCell* cells = nav.NextSpan(std::min(end - x, kChunk), &n);
            if (n <= 0) break;
            if (cells && (y & CPaintCellMap::kTileMask) != CPaintCellMap::kTileMask) {
                // Rows are walked in order: ask for this tile's next row while this one is worked.
                const char* next = reinterpret_cast<const char*>(cells + CPaintCellMap::kTileSize);
                for (int32_t b = 0; b < n * int32_t(sizeof(CPaintCell)); b += 64) __builtin_prefetch(next + b);
            }
            run(x, n, cells);
            x += n;
        }
    }
    while (x <= xEnd) {
        const int32_t n = std::min(xEnd + 1 - x, kChunk);
        run(x, n, static_cast<const CPaintCell*>(nullptr));
        x += n;
    }
}

// Lays n pixels onto dst: blended with the selected blend function (dissolve seeded with seed for
// the first), or copied where their alpha is not 0 (single mode).
void LayPixels(uint32_t* dst, const uint32_t* pixels, int32_t n, bool copy, uint32_t seed)
{
    if (copy) {
        for (int32_t j = 0; j < n; ++j)
            if (pixels[j] >> 24) dst[j] = pixels[j];
        return;
    }
    gDissolveSeed = seed;
    gBlendSpan(dst, pixels, n, &gGammaTable);
}

// The working layer's cells of the same run, or null where it has none.
const CPaintCell* WorkingRun(CPaintCellNav* nav, int32_t n)
{
    if (!nav) return nullptr;
    int32_t got = 0;
    const CPaintCell* cells = nav->NextSpan(n, &got);
    return got == n ? cells : nullptr;
}

} // namespace

CRenderWalk::CRenderWalk(CTZ3Renderer& r, CCanvas& c, CImage* output)
    : renderer(r), canvas(c), out(output, nullptr), reliefNav(&r.ReliefHeights, nullptr),
      paperNav(&r.PaperHeights, nullptr), shineNav(&r.ShineRow, nullptr), halfNav(c.halfImage, nullptr)
{
}

CLayerBase* CRenderWalk::HeaderSetInWalk(int32_t index) const
{
    if (index < 0 || index >= int32_t(setInWalk.size()) || !setInWalk[size_t(index)]) return nullptr;
    CLayerBase* header = canvas.layers.GetLayer(index);
    return header && IsHeader(header) ? header : nullptr;
}

int32_t CRenderWalk::Run(int32_t full, int32_t layerIndex, CPaintCell* sample, int32_t upTo)
{
    canvasWidth = canvas.width;
    canvasHeight = canvas.height;
    if (!out.Row(0) || !reliefNav.Row(0) || !paperNav.Row(0) || !shineNav.Row(0) || !halfNav.Row(0))
        return kResultNoMemory;
    if (reliefNav.width < canvasWidth || paperNav.width < canvasWidth || shineNav.width < canvasWidth)
        return kResultNoMemory;
    CLayer* working = canvas.layers.workingLayer;
    if (!working || !working->GetCells()) return kResultNoMemory;
    workingCells = working->GetCells();
    // The mask is the canvas's size; one of another width is not read.
    CImNav8 maskNav(canvas.workingLayerActive ? canvas.workMask : nullptr, nullptr);
    if (maskNav.pixels && maskNav.width >= canvasWidth) mask = &maskNav;

    const int32_t count = canvas.layers.GetCount();
    single = layerIndex >= 0 && layerIndex < count;
    if (single) {
        last = layerIndex;
        first = upTo ? 0 : last;
    } else {
        first = 0;
        last = count - 1;
    }
    setInWalk.assign(size_t(count > 0 ? count : 0), 0);

    // Only the part of the output that the canvas covers is rendered.
    width = std::min(canvasWidth, out.width);
    height = std::min(canvasHeight, out.height);
    if (width <= 0 || height <= 0) return kResultSuccess;
    int32_t firstRow = 0;
    int32_t lastRow = height - 1;
    if (full) {
        reliefLeft = 0;
        reliefRight = width - 1;
    } else {
        firstRow = std::max(canvas.dirtyTop, 0);
        lastRow = std::min(canvas.dirtyBottom, height - 1);
        reliefLeft = int32_t(std::max<int64_t>(int64_t(canvas.dirtyLeft) - 1, 0));
        reliefRight = int32_t(std::min<int64_t>(int64_t(canvas.dirtyRight) + 1, width - 1));
        if (canvas.rowMinX.count < height || canvas.rowMaxX.count < height) lastRow = -1;
    }
    relief = renderer.reliefOn != 0;
    if (relief) {
        gCRect dark = full ? gCRect{0, 0, canvasWidth / 2 + 4, canvasHeight / 2 + 4}
                           : gCRect{canvas.dirtyLeft / 2 - 3, canvas.dirtyTop / 2 - 3, canvas.dirtyRight / 2 + 4,
                                    canvas.dirtyBottom / 2 + 4};
        dark.left = std::max(dark.left, 0);
        dark.top = std::max(dark.top, 0);
        dark.right = std::min(dark.right, halfNav.width);
        dark.bottom = std::min(dark.bottom, halfNav.height);
        for (int32_t y = dark.top; y < dark.bottom && dark.left < dark.right; ++y)
            std::fill(halfNav.Row(y) + dark.left, halfNav.Row(y) + dark.right, 0xFF000000u);
    }
    shine = shineNav.Row(0);

    int32_t* previous = nullptr;
    int32_t* current = nullptr;
    int32_t* next = nullptr;
    int32_t* paperPrevious = nullptr;
    int32_t* paperCurrent = nullptr;
    int32_t* paperNext = nullptr;
    for (int32_t y = std::max(firstRow - 2, -1); y <= lastRow; ++y) {
        maskRow = mask && y >= 0 && y < mask->height ? mask->Row(y) : nullptr;
        maskNextRow = mask && y + 1 < mask->height ? mask->Row(y + 1) : nullptr;
        outputRow = y >= firstRow;
        target = nullptr;
        x0 = 0;
        x1 = -1;
        uint32_t* row = nullptr;
        if (outputRow) {
            x0 = full ? 0 : std::max(canvas.rowMinX.data[y], 0);
            x1 = full ? width - 1 : std::min(canvas.rowMaxX.data[y], width - 1);
            row = out.Row(y);
            if (x0 <= x1) {
                std::fill(row + x0, row + x1 + 1, 0u);
                std::fill(shine + x0, shine + x1 + 1, 0u);
            }
            target = row;
        }
        // The ring moves on one row; a row without a newer one stands in for it.
        if (current) previous = current, paperPrevious = paperCurrent;
        if (next) current = next, paperCurrent = paperNext;
        if (y < canvasHeight - 1 && relief) {
            next = reinterpret_cast<int32_t*>(reliefNav.Row(ringNext));
            paperNext = reinterpret_cast<int32_t*>(paperNav.Row(ringNext));
            ringNext = ringNext == 2 ? 0 : ringNext + 1;
            if (reliefLeft <= reliefRight) {
                std::fill(next + reliefLeft, next + reliefRight + 1, 0);
                std::fill(paperNext + reliefLeft, paperNext + reliefRight + 1, 0);
            }
        }
        if (!previous) previous = current, paperPrevious = paperCurrent;
        reliefRows[0] = previous;
        reliefRows[1] = current;
        reliefRows[2] = next;
        paperRows[0] = paperPrevious;
        paperRows[1] = paperCurrent;
        paperRows[2] = paperNext;

        passFactor = 1.0f;
        if (int32_t rc = WalkLayers(y)) return rc;

        if (!outputRow || x0 > x1) continue;
        if (layerIndex == kRenderAllChecker) Checkerboard(row, y);
        if (!relief) {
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

int32_t CRenderWalk::WalkLayers(int32_t y)
{
    std::fill(setInWalk.begin(), setInWalk.end(), uint8_t(0));
    for (int32_t i = first; i <= last; ++i) {
        CLayerBase* layer = canvas.layers.GetLayer(i);
        if (!layer) continue;
        if (!single) {
            LayerGroupState state;
            layer->GetGroupState(&state);
            if (!state.effectiveVisible || state.effectiveOpacity == 0.0f) continue;
        }
        SelectBlendMode(layer->GetBlendMode(), kBlendKindTransparent);
        const int32_t kind = layer->GetKind();
        if (kind == kLayerKindGroupEnd) {
            FooterStep(layer);
        } else if (kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed) {
            HeaderStep(layer, i, y);
        } else if (kind == kLayerKindPaint) {
            if (int32_t rc = PaintLayerStep(static_cast<CLayer*>(layer), i, y)) return rc;
        }
        if (single && i == last) CloseGroups(layer, y);
    }
    return kResultSuccess;
}

void CRenderWalk::FooterStep(CLayerBase* footer)
{
    const int32_t link = footer->GetGroupStart();
    CLayerBase* header = canvas.layers.GetLayer(link);
    if (!header || !IsHeader(header)) return;
    setInWalk[size_t(link)] = 1;
    if (header->GetBlendMode() == kLayerBlendPassThrough) {
        header->SetPassFactor(passFactor);
        passFactor = header->GetOpacity() * passFactor;
        return;
    }
    header->SetSavedTarget(target);
    // A group row narrower than the canvas cannot take the members' pixels.
    target = header->GetWidth() >= width ? header->GetGroupRow() : nullptr;
    if (target && outputRow && x0 <= x1) std::fill(target + x0, target + x1 + 1, 0u);
}

void CRenderWalk::HeaderStep(CLayerBase* header, int32_t index, int32_t y)
{
    // A header whose footer this walk did not meet (the single layer rendered alone) has nothing of
    // this walk to close: what its fields hold belongs to an earlier render.
    if (!HeaderSetInWalk(index)) return;
    if (header->GetBlendMode() == kLayerBlendPassThrough) {
        passFactor = header->GetPassFactor();
        return;
    }
    target = header->GetSavedTarget();
    if (!outputRow || x0 > x1 || !target || !header->GetGroupRow() || header->GetWidth() < width) return;
    if (single && index != last) return;
    CompositeGroupRow(header, index, y, target, single);
}

void CRenderWalk::CompositeGroupRow(CLayerBase* header, int32_t index, int32_t y, uint32_t* dst, bool copy)
{
    const uint32_t g = uint32_t(gLayerRound(header->GetOpacity() * 256.0f * passFactor));
    const uint32_t* groupRow = header->GetGroupRow();
    const uint32_t seed = gDissolveSeedAt(0, y, header->GetWidth(), index);
    uint32_t p[kChunk];
    for (int32_t x = x0; x <= x1; x += kChunk) {
        const int32_t n = std::min(x1 + 1 - x, kChunk);
        for (int32_t j = 0; j < n; ++j) p[j] = gScaleAlphaBy(groupRow[x + j], g);
        LayPixels(dst + x, p, n, copy, seed + uint32_t(x));
    }
}

void CRenderWalk::CloseGroups(CLayerBase* layer, int32_t y)
{
    int32_t link = layer->GetGroupStart();
    for (int32_t steps = 0; link >= 0 && steps < last; ++steps) {
        CLayerBase* header = canvas.layers.GetLayer(link);
        if (!header || !IsHeader(header)) return;
        // Only groups whose footers this walk passed hold rows of this render.
        if (HeaderSetInWalk(link)) {
            if (header->GetBlendMode() == kLayerBlendPassThrough) {
                passFactor = header->GetPassFactor();
            } else {
                uint32_t* saved = header->GetSavedTarget();
                if (saved) target = saved;
                if (saved && outputRow && x0 <= x1 && header->GetGroupRow() && header->GetWidth() >= width)
                    CompositeGroupRow(header, link, y, saved, true);
            }
        }
        link = header->GetGroupStart();
    }
}

int32_t CRenderWalk::PaintLayerStep(CLayer* layer, int32_t index, int32_t y)
{
    const float opacity = layer->GetOpacity();
    const float strength = layer->GetPaperStrength();
    const int32_t o = gLayerRound(opacity * 256.0f * passFactor);
    const int32_t k = gLayerRound(strength * 255.0f);
    const int32_t ko = gLayerRound(strength * 255.0f * opacity * passFactor);
    // The working layer mixes in under the stencil mask only for the current layer, and only cell for
    // cell when both maps have the same grid.
    const bool mix = mask && index == canvas.GetCurrentLayerIndex() &&
                     workingCells->rect.right == layer->GetCells()->rect.right &&
                     workingCells->rect.bottom == layer->GetCells()->rect.bottom;
    if (relief && y < canvasHeight - 1) {
        if (int32_t rc = ReliefStep(layer, y, k, ko, o, mix)) return rc;
    }
    if (outputRow && x0 <= x1) ColourStep(layer, index, y, k, o, mix);
    return kResultSuccess;
}

int32_t CRenderWalk::ReliefStep(CLayer* layer, int32_t y, int32_t k, int32_t ko, int32_t o, bool mix)
{
    if (reliefLeft > reliefRight) return kResultSuccess;
    int32_t* heights = reliefRows[2];
    int32_t* paper = paperRows[2];
    const int32_t row = y + 1;
    if (k != 0) {
        CImage8* grainImage = layer->GetPaperTexture();
        CImNav8 grain(grainImage ? static_cast<CImageBase*>(grainImage) : &canvas.blankGrain, nullptr);
        if (!grain.pixels || grain.width <= 0 || grain.height <= 0) return kResultNoMemory;
        const int64_t step = layer->GrainStep();
        const int64_t d = layer->PaperFactor();
        const int64_t spanX = int64_t(grain.width) * 65536;
        const int64_t spanY = int64_t(grain.height) * 65536;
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
        const auto lay = [&](int32_t x, int64_t g) {
            const int64_t h = (g - off) * d;
            paper[x] = int32_t(uint32_t(paper[x] + (((h + 1 - paper[x]) * ko) >> 8)));
        };
        if ((stepX & 0xFFFF) == 0 && (u & 0xFFFF) == 0 && fy == 0) {
            // Whole texels per pixel (the default grain scale): no interpolation.
            const int32_t texels = int32_t(stepX >> 16);
            int32_t c = int32_t(u >> 16);
            for (int32_t x = reliefLeft; x <= reliefRight; ++x) {
                lay(x, top[c]);
                c += texels;
                if (c > lastColumn) c -= grain.width;
            }
        } else {
            for (int32_t x = reliefLeft; x <= reliefRight; ++x) {
                const int32_t c0 = int32_t(u >> 16);
                const int32_t c1 = c0 == lastColumn ? 0 : c0 + 1;
                const int32_t fx = int32_t((u & 0xFFFF) >> 8);
                const int32_t g0 = LerpDown(top[c0], top[c1], fx);
                const int32_t g1 = LerpDown(bottom[c0], bottom[c1], fx);
                lay(x, LerpDown(g0, g1, fy));
                u += stepX;
                if (u >= spanX) u -= spanX;
            }
        }
    }

    const int32_t keep = 256 - ((k * o) >> 8);
    const uint8_t* m = mix ? maskNextRow : nullptr;
    const gCRect rowRect{reliefLeft, row, reliefRight + 1, row + 1};
    CPaintCellNav workNav(workingCells, &rowRect);
    CPaintCellNav* work = m && workNav.width == reliefRight + 1 - reliefLeft && workNav.height == 1 ? &workNav : nullptr;
    if (work) work->SeekRow(0);
    else m = nullptr;
    const int32_t op = layer->GetReliefMode();
    auto combine = [&]<int32_t Op>(int32_t x, int32_t n, const CPaintCell* cells, const CPaintCell* wcells) {
        if (!cells) {
            const int64_t e = (int64_t(k) * o) >> 8;
            for (int32_t j = 0; j < n; ++j)
                heights[x + j] = CombineHeight<Op>((int64_t(keep) * heights[x + j]) >> 8, 0, e);
            return;
        }
        for (int32_t j = 0; j < n; ++j) {
            int32_t a = int32_t(cells[j].colour >> 24);
            int32_t t = cells[j].thickness;
            if (wcells && Mixes(m[x + j])) {
                const int32_t mv = m[x + j];
                a = a + (((int32_t(wcells[j].colour >> 24) + 1 - a) * mv) >> 8);
                t = t + (((int32_t(wcells[j].thickness) + 1 - t) * mv) >> 8);
            }
            const int64_t e = (int64_t(k + (((256 - k) * a) >> 8)) * o) >> 8;
            heights[x + j] = CombineHeight<Op>((int64_t(keep) * heights[x + j]) >> 8, int64_t(t) * e, e);
        }
    };
    ForEachCellRun(layer->GetCells(), row, reliefLeft, reliefRight, [&](int32_t x, int32_t n, const CPaintCell* cells) {
        const CPaintCell* wcells = work ? WorkingRun(work, n) : nullptr;
        if (op == kChannelOpLerp) combine.template operator()<kChannelOpLerp>(x, n, cells, wcells);
        else if (op == kChannelOpAdd) combine.template operator()<kChannelOpAdd>(x, n, cells, wcells);
        else combine.template operator()<kChannelOpMax>(x, n, cells, wcells);
    });
    return kResultSuccess;
}

void CRenderWalk::ColourStep(CLayer* layer, int32_t index, int32_t y, int32_t k, int32_t o, bool mix)
{
    const uint32_t paperPixel = layer->PaperColourAsDrawn();
    const uint32_t paperPair = (uint32_t(gLayerRound(layer->GetPaperShine() * float(k))) << 16) |
                               uint32_t(gLayerRound(layer->GetPaperMaterial2() * float(k)));
    const int32_t bareWeight = (k * o) >> 8;
    const uint32_t seed = gDissolveSeedAt(0, y, layer->GetWidth(), index);
    const bool writes = target && (!single || index == last);
    const uint8_t* m = mix ? maskRow : nullptr;
    const gCRect rowRect{x0, y, x1 + 1, y + 1};
    CPaintCellNav workNav(workingCells, &rowRect);
    CPaintCellNav* work = m && workNav.width == x1 + 1 - x0 && workNav.height == 1 ? &workNav : nullptr;
    if (work) work->SeekRow(0);

    uint32_t colours[kChunk];
    uint32_t pixels[kChunk];
    uint32_t pairs[kChunk];
    ForEachCellRun(layer->GetCells(), y, x0, x1, [&](int32_t x, int32_t n, const CPaintCell* cells) {
        const CPaintCell* wcells = work ? WorkingRun(work, n) : nullptr;
        uint32_t* s = shine + x;
        if (!cells) {
            // Bare paper.
            if (paperPixel >> 24)
                for (int32_t j = 0; j < n; ++j) s[j] = LerpPair(s[j], paperPair, bareWeight);
            const uint32_t p = gScaleAlphaBy(paperPixel, uint32_t(o));
            if (!writes || (p >> 24) == 0) return;
            if (single) {
                std::fill(target + x, target + x + n, p);
                return;
            }
            std::fill(pixels, pixels + n, p);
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
                    pair = LerpPair(pair, (uint32_t(wcells[j].shine) << 16) | wcells[j].colourValue, mv + 1);
                }
                colours[j] = c;
                pixels[j] = c;
                pairs[j] = pair;
            }
            CompositeOntoSpan(pixels, n, paperPixel, &gGammaTable);
            for (int32_t j = 0; j < n; ++j) {
                const int32_t ak = int32_t(colours[j] >> 24);
                if (ak == 0) {
                    // A cell without paint shows the paper exactly as a missing tile does: a tile
                    // made for a stroke (or read from a file) must not change the paper around it.
                    if (paperPixel >> 24) s[j] = LerpPair(s[j], paperPair, bareWeight);
                } else {
                    const int64_t ap = int64_t(pixels[j] >> 24);
                    const uint32_t v = LerpPair(paperPair, pairs[j], (ak * 257 + ak / 2) >> 8);
                    const int32_t wL = int32_t(((ap * 257 + ap / 2) * o) >> 16);
                    s[j] = wL == 256 ? v : LerpPair(s[j], v, wL); // a full weight takes v whole
                }
                pixels[j] = gScaleAlphaBy(pixels[j], uint32_t(o));
            }
        }
        if (writes) LayPixels(target + x, pixels, n, single, seed + uint32_t(x));
    });
}

void CRenderWalk::Checkerboard(uint32_t* row, int32_t y) const
{
    const int32_t cy = canvasHeight / 2 + y;
    // Read once: the row's stores could otherwise alias the table.
    const uint32_t checker[2] = {gRenderCheckerColours[0], gRenderCheckerColours[1]};
    for (int32_t x = x0; x <= x1; ++x) {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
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

void CRenderWalk::Light(uint32_t* row)
{
    const int32_t* rp = reliefRows[0];
    const int32_t* rc = reliefRows[1];
    const int32_t* rn = reliefRows[2];
    const int32_t* qp = paperRows[0];
    const int32_t* qc = paperRows[1];
    const int32_t* qn = paperRows[2];
    const int32_t lastColumn = canvasWidth - 1;
    int32_t gx[kChunk], gy[kChunk], s[kChunk];
    for (int32_t start = x0; start <= x1; start += kChunk) {
        const int32_t n = std::min(x1 + 1 - start, kChunk);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t x = start + j;
            const int32_t xl = x > 0 ? x - 1 : x;
            const int32_t xr = x < lastColumn ? x + 1 : x;
            // Differences wrap in 32 bits.
            gx[j] = int32_t(uint32_t(rc[xl]) - uint32_t(rc[xr]) + (uint32_t(qc[xl]) - uint32_t(qc[xr])));
            gy[j] = int32_t(uint32_t(rp[x]) - uint32_t(rn[x]) + (uint32_t(qp[x]) - uint32_t(qn[x])));
            s[j] = int32_t(shine[x] >> 16) & 0xFF;
        }
        renderer.ShadeSpan(row + start, gx, gy, s, n);
    }
}
