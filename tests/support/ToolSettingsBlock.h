#pragma once
// The tool's own part of a saved settings block as words, for the tests of the tools' parts.
#include <bit>
#include <cstdint>
#include <vector>

#include "tests/support/ToolSettingsBytes.h"

namespace testsupport {

inline int32_t Bits(float value)
{
    return std::bit_cast<int32_t>(value);
}

// The tool part of the block the tool saves, as little-endian 32-bit words (floats as their bits).
// Empty when saving fails or the part's length does not match the block.
inline std::vector<int32_t> ToolPartWords(CToolBase& tool)
{
    const std::vector<uint8_t> block = SaveBlock(tool);
    if (block.size() < 36 || block.size() % 4 != 0) return {};
    std::vector<int32_t> words(block.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* b = block.data() + 4 * i;
        words[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    if (words[8] != int32_t(4 * (words.size() - 9))) return {};
    return std::vector<int32_t>(words.begin() + 9, words.end());
}

} // namespace testsupport
