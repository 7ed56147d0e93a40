/*
 * Merges a run of adjacent layer-list entries into one paint layer in three stages that share this
 * object's fields. Prepare clamps the run, walks the enclosing groups to find the scope of entries
 * the run is composited against, measures each paper grain, decides whether the bottom paper stays
 * a paper, picks the result's blend mode and allocates the row buffers and the scratch tiles. Run
 * then builds each row: CompositeRowOf fills the colour and material rows, MakeRowTiles creates
 * the tiles that row needs, and the cells are written into the scratch map. Commit swaps that map
 * into the target and copies over the paper, name and mode.
 */
#include "app/paint/CLayerMerge.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

namespace {

// True only for an open or a closed group start; null gives false.
bool IsGroupStart(const CLayerBase* e)
{
    return e && (e->GetKind() == kLayerKindGroupOpen || e->GetKind() == kLayerKindGroupClosed);
}

// The kind is checked first, and the dynamic_cast still yields null for any object that is not a
// CLayer.
CLayer* PaintLayerOf(CLayerBase* e)
{
    if (!e || e->GetKind() != kLayerKindPaint) return nullptr;
    return dynamic_cast<CLayer*>(e);
}

// a moved toward b by w / 256, rounded down.
inline int32_t MoveToward(int32_t a, int32_t b, int32_t w)
{
    // Example: a=100, b=200, w=128 gives 100 + (12800 >> 8) = 150; a=200, b=100, w=1 gives 200 +
    // (-100 >> 8) = 199.
    return a + (((b - a) * w) >> 8);
}

// A private copy of an 8-bit image, or null when memory runs out.
CImage8* CopyGrain(CImage8* source)
{
    CImNav8 from(source, nullptr);
    // An unreadable or empty source also gives null, so the caller treats it the same as running
    // out of memory.
    if (!from.pixels || from.width <= 0 || from.height <= 0) return nullptr;
    CImage8* copy = new CImage8(from.width, from.height);
    if (!copy) return nullptr;
    CImNav8 to(copy, nullptr);
    if (!copy->pixels || !to.pixels) {
        delete copy;
        return nullptr;
    }
    // Copies width bytes per row through each image's own row access rather than as a single
    // block.
    for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), size_t(from.width));
    return copy;
}

} // namespace

CLayerMerge::~CLayerMerge()
{
    // The copy is owned here only until Commit hands it to the target and sets this pointer to
    // null.
    delete grainCopy;
}

