/*
 * Drives CTCPSocket against a loopback peer through a connect, a refused connect, a peer closing
 * with data unread, a reset, a send that would block and a send the system takes in parts.
 * SocketFixture points all four callbacks at one Events record through their user pointers.
 * Connect returns only after onConnected has fired, polling the socket until then. Each test then
 * checks both the Events counters and the socket's own fields, such as state, lastError and
 * writable.
 */
#include "framework/net/CTCPSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/HttpTestServer.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007F; // 127.0.0.1 in network byte order

struct Events {
    int connected = 0;
    int ok = -1;
    int closing = 0;
    int readable = 0;
    int writable = 0;
    CTCPSocket* socket = nullptr;
    int readSize = 0;    // bytes taken per readable call (0: none)
    uint64_t taken = 0;  // bytes received so far
};

int32_t OnConnected(int32_t ok, void* user)
{
    auto* e = static_cast<Events*>(user);
    ++e->connected;
    e->ok = ok;
    return 0;
}
int32_t OnClosing(int32_t, void* user)
{
    ++static_cast<Events*>(user)->closing;
    return 0;
}
int32_t OnWritable(int32_t, void* user)
{
    ++static_cast<Events*>(user)->writable;
    return 0;
}
int32_t OnReadable(int32_t, void* user)
{
    auto* e = static_cast<Events*>(user);
    ++e->readable;
    // With readSize 0 the callback only counts. Otherwise it takes at most readSize bytes per
    // call, so a small readSize leaves data unread when the peer closes.
    if (e->readSize == 0) return 0;
    CMemBlockT<char> block;
    if (!block.SetSize(e->readSize, false)) return kResultNoMemory;
    int32_t length = e->readSize;
    // Receive sets length to the bytes actually read. A nonzero result becomes the callback's own
    // result.
    if (const int32_t rc = e->socket->Receive(&length, &block)) return rc;
    e->taken += uint64_t(length);
    return 0;
}

class SocketFixture : public ::testing::Test {
protected:
    void Attach(CTCPSocket& s)
    {
        events.socket = &s;
        s.onConnected = &OnConnected;
        s.onClosing = &OnClosing;
        s.onReadable = &OnReadable;
        s.onWritable = &OnWritable;
        s.onConnectedUser = s.onClosingUser = s.onReadableUser = s.onWritableUser = &events;
    }
    bool Connect(CTCPSocket& s, uint16_t port)
    {
        Attach(s);
        // The peer's port goes to Create, and Connect gets only the address with port 0;
        // ConnectsAndClosesOnce confirms this by finding the server's port in peerPort.
        if (s.Create(port) != 0 || s.Connect(kLoopback, 0) != 0) return false;
        // This holds once onConnected has fired at all. A refused connect fires it too, with ok 0,
        // and RefusedConnectFails relies on that.
        return nettest::PollUntil([&] { return events.connected > 0; }, [&] { (void)s.Poll(); });
    }

    nettest::PrivateQueue queue;
    Events events;
};

TEST_F(SocketFixture, ConnectsAndClosesOnce)
{
    HttpTestServer server("connection\nhold\n");
    ASSERT_TRUE(server.Started());
    CTCPSocket s;
    ASSERT_TRUE(Connect(s, server.Port()));
    EXPECT_EQ(events.ok, 1);
    EXPECT_EQ(s.state, CTCPSocket::Connected);
    EXPECT_EQ(s.connected, 1);
    EXPECT_EQ(s.writable, 1); // the end of a connect reports write
    EXPECT_EQ(s.peerPort, server.Port());
    EXPECT_EQ(s.localAddress, kLoopback); // from the socket itself, nothing looked up
    EXPECT_EQ(s.Close(), 0);
    // The second Close also returns 0 and does not fire onClosing again, as the count of 1 below
    // shows.
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(events.closing, 1);
    EXPECT_FALSE(s.HasHandle());
    EXPECT_EQ(s.state, CTCPSocket::Connected); // Close leaves the state alone
    // With no handle left, Poll returns 0.
    EXPECT_EQ(s.Poll(), 0);
}

TEST_F(SocketFixture, RefusedConnectFails)
{
    CTCPSocket s;
    ASSERT_TRUE(Connect(s, nettest::UnusedPort()));
    EXPECT_EQ(events.ok, 0);
    EXPECT_EQ(s.state, CTCPSocket::Failed);
    EXPECT_EQ(s.connected, 0);
    EXPECT_FALSE(s.HasHandle());
    // 10061 is what gSocketErrorFromErrno gives for ECONNREFUSED.
    EXPECT_EQ(s.lastError, 10061);
}

TEST_F(SocketFixture, AddressZeroFromTheResolverFails)
{
    CTCPSocket s;
    Attach(s);
    ASSERT_EQ(s.Create(80), 0);
    // ConnectByName still returns 0 for address zero; the failure shows only in state.
    EXPECT_EQ(s.ConnectByName(u"0.0.0.0", 0), 0);
    EXPECT_EQ(s.state, CTCPSocket::Failed);
}

