// The string file loader over untrusted bytes, with and without names kept and by both replace
// rules, and the direct look-up: loading ends, and entries stay in step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"

namespace {

// Builds the path once per process, in the temporary directory with a random suffix, so every
// input overwrites the same file.
const std::string& FuzzFile()
{
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("tz_StringFileFuzz_" + std::to_string(random()))).string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is the mode and is not written to the file, so at least one byte is needed.
    if (size < 1 || size > (1u << 16)) return 0;
    // Mode bits: bit 0 keeps names, bit 1 picks the first load's replace rule, bits 2 and up go to
    // GetStringPart, and bits 4 and up go to the file look-up. For example, 0x13 keeps names, uses
    // rule 1, and passes 4 and then 1.
    const uint8_t mode = data[0];
    std::FILE* out = std::fopen(FuzzFile().c_str(), "wb");
    if (!out) return 0;
    if (size > 1) std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);

    gCFile file;
    const gCFRef ref(gCString::FromUtf8(FuzzFile()));
    if (file.Open(&ref, gCFile::kAccessRead) != 0) return 0;
    gCStringTable table;
    table.keepNames = mode & 1;
    (void)table.ReadFromStream(&file, (mode >> 1) & 1);
    (void)table.ReadFromStream(&file, 1);
    // Both loads must leave texts and ids the same length.
    if (table.texts.Count() != table.ids.Count()) __builtin_trap();
    if (table.keepNames && table.names.Count() != table.ids.Count()) __builtin_trap();
    for (int32_t i = 0; i < table.Count(); ++i) {
        (void)table.GetStringPart(table.ids[i], mode >> 2);
        if (table.keepNames) (void)table.GetStringByName(table.names[i]);
    }
    // Without kept names, the look-up gets an empty name.
    const gCString name = table.Count() && table.keepNames ? table.names[table.Count() - 1] : gCString(u"");
    (void)gLookupStringInFile(&file, name, mode >> 4);
    // The file holds size - 1 bytes.
    if (file.GetPosition() > int64_t(size - 1)) __builtin_trap();
    return 0;
}
