#pragma once
// Test helpers for paint cell maps: reading and writing single cells through a navigator, counting
// present tiles, building cells, and comparing maps as the plane format keeps them.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"

namespace testsupport {

inline CPaintCell MakeCell(uint32_t colour, uint16_t thickness = 0, uint16_t wetness = 0, uint8_t shine = 0,
                           uint8_t colourValue = 0)
{
    CPaintCell c;
    c.colour = colour;
    c.thickness = thickness;
    c.wetness = wetness;
    c.shine = shine;
    c.colourValue = colourValue;
    return c;
}

inline bool SameCell(const CPaintCell& a, const CPaintCell& b)
{
    return a.colour == b.colour && a.thickness == b.thickness && a.wetness == b.wetness && a.shine == b.shine &&
           a.colourValue == b.colourValue;
}

// Two runs of cells alike, cell for cell.
inline bool SameCells(const std::vector<CPaintCell>& a, const std::vector<CPaintCell>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameCell(a[i], b[i])) return false;
    return true;
}

inline std::string Describe(const CPaintCell& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "{%08X t%u w%u s%u v%u}", c.colour, c.thickness, c.wetness, c.shine,
                  c.colourValue);
    return text;
}

// The cell at (x, y); an absent cell reads as the empty cell.
inline CPaintCell CellAt(CPaintCellMap& map, int32_t x, int32_t y)
{
    const gCRect r{x, y, x + 1, y + 1};
    CPaintCellNav nav(&map, &r);
    if (nav.width <= 0 || nav.height <= 0) return CPaintCell{};
    nav.SeekRow(0);
    const CPaintCell* c = nav.NextCell();
    return c ? *c : CPaintCell{};
}

// Writes a cell the way every writer does: a tile is created only for a value that carries paint.
// True when the cell was stored.
inline bool PutCell(CPaintCellMap& map, int32_t x, int32_t y, const CPaintCell& value)
{
    const gCRect r{x, y, x + 1, y + 1};
    CPaintCellNav nav(&map, &r);
    if (nav.width <= 0 || nav.height <= 0) return false;
    nav.SeekRow(0);
    CPaintCell* c = nav.NextCellForWrite(value.CarriesPaint());
    if (!c) return false;
    *c = value;
    return true;
}

inline int32_t PresentTiles(const CPaintCellMap& map)
{
    int32_t n = 0;
    for (int32_t i = 0; i < map.tiles.count; ++i) n += map.tiles.data[i] != nullptr;
    return n;
}

// Fills a map with random paint: dense maps have a value in every cell drawn from a small palette (so
// runs form), sparse maps a few painted rectangles plus wetness-only and transparent-coloured cells.
inline void PaintRandom(CPaintCellMap& map, std::mt19937& rng, bool dense)
{
    const int32_t w = map.Width(), h = map.Height();
    auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    const uint32_t palette[6] = {0xFF102030u, 0x80FF0000u, 0x00123456u, 0x00000000u, 0xFF00FF00u, 0x01ABCDEFu};
    auto randomCell = [&]() {
        CPaintCell c;
        c.colour = pick(4) == 0 ? uint32_t(rng()) : palette[pick(6)];
        c.thickness = uint16_t(pick(3) == 0 ? rng() : pick(2) * 500);
        c.wetness = uint16_t(pick(3) == 0 ? rng() : pick(2) * 65535);
        c.shine = uint8_t(pick(2) ? pick(256) : 0);
        c.colourValue = uint8_t(pick(4) ? 200 : pick(256));
        return c;
    };
    if (dense) {
        CPaintCellNav nav(&map, nullptr);
        for (int32_t y = 0; y < nav.height; ++y) {
            nav.SeekRow(y);
            CPaintCell run = randomCell();
            for (int32_t x = 0; x < nav.width; ++x) {
                if (pick(3) == 0) run = randomCell();
                if (CPaintCell* c = nav.NextCellForWrite(run.CarriesPaint())) *c = run;
            }
        }
        return;
    }
    const int32_t rects = 1 + int32_t(pick(4));
    for (int32_t i = 0; i < rects; ++i) {
        const int32_t x0 = int32_t(pick(uint32_t(w))), y0 = int32_t(pick(uint32_t(h)));
        const gCRect r{x0, y0, x0 + 1 + int32_t(pick(40)), y0 + 1 + int32_t(pick(40))};
        const CPaintCell v = randomCell();
        CPaintCellNav nav(&map, &r);
        nav.Fill(&v);
    }
    for (int32_t i = 0; i < 30; ++i) {
        CPaintCell c;
        if (i % 2) c.wetness = uint16_t(1 + pick(65535));
        else c.colour = uint32_t(rng()) & 0x00FFFFFFu;
        PutCell(map, int32_t(pick(uint32_t(w))), int32_t(pick(uint32_t(h))), c);
    }
}

} // namespace testsupport
