/*
 * Exercises the HTTP client session against a scripted local server: each test starts a session,
 * polls it until its socket closes, and checks what it reported through its callbacks and what it
 * kept. The fixture points every callback at one Outcome record. The state-change callback has no
 * user slot, so it reaches the record through a global pointer that SetUp sets and TearDown
 * clears. Poll's nonzero codes are collected. Table tests run one server script per case on a
 * fresh session. A few tests set the session's fields by hand and drive the body step without a
 * socket.
 */
#include "framework/net/CHTTPSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/HttpTestServer.h"

namespace {

// What a session told its owner.
struct Outcome {
    // One counter per callback, so a test can tell a single report from a repeated one.
    int failed = 0;
    int aborted = 0;
    int finished = 0;
    // Stays -1 until onFinished runs, so a missing finish report is never mistaken for a 0 flag.
    int complete = -1;
    uint32_t finishedBytes = 0;
    // Every state the session entered, appended by OnStateChanged in the order they came.
    std::vector<int> states;
    // Each permille value passed to onProgress, in order.
    std::vector<int> progress;
};

// The callbacks only record and return 0. The user argument is the Outcome pointer that Watch
// stores in each callback's user slot.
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
// The two text arguments are ignored. A later call overwrites complete and finishedBytes, which is
// why tests also check the finished count.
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
// Null outside a fixture's lifetime, so state changes reported then are dropped rather than
// written to a dead Outcome.
Outcome* gStateOutcome = nullptr;
int32_t OnStateChanged(CHTTPSession* session)
{
    if (gStateOutcome) gStateOutcome->states.push_back(session->state);
    return 0;
}

// Shorthand that turns a byte string into the session's text type.
gCString Text(const std::string& s) { return gNetTextFromBytes(s); }

// One response, as the server writes it, and what the session makes of it.
struct ResponseCase {
    const char* name;
    // RunResponses puts this between "connection\nread-request\n" and "close\n", so the request is
    // consumed before the reply is written.
    std::string script; // the connection block after read-request
    // Copied into the session before Start.
    int readUntilClose;
    // Each listed state must appear somewhere in the recorded states; neither order nor the full
    // sequence is checked.
    std::vector<int> statesInclude;
    int failed;
    int aborted;
    int finished;
    // Expected session.received and contentLength after the close. body is the bytes left in
    // bodyBuffer.
    uint64_t received;
    uint64_t contentLength;
    std::string body;
};

class SessionFixture : public ::testing::Test {
protected:
    // Ties the global to this test's outcome only while the fixture lives.
    void SetUp() override { gStateOutcome = &outcome; }
    void TearDown() override { gStateOutcome = nullptr; }

    // Must run before Start, or the first state changes and reports are lost.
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
        // Polls until HasHandle turns false. The tests treat a false result as a timeout and fail
        // with ASSERT_TRUE.
        return nettest::PollUntil([&] { return !s.HasHandle(); },
                                  [&] {
                                      const int32_t rc = s.Poll();
                                      // Only nonzero codes are kept, so a clean run leaves codes
                                      // empty, as MemoryBodyStopsAtItsLimit expects.
                                      if (rc) codes.push_back(rc);
                                  },
                                  timeoutMs);
    }
    // A GET of "/" from the server with the session watched, polled until it closed its socket.
    void GetRoot(CHTTPSession& s, const HttpTestServer& server, int timeoutMs, const gCString& fileName = gCString())
    {
        // An ASSERT in a void helper leaves only the helper, so callers wrap GetRoot in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(server.Started());
        Watch(s);
        // The fourth argument is the folder and the last is the resume offset. An empty folder
        // keeps the body in memory.
        ASSERT_EQ(s.Start(1, gNetTextFromBytes(server.HostPort()), u"/", gCString(), fileName, 0), 0);
        ASSERT_TRUE(RunToClose(s, timeoutMs));
    }
    std::string Body(CHTTPSession& s)
    {
        // Copies exactly bodyBuffer.size bytes, so zero bytes survive and an empty body gives an
        // empty string.
        return std::string(reinterpret_cast<const char*>(s.bodyBuffer.block->data), size_t(s.bodyBuffer.size));
    }

