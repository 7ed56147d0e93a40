#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/CTZUWindowNotices.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CApp.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/HttpTestServer.h"

namespace {

// The document target as the update client sees it: every message recorded, results copied.
class RecordingBackbone : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        messages.push_back(message);
        if (message == kMsgUpdateFailed) failedStates.push_back(value);
        if (message == kMsgUpdateReply || message == kMsgUpdateNews) {
            std::vector<std::u16string> list;
            const auto* results = gMessagePointer<gCArray<gCString>>(value);
            for (int32_t i = 0; i < results->Count(); ++i) list.emplace_back((*results)[i].View());
            replies.push_back(list);
        }
        return refuse == message ? kResultCancelled : kResultSuccess;
    }
    int Count(uint32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }

    std::vector<uint32_t> messages;
    std::vector<int64_t> failedStates;
    std::vector<std::vector<std::u16string>> replies;
    uint32_t refuse = 0;
};

// The interface's window listener: each notice logged with whether the backbone had heard of a failure
// and of a reply by then.
class RecordingWindow : public CTZUWindowNotices {
public:
    explicit RecordingWindow(const RecordingBackbone& b) : backbone(b) {}
    void BeginBatch() override { Log("begin"); }
    void EndBatch() override { Log("end"); }
    void Flush() override { Log("flush"); }
    void Log(const char* what)
    {
        log.push_back(std::string(what) + (backbone.Count(kMsgUpdateFailed) ? " failed" : "") +
                      (backbone.Count(kMsgUpdateReply) ? " replied" : ""));
    }

    const RecordingBackbone& backbone;
    std::vector<std::string> log;
};

// The manager with its state open to the test.
struct ManagerProbe : CTZUTransferManager {
    using CTZUTransferManager::state;
};

class TransferManagerTest : public testing::Test {
protected:
    TransferManagerTest()
    {
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&interface);
    }
    ~TransferManagerTest() override
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    // Polls the manager as the idle step does until the condition holds (real time, at most 10 s).
    bool PollUntil(const std::function<bool()>& condition)
    {
        return nettest::PollUntil(condition, [&] { manager->Poll(); });
    }
    static std::string Reply(const std::string& headers, const std::string& body)
    {
        return HttpTestServer::Reply("HTTP/1.0 200 OK\r\n" + headers + "\r\n" + body);
    }

    nettest::PrivateQueue queue;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    CApp app;
    RecordingBackbone backbone;
    RecordingBackbone interface;
    std::unique_ptr<CTZUTransferManager> manager = std::make_unique<ManagerProbe>();
};

TEST_F(TransferManagerTest, AReplyArrivesAsResultsAndNamesTheDownloadFile)
{
    HttpTestServer server(Reply("TZU-File: ../../evil/Tintora-2.1.run\r\n",
                                "Results:[UPTODATE:NO,LATESTVER:2.1%%]News:[first%%]"));
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(manager->SendRequest(gCString::FromUtf8(server.HostPort() + "|/check?lang=EN")), kResultSuccess);
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kChecking);
    ASSERT_TRUE(PollUntil([&] { return backbone.Count(kMsgUpdateReply) > 0; }));
    EXPECT_EQ(server.WaitForRequest(1).substr(0, 29), "GET /check?lang=EN HTTP/1.0\r\n");
    ASSERT_EQ(backbone.replies.size(), 2u); // the results, then the offered file
    EXPECT_EQ(backbone.replies[0], (std::vector<std::u16string>{u"2.1, NO", u""}));
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kAnswered);
    // The name the server offered is a plain file name, never a path out of the folder.
    EXPECT_EQ(manager->GetDownloadFileName().View(), u"Tintora-2.1.run");
    // The session stays for its headers until it is marked finished. The reply was read from memory:
    // no file was named for it, so none was written anywhere.
    ASSERT_TRUE(manager->HasSession());
    EXPECT_TRUE(manager->GetSession()->fileName.IsEmpty());
    EXPECT_GT(manager->GetSession()->bodyBuffer.GetLength(), 0);
    EXPECT_FALSE(std::filesystem::exists("tzu.tmp"));
    gCString value;
    EXPECT_EQ(manager->GetSession()->GetHeader(gCString(u"tzu-FILE"), &value), kResultSuccess);
    EXPECT_EQ(manager->GetSession()->GetHeader(gCString(u"TZU-command"), &value), 1);
    EXPECT_GE(interface.Count(kMsgUpdateStatusLine), 1);
    EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
    manager->Poll();
    EXPECT_FALSE(manager->HasSession());
}

