// Whole-layer cell operations: each walks the layer's cell rectangle row by row with one cell
// navigator, which keeps one tile locked at a time. Cells of absent tiles are skipped; none of these
// operations creates a tile.
#include <algorithm>
#include <cmath>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

namespace {
// Calls f(cell, column, row) for every present cell of the map.
template <class F>
void ForEachPresentCell(CPaintCellMap& map, F&& f)
{
    // With no rectangle the navigator spans the whole cell map. Each row starts with SeekRow
    // because NextCell only steps along the current row, and cells of absent tiles come back null.
    CPaintCellNav nav(&map, nullptr);
    for (int32_t row = 0; row < nav.height; ++row) {
        nav.SeekRow(row);
        for (int32_t col = 0; col < nav.width; ++col) {
            CPaintCell* cell = nav.NextCell();
            if (cell) f(*cell, col, row);
        }
    }
}

// Blends p toward q with t as a fraction of 256. t comes from the top 8 bits of a 16-bit fraction,
// so it is at most 255 and q is never quite reached: p 0, q 255, t 128 gives 127.
int32_t Lerp8(int32_t p, int32_t q, int32_t t) { return p + (((q - p) * t) >> 8); }
} // namespace

// Drops every tile, then redraws the thumbnail at the layer's size and returns that redraw's
// result.
int32_t CLayer::ClearCells()
{
    cells.FreeTiles();
    const gCFPoint size = SizeAsFloats();
    return RefreshThumbnail(&size);
}

int32_t CLayer::DryAllCells()
{
    // Blank cells are dried too, as long as their tile is present.
    ForEachPresentCell(cells, [](CPaintCell& c, int32_t, int32_t) { c.wetness = 0; });
    return kResultSuccess;
}

int32_t CLayer::WetAllCells()
{
    // Blank cells keep their wetness, so only painted cells become fully wet.
    ForEachPresentCell(cells, [](CPaintCell& c, int32_t, int32_t) {
        if (!c.IsBlank()) c.wetness = 65535;
    });
    return kResultSuccess;
}

// Relief happens only when every cell is present. An absent tile or one cell under alpha 253 ends
// the call with success and changes nothing.
int32_t CLayer::ApplyBaseRelief(int32_t baseThickness)
{
    // Only a layer fully covered with (nearly) opaque paint gets a relief.
    {
        CPaintCellNav nav(&cells, nullptr);
        for (int32_t row = 0; row < nav.height; ++row) {
            nav.SeekRow(row);
            for (int32_t col = 0; col < nav.width; ++col) {
                const CPaintCell* cell = nav.NextCell();
                if (!cell || cell->Alpha() < 253) return kResultSuccess;
            }
        }
    }
    // Without a usable grain image the relief is flat. Thickness is raised to baseThickness, never
    // lowered.
    CImage8* grain = paperTexture;
    CImNav8 grainNav(grain && grain->pixels ? grain : nullptr, nullptr);
    if (!grain || !grainNav.pixels || grainNav.width <= 0 || grainNav.height <= 0) {
        ForEachPresentCell(cells, [baseThickness](CPaintCell& c, int32_t, int32_t) {
            if (int32_t(c.thickness) < baseThickness) c.thickness = uint16_t(baseThickness);
            c.shine = 250;
            c.colourValue = 0;
            c.wetness = 65535;
        });
        return kResultSuccess;
    }
    const int32_t gw = grainNav.width;
    const int32_t gh = grainNav.height;
    // The step is treated here as 16.16 fixed point: 0x10000 moves one grain pixel per cell, and
    // 0x8000 moves half a pixel.
    const int64_t step = GrainStep();
    // A strength read from a file may be anything: keep the integer within reach (NaN counts as 0).
    float scaled = grainStrength * 512.0f;
    if (!(scaled == scaled)) scaled = 0.0f;
    // The clamp keeps the float within int32 range before rounding. A strength of 0.5 gives g 256.
    const int32_t g = int32_t(std::nearbyint(std::clamp(scaled, -1.0e6f, 1.0e6f)));
    // m is the brightest grain value. It is searched for only when g is not negative, so a
    // negative strength leaves base equal to baseThickness.
    int32_t m = 0;
    if (g >= 0) {
        for (int32_t y = 0; y < gh; ++y) {
            const uint8_t* r = grainNav.Row(y);
            for (int32_t x = 0; x < gw; ++x) m = std::max<int32_t>(m, r[x]);
        }
    }
    // The brightest grain ends near baseThickness and darker grain stands higher. With base
    // thickness 1000, g 256 and m 200, base is 1200, and a grain value of 50 gives 1200 - 50 =
    // 1150.
    const int32_t base = baseThickness + ((m * g) >> 8);
    // The grain's size in 16.16 units, where the coordinates wrap back to the start.
    const int64_t wrapX = int64_t(gw) << 16;
    const int64_t wrapY = int64_t(gh) << 16;
    CPaintCellNav nav(&cells, nullptr);
    int64_t gy = 0;
    for (int32_t row = 0; row < nav.height; ++row) {
        nav.SeekRow(row);
        // y1 wraps to row 0 after the last grain row. ty is the top 8 bits of the fraction and
        // serves as the Lerp8 weight.
        const int32_t y0 = int32_t(gy >> 16);
        const int32_t y1 = y0 + 1 < gh ? y0 + 1 : 0;
        const int32_t ty = int32_t((gy & 0xFFFF) >> 8);
        const uint8_t* r0 = grainNav.Row(y0);
        const uint8_t* r1 = grainNav.Row(y1);
        int64_t gx = 0;
        for (int32_t col = 0; col < nav.width; ++col) {
            CPaintCell* cell = nav.NextCell();
            if (cell) {
                const int32_t x0 = int32_t(gx >> 16);
                const int32_t x1 = x0 + 1 < gw ? x0 + 1 : 0;
                const int32_t tx = int32_t((gx & 0xFFFF) >> 8);
                // Bilinear sample: first across x on both grain rows, then between the two rows.
                int32_t k = Lerp8(Lerp8(r0[x0], r0[x1], tx), Lerp8(r1[x0], r1[x1], tx), ty);
                // With a negative strength the grain is inverted, so v is not positive and relief
                // rises above base. With g -256 and a sample of 50, k is 205, v is -205 and relief
                // is base + 205.
                if (g < 0) k = 255 - k;
                const int32_t v = (k * g) >> 8;
                // Only the low 16 bits of the difference are kept.
                const uint16_t relief = uint16_t(uint32_t(base - v));
                // Only raises a cell's thickness, never lowers it.
                if (cell->thickness < relief) cell->thickness = relief;
                cell->shine = 250;
                cell->colourValue = 0;
                cell->wetness = 65535;
            }
            // gx advances for absent cells too, so the grain stays fixed to cell positions.
            gx += step;
            // The modulo wraps correctly even when the step is larger than the grain width.
            if (gx >= wrapX) gx %= wrapX; // the grain repeats
        }
        gy += step;
        if (gy >= wrapY) gy %= wrapY;
    }
    return kResultSuccess;
}

