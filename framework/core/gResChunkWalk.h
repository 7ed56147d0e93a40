#pragma once
// Private to the resource index and the resource seek: the steps both take when they walk the chunks
// of a resource file.
#include <cstdint>

#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

namespace gResChunkWalk {

struct Header {
    uint32_t type = 0;
    int32_t size = 0;
    int64_t recordStart = 0; // where the record behind the header starts
};

// Reads the chunk header at position, which the caller has checked to lie whole within the file.
[[nodiscard]] inline int32_t ReadHeader(gCStream* file, int64_t position, Header* out)
{
    if (int32_t rc = file->ReadUInt32(&out->type)) return rc;
    if (int32_t rc = file->ReadInt32(&out->size)) return rc;
    out->recordStart = position + kResChunkHeaderSize;
    return kResultSuccess;
}

} // namespace gResChunkWalk
