#include "framework/net/CHTTPSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/HttpTestServer.h"

namespace {

// What a session told its owner.
struct Outcome {
    int failed = 0;
    int aborted = 0;
    int finished = 0;
    int complete = -1;
    uint32_t finishedBytes = 0;
    std::vector<int> states;
    std::vector<int> progress;
};

int32_t OnFailed(CHTTPSession*, void* user)
{
    ++static_cast<Outcome*>(user)->failed;
    return 0;
}
int32_t OnAborted(CHTTPSession*, void* user)
{
    ++static_cast<Outcome*>(user)->aborted;
    return 0;
}
int32_t OnFinished(CHTTPSession*, gCString, gCString, int32_t complete, uint32_t received, void* user)
{
    auto* o = static_cast<Outcome*>(user);
    ++o->finished;
    o->complete = complete;
    o->finishedBytes = received;
    return 0;
}
int32_t OnProgress(CHTTPSession*, int32_t permille, void* user)
{
    static_cast<Outcome*>(user)->progress.push_back(permille);
    return 0;
}
Outcome* gStateOutcome = nullptr;
int32_t OnStateChanged(CHTTPSession* session)
{
    if (gStateOutcome) gStateOutcome->states.push_back(session->state);
    return 0;
}

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override { gStateOutcome = &outcome; }
    void TearDown() override { gStateOutcome = nullptr; }

    void Watch(CHTTPSession& s)
    {
        s.onFailed = &OnFailed;
        s.onFailedUser = &outcome;
        s.onAborted = &OnAborted;
        s.onAbortedUser = &outcome;
        s.onFinished = &OnFinished;
        s.onFinishedUser = &outcome;
        s.onProgress = &OnProgress;
        s.onProgressUser = &outcome;
        s.onStateChanged = &OnStateChanged;
    }
    // Polls until the session has closed its socket; the codes Poll returned are collected.
    bool RunToClose(CHTTPSession& s, int timeoutMs = 20000)
    {
        return nettest::PollUntil([&] { return !s.HasHandle(); },
                                  [&] {
                                      const int32_t rc = s.Poll();
                                      if (rc) codes.push_back(rc);
                                  },
                                  timeoutMs);
    }
    std::string Body(CHTTPSession& s)
    {
        return std::string(reinterpret_cast<const char*>(s.bodyBuffer.block->data), size_t(s.bodyBuffer.size));
    }

    nettest::PrivateQueue queue;
    Outcome outcome;
    std::vector<int32_t> codes;
};

TEST_F(SessionFixture, DownloadsIdentityBodyToMemory)
{
    HttpTestServer server(HttpTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
    ASSERT_TRUE(server.Started());
    CHTTPSession s;
    Watch(s);
    ASSERT_EQ(s.Start(1, gCString::FromNarrow(server.HostPort().c_str()), u"/a", gCString(), gCString(), 0), 0);
    ASSERT_TRUE(RunToClose(s));
    EXPECT_EQ(Body(s), "hello");
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(s.state, CTCPSocket::Closed);
}

} // namespace