// Builds an 8-bit alpha mask of the bounding box of cells with nonzero alpha, widened by margin on
// each side. The caller owns the returned mask.
CImage8* CLayer::CreateCoverageMask(int32_t margin, gCPoint* origin)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    int32_t minX = w - 1, maxX = 0, minY = h - 1, maxY = 0;
    ForEachPresentCell(cells, [&](CPaintCell& c, int32_t x, int32_t y) {
        if (c.Alpha() == 0) return;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    });
    // A box still inverted means no covered cell was found, so there is no mask.
    if (maxX < minX || maxY < minY) return nullptr;
    if (margin < 0) margin = 0;
    // The size is computed in 64 bits so a large margin cannot overflow. A box 10 cells wide with
    // margin 4 gives 18.
    const int64_t mw = int64_t(maxX) - minX + 1 + 2 * int64_t(margin);
    const int64_t mh = int64_t(maxY) - minY + 1 + 2 * int64_t(margin);
    if (mw > INT32_MAX || mh > INT32_MAX) return nullptr;
    // The origin is the mask's top-left in layer coordinates and can be negative.
    if (origin) *origin = {minX - margin, minY - margin};
    CImage8* mask = new CImage8(int32_t(mw), int32_t(mh));
    if (!mask) return nullptr;
    CImNav8 out(mask, nullptr);
    if (!mask->pixels || !out.pixels) {
        delete mask;
        return nullptr;
    }
    // Right and bottom are exclusive. The navigator's row 0 is therefore minY.
    const gCRect box{minX, minY, maxX + 1, maxY + 1};
    CPaintCellNav nav(&cells, &box);
    for (int32_t row = 0; row < nav.height; ++row) {
        nav.SeekRow(row);
        // The margin moves each cell row down and right inside the mask.
        uint8_t* dst = out.Row(row + margin) + margin;
        for (int32_t col = 0; col < nav.width; ++col) {
            const CPaintCell* cell = nav.NextCell();
            if (cell && cell->Alpha() != 0) dst[col] = uint8_t(cell->Alpha());
        }
    }
    return mask;
}

// Both arguments are ignored. The thumbnail result is dropped, and the call always returns
// success.
int32_t CLayer::CompactCells(int32_t, int32_t)
{
    cells.FreeEmptyTiles();
    const gCFPoint size = SizeAsFloats();
    (void)RefreshThumbnail(&size);
    return kResultSuccess;
}
