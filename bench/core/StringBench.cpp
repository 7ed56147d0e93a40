// Throughput of gCString's hot paths: appending (the 16-unit growth steps) and 8-bit conversion.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/gCString.h"

namespace {

// Both append cases build 4096 characters per iteration, so their item rates compare directly.
constexpr int32_t kAppendLength = 4096;

void BM_StringAppendChar(benchmark::State& state)
{
    const gCString one(u"x");
    for (auto _ : state) {
        // A new string each iteration, so every growth step from empty is inside the timing.
        gCString s;
        for (int32_t i = 0; i < kAppendLength; ++i) (void)s.Append(one);
        benchmark::DoNotOptimize(s.Buffer());
    }
    state.SetItemsProcessed(state.iterations() * kAppendLength);
}
BENCHMARK(BM_StringAppendChar);

void BM_StringAppendPiece64(benchmark::State& state)
{
    const gCString piece(std::u16string(64, u'p').c_str());
    for (auto _ : state) {
        gCString s;
        // 64 appends of 64 units reach the same 4096 characters.
        for (int32_t i = 0; i < kAppendLength / 64; ++i) (void)s.Append(piece);
        benchmark::DoNotOptimize(s.Buffer());
    }
    // Items are characters appended, as in the single-character case.
    state.SetItemsProcessed(state.iterations() * kAppendLength);
}
BENCHMARK(BM_StringAppendPiece64);

std::string NarrowText(size_t n)
{
    std::string text;
    // Bytes run from 0x20 to 0xFE: i = 20 gives 0x20 + 140 % 223 = 0xAC.
    for (size_t i = 0; i < n; ++i) text.push_back(char(0x20 + (i * 7) % 0xDF)); // includes 0x80..0x9F
    return text;
}

void BM_StringSetNarrow1000(benchmark::State& state)
{
    const std::string text = NarrowText(1000);
    // The same string takes each conversion, and SetNarrow replaces its contents every iteration.
    gCString s;
    for (auto _ : state) {
        (void)s.SetNarrow(text.c_str());
        benchmark::DoNotOptimize(s.Buffer());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_StringSetNarrow1000);

void BM_StringGetAscii1000(benchmark::State& state)
{
    gCString s;
    const std::string text = NarrowText(1000);
    (void)s.SetNarrow(text.c_str());
    // Converts the same 1000-character string, set once outside the loop, on every iteration.
    for (auto _ : state) benchmark::DoNotOptimize(s.GetAscii());
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_StringGetAscii1000);

} // namespace