int32_t CLayerMerge::Prepare(CLayer* mergeTarget, const CLayerList& layers, int32_t runFirst, int32_t runLast)
{
    // Every call starts unready, so any early return leaves Run and Commit doing nothing; a grain
    // copy from an earlier Prepare is released.
    ready = false;
    merged = false;
    delete grainCopy;
    grainCopy = nullptr;
    const int32_t count = layers.Count();
    // No target, or fewer than two entries: success, but IsReady stays false.
    if (!mergeTarget || count < 2) return kResultSuccess;
    if (runFirst > runLast) std::swap(runFirst, runLast);
    // Example with count 5: first -2 and last 9 clamp to 0 and 4.
    runFirst = runFirst < 0 ? 0 : (runFirst > count - 1 ? count - 1 : runFirst);
    runLast = runLast < 0 ? 0 : (runLast > count - 1 ? count - 1 : runLast);
    // A run of one entry has nothing to merge.
    if (runFirst == runLast) return kResultSuccess;

    (void)mergeTarget->SendToBackdrop(kMsgCommitStencilWork, nullptr, 0);

    // The scope: the run composites against the entries below it up to the nearest enclosing
    // pass-through group (or the bottom of the stack).
    CLayerBase* top = layers[runLast];
    if (!top) return kResultGenericFailure;
    // Enclosing group starts lie above their members; a start at or below runLast means the run is
    // not wholly inside that group, so it is refused.
    int32_t g = top->GetGroupStart();
    if (g != -1 && g <= runLast) return kResultGenericFailure;
    // The step bound stops a looping chain of group starts; an index out of range or an entry that
    // is not a group start is also refused.
    for (int32_t steps = 0; g != -1; ++steps) {
        if (steps > count || g < 0 || g >= count) return kResultGenericFailure;
        CLayerBase* start = layers[g];
        if (!IsGroupStart(start)) return kResultGenericFailure;
        // The walk goes on through groups of every other mode and stops at the first pass-through
        // one.
        if (start->GetBlendMode() == kLayerBlendPassThrough) break;
        g = start->GetGroupStart();
        if (g != -1 && g <= runLast) return kResultGenericFailure;
    }
    int32_t scope = 0;
    if (g != -1) {
        // Finds that group's end marker at or below runFirst; if there is no such group or marker,
        // the scope starts at the bottom of the stack.
        for (int32_t i = 0; i <= runFirst; ++i) {
            CLayerBase* e = layers[i];
            if (e && e->GetKind() == kLayerKindGroupEnd && e->GetGroupStart() == g) {
                scope = i;
                break;
            }
        }
    }

    const int32_t w = mergeTarget->GetWidth();
    const int32_t h = mergeTarget->GetHeight();
    // A target without area: success, not ready.
    if (w <= 0 || h <= 0) return kResultSuccess;
    // Rows of every entry are written into buffers of the target's width: another width is refused.
    for (int32_t i = scope; i <= runLast; ++i)
        if (layers[i] && layers[i]->GetWidth() != w) return kResultBadParameter;

    // Smallest grain value of every paper texture of the run (0 for none, or for all-white grain).
    const int32_t runCount = runLast - runFirst + 1;
    // Indexed by position within the run; MaterialStep reads it as index - first.
    if (!paperMin.SetSize(runCount, true)) return kResultNoMemory;
    for (int32_t i = 0; i < runCount; ++i) {
        CLayer* layer = PaintLayerOf(layers[runFirst + i]);
        CImage8* texture = layer ? layer->GetPaperTexture() : nullptr;
        if (!texture) continue;
        CImNav8 nav(texture, nullptr);
        // An unreadable texture is reported with the same code as running out of memory.
        if (!nav.pixels || nav.width <= 0 || nav.height <= 0) return kResultNoMemory;
        uint8_t least = 255;
        for (int32_t y = 0; y < nav.height; ++y) {
            const uint8_t* p = nav.Row(y);
            for (int32_t x = 0; x < nav.width; ++x)
                if (p[x] < least) least = p[x];
        }
        // Example: grain values from 40 to 255 store 40, so the lowest point of the grain gets
        // zero relief; an all-255 grain stores 0.
        paperMin.data[i] = least == 255 ? 0 : least;
    }

    // The bottom layer's paper stays a paper (not baked into the colours) when nothing above it in
    // the run would show differently over it.
    int32_t bottomOpaque = 0;
    // Only when the run starts at the very bottom of the stack with a paint layer.
    if (CLayer* bottom = runFirst == 0 ? PaintLayerOf(layers[0]) : nullptr) {
        if (bottom->GetOpacity() == 1.0f || bottom->GetPaperOpacity() == 0.0f) bottomOpaque = 1;
        for (int32_t i = 1; i <= runLast && bottomOpaque; ++i) {
            CLayer* above = PaintLayerOf(layers[i]);
            if (!above) continue;
            // Any visible layer above with some opacity that has paper or a mode other than normal
            // would look different over a separate paper, so the paper is baked in.
            if (above->GetEffectiveOpacity() > 0.0f && above->GetEffectiveVisible() != 0 &&
                !(above->GetPaperOpacity() <= 0.0f && above->GetBlendMode() == kLayerBlendNormal))
                bottomOpaque = 0;
        }
    }

    // Three rows of the target's width, reused for every row.
    if (!background.SetSize(w, true) || !runRow.SetSize(w, true) || !material.SetSize(w, true))
        return kResultNoMemory;
    if (bottomOpaque) {
        CLayer* bottom = PaintLayerOf(layers[runFirst]);
        // When the bottom layer is the target itself its texture simply stays in place.
        CImage8* grain = bottom && bottom != mergeTarget ? bottom->GetPaperTexture() : nullptr;
        // Only a texture the bottom layer owns alone is copied; any other texture is handed over
        // by pointer in Commit.
        if (grain && grain->GetShared() == kResourceOwned) {
            grainCopy = CopyGrain(grain);
            if (!grainCopy) return kResultNoMemory;
        }
    }

    int32_t mode = kLayerBlendNormal;
    CLayer* lowerPaint = PaintLayerOf(layers[runFirst]);
    CLayer* upperPaint = PaintLayerOf(layers[runLast]);
    CLayerBase* lowest = layers[runFirst];
    // Example: two Multiply paint layers merge into a Multiply layer, and the scope shrinks to the
    // run so nothing below is baked in.
    if (runLast == runFirst + 1 && !bottomOpaque && lowerPaint && upperPaint &&
        lowerPaint->GetBlendMode() == upperPaint->GetBlendMode()) {
        mode = upperPaint->GetBlendMode();
        scope = runFirst;
    } else if (top && ((top->GetKind() == kLayerKindGroupClosed) || (top->GetKind() == kLayerKindGroupOpen && !bottomOpaque)) &&
               lowest && lowest->GetKind() == kLayerKindGroupEnd && lowest->GetGroupStart() == runLast) {
        mode = top->GetBlendMode() == kLayerBlendPassThrough ? kLayerBlendNormal : top->GetBlendMode();
        scope = runFirst;
    }

    // The scratch map takes the target's tiles' places, so that cells of the target's present tiles
    // are overwritten even by an empty result, as a merge in place would.
    width = w;
    height = h;
    if (int32_t rc = result.SetSize(w, h)) return rc;
    CPaintCellMap& own = mergeTarget->cells;
    // Where the grids match, each present tile of the target gets a tile in the result, so after
    // the swap those cells are overwritten even where the merge leaves no paint.
    if (own.TileCount() == result.TileCount()) {
        for (int32_t i = 0; i < own.TileCount(); ++i) {
            if (!own.tiles.data[i]) continue;
            CPaintCellMap::CPaintCellTile* tile = MakeTile(i, 0);
            if (!tile || !tile->HasPixels()) return kResultNoMemory;
        }
    }

    // These fields are set only after every check has passed, and ready is set last.
    target = mergeTarget;
    list = &layers;
    first = runFirst;
    last = runLast;
    scopeStart = scope;
    opaqueBottom = bottomOpaque;
    resultMode = mode;
    width = w;
    height = h;
    ready = true;
    return kResultSuccess;
}

