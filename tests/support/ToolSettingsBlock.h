#pragma once
// Settings blocks for the tools' tests: the tool's own part of a saved block as words, and a block with
// a plain base part around a given tool part.
#include <bit>
#include <cstdint>
#include <vector>

#include "app/tools/engine/CToolBase.h"
#include "framework/core/gCMemFile.h"

namespace testsupport {

inline uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The tool part of the block the tool saves, as little-endian 32-bit words (floats as their bits).
// Empty when saving fails or the part's length does not match the block.
inline std::vector<uint32_t> ToolPartWords(CToolBase& tool)
{
    gCMemFile file;
    if (tool.SaveSettings(&file) != 0 || file.size < 36 || (file.size - 36) % 4 != 0) return {};
    std::vector<uint32_t> words(size_t(file.size / 4));
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* b = file.block->data + 4 * i;
        words[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    if (words[8] != 4 * (words.size() - 9)) return {};
    return std::vector<uint32_t>(words.begin() + 9, words.end());
}

// Writes a block for the tool id with a base part of the defaults (size and pressure 0.5, auto-clean
// on) and the given tool part, then rewinds the stream.
inline int32_t WriteToolBlock(gCMemFile* file, int32_t toolId, const std::vector<uint32_t>& part)
{
    const uint32_t base[] = {uint32_t(toolId), 24, 0, Bits(0.5f), 0, 0, Bits(0.5f), 1, uint32_t(4 * part.size())};
    for (uint32_t v : base)
        if (int32_t rc = file->WriteUInt32(v)) return rc;
    for (uint32_t v : part)
        if (int32_t rc = file->WriteUInt32(v)) return rc;
    return file->Rewind();
}

} // namespace testsupport
