#pragma once
// Tool settings blocks as bytes: saving a tool into bytes, loading bytes into a tool, and writing a
// block by hand for the cases a tool never writes itself.
#include <cstdint>
#include <cstring>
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

} // namespace testsupport