int32_t CLayerMerge::Run(gCProgress* progress)
{
    // Not ready: success with nothing done; merged stays false, so Commit does nothing either.
    if (!ready) return kResultSuccess;
    const gCRect all{0, 0, width, height};
    int32_t rc = kResultSuccess;
    {
        // The navigator lives in its own block and is gone before the group markers are reset.
        CPaintCellNav out(&result, &all);
        for (int32_t y = 0; y < height && rc == kResultSuccess; ++y) {
            if (progress) (void)progress->Advance(1);
            CompositeRowOf(y);
            CPaintCell* m = material.data;
            // Colours come from runPtr as the composite left it; the other material fields were
            // filled by MaterialStep.
            for (int32_t x = 0; x < width; ++x) m[x].colour = runPtr[x];
            // Tiles are made before the write so that the cells before a tile's first painted cell
            // are cleared and not left missing.
            MakeRowTiles(y);
            out.SeekRow(y);
            for (int32_t x = 0; x < width; ++x) {
                const bool carries = m[x].CarriesPaint();
                // A null cell for a cell without paint is skipped; for a cell with paint it means
                // a tile could not be made.
                CPaintCell* cell = out.NextCellForWrite(carries);
                if (cell) {
                    *cell = m[x];
                } else if (carries) {
                    rc = kResultNoMemory; // a tile could not be made
                    break;
                }
            }
        }
    }
    // No marker may keep a pointer into this merge's buffers once they are gone.
    const CLayerList& layers = *list;
    // Group markers may still hold saved rows that point into this object's buffers, so those are
    // reset to null.
    for (int32_t i = 0; i < layers.Count(); ++i) {
        CLayerBase* e = layers[i];
        if (!IsGroupStart(e)) continue;
        if (e->GetSavedRow() == background.data || e->GetSavedRow() == runRow.data) e->SetSavedRow(nullptr);
    }
    // On failure the scratch tiles are freed and the object is no longer ready; the target and the
    // other entries are untouched.
    if (rc != kResultSuccess) {
        ready = false;
        result.FreeTiles();
        return rc;
    }
    // Commit requires this flag as well as ready.
    merged = true;
    return kResultSuccess;
}

