// Throughput of the streams: a memory stream written in small pieces (its growth must keep this
// linear, so the two sizes should run at about the same rate), beside a plain growable buffer doing
// the same, and a text file read line by line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCString.h"

namespace {

void BM_MemFileWrite4(benchmark::State& state)
{
    const int64_t bytes = state.range(0);
    for (auto _ : state) {
        gCMemFile s;
        for (int64_t i = 0; i < bytes / 4; ++i) {
            if (s.WriteUInt32(uint32_t(i)) != 0) {
                state.SkipWithError("write failed");
                break;
            }
        }
        benchmark::DoNotOptimize(s.block->data);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemFileWrite4)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

// The yardstick for the memory stream: a plain growable buffer taking the same 4-byte values.
void BM_VectorAppend4(benchmark::State& state)
{
    const int64_t bytes = state.range(0);
    for (auto _ : state) {
        std::vector<uint8_t> buffer;
        for (int64_t i = 0; i < bytes / 4; ++i) {
            const uint32_t value = uint32_t(i);
            const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
            buffer.insert(buffer.end(), le, le + 4);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_VectorAppend4)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

constexpr int64_t kTextFileBytes = 10 << 20;

// A 10 MB text file of lines of 20 to 120 characters ended by CR LF, UTF-16 (after the mark) or 8-bit.
std::string MakeTextFile(bool utf16)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              (utf16 ? "tz_StreamBench_utf16.txt" : "tz_StreamBench_narrow.txt"))
                                 .string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    int64_t written = 0;
    if (utf16) written += int64_t(std::fwrite("\xFF\xFE", 1, 2, out));
    for (uint32_t line = 0; written < kTextFileBytes; ++line) {
        std::string text(20 + (line * 37) % 100, char('a' + line % 26));
        text += "\r\n";
        for (char c : text) {
            const char unit[2] = {c, 0};
            written += int64_t(std::fwrite(unit, 1, utf16 ? 2 : 1, out));
        }
    }
    std::fclose(out);
    return path;
}

void ReadLines(benchmark::State& state, bool utf16)
{
    const std::string path = MakeTextFile(utf16);
    const gCFRef ref(gCString::FromUtf8(path));
    int64_t bytes = 0;
    for (auto _ : state) {
        gCFile file;
        if (file.Open(&ref, gCFile::kAccessRead) != 0) {
            state.SkipWithError("cannot open the text file");
            break;
        }
        gCString line;
        int64_t lines = 0;
        while ((utf16 ? file.ReadLine(&line) : file.ReadNarrowString(&line)) == 0) ++lines;
        benchmark::DoNotOptimize(lines);
        bytes += file.GetLength();
    }
    state.SetBytesProcessed(bytes);
    std::filesystem::remove(path);
}

void BM_FileReadLineUtf16(benchmark::State& state) { ReadLines(state, true); }
BENCHMARK(BM_FileReadLineUtf16)->Unit(benchmark::kMillisecond);

void BM_FileReadNarrowString(benchmark::State& state) { ReadLines(state, false); }
BENCHMARK(BM_FileReadNarrowString)->Unit(benchmark::kMillisecond);

} // namespace
