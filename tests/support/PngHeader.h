#pragma once
// A PNG of its header alone (signature and IHDR chunk, no pixel data): a sound header that promises
// w x h pixels of 8-bit RGBA, which a size probe reads and a decoder fails on.
#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> PngHeaderOnly(int32_t w, int32_t h)
{
    std::vector<uint8_t> header{'I', 'H', 'D', 'R'};
    for (int32_t side : {w, h})
        for (int32_t shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(uint32_t(side) >> shift));
    for (uint8_t b : {8, 6, 0, 0, 0}) header.push_back(b);
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : header) {
        crc ^= b;
        for (int32_t k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    png.insert(png.end(), header.begin(), header.end());
    for (int32_t shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
    return png;
}

} // namespace testsupport
