#pragma once
// Reading the tool's own part of a settings block: several tools save values they do not restore, and
// their readers pass over them without reading beyond the part.
#include <cstdint>

#include "framework/core/gCStream.h"

// Reads and drops up to `count` four-byte values from a tool part of `bytes` bytes, as many as the
// part holds. *consumed (when given) receives the number of bytes read. The first stream error, else 0.
[[nodiscard]] inline int32_t gSkipToolValues(gCStream* stream, int32_t bytes, int32_t count, int32_t* consumed = nullptr)
{
    int32_t read = 0;
    for (int32_t i = 0; i < count && bytes - read >= 4; ++i, read += 4) {
        int32_t unused = 0;
        if (int32_t rc = stream->ReadInt32(&unused)) return rc;
    }
    if (consumed) *consumed = read;
    return 0;
}
