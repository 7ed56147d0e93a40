// Loopback downloads through the HTTP session into a file: identity and chunked (8 KB chunks)
// bodies, progress reports off. A plain POSIX server thread writes the response as fast as it can.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "framework/net/CHTTPSession.h"
#include "framework/net/gNetSupport.h"

namespace {

// A 64 MB body per response. Both servers send it as 256 blocks, each carrying 256 KB of payload:
// plain bytes, or 32 chunks of 8 KB.
constexpr uint64_t kBodyBytes = 64ull << 20;

// Listens on a loopback port chosen by the system and serves connections one at a time from a
// background thread until it is destroyed.
class LoopbackServer {
public:
    explicit LoopbackServer(bool chunked) : chunked_(chunked)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address has port 0, so bind takes any free port, which getsockname reads back.
        socklen_t length = sizeof a;
        (void)::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        (void)::listen(listener_, 4);
        (void)::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        // The thread starts only after port_ is known, so Port is valid as soon as the constructor
        // returns.
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackServer()
    {
        // stop_ is set before the listener is shut down, so Run exits either on the failed accept
        // or at the loop check, and join then waits for it.
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    uint16_t Port() const { return port_; }

private:
    void Run()
    {
        std::string block;
        if (chunked_) {
            // Each chunk is 8192 bytes, written in hex as 2000, followed by the line ending that
            // closes the chunk.
            for (int i = 0; i < 32; ++i) block += "2000\r\n" + std::string(8192, char('a' + i % 26)) + "\r\n";
        } else {
            block.assign(1 << 18, 'x');
        }
        // The payload counts only body bytes, not chunk framing, so sent reaches kBodyBytes after
        // 256 blocks either way.
        const uint64_t payloadPerBlock = chunked_ ? 32 * 8192 : block.size();
        while (!stop_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            char request[4096];
            (void)::recv(fd, request, sizeof request, 0);
            const std::string header = chunked_ ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                : "HTTP/1.1 200 OK\r\nContent-Length: " +
                                                      std::to_string(kBodyBytes) + "\r\n\r\n";
            // MSG_NOSIGNAL makes a client hang-up return an error instead of raising SIGPIPE, and
            // open turning false stops all further sends.
            bool open = ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) > 0;
            for (uint64_t sent = 0; open && sent < kBodyBytes; sent += payloadPerBlock) {
                size_t at = 0;
                while (open && at < block.size()) {
                    const ssize_t n = ::send(fd, block.data() + at, block.size() - at, MSG_NOSIGNAL);
                    open = n > 0;
                    if (open) at += size_t(n);
                }
            }
            // The zero-length chunk ends a chunked body, and it is sent only if every block went
            // out.
            if (chunked_ && open) (void)::send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    bool chunked_ = false;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void Download(benchmark::State& state, bool chunked)
{
    LoopbackServer server(chunked);
    char folder[] = "/tmp/tz-net-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const gCString hostPort = gNetTextFromBytes("127.0.0.1:" + std::to_string(server.Port()));
    for (auto _ : state) {
        CHTTPSession s;
        s.readUntilClose = chunked ? 1 : 0;
        if (s.Start(1, hostPort, u"/file", gNetTextFromBytes(folder), u"bench.bin", 0) != 0) {
            state.SkipWithError("start failed");
            break;
        }
        while (s.HasHandle()) (void)s.Poll();
        // A body shorter than 64 MB marks the benchmark as failed instead of counting its bytes.
        if (s.received < kBodyBytes) {
            state.SkipWithError("short body");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
    // The downloaded file and the folder are removed once, after all iterations.
    std::remove((std::string(folder) + "/bench.bin").c_str());
    ::rmdir(folder);
}

void BM_DownloadIdentity(benchmark::State& state) { Download(state, false); }
void BM_DownloadChunked8K(benchmark::State& state) { Download(state, true); }

// Real time is reported because the server thread and the socket transfer do work that the
// benchmark thread's CPU time would miss.
BENCHMARK(BM_DownloadIdentity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloadChunked8K)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
