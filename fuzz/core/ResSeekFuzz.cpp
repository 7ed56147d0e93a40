// Resource seeks over an untrusted resource file, from any starting position: every seek ends
// after at most one pass, and a hit leaves the stream inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCResourceObject.h"

namespace {

const std::string& FuzzFile()
{
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("tz_ResSeekFuzz_" + std::to_string(random()))).string();
    }();
    return path;
}

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

} // namespace

// Input: a 12-byte head {start position, wanted type, wanted id}, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12 || size > (1u << 16)) return 0;
    const uint32_t start = Word(data);
    const uint32_t type = Word(data + 4);
    const int32_t id = int32_t(Word(data + 8));
    const uint8_t* body = data + 12;
    const size_t length = size - 12;
    std::FILE* out = std::fopen(FuzzFile().c_str(), "wb");
    if (!out) return 0;
    if (length) std::fwrite(body, 1, length, out);
    std::fclose(out);

    gCFile file;
    const gCFRef ref(gCString::FromUtf8(FuzzFile()));
    if (file.Open(&ref, gCFile::kAccessRead) != 0) return 0;
    if (file.Seek(length ? start % (length + 1) : 0) != 0) return 0;

    gCResourceObject res;
    int32_t rc = res.SeekResource(type, id, &file);
    if (file.GetPosition() > int64_t(length)) __builtin_trap();
    if (rc == 0 && res.GetID() != id) __builtin_trap();

    // A second scan from wherever the first one left the stream, by the name it found (or none).
    gCString name = res.GetName();
    rc = res.SeekResourceByName(type, name, &file);
    if (file.GetPosition() > int64_t(length)) __builtin_trap();

    // The index and the loading protocol over the same file.
    gCResIndex index;
    (void)index.Build(&file);
    gCStream* used = &file;
    gCResIndex* usedIndex = &index;
    res.SetTypeCode(type);
    (void)res.LocateById(id, used, usedIndex);
    if (file.GetPosition() > int64_t(length)) __builtin_trap();
    return 0;
}
