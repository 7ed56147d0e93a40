// A file list from the update server, 8-bit or UTF-16 in either byte order: whatever the bytes, the
// reading stays inside them, ends, and gives at most one entry per line it read.
#include <cstddef>
#include <cstdint>

#include "app/updater/CTZUTransferManager.h"
#include "framework/core/gCMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gCMemFile stream;
    if (size > 0 && stream.WriteBytes(data, uint32_t(size)) != 0) return 0;
    CTZUTransferManager manager;
    (void)manager.ReadFileList(&stream);
    const int32_t entries = manager.GetFileList().Count() + (manager.GetUpdaterEntry().fileName.IsEmpty() ? 0 : 1);
    // Every line is at least one character and its line feed.
    if (int64_t(entries) > int64_t(size) / 2 + 1) __builtin_trap();
    return 0;
}
