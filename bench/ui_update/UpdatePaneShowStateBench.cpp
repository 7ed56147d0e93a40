// The update pane drawing the answer to a reply of 1 MiB (the largest the program reads) on the shipped
// widget tree: many short news items, or one item of the whole megabyte. Parsing the reply into the
// results list is measured beside it.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "app/ui/update/CTZ2Update.h"
#include "app/updater/gUpdateReply.h"
#include "tests/app/ui/update/UpdatePaneKit.h"

namespace {

// A reply of exactly 1 MiB: the results, then news items of itemBytes characters (UTF-16 with mark).
std::vector<uint8_t> MegabyteReply(size_t itemUnits)
{
    const std::string head = "Results:[UPTODATE:NO,LATESTVER:2.1,UPDATEURL:https://a.test/get%%]News:[";
    std::vector<uint8_t> reply(head.begin(), head.end());
    const size_t limit = size_t(kMaxUpdateReplyBytes);
    const size_t itemBytes = 2 + itemUnits * 2 + 2;
    while (reply.size() + itemBytes + 1 <= limit) {
        reply.push_back(0xFF);
        reply.push_back(0xFE);
        for (size_t i = 0; i < itemUnits; ++i) {
            reply.push_back(uint8_t(i % 7 == 6 ? ' ' : 'a' + i % 26));
            reply.push_back(0);
        }
        reply.push_back('%');
        reply.push_back('%');
    }
    reply.push_back(']');
    return reply;
}

using Stage = tztest::UpdatePaneOnStage<tztest::StagedPane<CTZ2Update>>;

void BM_UpdatePaneShowState(benchmark::State& state)
{
    static Stage stage;
    if (stage.created != 0) {
        state.SkipWithError("the pane was not made");
        return;
    }
    const std::vector<uint8_t> reply = MegabyteReply(size_t(state.range(0)));
    gCArray<gCString> results;
    if (gParseUpdateReply(std::span<const uint8_t>(reply), &results) != 0) {
        state.SkipWithError("the reply did not parse");
        return;
    }
    for (auto _ : state)
        if (stage.pane.ShowState(&results, 1, 0) != 0) state.SkipWithError("not shown");
    state.counters["items"] = double(results.Count() - 2);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}
// Items of 1 character (about 260,000 of them), 40 characters, and one of the whole reply.
BENCHMARK(BM_UpdatePaneShowState)->Arg(1)->Arg(40)->Arg(524000)->Unit(benchmark::kMillisecond);

void BM_UpdateReplyParse(benchmark::State& state)
{
    const std::vector<uint8_t> reply = MegabyteReply(size_t(state.range(0)));
    for (auto _ : state) {
        gCArray<gCString> results;
        if (gParseUpdateReply(std::span<const uint8_t>(reply), &results) != 0) state.SkipWithError("no parse");
        benchmark::DoNotOptimize(results.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}
BENCHMARK(BM_UpdateReplyParse)->Arg(1)->Arg(40)->Arg(524000)->Unit(benchmark::kMillisecond);

} // namespace
