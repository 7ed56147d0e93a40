// Paper files: the header line and the ten chunks of a paper record.
#include <cstddef>
#include <cstdint>

#include "app/paint/CCanvasInfo.h"
#include "framework/core/gCMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    gCMemFile in;
    if (size && in.WriteBytes(data, uint32_t(size)) != 0) return 0;
    CCanvasInfo info;
    (void)info.Read(&in);
    return 0;
}
