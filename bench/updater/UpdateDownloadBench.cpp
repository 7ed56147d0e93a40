// An update download of 100 MB over loopback through the update client, with its progress messages
// and the verification of the file it saved; a plain POSIX server thread sends the reply as fast as
// it can.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/gUpdateGate.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/gMessages.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/Shell.h"

namespace {

// 100 << 20 is 104,857,600 bytes, which is exactly 400 of the server's 262,144-byte blocks. The
// same value is sent as Content-Length and is the size the download must reach.
constexpr uint64_t kUpdateBytes = 100ull << 20;

// Serves one fixed reply per accepted connection, on its own thread, until the destructor shuts
// the listener.
class UpdateServer {
public:
    UpdateServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A zeroed address leaves sin_port at 0, so bind takes any free loopback port, and
        // getsockname reads the chosen port back into the same struct.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        (void)::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        (void)::listen(listener_, 4);
        (void)::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        // The thread starts last, so listener_ and port_ are already set when Run reads them.
        thread_ = std::thread([this] { Run(); });
    }
    // Shutting the listener down makes the accept blocked in Run fail, so Run returns and the join
    // below can finish.
    ~UpdateServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    uint16_t Port() const { return port_; }

private:
    void Run()
    {
        const std::string block(1 << 18, 'u');
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            // The request is read once and never looked at; every connection gets the same headers
            // and body.
            char request[4096];
            (void)::recv(fd, request, sizeof request, 0);
            const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nTZU-type: update\r\n"
                                       "TZU-command: @@downloadpath\r\nContent-Length: " +
                                       std::to_string(kUpdateBytes) + "\r\n\r\n";
            // MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE. open
            // then turns false and both loops stop early.
            bool open = ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) > 0;
            for (uint64_t sent = 0; open && sent < kUpdateBytes; sent += block.size()) {
                size_t at = 0;
                // A send may take only part of the block, so this loop resumes at `at` until the
                // whole block has gone.
                while (open && at < block.size()) {
                    const ssize_t n = ::send(fd, block.data() + at, block.size() - at, MSG_NOSIGNAL);
                    open = n > 0;
                    if (open) at += size_t(n);
                }
            }
            ::close(fd);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// The user interface and the document target: counts progress messages and the download's end.
class Target : public gCCmdTarget {
public:
    // Any of the four end messages ends the download's wait loop, whatever the outcome. Progress
    // messages are only counted.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override
    {
        if (message == kMsgUpdateProgress) ++progress;
        if (message == kMsgUpdateDownloaded || message == kMsgUpdateNotVerified || message == kMsgUpdateBroken ||
            message == kMsgUpdateRefused)
            ended = true;
        return 0;
    }
    int64_t progress = 0;
    bool ended = false;
};

void BM_UpdateDownload100MB(benchmark::State& state)
{
    UpdateServer server;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tz-update-bench";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "update.run").string();
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope(dialogs);
    Target target;
    gSetBackdropTarget(&target);
    gSetBackboneTarget(&target);
    const gCString host = gCString::FromUtf8("127.0.0.1:" + std::to_string(server.Port()));
    CTZUTransferManager manager;
    for (auto _ : state) {
        // Reset for each iteration, because the wait loop below stops on this flag.
        target.ended = false;
        platform::FileDialogAnswer answer;
        answer.outcome = platform::FileDialogAnswer::kChosen;
        answer.path = file;
        // One chosen answer naming file is queued per download, so the scripted dialogs have a
        // save path to give.
        dialogs.answers.push_back(answer);
        if (manager.StartDownload(host, gCString(u"/TZU/getupdate_v5.php")) != 0) {
            state.SkipWithError("start failed");
            break;
        }
        while (!target.ended) manager.Poll();
        // A download that ended before all 104,857,600 bytes arrived stops the benchmark, so a
        // short run is not timed as a full one.
        if (manager.GetSession() == nullptr || manager.GetSession()->received != kUpdateBytes) {
            state.SkipWithError("short download");
            break;
        }
        (void)manager.MarkSessionFinished();
        // One more Poll after marking the session finished lets the manager act on that before the
        // next download starts.
        manager.Poll();
    }
    // Cleared before target is destroyed at the end of this function.
    gSetBackdropTarget(nullptr);
    gSetBackboneTarget(nullptr);
    // Progress messages per download, averaged over the iterations.
    state.counters["progress"] = double(target.progress) / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kUpdateBytes));
    std::filesystem::remove_all(folder);
}
// Real time is measured because most of the work is spent waiting on the socket and the server
// thread.
BENCHMARK(BM_UpdateDownload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The gate on a saved 100 MB update: its digest and the signature check.
void BM_VerifyUpdate100MB(benchmark::State& state)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tz-update-verify.bin";
    {
        std::ofstream out(file, std::ios::binary);
        const std::string block(1 << 20, 'v');
        // 100 writes of 1 MiB blocks give a file of exactly kUpdateBytes.
        for (uint64_t i = 0; i < kUpdateBytes; i += block.size()) out << block;
    }
    const gCString key = gCString::FromUtf8(kBuiltInUpdateKey);
    // A fixed 88-character signature. The result is passed only to DoNotOptimize, so the digest
    // and the check are timed whatever they return.
    const gCString signature = gCString::FromUtf8(std::string(86, 'A') + "==");
    for (auto _ : state)
        benchmark::DoNotOptimize(gVerifyUpdate(file.string(), gCString(u"2.1"), gCString(u"2.0"), gCString(u"@@downloadpath"),
                                                 signature, key, int64_t(kUpdateBytes)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kUpdateBytes));
    std::filesystem::remove(file);
}
BENCHMARK(BM_VerifyUpdate100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