CPaintCellMap::CPaintCellTile* CLayerMerge::MakeTile(int32_t index, int32_t firstRow)
{
    // Run writes every cell of the map in a present tile from the row it is made for on, so the new
    // tile is cleared only where Run will not write: its rows above firstRow and its cells outside
    // the map. Clearing the rest would be half the work of a dense merge.
    constexpr int32_t kSize = CPaintCellMap::kTileSize;
    CPaintCellMap::CPaintCellTile* tile = result.GetUnclearedTile(index);
    if (!tile || !tile->HasPixels()) return tile;
    const int32_t columns = result.GridColumns();
    // The part of the map that falls within this tile column, at most kSize; std::max below guards
    // a negative value.
    const int32_t cellsInMap = std::min(kSize, width - (index % columns) * kSize);
    const int32_t rowsInMap = std::min(kSize, height - (index / columns) * kSize);
    CPaintCellMap::CPaintCellTileNav nav(tile);
    if (!nav.pixels) return tile;
    for (int32_t r = 0; r < kSize; ++r) {
        CPaintCell* row = nav.Row(r);
        // Example: with firstRow 3 and a tile that leaves 10 cells of the map, rows 0 to 2 are
        // cleared whole, and rows 3 on are cleared from cell 10 onward.
        const int32_t from = r < firstRow || r >= rowsInMap ? 0 : std::max(cellsInMap, 0);
        if (from < kSize) std::memset(static_cast<void*>(row + from), 0, size_t(kSize - from) * sizeof(CPaintCell));
    }
    return tile;
}

void CLayerMerge::MakeRowTiles(int32_t y)
{
    constexpr int32_t kSize = CPaintCellMap::kTileSize;
    CPaintCell* m = material.data;
    const int32_t columns = result.GridColumns();
    for (int32_t left = 0; left < width; left += kSize) {
        // One tile for each tile column that row y crosses.
        const int32_t index = CPaintCellMap::TileIndexOf(left, y, columns);
        if (result.GetTile(index, true)) continue;
        const int32_t cellsInMap = std::min(kSize, width - left);
        int32_t firstPaint = 0;
        while (firstPaint < cellsInMap && !m[left + firstPaint].CarriesPaint()) ++firstPaint;
        // A span with no paint needs no tile; its cells stay absent.
        if (firstPaint == cellsInMap) continue;
        // Written one by one, the tile would come into being at its first cell that carries paint,
        // leaving the cells before it (wetness, colour under alpha 0) empty.
        std::memset(static_cast<void*>(m + left), 0, size_t(firstPaint) * sizeof(CPaintCell));
        (void)MakeTile(index, y & CPaintCellMap::kTileMask); // a failure shows in the row's write
    }
}