TEST_F(TransferManagerTest, AQueryReplyStopsPastOneMegabyte)
{
    const std::string head = "Results:[UPTODATE:YES%%]News:[";
    for (const size_t size : {size_t(1048576), size_t(1048577)}) {
        backbone.messages.clear();
        HttpTestServer server("connection\nread-request\n" +
                              HttpTestServer::Send("HTTP/1.0 200 OK\r\n\r\n" + head) + "\nbody " +
                              std::to_string(size - head.size()) + "\nclose\n");
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(manager->SendRequest(gCString::FromUtf8(server.HostPort() + "|/q")), kResultSuccess);
        ASSERT_TRUE(PollUntil([&] { return backbone.Count(kMsgUpdateReply) + backbone.Count(kMsgUpdateFailed) > 0; }))
            << size;
        const bool fits = size <= 1048576;
        EXPECT_EQ(backbone.Count(kMsgUpdateReply), fits ? 1 : 0) << size;
        EXPECT_EQ(backbone.Count(kMsgUpdateFailed), fits ? 0 : 1) << size;
        EXPECT_EQ(manager->GetState(), fits ? CTZUTransferManager::kAnswered : CTZUTransferManager::kFailed) << size;
    }
}

TEST_F(TransferManagerTest, ANewRequestRetiresTheOldSessionTheNextPollDeletesIt)
{
    HttpTestServer server("connection\nread-request\nhold\n");
    ASSERT_TRUE(server.Started());
    const gCString request = gCString::FromUtf8(server.HostPort() + "|/q");
    ASSERT_EQ(manager->SendRequest(request), kResultSuccess);
    ASSERT_EQ(manager->SendRequest(request), kResultSuccess);
    EXPECT_EQ(manager->RetiredCount(), 1);
    manager->Poll();
    EXPECT_EQ(manager->RetiredCount(), 0);
    EXPECT_TRUE(manager->HasSession());
    // Sessions still waiting, current and retired, go with the manager.
    ASSERT_EQ(manager->SendRequest(request), kResultSuccess);
    EXPECT_EQ(manager->RetiredCount(), 1);
    manager.reset();
    EXPECT_EQ(backbone.Count(kMsgUpdateFailed), 0);
}

TEST_F(TransferManagerTest, CompletionsRouteByState)
{
    (void)app.stringTable.ids.Add(int32_t(uint32_t(kTextUnexpectedReply)));
    (void)app.stringTable.texts.Add(gCString(u"Unexpected"));
    auto* probe = static_cast<ManagerProbe*>(manager.get());
    // Without a request nothing is parsed: a reply in the idle, failed or answered state is shown.
    for (const auto state : {CTZUTransferManager::kIdle, CTZUTransferManager::kFailed, CTZUTransferManager::kAnswered}) {
        probe->state = state;
        EXPECT_EQ(manager->OnRequestComplete(), kResultSuccess);
    }
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Unexpected");
    // A check without a session has no reply to read.
    probe->state = CTZUTransferManager::kChecking;
    EXPECT_EQ(manager->OnRequestComplete(), kResultBadParameter);
    EXPECT_EQ(backbone.Count(kMsgUpdateReply), 0);

    // The reply's parse: a refused delivery leaves the state; 16 for a malformed reply.
    gCMemFile reply;
    const std::string good = "Results:[UPTODATE:YES%%]News:[]";
    ASSERT_EQ(reply.WriteBytes(good.data(), uint32_t(good.size())), kResultSuccess);
    backbone.refuse = kMsgUpdateReply;
    EXPECT_EQ(manager->ParseUpdateReply(&reply), kResultCancelled);
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kChecking);
    backbone.refuse = 0;
    EXPECT_EQ(manager->ParseUpdateReply(&reply), kResultSuccess);
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kAnswered);
    gCMemFile bad;
    ASSERT_EQ(bad.WriteBytes("Results:[", 9), kResultSuccess);
    EXPECT_EQ(manager->ParseUpdateReply(&bad), kResultReadWriteFailed);
}

TEST_F(TransferManagerTest, TheCheckTimesOutAfterTwentySecondsAcrossTheWrap)
{
    HttpTestServer server("connection\nread-request\nhold\n");
    ASSERT_TRUE(server.Started());
    struct Case {
        uint32_t start;
        uint32_t waited;
        bool fails;
    };
    const Case cases[] = {{1000, 20000, false}, {1000, 20001, true}, {0xFFFFF000u, 20001, true}};
    for (const Case& c : cases) {
        platform::FakeClock clock(c.start);
        platform::ScopedService<platform::Clock> clockScope(clock);
        backbone.messages.clear();
        backbone.failedStates.clear();
        ASSERT_EQ(manager->SendRequest(gCString::FromUtf8(server.HostPort() + "|/q")), kResultSuccess);
        clock.Advance(c.waited);
        manager->Poll();
        EXPECT_EQ(manager->GetState(), c.fails ? CTZUTransferManager::kFailed : CTZUTransferManager::kChecking)
            << c.waited;
        ASSERT_FALSE(backbone.failedStates.empty() && c.fails) << c.waited;
        if (c.fails) EXPECT_EQ(backbone.failedStates[0], 0) << c.waited;
        if (!c.fails) EXPECT_TRUE(backbone.failedStates.empty());
    }
}

