#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/document/CEKXBackbone.h"
#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/platform/Settings.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ResourceBytes.h"

namespace {

using testsupport::BackboneKit;

// A server that reads the request and never answers.
const std::string kSilentServer = "connection\nread-request\nhold\n";

void AddText(CAppBase& app, int64_t id, const char16_t* text)
{
    (void)app.stringTable.ids.Add(int32_t(uint32_t(id)));
    (void)app.stringTable.texts.Add(gCString(text));
}

// Copies the results list that travels with 0xFF0F0000 while the message lasts.
class ResultsCopier : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message == kMsgUpdateReply) {
            const auto* list = gMessagePointer<gCArray<gCString>>(value);
            if (list)
                for (int32_t i = 0; i < list->Count(); ++i) results.emplace_back((*list)[i].View());
        }
        return kResultSuccess;
    }
    std::vector<std::u16string> results;
};

// The backbone as the document target, with the texts the check request is built from (null: the
// text is missing), the program's string files, the update server named by the user setting, and a
// clock that the test moves.
struct UpdateRig {
    explicit UpdateRig(uint32_t start = 1000, const char16_t* language = u"English",
                       const char16_t* server = u"updates.example.test|/check/v2?",
                       const std::string& script = kSilentServer)
        : clock(start), server(script)
    {
        tztest::Bytes system;
        tztest::PutStringRecord(system, 104, u"", u"Tintora");
        tztest::Bytes version;
        tztest::PutStringRecord(version, 1, u"TZ_ApplicationString", u"Tintora");
        tztest::PutStringRecord(version, 2, u"TZ_VersionString", u"2.0.0");
        tztest::PutStringRecord(version, 3, u"TZ_BuildString", u"2.0.0 Linux x86_64");
        folder.Put("Resources/system.gsf", system);
        folder.Put("Resources/version.gsf", version);
        gCPathBases::SetProgramFolder(gCString::FromUtf8(folder.Path().string() + "/"));
        const std::string hostPort = this->server.HostPort();
        settings.hives[platform::kHiveUser].Put(
            gCString(CEKXBackbone::kSettingsKey).ToUtf8(), gCString(CEKXBackbone::kUpdateServerSetting).ToUtf8(),
            platform::SettingValue{platform::kSettingString, std::vector<uint8_t>(hostPort.begin(), hostPort.end())});
        if (language) AddText(kit.app, kTextLanguageName, language);
        if (server) AddText(kit.app, kTextUpdateServer, server);
        kit.backbone.SetNetworkPollingFlag(&polling);
        kit.ui.forwardTo = &copier;
    }
    ~UpdateRig() { gCPathBases::Reset(); }
    int32_t Command(uint32_t message, int64_t value = 0) { return kit.Command(message, value); }
    // The application's idle step.
    void IdlePass()
    {
        if (polling) (void)kit.backbone.Idle();
    }
    // Idle passes in real time until the condition holds (at most 10 s).
    bool IdleUntil(const std::function<bool()>& condition)
    {
        return nettest::PollUntil(condition, [&] { IdlePass(); });
    }
    // Failures reach the user interface through the backbone's forwarding.
    int32_t Failures() const { return kit.ui.Count(kMsgUpdateFailed); }
    CTZUTransferManager& Client() { return kit.backbone.GetUpdateClient(); }

    nettest::PrivateQueue queue;
    platform::FakeClock clock;
    platform::ScopedService<platform::Clock> clockScope{clock};
    platform::FakeSettings settings;
    platform::ScopedService<platform::Settings> settingsScope{settings};
    tztest::TempDir folder{"backbone_update"};
    HttpTestServer server;
    BackboneKit kit{false};
    ResultsCopier copier;
    int32_t polling = 0;
};

class BackboneUpdate : public ::testing::Test, protected UpdateRig {};

