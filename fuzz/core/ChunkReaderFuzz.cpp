// Chunk reading over untrusted bytes: every size is checked, handlers read only their payload, and
// nested groups are followed a few levels deep.
#include <cstddef>
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gChunks.h"

namespace {

int32_t ReadLevel(gCStream& stream, int32_t depth)
{
    return gReadChunks(stream, [depth](gCChunk& chunk) -> int32_t {
        gCStream& payload = chunk.Payload();
        const int64_t length = payload.GetLength();
        if (length != chunk.size) __builtin_trap();
        // Types with the low bit set are groups; others are read as a few fields of every kind.
        if ((chunk.type & 1) && depth < 8) return ReadLevel(payload, depth + 1);
        int32_t i = 0;
        double d = 0;
        gCString text;
        (void)payload.ReadInt32(&i);
        (void)payload.ReadDouble(&d);
        if (chunk.type & 2) (void)payload.ReadText(&text);
        else (void)payload.ReadLine(&text);
        if (payload.GetPosition() > length) __builtin_trap();
        return 0;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    (void)ReadLevel(stream, 0);
    if (stream.GetLength() != int64_t(size) || block.count != int32_t(size)) __builtin_trap();

    // The same bytes as one group after a 4-byte group size.
    if (size >= 4) {
        gCMemFile again(&block);
        int32_t groupSize = 0;
        (void)again.ReadInt32(&groupSize);
        (void)gReadChunkGroup(again, groupSize, [](gCChunk& chunk) { return ReadLevel(chunk.Payload(), 1); });
    }
    return 0;
}