void CLayerMerge::CompositeRowOf(int32_t y)
{
    const CLayerList& layers = *list;
    // Rows, pointers and the running opacity start again for each row, since markers may have
    // redirected them during the last one.
    std::memset(background.data, 0, size_t(width) * sizeof(CPixel));
    std::memset(runRow.data, 0, size_t(width) * sizeof(CPixel));
    std::memset(static_cast<void*>(material.data), 0, size_t(width) * sizeof(CPaintCell));
    backgroundPtr = background.data;
    runPtr = runRow.data;
    runningOpacity = 1.0f;

    // From the scope start up to the top of the run, bottom to top.
    for (int32_t a = scopeStart; a <= last; ++a) {
        CLayerBase* e = layers[a];
        if (!e) continue;
        const int32_t mode = e->GetBlendMode();
        const uint32_t seedBase = uint32_t(e->GetWidth()) * uint32_t(y) + uint32_t(a) * 0x9E3779B9u;
        SelectBlendMode(mode, kBlendKindTransparent);
        // The kept bottom paper is not mixed into the colours; ColourStep writes it into the
        // background instead.
        const bool includePaper = !(opaqueBottom && a == first);
        const int32_t kind = e->GetKind();

        // Entries below the run only build the backdrop in backgroundPtr and never reach runRow.
        if (a < first) {
            if (CLayer* layer = PaintLayerOf(e)) (void)layer->CompositeRow(a, y, backgroundPtr, runningOpacity, width);
            else e->Composite(&layers, a, y, &backgroundPtr, &runningOpacity, width);
            continue;
        }
        if (kind == kLayerKindPaint) {
            CLayer* layer = PaintLayerOf(e);
            if (!layer) continue;
            // Scaled to 0..256: opacity 0.5 with a running opacity of 1 gives 128.
            const int32_t op = gLayerRound(layer->GetOpacity() * 256.0f * runningOpacity);
            if (op <= 0 || layer->IsVisible() == 0) continue;
            ColourStep(layer, a, y, op, includePaper, seedBase);
            MaterialStep(layer, a, y, op, includePaper);
        } else if (kind == kLayerKindGroupEnd) {
            const int32_t s = e->GetGroupStart();
            if (s < 0 || s >= layers.Count()) continue;
            CLayerBase* start = layers[s];
            if (!IsGroupStart(start)) continue;
            if (start->GetBlendMode() == kLayerBlendPassThrough) {
                start->SetSavedOpacity(runningOpacity);
                runningOpacity *= start->PassThroughFactor();
            } else if (CPixel* groupPixels = start->GetGroupRow()) {
                start->SetSavedRow(runPtr);
                runPtr = groupPixels;
                std::memset(runPtr, 0, size_t(start->GetWidth()) * sizeof(CPixel));
            }
        } else if (kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed) {
            if (mode == kLayerBlendPassThrough) {
                // Restores the opacity saved at the end marker, so the scaling stops at the
                // group's edge.
                runningOpacity = e->GetSavedOpacity();
                continue;
            }
            SelectBlendMode(mode, kBlendKindReplace);
            CPixel* outer = e->GetSavedRow();
            e->SetSavedRow(nullptr);
            if (!outer) continue; // its end marker lies below the run: the members are in this row already
            const CPixel* g = e->GetGroupRow();
            // The members are done: the run row is restored, and the group row is blended into it
            // with the group's mode and opacity.
            runPtr = outer;
            const int32_t gop = gLayerRound(e->GetOpacity() * 256.0f * runningOpacity);
            if (gop <= 0 || e->IsVisible() == 0 || !g) continue;
            const int32_t w = e->GetWidth();
            for (int32_t x = 0; x < w; ++x) {
                const CPixel c = gScaleAlphaBy(g[x], uint32_t(gop));
                if ((c >> 24) == 0) continue;
                if (mode == kLayerBlendDissolve) gDissolveSeed = seedBase + uint32_t(x);
                // The blend sees the background with the run so far over it, and its result is
                // laid over the run row.
                const CPixel backdrop = CompositeOver(backgroundPtr[x], runPtr[x], &gGammaTable);
                runPtr[x] = CompositeOver(runPtr[x], gBlendFunction(backdrop, c, &gGammaTable), &gGammaTable);
            }
        }
    }
}

void CLayerMerge::ColourStep(CLayer* layer, int32_t index, int32_t y, int32_t op, bool includePaper, uint32_t seedBase)
{
    (void)index;
    // Paper alpha is scaled by round(opacity × 255) + 1: opacity 1 gives 256 (full) and opacity 0
    // gives 1.
    const CPixel paper =
        gScaleAlphaBy(layer->GetPaperColour(), uint32_t(gLayerRound(layer->GetPaperOpacity() * 255.0f) + 1));
    const int32_t mode = layer->GetBlendMode();
    SelectBlendMode(mode, kBlendKindReplace);
    const int32_t w = layer->GetWidth();
    const gCRect rowRect{0, y, w, y + 1};
    CPaintCellNav nav(layer->GetPaintCells(), &rowRect);
    // Without a full-width row the layer is treated as empty and only its paper shows.
    const bool hasRow = nav.height > 0 && nav.width == w;
    if (hasRow) nav.SeekRow(0);
    const CPixel base = includePaper ? paper : 0u;
    for (int32_t x = 0; x < w; ++x) {
        const CPaintCell* cell = hasRow ? nav.NextCell() : nullptr;
        CPixel c = cell ? CompositeOver(base, cell->colour, &gGammaTable) : base;
        c = gScaleAlphaBy(c, uint32_t(op));
        if ((c >> 24) == 0) continue;
        if (mode == kLayerBlendDissolve) gDissolveSeed = seedBase + uint32_t(x);
        // Where the layer shows, the kept paper is written into the background, so the blend still
        // sees it although it is not part of the colours.
        if (!includePaper) backgroundPtr[x] = paper;
        const CPixel backdrop = CompositeOver(backgroundPtr[x], runPtr[x], &gGammaTable);
        runPtr[x] = CompositeOver(runPtr[x], gBlendFunction(backdrop, c, &gGammaTable), &gGammaTable);
    }
}

