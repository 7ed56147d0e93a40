// Text lists ("txlt" resources: menus, popup menus, toggles) from an untrusted resource file: the
// index is built over the file and every list it names is loaded. The first byte is the index
// version the entries are read with.
#include <cstddef>
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/shell/CTextList.h"
#include "fuzz/FuzzSilentBoxes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 18)) return 0;
    fuzzsupport::SilenceBoxes();
    gCOSMemBlock block(const_cast<uint8_t*>(data + 1), int32_t(size - 1));
    gCMemFile stream(&block);
    gCResIndex index;
    (void)index.Build(&stream);
    index.version = data[0] % 4;
    for (int32_t i = 0; i < index.Count() && i < 64; ++i) {
        CTextList list;
        if (list.LoadById(index.entries[i]->id, &stream, &index) != 0) continue;
        if (stream.GetPosition() > int64_t(size - 1)) __builtin_trap();
        for (int32_t row = 0; row < list.Count(); ++row) (void)list.GetText(row);
    }
    // The same lists without an index, by a scan from the file's start.
    if (stream.Seek(0) != 0) return 0;
    CTextList scanned;
    (void)scanned.LoadById(data[0], &stream, nullptr);
    return 0;
}
