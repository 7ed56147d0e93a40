// The index of the shipped system resource file, as the start-up builds it before anything loads from
// it: one walk over every chunk of the file. Items are resources; bytes are the file's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gResult.h"

namespace {

void BM_SystemResourceIndex(benchmark::State& state)
{
    // The build's program folder (bin/, beside this benchmark's folder) holds the Resources.
    const std::filesystem::path bench(gCPathBases::ProgramFolder().ToUtf8());
    const std::filesystem::path system = bench.parent_path().parent_path() / "bin" / "Resources" / "system.grf";
    const gCFRef ref(gCString::FromUtf8(system.string()));
    gCFile file;
    if (file.Open(&ref, gCFile::kAccessRead) != kResultSuccess) {
        state.SkipWithError("no system.grf in the build's Resources folder");
        return;
    }
    int64_t resources = 0;
    for (auto _ : state) {
        gCResIndex index;
        if (file.Rewind() != kResultSuccess || index.Build(&file) != kResultSuccess) {
            state.SkipWithError("the index did not build");
            break;
        }
        resources = index.Count();
        benchmark::DoNotOptimize(resources);
    }
    state.SetItemsProcessed(state.iterations() * resources);
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(system)));
    state.counters["resources"] = double(resources);
}
BENCHMARK(BM_SystemResourceIndex)->Unit(benchmark::kMicrosecond);

} // namespace
