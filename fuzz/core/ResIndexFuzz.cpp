// The resource index walk over an untrusted resource file: it ends (no size can make it go back
// or stand still), lists only chunks that start inside the file with their header and id (the last
// one may be cut short by the end of the file), and never reads past the end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"

namespace {

const std::string& FuzzFile()
{
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("tz_ResIndexFuzz_" + std::to_string(random()))).string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    std::FILE* out = std::fopen(FuzzFile().c_str(), "wb");
    if (!out) return 0;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);

    gCFile file;
    const gCFRef ref(gCString::FromUtf8(FuzzFile()));
    if (file.Open(&ref, gCFile::kAccessRead) != 0) return 0;
    gCResIndex index;
    (void)index.Build(&file);
    int32_t previous = -1;
    for (const gCResIndex::Entry* entry : index.entries) {
        // Entries are in file order, each with its header and id inside the file.
        if (entry->offset <= previous || int64_t(entry->offset) + 12 > int64_t(size)) __builtin_trap();
        previous = entry->offset;
        if (index.OffsetOfID(entry->id) > entry->offset) __builtin_trap();
        if (index.OffsetOfName(entry->name) > entry->offset) __builtin_trap();
    }
    if (file.GetPosition() > int64_t(size)) __builtin_trap();
    return 0;
}
