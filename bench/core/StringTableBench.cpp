// Loading a string file: the time per record stays flat as the file grows (a user-supplied language
// folder may hold a large file), duplicates included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "tests/support/ResourceBytes.h"

namespace {

// A string file of n records; every tenth repeats the id of an earlier record.
tztest::Bytes StringFile(int64_t n)
{
    tztest::Bytes bytes;
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t id = i % 10 == 9 ? uint32_t(3000000000u + i / 2) : uint32_t(3000000000u + i);
        tztest::PutStringRecord(bytes, id, u"Name" + std::u16string(1, char16_t(u'a' + i % 26)),
                                u"Text of record " + std::u16string(1, char16_t(u'A' + i % 26)));
    }
    return bytes;
}

void BM_StringTableLoad(benchmark::State& state)
{
    const tztest::TempDir dir("strbench");
    const gCFRef ref(gCString::FromUtf8(dir.Put("big.gsf", StringFile(state.range(0)))));
    gCFile file;
    if (file.Open(&ref, gCFile::kAccessRead) != 0) state.SkipWithError("no file");
    for (auto _ : state) {
        gCStringTable table;
        if (table.LoadFromStream(&file) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringTableLoad)->RangeMultiplier(2)->Range(10000, 80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
