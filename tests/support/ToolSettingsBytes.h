#pragma once
// Tool settings blocks as bytes for tool tests: saving a tool into bytes, loading bytes into a tool,
// writing a block by hand for the cases a tool never writes itself, a block with another tool part put
// in, and the rows of a tool's property list.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "app/tools/engine/CToolBase.h"
#include "framework/core/gCMemFile.h"

namespace testsupport {

inline std::vector<uint8_t> SaveBlock(CToolBase& tool)
{
    gCMemFile file;
    if (tool.SaveSettings(&file) != 0) return {};
    return std::vector<uint8_t>(file.block->data, file.block->data + file.GetSize());
}

inline int32_t LoadBlock(CToolBase& tool, const std::vector<uint8_t>& bytes)
{
    gCMemFile file;
    if (int32_t rc = file.WriteBytes(bytes.data(), uint32_t(bytes.size()))) return rc;
    if (int32_t rc = file.Seek(0)) return rc;
    return tool.LoadSettings(&file);
}

// Little-endian block writer: Int / Float append a field.
struct BlockBytes {
    BlockBytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    BlockBytes& Float(float v)
    {
        int32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return Int(bits);
    }
    std::vector<uint8_t> bytes;
};

// A block with the full base part (stroke count 3, size 0.25, not reversed, travel 9, pressure 0.75,
// auto-clean 1) and the given tool part.
inline std::vector<uint8_t> BlockWithToolPart(int32_t toolId, const std::vector<int32_t>& toolPart)
{
    BlockBytes b;
    b.Int(toolId).Int(24).Int(3).Float(0.25f).Int(0).Int(9).Float(0.75f).Int(1).Int(int32_t(toolPart.size() * 4));
    for (int32_t v : toolPart) b.Int(v);
    return b.bytes;
}

inline std::vector<uint8_t> SavedSettings(CToolBase& tool) { return SaveBlock(tool); }

inline int32_t LoadSettingsBytes(CToolBase& tool, const std::vector<uint8_t>& bytes) { return LoadBlock(tool, bytes); }

inline int32_t LittleInt32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Where the tool part's length field lies: after the id, the base length and the base part.
inline size_t ToolPartAt(const std::vector<uint8_t>& block)
{
    return 8 + size_t(LittleInt32(block, 4));
}

// The tool part of a saved block, without its length.
inline std::vector<uint8_t> ToolPart(const std::vector<uint8_t>& block)
{
    const size_t at = ToolPartAt(block);
    return std::vector<uint8_t>(block.begin() + long(at) + 4, block.end());
}

// The block with its tool part replaced by `part`.
inline std::vector<uint8_t> WithToolPart(std::vector<uint8_t> block, const std::vector<uint8_t>& part)
{
    const size_t at = ToolPartAt(block);
    block.resize(at);
    const uint32_t n = uint32_t(part.size());
    for (int32_t i = 0; i < 4; ++i) block.push_back(uint8_t(n >> (8 * i)));
    block.insert(block.end(), part.begin(), part.end());
    return block;
}

// Little-endian bytes of 32-bit words (floats by their bits).
inline void AppendWord(std::vector<uint8_t>* bytes, uint32_t word)
{
    for (int32_t i = 0; i < 4; ++i) bytes->push_back(uint8_t(word >> (8 * i)));
}

// {text id, kind} of each row the tool lists, in order.
inline std::vector<std::pair<uint32_t, int32_t>> PropertyRows(CToolBase& tool)
{
    gCArray<CToolProperty*> list;
    std::vector<std::pair<uint32_t, int32_t>> rows;
    if (tool.ListProperties(&list) != 0) rows.push_back({0, -1});
    for (int32_t i = 0; i < list.Count(); ++i) {
        const CToolProperty* row = list[i];
        rows.push_back({row->textId, row->kind});
        if (row->values[0] || row->values[1] || row->values[2]) rows.push_back({row->textId, -2});
        delete row;
    }
    return rows;
}

} // namespace testsupport