TEST(BackboneUpdateServer, TheCheckReachesTheServerAndItsReplyTheInterface)
{
    using namespace std::string_literals;
    const std::string news = "Results:[UPTODATE:NO,LATESTVER:2.1,UPDATEURL:http://u.test/get%%]News:["s +
                             "\xFF\xFEN\0e\0w\0%%"s + "plain%%]";
    UpdateRig rig(1000, u"English", u"updates.example.test|/check/v2?",
                  HttpTestServer::Reply("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + news));
    ASSERT_TRUE(rig.server.Started());
    ASSERT_EQ(rig.Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(rig.polling, 1);
    EXPECT_EQ(rig.Client().GetState(), CTZUTransferManager::kChecking);
    ASSERT_TRUE(rig.IdleUntil([&] { return rig.polling == 0; }));

    // The keys in the server's order, the values encoded; the host from the setting.
    const std::string request = rig.server.WaitForRequest(1);
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET /check/v2?lang=English&version=2.0.0&buildtype=WIN32&buildstring=2.0.0%20Linux%20x86_64"
              "&platform=Linux HTTP/1.0");
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1"), std::string::npos) << request;
    EXPECT_EQ(rig.kit.ui.Count(kMsgUpdateReply), 1);
    EXPECT_EQ(rig.copier.results,
              (std::vector<std::u16string>{u"2.1, NO", u"http://u.test/get", u"New", u"plain"}));
    EXPECT_EQ(rig.Failures(), 0);
    EXPECT_EQ(rig.Client().GetState(), CTZUTransferManager::kAnswered);
}

TEST(BackboneUpdateServer, AServerThatNeverAnswersTimesOut)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.server.Started());
    ASSERT_EQ(rig.Command(kMsgCheckForUpdate), kResultSuccess);
    ASSERT_TRUE(rig.IdleUntil([&] { return rig.server.RequestCount() == 1; }));
    EXPECT_EQ(rig.polling, 1);
    rig.clock.Advance(20001);
    rig.IdlePass();
    EXPECT_GE(rig.Failures(), 1);
    EXPECT_EQ(rig.polling, 0);
    EXPECT_EQ(rig.Client().GetState(), CTZUTransferManager::kFailed);
    EXPECT_EQ(rig.kit.ui.Count(kMsgUpdateReply), 0);
}

TEST_F(BackboneUpdate, ASecondCheckWhileOneRunsSendsNothing)
{
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    ASSERT_TRUE(IdleUntil([&] { return server.RequestCount() == 1; }));
    clock.Advance(15000);
    EXPECT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    for (int i = 0; i < 100; ++i) IdlePass();
    // Had the second command started a request, this one would still be young.
    clock.Advance(5001);
    IdlePass();
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kFailed);
    EXPECT_GE(Failures(), 1);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST(BackboneUpdateTimeOut, FailsTheCheckAndStopsThePolling)
{
    struct Case {
        uint32_t start;
        uint32_t waited;
        bool fails;
    };
    // The last case runs across the wrap of the millisecond count.
    const Case cases[] = {{1000, 20000, false}, {1000, 20001, true}, {0xFFFFF000u, 25000, true}};
    for (const Case& c : cases) {
        UpdateRig rig(c.start);
        ASSERT_EQ(rig.Command(kMsgCheckForUpdate), kResultSuccess);
        rig.clock.Advance(c.waited);
        rig.IdlePass();
        EXPECT_EQ(rig.Failures() > 0, c.fails) << c.waited;
        EXPECT_EQ(rig.polling, c.fails ? 0 : 1) << c.waited;
        EXPECT_EQ(rig.Client().GetState(), c.fails ? CTZUTransferManager::kFailed : CTZUTransferManager::kChecking)
            << c.waited;
    }
}

