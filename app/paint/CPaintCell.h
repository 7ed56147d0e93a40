#pragma once
// CPaintCell: the wet-paint record of one canvas pixel. The same ten bytes are the pixel format of a
// cell tile and the cells kept in undo records, so the layout is fixed: colour (bytes 0-3, alpha in
// the top byte), thickness (4-5), wetness (6-7), shine (8), colourValue (9), little-endian.
#include <bit>
#include <cstdint>

#pragma pack(push, 1)
struct CPaintCell {
    uint32_t colour = 0;     // 0xAARRGGBB; alpha is the paint's coverage
    uint16_t thickness = 0;  // relief height
    uint16_t wetness = 0;    // 0 dry .. 65535 fully wet
    uint8_t shine = 0;       // specular level
    uint8_t colourValue = 0; // colour value as laid, 0..255

    void Clear()
    {
        colour = 0;
        thickness = 0;
        wetness = 0;
        shine = 0;
        colourValue = 0;
    }
    void Assign(const CPaintCell& other)
    {
        colour = other.colour;
        thickness = other.thickness;
        wetness = other.wetness;
        shine = other.shine;
        colourValue = other.colourValue;
    }

    uint32_t Alpha() const { return colour >> 24; }

    // Holds nothing at all: the red, green and blue of a transparent colour do not count. Only
    // blank cells may be dropped together with their tile.
    bool IsBlank() const { return (colour >> 24) == 0 && thickness == 0 && wetness == 0 && shine == 0 && colourValue == 0; }

    // Worth a tile: wetness alone does not count, so drying or wetting never allocates.
    bool CarriesPaint() const { return (colour >> 24) != 0 || thickness != 0 || shine != 0 || colourValue != 0; }
};
#pragma pack(pop)

static_assert(sizeof(CPaintCell) == 10, "a paint cell is ten bytes without padding");
static_assert(alignof(CPaintCell) == 1);
// Tiles and undo records hold cells as their little-endian bytes.
static_assert(std::endian::native == std::endian::little);

// The five planes of a cell map, one per field, in file order.
enum ePaintCellChannel : int32_t {
    kCellChannelColour = 0,
    kCellChannelThickness = 1,
    kCellChannelWetness = 2,
    kCellChannelShine = 3,
    kCellChannelColourValue = 4,
    kCellChannelCount = 5,
};