// The window's notices at their moments: a timed-out check's failure goes out inside one batch and
// the window flushes after; an answered check flushes its body's progress and its end. Once the
// interface takes its listener away, the same moments still happen but reach the window no more.
TEST_F(TransferManagerTest, TheWindowHearsOfTheBatchAndTheFlushesAtTheirMomentsUntilItIsTakenAway)
{
    const std::string body = "Results:[UPTODATE:YES%%]News:[]";
    const std::string answer = Reply("Content-Length: " + std::to_string(body.size()) + "\r\n", body);
    HttpTestServer answering(answer + answer);
    ASSERT_TRUE(answering.Started());
    HttpTestServer holding("connection\nread-request\nhold\nconnection\nread-request\nhold\n");
    ASSERT_TRUE(holding.Started());
    const auto timeOut = [&] {
        platform::FakeClock clock(1000);
        platform::ScopedService<platform::Clock> clockScope(clock);
        const int failures = backbone.Count(kMsgUpdateFailed);
        ASSERT_EQ(manager->SendRequest(gCString::FromUtf8(holding.HostPort() + "|/q")), kResultSuccess);
        clock.Advance(CTZUTransferManager::kTimeoutMilliseconds + 1);
        manager->Poll();
        // Told once: the closing of the timed-out session adds no second failure.
        EXPECT_EQ(backbone.Count(kMsgUpdateFailed), failures + 1);
    };
    const auto answered = [&] {
        const int replies = backbone.Count(kMsgUpdateReply);
        ASSERT_EQ(manager->SendRequest(gCString::FromUtf8(answering.HostPort() + "|/q")), kResultSuccess);
        ASSERT_TRUE(PollUntil([&] { return backbone.Count(kMsgUpdateReply) > replies; }));
    };

    RecordingWindow window(backbone);
    manager->SetWindowNotices(&window);
    timeOut();
    EXPECT_EQ(window.log, (std::vector<std::string>{"begin", "end failed", "flush failed"}));
    window.log.clear();
    answered();
    ASSERT_GE(window.log.size(), 2u);
    EXPECT_EQ(window.log.front(), "flush failed");
    EXPECT_EQ(window.log.back(), "flush failed replied");
    for (const std::string& notice : window.log) EXPECT_EQ(notice.substr(0, 5), "flush");

    // Taken away: the window hears of neither road.
    manager->SetWindowNotices(nullptr);
    window.log.clear();
    timeOut();
    answered();
    EXPECT_EQ(window.log, std::vector<std::string>{});
}

TEST_F(TransferManagerTest, AfterCancelNothingArrivesAndANewCheckMayStart)
{
    HttpTestServer server(Reply("", "Results:[UPTODATE:YES%%]News:[]"));
    ASSERT_TRUE(server.Started());
    const gCString request = gCString::FromUtf8(server.HostPort() + "|/q");
    ASSERT_EQ(manager->SendRequest(request), kResultSuccess);
    EXPECT_EQ(manager->Cancel(), kResultSuccess);
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kIdle);
    for (int i = 0; i < 50; ++i) manager->Poll();
    EXPECT_EQ(backbone.Count(kMsgUpdateReply), 0);
    EXPECT_EQ(backbone.Count(kMsgUpdateFailed), 0);
    // Without a session there is nothing to close; marking finished changes nothing either.
    CTZUTransferManager idle;
    EXPECT_EQ(idle.Cancel(), kResultSuccess);
    EXPECT_EQ(idle.MarkSessionFinished(), kResultSuccess);
    EXPECT_EQ(idle.GetState(), CTZUTransferManager::kIdle);
}

TEST_F(TransferManagerTest, ARefusedConnectionFailsWithTheStateBefore)
{
    // A port that nobody listens on: the server is started and stopped to find one.
    std::string hostPort;
    {
        HttpTestServer server("connection\nclose\n");
        ASSERT_TRUE(server.Started());
        hostPort = server.HostPort();
    }
    ASSERT_EQ(manager->SendRequest(gCString::FromUtf8(hostPort + "|/q")), kResultSuccess);
    ASSERT_TRUE(PollUntil([&] { return backbone.Count(kMsgUpdateFailed) > 0; }));
    EXPECT_EQ(backbone.failedStates[0], CTZUTransferManager::kChecking);
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kFailed);
}

} // namespace
