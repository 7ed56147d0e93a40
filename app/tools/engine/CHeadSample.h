#pragma once
// CHeadSample: the paint carried by one of the 120 slots of a tool head. A plain 16-byte record
// copied by value.
#include <cstdint>

struct CHeadSample {
    uint32_t colour = 0;      // 0xAARRGGBB as in a paint cell; alpha 0 = the slot carries nothing
    uint16_t thickness = 0;   // becomes the cell's thickness
    uint16_t load = 0;        // paint the slot still carries
    uint32_t shine = 0;       // 0..255
    uint32_t colourValue = 0; // 0..255

    bool operator==(const CHeadSample&) const = default;
};

static_assert(sizeof(CHeadSample) == 16);

// The number of slots across every head.
inline constexpr int32_t kHeadSlots = 120;