    // Each reply served in turn to a fresh session (no folder: a body stays in memory).
    template <size_t N>
    void RunResponses(const ResponseCase (&cases)[N])
    {
        // Each row gets a fresh outcome, codes list, server and session, so no count leaks from
        // one row into the next.
        for (const ResponseCase& c : cases) {
            SCOPED_TRACE(c.name);
            outcome = Outcome{};
            codes.clear();
            HttpTestServer server("connection\nread-request\n" + c.script + "close\n");
            ASSERT_TRUE(server.Started());
            CHTTPSession s;
            Watch(s);
            s.readUntilClose = c.readUntilClose;
            // A target name and a file name are both given, but with no folder the body stays in
            // bodyBuffer, where Body can compare it.
            s.SetTargetName(u"ignored.bin"); // no folder: a body nobody takes stays in memory
            ASSERT_EQ(s.Start(1, Text(server.HostPort()), u"/", gCString(), u"ignored.bin", 0), 0);
            ASSERT_TRUE(RunToClose(s));
            for (int st : c.statesInclude)
                EXPECT_NE(std::find(outcome.states.begin(), outcome.states.end(), st), outcome.states.end()) << st;
            EXPECT_EQ(outcome.failed, c.failed);
            EXPECT_EQ(outcome.aborted, c.aborted);
            EXPECT_EQ(outcome.finished, c.finished);
            EXPECT_EQ(s.received, c.received);
            EXPECT_EQ(s.contentLength, c.contentLength);
            EXPECT_EQ(Body(s), c.body);
            // complete means something only when onFinished ran; otherwise it is still -1.
            if (c.finished) EXPECT_EQ(outcome.complete, 1);
        }
    }

    nettest::PrivateQueue queue;
    Outcome outcome;
    std::vector<int32_t> codes;
};

