// The update client's hot paths: reading a check's reply of the largest size, and the progress a
// download reports (messages and main-window redraws per 100 MB).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/gUpdateReply.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"

namespace {

// A reply of exactly 1 MB: the results, then news items of itemBytes bytes each (UTF-16 or 8-bit).
std::string Reply(size_t itemBytes, bool utf16)
{
    std::string body = "Results:[UPTODATE:NO,LATESTVER:2.1,UPDATEURL:http://u.test/get%%]News:[";
    const size_t limit = size_t(kMaxUpdateReplyBytes) - 1;
    while (body.size() + itemBytes + 4 < limit) {
        if (utf16) {
            body += "\xFF\xFE";
            for (size_t i = 0; i + 2 < itemBytes; i += 2) body += std::string{char('a' + i % 26), '\0'};
        } else {
            body += std::string(itemBytes, 'n');
            body[body.size() - 1] = '\0'; // the zero byte that lets the news be read
        }
        body += "%%";
    }
    body += "]";
    body.resize(limit + 1, ' ');
    return body;
}

void ParseReply(benchmark::State& state, size_t itemBytes, bool utf16)
{
    const std::string body = Reply(itemBytes, utf16);
    gCMemFile reply;
    (void)reply.WriteBytes(body.data(), uint32_t(body.size()));
    CTZUTransferManager manager;
    for (auto _ : state) benchmark::DoNotOptimize(manager.ParseUpdateReply(&reply));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ParseUpdateReply_Utf16News(benchmark::State& state) { ParseReply(state, 200, true); }
void BM_ParseUpdateReply_ShortNews(benchmark::State& state) { ParseReply(state, 8, false); }
BENCHMARK(BM_ParseUpdateReply_Utf16News)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseUpdateReply_ShortNews)->Unit(benchmark::kMillisecond);

// Counts the progress messages and the changes of the shown percentage, each of which redraws the
// main window.
class ProgressCounter : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message != kMsgUpdateProgress) return 0;
        ++messages;
        if (value != shown) ++redraws;
        shown = value;
        return 0;
    }
    int64_t messages = 0;
    int64_t redraws = 0;
    int64_t shown = -1;
};

// 100 MB arriving in reads of 64000 bytes with a known length.
void BM_DownloadProgressPer100MB(benchmark::State& state)
{
    constexpr uint64_t kTotal = uint64_t(100) << 20;
    const std::string piece(CHTTPSession::kReadSize, 'd');
    ProgressCounter counter;
    gSetBackdropTarget(&counter);
    for (auto _ : state) {
        counter.shown = -1;
        CTZUHTTPSession session;
        auto* sink = new gCMemFile();
        session.output = sink;
        session.contentLength = kTotal;
        session.inBody = 1;
        for (uint64_t left = kTotal; left > 0;) {
            const auto n = uint32_t(std::min<uint64_t>(left, piece.size()));
            (void)session.recvBuffer.WriteBytes(piece.data(), n);
            (void)session.ProcessBody();
            sink->Reset();
            left -= n;
        }
    }
    gSetBackdropTarget(nullptr);
    const double runs = double(state.iterations());
    state.counters["messages"] = double(counter.messages) / runs;
    state.counters["redraws"] = double(counter.redraws) / runs;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_DownloadProgressPer100MB)->Unit(benchmark::kMillisecond);

} // namespace
