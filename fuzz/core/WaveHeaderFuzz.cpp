// The wave header reader over untrusted bytes: whatever it accepts is PCM it can describe, with the
// samples wholly inside the data.
#include <cstddef>
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/core/gWaveHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    gWaveFormat format;
    uint32_t dataLength = 0;
    const char* reason = nullptr;
    const int32_t rc = gReadWaveHeader(&stream, &format, &dataLength, &reason);
    if (rc == kResultInvalidFile && !reason) __builtin_trap();
    if (rc != kResultSuccess) return 0;
    if (format.bits != 8 && format.bits != 16) __builtin_trap();
    if (format.channels != 1 && format.channels != 2) __builtin_trap();
    const int64_t at = stream.GetPosition();
    if (at < 28 || at + int64_t(dataLength) > int64_t(size)) __builtin_trap();
    return 0;
}