TEST_F(SessionFixture, RequestLinesAreExact)
{
    struct Case {
        const char* hostPrefix; // "127.0.0.1" or "localhost" (looked up through the message loop)
        int64_t resumeFrom;
        const char* userAgent;
        const char* expectedHost;
        const char* tail; // the lines after Connection: close
    } cases[] = {
        {"127.0.0.1", 0, "", "127.0.0.1", "Accept-Encoding:\r\n\r\n"},
        {"localhost", 1000, "Painter/2", "localhost", "Accept-Encoding:\r\nRange: bytes=1000-\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostPrefix);
        HttpTestServer server(HttpTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
        ASSERT_TRUE(server.Started());
        CHTTPSession s;
        Watch(s);
        s.userAgent = Text(c.userAgent);
        const std::string hostPort = std::string(c.hostPrefix) + ":" + std::to_string(server.Port());
        // The query and the percent escape must reach the request line unchanged.
        ASSERT_EQ(s.Start(1, Text(hostPort), u"/p?q=1&r=%20", gCString(), gCString(), c.resumeFrom), 0);
        ASSERT_TRUE(RunToClose(s));
        // An empty userAgent makes the session send its default agent string.
        const std::string agent = *c.userAgent ? c.userAgent : "Tarrok HTTP";
        // The whole request is compared byte for byte, header order included. Host carries the
        // name without the port.
        EXPECT_EQ(server.WaitForRequest(1), "GET /p?q=1&r=%20 HTTP/1.1\r\nHost: " + std::string(c.expectedHost) +
                                                "\r\nUser-Agent: " + agent + "\r\nConnection: close\r\n" + c.tail);
        // The port parsed from "host:port" is kept on the session.
        EXPECT_EQ(s.port, server.Port());
        EXPECT_EQ(Body(s), "ok");
    }
}

TEST_F(SessionFixture, LineBreaksInARequestAreRefused)
{
    // A CR LF pair or a lone LF in the path is refused before anything is queued, so sendBlock
    // stays empty.
    for (const char16_t* path : {u"/a\r\nX-Evil: 1", u"/a\n"}) {
        CHTTPSession s;
        EXPECT_EQ(s.Start(1, u"127.0.0.1:9", path, gCString(), gCString(), 0), kResultBadParameter);
        EXPECT_EQ(s.sendBlock.count, 0);
    }
    CHTTPSession s;
    // The host argument is checked the same way.
    EXPECT_EQ(s.Start(1, u"127.0.0.1:9\r\nX: y", u"/", gCString(), gCString(), 0), kResultBadParameter);
    CHTTPSession agent;
    agent.userAgent = u"a\r\nb";
    // The agent is checked inside SendRequest, which is called here directly without Start.
    EXPECT_EQ(agent.SendRequest(u"/", gCString(), gCString(), 0), kResultBadParameter);
    EXPECT_EQ(agent.sendBlock.count, 0);
}

TEST_F(SessionFixture, TargetNameBecomesASafeFileName)
{
    CHTTPSession s;
    s.SetTargetName(u"a:b/c\\d*e?f");
    EXPECT_EQ(s.targetName.View(), u"a:b/c\\d*e?f");
    EXPECT_EQ(s.fileName.View(), u"a_b_c_d_e_f");
}


TEST_F(SessionFixture, ResponseTable)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string part = "HTTP/1.1 206 Partial\r\n";
    const ResponseCase cases[] = {
        {"split header", HttpTestServer::Send(ok + "Content-Le") + "pause 60\n" +
                             HttpTestServer::Send("ngth: 5\r\n\r") + "pause 60\n" + HttpTestServer::Send("\nhello"),
         0, {4}, 0, 0, 1, 5, 5, "hello"},
        {"206 is accepted", HttpTestServer::Send("HTTP/1.1 206 Partial\r\nContent-Length: 3\r\n\r\nabc"), 0, {4}, 0,
         0, 1, 3, 3, "abc"},
        {"404 fails", HttpTestServer::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc"), 0, {5}, 1, 0, 0,
         0, 0, ""},
        {"301 fails", HttpTestServer::Send("HTTP/1.0 301 Moved\r\nLocation: x\r\n\r\n"), 0, {5}, 1, 0, 0, 0, 0, ""},
        {"HTTP alone is 404", HttpTestServer::Send("HTTP\r\nContent-Length: 3\r\n\r\nabc"), 0, {5}, 1, 0, 0, 0, 0,
         ""},
        {"rejected status, more data: one onFailed",
         HttpTestServer::Send("HTTP/1.1 500 Oops\r\n\r\n") + "pause 50\nbody 200000\n", 0, {5}, 1, 0, 0, 0, 0, ""},
        {"not HTTP", HttpTestServer::Send("SMTP ready\r\n\r\n"), 0, {2}, 1, 0, 0, 0, 0, ""},
        // A part's body is its range (bytes 10 to 19), whatever follows; it is counted from the
        // range's start, so the length is where the range ends in the whole.
        {"length then range", HttpTestServer::Send(part + "Content-Length: 10\r\nContent-Range: bytes 10-19/20\r\n\r\n") +
                                  "body 20\n",
         0, {4}, 0, 0, 1, 20, 20, "abcdefghij"},
        {"range then length", HttpTestServer::Send(part + "Content-Range: bytes 10-19/20\r\nContent-Length: 10\r\n\r\n") +
                                  "body 20\n",
         0, {4}, 0, 0, 1, 20, 20, "abcdefghij"},
        {"lower-case names", HttpTestServer::Send("HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\nabcd"), 0, {4}, 0, 0, 1,
         4, 4, "abcd"},
        {"chunked 5 + 0", HttpTestServer::Send(ok + "Transfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"), 1,
         {4}, 0, 0, 1, 9, 0, "hello"},
        {"chunked, size line split", HttpTestServer::Send(ok + "Transfer-Encoding: chunked\r\n\r\n1") + "pause 60\n" +
                                         HttpTestServer::Send("0\r\n0123456789abcdef\r\n0\r\n\r\n"),
         1, {4}, 0, 0, 1, 16 + 2 + 2, 0, "0123456789abcdef"},
        {"gzip, chunked is not chunked", HttpTestServer::Send(ok + "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello"),
         1, {4}, 0, 0, 1, 8, 0, "5\r\nhello"},
        {"size line without a digit", HttpTestServer::Send(ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n"),
         1, {5}, 0, 1, 0, 0, 0, ""},
        // A chunked body is whole once its last chunk came; cut off before that it is broken.
        {"chunked, cut inside a chunk", HttpTestServer::Send(ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel"), 1,
         {5}, 0, 1, 0, 3, 0, "hel"},
        {"chunked, cut before the last chunk",
         HttpTestServer::Send(ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"), 1, {5}, 0, 1, 0, 7, 0, "hello"},
        {"chunked, ended by the last chunk",
         HttpTestServer::Send(ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n"), 1, {4}, 0, 0, 1, 9, 0,
         "hello"},
        // Chunks and a stated length are two framings of one body: the reply is refused.
        {"chunked beside a length",
         HttpTestServer::Send(ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n") + "chunked 4096 921600\n", 1,
         {2}, 1, 0, 0, 0, 5, ""},
        {"a length beside chunks",
         HttpTestServer::Send(ok + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n") + "chunked 4096 921600\n", 0,
         {2}, 1, 0, 0, 0, 5, ""},
        {"closed at 10 of 20", HttpTestServer::Send(ok + "Content-Length: 20\r\n\r\n") + "body 10\n", 0, {5}, 0, 1, 0,
         10, 20, "abcdefghij"},
        {"no length: ends at the close", HttpTestServer::Send(ok + "Content-Type: text/plain\r\n\r\nabc"), 0, {4}, 0, 0, 1,
         0, 0, ""},
        {"read until close", HttpTestServer::Send(ok + "\r\nabc"), 1, {4}, 0, 0, 1, 3, 0, "abc"},
        {"closed before a header", "close\n", 0, {2}, 0, 0, 0, 0, 0, ""},
    };
    RunResponses(cases);
}

// An announced length, 0 included, ends the body there whether or not the reply is read until the
// close; a length that is no number is refused; only a 206 reply takes its length from its range.
TEST_F(SessionFixture, AnnouncedLengthsBoundTheBody)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string part = "HTTP/1.1 206 Partial\r\n";
    const std::string extra = "helloEXTRAMORE";
    const ResponseCase cases[] = {
        {"length 0", HttpTestServer::Send(ok + "Content-Length: 0\r\n\r\n" + extra), 0, {4}, 0, 0, 1, 0, 0, ""},
        {"length 0, until close", HttpTestServer::Send(ok + "Content-Length: 0\r\n\r\n" + extra), 1, {4}, 0, 0, 1, 0,
         0, ""},
        {"length 5", HttpTestServer::Send(ok + "Content-Length: 5\r\n\r\n" + extra), 0, {4}, 0, 0, 1, 5, 5, "hello"},
        {"length 5, until close", HttpTestServer::Send(ok + "Content-Length: 5\r\n\r\n" + extra), 1, {4}, 0, 0, 1, 5,
         5, "hello"},
        {"negative length", HttpTestServer::Send(ok + "Content-Length: -5\r\n\r\n" + extra), 1, {2}, 1, 0, 0, 0, 0,
         ""},
        {"length not a number", HttpTestServer::Send(ok + "Content-Length: 5x\r\n\r\n" + extra), 1, {2}, 1, 0, 0, 0,
         0, ""},
        {"empty length", HttpTestServer::Send(ok + "Content-Length:\r\n\r\n" + extra), 0, {2}, 1, 0, 0, 0, 0, ""},
        {"200: a range total 0 replaces no length",
         HttpTestServer::Send(ok + "Content-Length: 5\r\nContent-Range: bytes 0-4/0\r\n\r\n" + extra), 1, {4}, 0, 0,
         1, 5, 5, "hello"},
        {"200: a range alone gives no length",
         HttpTestServer::Send(ok + "Content-Range: bytes 0-4/5\r\n\r\n" + extra), 1, {4}, 0, 0, 1, 14, 0, extra},
        {"206: range total 5", HttpTestServer::Send(part + "Content-Range: bytes 0-4/5\r\n\r\n" + extra), 0, {4}, 0, 0,
         1, 5, 5, "hello"},
        // A part's body is its range, not the whole's total; counted from the range's start.
        {"206: 5 bytes of 100",
         HttpTestServer::Send(part + "Content-Length: 5\r\nContent-Range: bytes 0-4/100\r\n\r\n" + extra), 1, {4}, 0,
         0, 1, 5, 5, "hello"},
        {"206: 5 bytes from 10", HttpTestServer::Send(part + "Content-Range: bytes 10-14/100\r\n\r\n" + extra), 0, {4},
         0, 0, 1, 15, 15, "hello"},
        // A range that places no bytes, or a length that disagrees with it, refuses the reply.
        {"206: range in an empty whole", HttpTestServer::Send(part + "Content-Range: bytes 0-0/0\r\n\r\n" + extra), 1,
         {2}, 1, 0, 0, 0, 0, ""},
        {"206: range past the whole", HttpTestServer::Send(part + "Content-Range: bytes 0-9/5\r\n\r\n" + extra), 1,
         {2}, 1, 0, 0, 0, 0, ""},
        {"206: range backwards", HttpTestServer::Send(part + "Content-Range: bytes 4-0/5\r\n\r\n" + extra), 1, {2},
         1, 0, 0, 0, 0, ""},
        {"206: no bytes named", HttpTestServer::Send(part + "Content-Range: bytes */5\r\n\r\n" + extra), 1, {2}, 1,
         0, 0, 0, 0, ""},
        {"206: length disagrees",
         HttpTestServer::Send(part + "Content-Length: 3\r\nContent-Range: bytes 0-4/5\r\n\r\n" + extra), 1, {2}, 1, 0,
         0, 0, 3, ""},
        {"206: chunked with a range",
         HttpTestServer::Send(part + "Transfer-Encoding: chunked\r\nContent-Range: bytes 0-4/5\r\n\r\n5\r\nhello\r\n"),
         1, {2}, 1, 0, 0, 0, 0, ""},
        {"206: negative total", HttpTestServer::Send(part + "Content-Range: bytes 0-4/-5\r\n\r\n" + extra), 1, {2}, 1,
         0, 0, 0, 0, ""},
        {"206: total unknown", HttpTestServer::Send(part + "Content-Length: 5\r\nContent-Range: bytes 0-4/*\r\n\r\n" +
                                                    extra),
         1, {4}, 0, 0, 1, 5, 5, "hello"},
    };
    RunResponses(cases);
}

// A session that takes parts only as asked (the updater's) takes a 206 only when it answers the
// range the request named, starting where that range starts; any other 206, though its range adds up
// to a whole, fails as a status not taken does, and nothing of its body is kept.
TEST_F(SessionFixture, APartIsTakenOnlyAsTheAnswerToTheRangeAsked)
{
    const std::string part = "HTTP/1.1 206 Partial\r\n";
    const std::string extra = "helloEXTRA";
    struct Case {
        const char* what;
        int32_t onlyAsAsked;
        int64_t resumeFrom;
        std::string reply;
        bool taken;
    } cases[] = {
        {"asked from 10, the part from 10", 1, 10, part + "Content-Range: bytes 10-14/100\r\n\r\n" + extra, true},
        {"asked from 10, the part from 0", 1, 10, part + "Content-Range: bytes 0-4/100\r\n\r\n" + extra, false},
        {"asked from 10, the part from 11", 1, 10, part + "Content-Range: bytes 11-15/100\r\n\r\n" + extra, false},
        {"asked from 10, a part without a range", 1, 10, part + "Content-Length: 5\r\n\r\n" + extra, false},
        {"nothing asked, a part that is the whole", 1, 0, part + "Content-Range: bytes 0-4/5\r\n\r\n" + extra, false},
        {"nothing asked, the first part of many", 1, 0, part + "Content-Range: bytes 0-4/100\r\n\r\n" + extra, false},
        {"nothing asked, a part without a range", 1, 0, part + "Content-Length: 5\r\n\r\n" + extra, false},
        {"nothing asked, the whole", 1, 0, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n" + extra, true},
        {"any part, nothing asked", 0, 0, part + "Content-Range: bytes 0-4/5\r\n\r\n" + extra, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outcome = Outcome{};
        // The server sends the whole reply and then closes, so every row ends without waiting.
        HttpTestServer server("connection\nread-request\n" + HttpTestServer::Send(c.reply) + "\nclose\n");
        ASSERT_TRUE(server.Started());
        CHTTPSession s;
        Watch(s);
        // When this is set, a 206 is taken only if its range starts at resumeFrom. Row 3 starts at
        // 11 against 10 and fails. The last row clears it.
        s.partOnlyAsAsked = c.onlyAsAsked;
        ASSERT_EQ(s.Start(1, Text(server.HostPort()), u"/", gCString(), u"ignored.bin", c.resumeFrom), 0);
        ASSERT_TRUE(RunToClose(s));
        EXPECT_EQ(outcome.failed, c.taken ? 0 : 1);
        EXPECT_EQ(outcome.finished, c.taken ? 1 : 0);
        EXPECT_EQ(Body(s), c.taken ? "hello" : "");
        if (c.taken) EXPECT_EQ(outcome.complete, 1);
    }
}

// The body step alone, fed by hand: progress in thousandths, then the end of the transfer.
TEST_F(SessionFixture, ProgressInThousandthsThenFinish)
{
    CHTTPSession s;
    Watch(s);
    // The fields are set by hand so that ProcessBody treats recvBuffer as body bytes without any
    // socket or header.
    s.clientMode = 1;
    s.inBody = 1;
    s.contentLength = 2000;
    s.lengthAnnounced = 1;
    const std::string piece(500, 'x');
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(s.recvBuffer.WriteBytes(piece.data(), 500), 0);
        // Each 500 bytes moves progress by 500 * 1000 / 2000 = 250 permille.
        ASSERT_EQ(s.ProcessBody(), 0);
    }
    EXPECT_EQ(outcome.progress, (std::vector<int>{250, 500, 750, 1000}));
    // Reaching 2000 of 2000 sets done and reports the finish once.
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(s.bodyBuffer.size, 2000);
    (void)s.Finish(); // the close step finishes again: still one report
    EXPECT_EQ(outcome.finished, 1);
}

TEST_F(SessionFixture, ChunkSizesAreSixtyFourBit)
{
    CHTTPSession s;
    s.clientMode = 1;
    s.inBody = 1;
    s.chunked = 1;
    s.memoryBodyLimit = 16;
    // Sixteen F digits is the largest 64-bit size. Three data bytes follow and are counted.
    const std::string huge = "FFFFFFFFFFFFFFFF\r\nabc";
    ASSERT_EQ(s.recvBuffer.WriteBytes(huge.data(), uint32_t(huge.size())), 0);
    // The size is read whole (not cut to 32 bits); the body then outgrows its limit.
    EXPECT_EQ(s.ProcessBody(), 0);
    EXPECT_EQ(s.received, 3u);
    CHTTPSession over;
    over.clientMode = 1;
    over.inBody = 1;
    over.chunked = 1;
    // Seventeen hex digits, 1 then sixteen zeros, overflow 64 bits. The size line is refused, with
    // a network error and bodyFailed set.
    const std::string tooLong = "10000000000000000\r\n";
    ASSERT_EQ(over.recvBuffer.WriteBytes(tooLong.data(), uint32_t(tooLong.size())), 0);
    EXPECT_EQ(over.ProcessBody(), kResultNetworkError);
    EXPECT_EQ(over.bodyFailed, 1);
}

TEST_F(SessionFixture, HeaderBlockIsCappedAt64K)
{
    // About 10 MB of header lines: refused after the first 64 KB, with one onFailed.
    HttpTestServer server("connection\nread-request\n" + HttpTestServer::Send("HTTP/1.1 200 OK\r\n") +
                          "repeat 200000 X-Filler: 0123456789012345678901234567890123456789\\r\\n\nclose\n");
    CHTTPSession s;
    ASSERT_NO_FATAL_FAILURE(GetRoot(s, server, 60000));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.finished, 0);
    // The buffer may pass the cap by at most one read of kReadSize before the refusal.
    EXPECT_LE(s.recvBuffer.size, CHTTPSession::kMaxHeaderBytes + CHTTPSession::kReadSize);
}

// A response header the session cannot read closes the connection, even when the server keeps it
// open: the transfer ends (the close fails it) instead of waiting for ever.
TEST_F(SessionFixture, AFailedHeaderClosesAnOpenConnection)
{
    // The first header is not HTTP. The second is a 70000-byte line with no end, longer than the
    // header cap.
    const std::string headers[] = {"XTTP/1.1 200 OK\r\n\r\n", "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'x')};
    for (const std::string& header : headers) {
        SCOPED_TRACE(header.substr(0, 12));
        outcome = Outcome();
        // "hold" keeps the server's side open, so only the session's own close can end the
        // transfer.
        HttpTestServer server("connection\nread-request\n" + HttpTestServer::Send(header) + "\nhold\n");
        ASSERT_TRUE(server.Started());
        CHTTPSession s;
        Watch(s);
        ASSERT_EQ(s.Start(1, Text(server.HostPort()), u"/", gCString(), gCString(), 0), 0);
        ASSERT_TRUE(RunToClose(s));
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.finished, 0);
        ASSERT_FALSE(outcome.states.empty());
        // The last state recorded must be Failed, showing the session closed the socket itself.
        EXPECT_EQ(outcome.states.back(), CTCPSocket::Failed);
    }
}

TEST_F(SessionFixture, OneByteChunksAreReadInALoop)
{
    // One-byte chunks over a mebibyte mean the size line, data and line end are parsed a million
    // times, so the body step must loop within each read.
    HttpTestServer server("connection\nread-request\n" +
                          HttpTestServer::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") +
                          "chunked 1 1048576\nclose\n");
    CHTTPSession s;
    s.readUntilClose = 1;
    ASSERT_NO_FATAL_FAILURE(GetRoot(s, server, 120000));
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(s.bodyBuffer.size, 1048576);
    // Each chunk counts 1 data byte plus its CR LF, and the last chunk adds 2: 1048576 * 3 + 2.
    EXPECT_EQ(s.received, 1048576u * 3 + 2);
    // The served body cycles through the alphabet, so byte 26 wraps back to 'a'.
    EXPECT_EQ(Body(s).substr(0, 27), "abcdefghijklmnopqrstuvwxyza");
}

TEST_F(SessionFixture, MemoryBodyStopsAtItsLimit)
{
    struct Case {
        const char* script;
        int32_t code;
        int aborted;
        int finished;
    } cases[] = {
        {"body 1048576\n", 0, 0, 1},
        {"body 1048577\n", kResultReadWriteFailed, 1, 0},
        {"endless\n", kResultReadWriteFailed, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        outcome = Outcome{};
        codes.clear();
        HttpTestServer server("connection\nread-request\n" + HttpTestServer::Send("HTTP/1.1 200 OK\r\n\r\n") +
                              c.script + "close\n");
        CHTTPSession s;
        s.readUntilClose = 1;
        s.memoryBodyLimit = 1048576;
        // A file name is given but no folder, so the body stays in memory and the limit applies.
        ASSERT_NO_FATAL_FAILURE(GetRoot(s, server, 60000, u"tzu.tmp"));
        EXPECT_EQ(codes, c.code ? std::vector<int32_t>{c.code} : std::vector<int32_t>{});
        EXPECT_EQ(outcome.aborted, c.aborted);
        EXPECT_EQ(outcome.finished, c.finished);
        // Even on abort, the buffer never holds more than the limit.
        EXPECT_LE(s.bodyBuffer.size, 1048576);
    }
}

// An owner that takes the name from the reply, as the updater does.
int32_t RenameFromReply(CHTTPSession*, gCString, gCString* fileName, uint64_t, gCStream**, void*)
{
    *fileName = u"../../evil.bin";
    // Puts a path with parent steps in place of the name, to show that only its last part is used.
    return 0;
}

TEST_F(SessionFixture, BodyGoesToAFileInTheNamedFolderOnly)
{
    char pattern[] = "/tmp/tz-net-body-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    HttpTestServer server(HttpTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfile"));
    ASSERT_TRUE(server.Started());
    CHTTPSession s;
    Watch(s);
    s.onOpenOutput = &RenameFromReply;
    // The name passed here is replaced by the one RenameFromReply sets.
    ASSERT_EQ(s.Start(1, Text(server.HostPort()), u"/", Text(folder), u"x:y/out.bin", 0), 0);
    ASSERT_TRUE(RunToClose(s));
    EXPECT_EQ(outcome.finished, 1);
    // A name from the reply is reduced to a plain name inside the folder.
    FILE* f = std::fopen((folder + "/evil.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char got[8] = {};
    EXPECT_EQ(std::fread(got, 1, 8, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(got, "file");
    // A body written to a file is not also kept in memory.
    EXPECT_EQ(s.bodyBuffer.size, 0);
    // Removes the file and the temporary folder so reruns start empty.
    std::remove((folder + "/evil.bin").c_str());
    rmdir(pattern);
}

TEST_F(SessionFixture, ConnectionRefusedFailsOnce)
{
    // Nothing listens on this port, so the connect is refused.
    const uint16_t port = nettest::UnusedPort();
    CHTTPSession s;
    Watch(s);
    ASSERT_EQ(s.Start(1, Text("127.0.0.1:" + std::to_string(port)), u"/", gCString(), gCString(), 0), 0);
    ASSERT_TRUE(RunToClose(s));
    // The session ends in Failed with done set, and reports one failure and no finish.
    EXPECT_EQ(s.state, CTCPSocket::Failed);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.finished, 0);
}

// The owner deletes a session whose connection is still open: nothing of the owner runs any more.
TEST_F(SessionFixture, DeletingAnOpenSessionDetachesFirst)
{
    // The server reads the request and then stays silent, so the connection stays open.
    HttpTestServer server("connection\nread-request\nhold\n");
    ASSERT_TRUE(server.Started());
    auto* s = new CHTTPSession;
    Watch(*s);
    ASSERT_EQ(s->Start(1, Text(server.HostPort()), u"/", gCString(), gCString(), 0), 0);
    // Waits until the request is fully sent and the socket is Connected before deleting.
    ASSERT_TRUE(nettest::PollUntil([&] { return s->sendBlock.count == 0 && s->state == CTCPSocket::Connected; },
                                   [&] { (void)s->Poll(); }));
    delete s;
    // The last recorded state is still Connected, so no close step ran during the delete.
    EXPECT_EQ(outcome.states.back(), CTCPSocket::Connected); // no close step ran
    EXPECT_EQ(outcome.failed + outcome.aborted + outcome.finished, 0);
}

} // namespace
