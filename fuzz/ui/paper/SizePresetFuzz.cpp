// Size preset files from the user's preset folder: the header line and the four value chunks. A
// preset that reads whole must write and read back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/ui/paper/CTZ3SizePreset.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    CTZ3SizePreset preset;
    if (preset.ReadFrom(&stream) != 0) return 0;
    if (stream.GetPosition() > int64_t(size)) __builtin_trap();
    (void)preset.IsValid();

    gCMemFile out;
    if (preset.WriteHeader(&out) != 0 || preset.WriteChunks(&out) != 0) return 0;
    if (out.Rewind() != 0) return 0;
    CTZ3SizePreset back;
    if (back.ReadFrom(&out) != 0) __builtin_trap();
    // Bitwise, so that a NaN read from the file compares with itself.
    if (std::memcmp(&back.width, &preset.width, sizeof(float)) != 0 ||
        std::memcmp(&back.height, &preset.height, sizeof(float)) != 0 ||
        std::memcmp(&back.resolution, &preset.resolution, sizeof(float)) != 0 || back.unit != preset.unit)
        __builtin_trap();
    return 0;
}
