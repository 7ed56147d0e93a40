// Cell planes from untrusted bytes. The first byte picks the channel and whether the plane may size
// the map; the rest is the plane. A plane that loads must code back to exactly its estimated size and
// decode again to the same cells.
#include <cstddef>
#include <cstdint>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"

namespace {

uint32_t Field(const CPaintCell* c, int32_t channel)
{
    if (!c) return 0;
    switch (channel) {
    case 0: return (c->colour >> 24) ? c->colour : 0; // transparent colours are all alike in a plane
    case 1: return c->thickness;
    case 2: return c->wetness;
    case 3: return c->shine;
    default: return c->colourValue;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const int32_t channel = data[0] % 5;
    const bool resize = (data[0] & 0x80) == 0;
    // Large planes are valid and may legitimately describe gigabytes of paint in a few bytes; the
    // decoder's checks are the same at any size, so inputs stay small.
    if (size >= 9) {
        const uint32_t w = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
        const uint32_t h = uint32_t(data[5]) | uint32_t(data[6]) << 8 | uint32_t(data[7]) << 16 | uint32_t(data[8]) << 24;
        if (w <= 65536 && h <= 65536 && uint64_t(w) * h > (1u << 20)) return 0;
    }
    gCOSMemBlock block(const_cast<uint8_t*>(data + 1), int32_t(size - 1));
    gCMemFile stream(&block);
    CPaintCellMap map;
    if (map.SetSize(40, 40) != 0) return 0;
    if (map.LoadChannel(&stream, channel, resize) != 0) return 0;
    if (stream.GetPosition() > int64_t(size - 1)) __builtin_trap();

    int32_t runLength = 0;
    const uint64_t estimate = map.EstimateChannelSize(channel, &runLength);
    gCMemFile out;
    if (map.SaveChannel(&out, channel, runLength == 0) != 0) return 0;
    if (uint64_t(out.size) != estimate) __builtin_trap();
    if (out.Rewind() != 0) return 0;
    CPaintCellMap back;
    if (back.LoadChannel(&out, channel, true) != 0) __builtin_trap();
    CPaintCellNav a(&map, nullptr);
    CPaintCellNav b(&back, nullptr);
    if (a.width != b.width || a.height != b.height) __builtin_trap();
    for (int32_t y = 0; y < a.height; ++y) {
        a.SeekRow(y);
        b.SeekRow(y);
        for (int32_t x = 0; x < a.width; ++x)
            if (Field(a.NextCell(), channel) != Field(b.NextCell(), channel)) __builtin_trap();
    }
    return 0;
}
