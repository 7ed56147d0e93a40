// Resource files and string tables: building the index of a 10 MB resource file (once per start-up
// for each resource file), and looking a text up by id (every pane and menu text) and by name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gChunks.h"
#include "framework/core/gCStringTable.h"

namespace {

// Writes v little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Writes the text and a CR LF as UTF-16, low byte of each unit first.
void PutLine(std::vector<uint8_t>& out, const std::u16string& text)
{
    for (char16_t u : text + u"\r\n") {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    }
}

// Writes bytes to a file of this name in the temporary folder, replacing any earlier one, and
// returns its path.
std::string WriteTemp(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

// About 10 MB of resources of 200 to 4000 data bytes, named like interface resources.
constexpr int64_t kGrfBytes = 10 << 20;

void BM_ResIndexBuild(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    // The header has the same tag, length, payload shape as the records below: a 4-byte payload
    // holding 2.
    PutU32(bytes, gFourCC("vers"));
    PutU32(bytes, 4);
    PutU32(bytes, 2);
    int32_t count = 0;
    // Stops at the first record that reaches 10 MB, so the file can run past it by up to one
    // record.
    while (int64_t(bytes.size()) < kGrfBytes) {
        std::vector<uint8_t> record;
        // Record body: id 10000 + count, a name line, then 200 + count * 7919 % 3800 bytes of
        // 0x5A, between 200 and 3999; count 1 gives 200 + 319 = 519.
        PutU32(record, uint32_t(10000 + count));
        std::u16string name = u"Resource name ";
        for (char c : std::to_string(count)) name += char16_t(c);
        PutLine(record, name);
        record.resize(record.size() + 200 + size_t(count * 7919 % 3800), 0x5A);
        // Records whose count is a multiple of three are tagged wdgt, the rest imag.
        PutU32(bytes, count % 3 ? gFourCC("imag") : gFourCC("wdgt"));
        PutU32(bytes, uint32_t(record.size()));
        bytes.insert(bytes.end(), record.begin(), record.end());
        ++count;
    }
    const std::string path = WriteTemp("tz_ResourceBench.grf", bytes);
    gCFile file;
    const gCFRef ref(gCString::FromUtf8(path));
    if (file.Open(&ref, gCFile::kAccessRead) != 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    for (auto _ : state) {
        gCResIndex index;
        // Checking the count against the records written ends the run if the index misses any of
        // them.
        if (index.Build(&file) != 0 || index.Count() != count) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(index.entries.Data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
    state.SetItemsProcessed(state.iterations() * count);
    (void)file.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ResIndexBuild)->Unit(benchmark::kMillisecond);

// A table the size of the program's: a few thousand texts with ten-digit ids and record names.
constexpr int32_t kTexts = 3000;

void LoadTable(gCStringTable& table)
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < kTexts; ++i) {
        // Ids run from 3000000001 to 3000003000; each record is id, a zero word, a name line and a
        // text of three parts split by '|'.
        PutU32(bytes, 3000000001u + uint32_t(i));
        PutU32(bytes, 0);
        std::u16string name = u"TEXT_";
        for (char c : std::to_string(i)) name += char16_t(c);
        PutLine(bytes, name);
        PutLine(bytes, u"A menu item|Its tool tip|A third part");
    }
    const std::string path = WriteTemp("tz_ResourceBench.gsf", bytes);
    gCFile file;
    const gCFRef ref(gCString::FromUtf8(path));
    // Set before reading; the by-name benchmark later reads table.names.
    table.keepNames = kStringTableKeepNames;
    // If the file cannot be opened the table stays empty, and Close is called either way.
    if (file.Open(&ref, gCFile::kAccessRead) == 0) (void)table.ReadFromStream(&file, 1);
    (void)file.Close();
    std::filesystem::remove(path);
}

void BM_StringLookupById(benchmark::State& state)
{
    gCStringTable table;
    LoadTable(table);
    uint32_t i = 0;
    for (auto _ : state) {
        // Steps through the ids in a scattered order: i = 1 gives 3000000001 + 7919 % 3000 =
        // 3000001920. The part asked for cycles through 0, 1 and 2.
        const int32_t id = int32_t(3000000001u + (i * 7919u) % kTexts);
        gCString text = table.GetStringPart(id, int32_t(i % 3));
        benchmark::DoNotOptimize(text.Buffer());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringLookupById);

void BM_StringLookupByName(benchmark::State& state)
{
    gCStringTable table;
    LoadTable(table);
    std::vector<gCString> names;
    // Names are copied out before timing, in the same scattered order: entry 1 is names[1919].
    for (int32_t i = 0; i < kTexts; ++i) names.push_back(table.names[(i * 7919) % kTexts]);
    uint32_t i = 0;
    for (auto _ : state) {
        // Cycles through the copied names; the part cycles like the id case.
        gCString text = table.GetStringPartByName(names[i % kTexts], int32_t(i % 3));
        benchmark::DoNotOptimize(text.Buffer());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringLookupByName);

} // namespace