TEST_F(SocketFixture, PeerCloseWaitsUntilEverythingIsRead)
{
    HttpTestServer server("connection\nbody 100000\nclose\n");
    ASSERT_TRUE(server.Started());
    CTCPSocket s;
    // At 1000 bytes per readable call, most of the 100000 bytes are still unread when the peer
    // closes. The handle must stay open until every byte is taken.
    events.readSize = 1000; // a slow reader
    ASSERT_TRUE(Connect(s, server.Port()));
    ASSERT_TRUE(nettest::PollUntil([&] { return !s.HasHandle(); }, [&] { (void)s.Poll(); }, 30000));
    EXPECT_EQ(events.taken, 100000u);
    EXPECT_EQ(s.state, CTCPSocket::Closed);
    EXPECT_EQ(events.closing, 1);
}

TEST_F(SocketFixture, ResetEndsWithError)
{
    HttpTestServer server("connection\npause 200\nreset\n");
    ASSERT_TRUE(server.Started());
    CTCPSocket s;
    ASSERT_TRUE(Connect(s, server.Port()));
    ASSERT_EQ(events.ok, 1);
    ASSERT_TRUE(nettest::PollUntil([&] { return !s.HasHandle(); }, [&] { (void)s.Poll(); }));
    EXPECT_EQ(s.state, CTCPSocket::ClosedWithError);
    // 10054 is the socket error mapped from ECONNRESET.
    EXPECT_EQ(s.lastError, 10054);
}

TEST_F(SocketFixture, WouldBlockKeepsTheBlock)
{
    HttpTestServer server("connection\npause 3000\nclose\n"); // reads nothing
    ASSERT_TRUE(server.Started());
    CTCPSocket s;
    ASSERT_TRUE(Connect(s, server.Port()));
    CMemBlockT<char> block;
    int32_t rc = 0;
    // Sends 1 MiB blocks to a peer that reads nothing until one Send reports would-block. The cap
    // of 1000 blocks bounds the loop.
    for (int i = 0; i < 1000 && rc == 0; ++i) {
        ASSERT_TRUE(block.SetSize(1 << 20, true));
        int32_t length = block.count;
        rc = s.Send(&length, &block);
    }
    ASSERT_EQ(rc, kResultNetworkOperation);
    // 10035 comes from EAGAIN. A send that would block clears writable and leaves the block whole,
    // so it can be sent again later.
    EXPECT_EQ(s.lastError, 10035);
    EXPECT_EQ(s.writable, 0);
    EXPECT_EQ(block.count, 1 << 20);
}

// A scripted peer that reads everything and checks it against the pattern.
TEST_F(SocketFixture, PartialSendKeepsItsTail)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // Port 0 in the zeroed address lets the system choose one, and getsockname reads the chosen
    // port back into a.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length), 0);
    constexpr int32_t kTotal = 16 << 20;
    std::atomic<int64_t> good{0};
    std::atomic<bool> firstSent{false};
    std::thread peer([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        // Nothing is read until the first send has filled what the system holds: that send can then
        // never take the whole block, however slow the set-up was.
        for (int i = 0; i < 60000 && !firstSent.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        char buffer[65536];
        int64_t at = 0;
        bool same = true;
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            // Stream byte k must equal (k*7) mod 256, the pattern the sender writes, so a lost,
            // repeated or reordered part makes same false.
            for (ssize_t i = 0; i < n; ++i) same = same && buffer[i] == char(uint8_t((at + i) * 7));
            at += n;
        }
        ::close(fd);
        // -1 marks a mismatch. Otherwise good holds the total received, which is compared with
        // kTotal after the join.
        good = same ? at : -1;
    });
    CTCPSocket s;
    ASSERT_TRUE(Connect(s, ntohs(a.sin_port)));
    CMemBlockT<char> block;
    ASSERT_TRUE(block.SetSize(kTotal, false));
    for (int32_t i = 0; i < kTotal; ++i) block.data[i] = char(uint8_t(i * 7));
    int sends = 0;
    ASSERT_TRUE(nettest::PollUntil([&] { return block.count == 0; },
                                   [&] {
                                       (void)s.Poll();
                                       // Send is tried only while the socket reports writable,
                                       // since a send that would block clears writable until Poll
                                       // reports it again.
                                       if (!s.writable) return;
                                       int32_t n = block.count;
                                       // Send drops what the system took from the front of block,
                                       // so block.count reaches 0 only once all 16 MiB have gone,
                                       // in order.
                                       const int32_t rc = s.Send(&n, &block);
                                       ASSERT_TRUE(rc == 0 || rc == kResultNetworkOperation);
                                       ++sends;
                                       firstSent.store(true);
                                   },
                                   60000));
    EXPECT_GT(sends, 1); // the system took the block in parts
    // bytesSent adds up the parts taken across every Send call.
    EXPECT_EQ(s.bytesSent, uint32_t(kTotal));
    ASSERT_EQ(s.Close(), 0);
    peer.join();
    ::close(listener);
    EXPECT_EQ(good.load(), kTotal);
}

} // namespace
