// Swatch files a user opens from the colour set menu: the header line and the swatch chunk. The
// colours of a file that loads must write and read back the same.
#include <cstddef>
#include <cstdint>

#include "app/document/gSwatchFile.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    CSwatchList list;
    if (LoadSwatchFile(list, &stream) != 0) return 0;
    if (stream.GetPosition() > int64_t(size)) __builtin_trap();

    if (list.empty()) return 0;

    gCMemFile out;
    if (WriteSwatches(list, &out) != 0) return 0;
    constexpr int64_t kChunkHeader = 12;
    if (out.Seek(kChunkHeader) != 0) __builtin_trap();
    CSwatchList back;
    if (ReadSwatches(back, &out) != 0 || back.size() != list.size()) __builtin_trap();
    // Names are lines: one read from a damaged file may hold what reads back as a line end.
    for (size_t i = 0; i < list.size(); ++i)
        if (back[i]->colour != list[i]->colour) __builtin_trap();
    return 0;
}