void CLayerMerge::MaterialStep(CLayer* layer, int32_t index, int32_t y, int32_t op, bool includePaper)
{
    const float paperOpacity = layer->GetPaperOpacity();
    const int32_t po255 = gLayerRound(paperOpacity * 255.0f);
    const int32_t po256 = gLayerRound(paperOpacity * 256.0f);
    const int32_t step = layer->GrainStep();
    const int32_t depth = layer->PaperFactor();
    const uint32_t pairHigh = uint32_t(gLayerRound(layer->GetPaperShine() * float(po255)));
    const uint32_t pairLow = uint32_t(gLayerRound(layer->GetPaperColourValue() * float(po255)));
    // Shine goes in the high 16 bits and colour value in the low bits, each already scaled by the
    // paper opacity.
    const uint32_t paperPair = (pairHigh << 16) | pairLow;
    const CPixel paperMaterial = gScaleAlphaBy(layer->GetPaperColour(), uint32_t(po256));

    SelectBlendMode(layer->GetBlendMode(), kBlendKindTransparent);
    SelectChannelOp(layer->GetReliefCombine());

    const int32_t w = layer->GetWidth();
    const gCRect rowRect{0, y, w, y + 1};
    CPaintCellNav nav(layer->GetPaintCells(), &rowRect);
    const bool hasRow = nav.height > 0 && nav.width == w;
    if (hasRow) nav.SeekRow(0);
    CPaintCell* m = material.data;
    // A layer's wetness replaces what lies below only at half opacity or more.
    const bool takeWetness = op >= 128;

    CImage8* texture = layer->GetPaperTexture();
    // Without visible paper, only the layer's own cells are combined.
    if (po256 == 0 || !texture || !includePaper) {
        for (int32_t x = 0; x < w; ++x) {
            const CPaintCell* c = hasRow ? nav.NextCell() : nullptr;
            if (!c) continue;
            const int32_t ca = int32_t((c->Alpha() * uint32_t(op)) >> 8);
            // Maps alpha 0..255 to a weight 0..256: 255 gives (65535 + 127) >> 8 = 256 and 128
            // gives 128.
            const int32_t weight = (ca * 257 + (ca >> 1)) >> 8;
            if (takeWetness) m[x].wetness = c->wetness;
            m[x].thickness = uint16_t(gChannelOp(m[x].thickness, (int32_t(c->thickness) * op) >> 8, ca));
            m[x].shine = uint8_t(MoveToward(m[x].shine, c->shine, weight));
            m[x].colourValue = uint8_t(MoveToward(m[x].colourValue, c->colourValue, weight));
        }
        return;
    }

    CImNav8 grain(texture, nullptr);
    const int32_t tw = grain.width;
    const int32_t th = grain.height;
    if (!grain.pixels || tw <= 0 || th <= 0) return; // checked by Prepare
    const uint8_t minimum = paperMin.data[index - first];
    const int64_t spanX = int64_t(tw) * 65536;
    const int64_t spanY = int64_t(th) * 65536;
    // The grain is sampled in 16.16 fixed point and wraps at its height; example: a step of 65536
    // and y = 0 give v = 65536, so r0 = 1 and fy = 0.
    int64_t v = (int64_t(y) + 1) * int64_t(step) % spanY;
    if (v < 0) v += spanY;
    const int32_t r0 = int32_t(v >> 16);
    const int32_t r1 = r0 == th - 1 ? 0 : r0 + 1;
    const int32_t fy = int32_t((v & 0xFFFF) >> 8);
    const uint8_t* row0 = grain.Row(r0);
    const uint8_t* row1 = grain.Row(r1);
    const int32_t wp = (po255 * op) >> 8;
    int64_t u = 0;
    const int64_t stepX = step > 0 ? step : 0;

    for (int32_t x = 0; x < w; ++x) {
        const int32_t c0 = int32_t(u >> 16);
        const int32_t c1 = c0 == tw - 1 ? 0 : c0 + 1;
        const int32_t fx = int32_t((u & 0xFFFF) >> 8);
        const int32_t topValue = MoveToward(row0[c0], row0[c1], fx);
        const int32_t bottomValue = MoveToward(row1[c0], row1[c1], fx);
        const int32_t grainValue = MoveToward(topValue, bottomValue, fy);
        // A positive depth measures from the grain's minimum and a negative one from 255; example:
        // depth 128, grain 140, minimum 40 gives (100 × 128) >> 8 = 50.
        const int32_t relief = depth >= 0 ? ((grainValue - minimum) * depth) >> 8 : ((grainValue - 255) * depth) >> 8;
        const int32_t paperHeight = (relief * po256) >> 8;
        // Moves one step along the grain for each cell and wraps at its width.
        u += stepX;
        while (u >= spanX) u -= spanX;

        const CPaintCell* c = hasRow ? nav.NextCell() : nullptr;
        // A cell without paint takes only the paper's height, shine and colour value, weighted by
        // paper opacity and layer opacity.
        if (!c) {
            if (takeWetness) m[x].wetness = 0;
            m[x].thickness = uint16_t(gChannelOp(m[x].thickness, paperHeight & 0xFFFF, wp));
            m[x].shine = uint8_t(m[x].shine + (((int32_t(paperPair >> 16) - m[x].shine) * wp) >> 8));
            m[x].colourValue = uint8_t(m[x].colourValue + (((int32_t(paperPair & 0xFF) - m[x].colourValue) * wp) >> 8));
            continue;
        }
        const int32_t total = int32_t(c->thickness) + paperHeight;
        const CPixel k = CompositeOver(paperMaterial, c->colour, &gGammaTable);
        const int32_t cA = int32_t(c->Alpha());
        const int32_t w1 = (cA * 257 + (cA >> 1)) >> 8;
        // The paper opacity lifts the weight: po255 = 255 gives (255 × op) >> 8 whatever the
        // cell's alpha, and po255 = 0 gives (w1 × op) >> 8.
        const int32_t wt = (((((255 - po255) * w1) >> 8) + po255) * op) >> 8;
        const int32_t kA = int32_t(k >> 24);
        const int32_t wk = ((kA * 257 + (kA >> 1)) * op) >> 16;
        const int32_t mixedHigh = MoveToward(int32_t(paperPair >> 16), c->shine, w1);
        const int32_t mixedLow = MoveToward(int32_t(paperPair & 0xFF), c->colourValue, w1);
        if (takeWetness) m[x].wetness = c->wetness;
        m[x].thickness = uint16_t(gChannelOp(m[x].thickness, total & 0xFFFF, wt));
        m[x].shine = uint8_t(m[x].shine + (((mixedHigh & 0xFF) - m[x].shine) * wk >> 8));
        m[x].colourValue = uint8_t(m[x].colourValue + (((mixedLow & 0xFF) - m[x].colourValue) * wk >> 8));
    }
}