TEST_F(BackboneUpdate, AfterAFailureTheIdleStepNoLongerPolls)
{
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Command(kMsgUpdateFailed), kResultSuccess);
    EXPECT_EQ(polling, 0);
    EXPECT_EQ(Failures(), 1); // passed on to the user interface
    // The client's own time-out would fire now, but nobody polls it any more.
    clock.Advance(60000);
    IdlePass();
    EXPECT_EQ(Failures(), 1);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
    // A reply lowers the flag the same way.
    polling = 1;
    EXPECT_EQ(Command(kMsgUpdateReply), kResultSuccess);
    EXPECT_EQ(polling, 0);
}

TEST_F(BackboneUpdate, CancellingActsOnlyOnARunningCheck)
{
    // While the client downloads, a cancel changes nothing.
    ASSERT_EQ(Command(kMsgStartUpdateDownload), kResultSuccess);
    EXPECT_EQ(polling, 1);
    EXPECT_EQ(Command(kMsgCancelUpdateCheck), kResultSuccess);
    EXPECT_EQ(polling, 1);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kDownloading);
    // A download has no check's time-out: only a minute without a sign of life ends it, as a broken
    // transfer.
    ASSERT_TRUE(IdleUntil([&] { return server.RequestCount() == 1; }));
    const std::string request = server.WaitForRequest(1);
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET http://" + server.HostPort() +
                  "/TZU/getupdate_v5.php?lang=English&version=2.0.0&buildstring=2.0.0%20Linux%20x86_64"
                  "&platform=Linux HTTP/1.0");
    clock.Advance(20001);
    IdlePass();
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kDownloading);
    EXPECT_EQ(kit.ui.Count(kMsgUpdateBroken), 0);
    clock.Advance(40000);
    IdlePass();
    EXPECT_EQ(kit.ui.Count(kMsgUpdateBroken), 1);
    EXPECT_EQ(Failures(), 0);

    // A running check is cancelled: its session is closed and a new check can start at once.
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Command(kMsgCancelUpdateCheck), kResultSuccess);
    EXPECT_EQ(polling, 0);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kIdle);
    ASSERT_TRUE(Client().HasSession());
    EXPECT_FALSE(Client().GetSession()->HasHandle());
    clock.Advance(30000);
    (void)kit.backbone.Idle();
    EXPECT_EQ(Failures(), 0);
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
    EXPECT_EQ(polling, 1);
}

TEST_F(BackboneUpdate, AFinishedSessionGoesAtTheNextPoll)
{
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Command(kMsgUpdateSessionFinished), kResultSuccess);
    EXPECT_TRUE(Client().HasSession());
    (void)kit.backbone.Idle();
    EXPECT_FALSE(Client().HasSession());
}

TEST(BackboneUpdateTexts, AMissingTextRefusesTheRequestAndLeavesTheFlagUp)
{
    struct Case {
        const char* what;
        const char16_t* language;
        const char16_t* server;
    };
    const Case cases[] = {
        {"no language name", nullptr, u"updates.example.test|/check?"},
        {"no server text", u"English", nullptr},
        {"no request part", u"English", u"updates.example.test"},
    };
    for (const Case& c : cases) {
        UpdateRig rig(1000, c.language, c.server);
        EXPECT_EQ(rig.Command(kMsgCheckForUpdate), kResultResourceNotFound) << c.what;
        EXPECT_EQ(rig.polling, 1) << c.what;
        EXPECT_EQ(rig.Client().GetState(), CTZUTransferManager::kIdle) << c.what;
        EXPECT_FALSE(rig.Client().HasSession()) << c.what;
    }
}

TEST_F(BackboneUpdate, NothingDownloadedMeansNoCommandToRun)
{
    // No session: nothing to run, nothing dereferenced.
    for (int64_t quit : {0, 1}) EXPECT_EQ(Command(kMsgRunUpdateCommand, quit), kResultResourceNotFound);
    // Without a polling flag the backbone still starts its requests.
    kit.backbone.SetNetworkPollingFlag(nullptr);
    EXPECT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
}

} // namespace
