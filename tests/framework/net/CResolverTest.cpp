/*
 * Tests CTCPSocket::Resolve and the resolver behind it. A dotted-quad host is answered inside the
 * call. A name is answered only when PollUntil hands its queued answer message to
 * gResolverDispatch. Closing the socket or calling Release drops pending lookups, so no callback
 * runs. Tests that resolve first install a nettest::PrivateQueue, so the answers land on a queue
 * the test can count and drain. Record appends every answer to the Answers given as its user
 * pointer.
 */
#include "framework/net/CResolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/net/CTCPSocket.h"
#include "framework/net/gNetSupport.h"
#include "framework/platform/Resolver.h"
#include "framework/platform/Sockets.h"
#include "tests/framework/net/NetTestKit.h"

namespace {

struct Answer {
    std::string host;
    uint32_t address = 0;
};

struct Answers {
    std::vector<Answer> got;
};

// The user pointer must be the Answers passed to Resolve with it. The host is narrowed to bytes so
// the tests can compare it with plain strings.
int32_t Record(gCString host, uint32_t address, void* user, CTCPSocket*)
{
    static_cast<Answers*>(user)->got.push_back({gNetBytesFromText(host), address});
    return 0;
}

bool WaitForAnswers(Answers& answers, size_t n, int timeoutMs = 10000)
{
    return nettest::PollUntil([&] { return answers.got.size() >= n; }, [] {}, timeoutMs);
}

// A lookup through a socket on a private message queue, its answers recorded.
struct Lookup : ::testing::Test {
    nettest::PrivateQueue queue;
    CTCPSocket socket;
    Answers answers;
    int32_t error = 0;

    // queue is declared before socket, so the private queue is installed before the socket exists
    // and, since members are destroyed in reverse order, outlives it.
    int32_t Resolve(const char16_t* host) { return socket.Resolve(host, &Record, &answers, &error); }
};

TEST_F(Lookup, NumericHostsAreAnsweredBeforeResolveReturns)
{
    ASSERT_EQ(Resolve(u"10.0.0.1"), 0);
    ASSERT_EQ(answers.got.size(), 1u);
    const uint32_t a = answers.got[0].address;
    // Reading the bytes in memory order gives 10,0,0,1: the first octet sits at the lowest
    // address, which is network byte order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&a);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 1);
    // A numeric host leaves nothing pending and posts no message.
    EXPECT_EQ(gResolver().PendingCount(), 0);
    EXPECT_EQ(queue.Queue().Size(), 0u);
}

TEST_F(Lookup, NamesGoThroughTheMessageLoop)
{
    ASSERT_EQ(Resolve(u"localhost"), 0);
    EXPECT_TRUE(answers.got.empty()); // not before the answer message is handed over
    EXPECT_EQ(gResolver().PendingCount(), 1);
    ASSERT_TRUE(WaitForAnswers(answers, 1));
    EXPECT_EQ(answers.got[0].host, "localhost");
    EXPECT_EQ(gFormatDottedQuad(answers.got[0].address).View().substr(0, 4), u"127.");
    EXPECT_EQ(gResolver().PendingCount(), 0);
}

TEST_F(Lookup, UnknownHostAnswersAddressZero)
{
    ASSERT_EQ(Resolve(u"no-such-host.invalid"), 0);
    ASSERT_TRUE(WaitForAnswers(answers, 1, 30000));
    EXPECT_EQ(answers.got[0].address, 0u);
}

TEST(Resolver, ACancelledLookupCallsNothing)
{
    nettest::PrivateQueue queue;
    Answers answers;
    {
        CTCPSocket socket;
        int32_t error = 0;
        ASSERT_EQ(socket.Resolve(u"localhost", &Record, &answers, &error), 0);
        ASSERT_EQ(socket.Close(), 0); // closing cancels; the socket then goes away
    }
    // The socket no longer exists here, so any answer that still reached Record would show up in
    // answers.
    ASSERT_TRUE(nettest::PollUntil([] { return gResolver().PendingCount() == 0; }, [] {}));
    EXPECT_TRUE(answers.got.empty());
}

TEST(Resolver, AnAnswerForNoRequestIsIgnored)
{
    platform::Event e;
    e.message = platform::kMsgLookupAnswer;
    e.wParam = 0xDEAD;
    // An answer message whose wParam matches no pending lookup is dropped with result 0.
    EXPECT_EQ(gResolverDispatch(e), 0);
}

TEST(Resolver, ReleaseForgetsPendingLookups)
{
    nettest::PrivateQueue queue;
    std::atomic<int> started{0};
    // Each lookup sleeps 100 ms before answering, so Release comes while at most one lookup has
    // started.
    platform::ThreadResolver slow([&](const std::string&, uint32_t* address) {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *address = 0x0100007F;
        return 0;
    });
    platform::ScopedService<platform::Resolver> use(slow);
    CTCPSocket socket;
    Answers answers;
    int32_t error = 0;
    ASSERT_EQ(socket.Resolve(u"a.example", &Record, &answers, &error), 0);
    ASSERT_EQ(socket.Resolve(u"b.example", &Record, &answers, &error), 0);
    gResolver().Release();
    EXPECT_EQ(gResolver().PendingCount(), 0);
    // This waits well past both 100 ms lookups, so any answer they would post would already be on
    // the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(queue.Queue().Size(), 0u); // neither the running nor the queued lookup posts
    EXPECT_LE(started.load(), 1);
}

} // namespace