void CLayerMerge::Commit()
{
    if (!ready || !merged || !target) return;
    ready = false;
    const CLayerList& layers = *list;

    // The merged cells replace the target's; its old tiles leave with the scratch map.
    CPaintCellMap& cells = target->cells;
    // After the swap the scratch map holds the target's old tiles, and these are freed.
    cells.SwapCells(result);
    result.FreeTiles();

    CLayer* bottom = PaintLayerOf(layers[first]);
    // Without a kept bottom the paper is already in the colours, so the target's own paper is
    // switched off.
    if (!opaqueBottom) {
        target->SetPaperOpacity(0.0f);
    } else if (bottom && bottom != target) {
        target->SetPaperColour(bottom->GetPaperColour());
        target->SetPaperShine(bottom->GetPaperShine());
        target->SetGrainStrength(bottom->GetGrainStrength());
        target->SetPaperColourValue(bottom->GetPaperColourValue());
        target->SetGrainScale(bottom->GetGrainScale());
        target->SetPaperReserved(bottom->GetPaperReserved());
        target->SetPaperOpacity(bottom->GetPaperOpacity());
        target->SetPaperInThumbnail(bottom->GetPaperInThumbnail());
        CImage8* grain = grainCopy ? grainCopy : bottom->GetPaperTexture();
        // Ownership moves to the target, so the destructor will not delete it.
        grainCopy = nullptr; // the target's now
        target->SetPaperTexture(grain);
    }

    CLayerBase* top = layers[last];
    // A run that starts with a group on top takes the group's name; otherwise it takes the bottom
    // paint layer's name.
    if (IsGroupStart(top)) target->SetName(top->GetName().Text());
    else if (bottom) target->SetName(bottom->GetName().Text());
    target->SetBlendMode(resultMode);
    target->SetVisible(1);
    target->SetOpacity(1.0f);

    // The whole map is marked for redraw, and then tiles left empty by the merge are freed.
    target->dirtyRect = cells.rect;
    cells.FreeEmptyTiles();
    const gCFPoint size = target->SizeAsFloats();
    (void)target->RefreshThumbnail(&size);
}
