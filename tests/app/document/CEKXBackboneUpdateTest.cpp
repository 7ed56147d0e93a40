#include <gtest/gtest.h>

#include <string>

#include "app/document/CEKXBackbone.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CApp.h"
#include "tests/support/CanvasDoubles.h"

namespace {

using testsupport::CanvasTargets;

// An application whose string table holds the texts the update request is built from.
class UpdateTextsApp : public CApp {
public:
    void AddText(int64_t id, const char16_t* text)
    {
        (void)stringTable.ids.Add(int32_t(uint32_t(id)));
        (void)stringTable.texts.Add(gCString(text));
    }
};

// The document target of the program hands the update client's events to the backbone's share.
class UpdateEventTable : public gCCmdTarget {
public:
    explicit UpdateEventTable(CEKXBackbone* target) : backbone(target) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        return backbone->OnUpdateEvent(message, value);
    }
    CEKXBackbone* backbone;
};

class BackboneUpdate : public ::testing::Test {
protected:
    BackboneUpdate()
    {
        app.AddText(kTextLanguageName, u"English");
        app.AddText(kTextUpdateServer, u"updates.example.test|/check/v2?");
        backbone.SetNetworkPollingFlag(&polling);
        targets.backbone.forwardTo = &table;
    }
    // The application's idle step.
    void IdlePass()
    {
        if (polling) (void)backbone.Idle();
    }
    int32_t Failures() const { return targets.backbone.Count(kMsgUpdateFailed); }
    CTZUTransferManager& Client() { return backbone.GetUpdateClient(); }

    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    UpdateTextsApp app;
    CanvasTargets targets;
    CEKXBackbone backbone;
    UpdateEventTable table{&backbone};
    int32_t polling = 0;
};

TEST_F(BackboneUpdate, TheCheckRequestReadsExactly)
{
    gCString version;
    gCString language;
    gCString build;
    gCString platformText;
    ASSERT_EQ(Client().GetVersionInfo(&version, &language, &build, &platformText), kResultSuccess);
    EXPECT_FALSE(version.IsEmpty());
    EXPECT_FALSE(build.IsEmpty());
    EXPECT_EQ(language.ToUtf8(), "English");
    EXPECT_EQ(platformText.ToUtf8(), "Linux");

    ASSERT_EQ(backbone.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultSuccess);
    EXPECT_EQ(polling, 1);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
    EXPECT_EQ(Client().GetServer().ToUtf8(), "updates.example.test");
    EXPECT_EQ(Client().GetRequest().ToUtf8(), "/check/v2?lang=English&version=" + version.ToUtf8() +
                                                  "&buildtype=WIN32&buildstring=" + build.ToUtf8() +
                                                  "&platform=Linux");
}

TEST_F(BackboneUpdate, ASecondCheckWhileOneRunsSendsNothing)
{
    ASSERT_EQ(backbone.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultSuccess);
    clock.Advance(15000);
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultSuccess);
    // Had the second command started a request, this one would still be young.
    clock.Advance(5001);
    IdlePass();
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kFailed);
    EXPECT_EQ(Failures(), 1);
}

TEST_F(BackboneUpdate, TheTimeOutFailsTheCheckAndStopsThePolling)
{
    struct Case {
        uint32_t start;
        uint32_t waited;
        bool fails;
    };
    // The last case runs across the wrap of the millisecond count.
    const Case cases[] = {{1000, 20000, false}, {1000, 20001, true}, {0xFFFFF000u, 25000, true}};
    for (const Case& c : cases) {
        platform::FakeClock local{c.start};
        platform::ScopedService<platform::Clock> scope{local};
        CEKXBackbone fresh;
        UpdateEventTable freshTable{&fresh};
        targets.backbone.forwardTo = &freshTable;
        targets.backbone.sent.clear();
        int32_t flag = 0;
        fresh.SetNetworkPollingFlag(&flag);

        ASSERT_EQ(fresh.BuildUpdateQuery(), kResultSuccess);
        local.Advance(c.waited);
        if (flag) (void)fresh.Idle();
        EXPECT_EQ(Failures(), c.fails ? 1 : 0) << c.waited;
        EXPECT_EQ(flag, c.fails ? 0 : 1) << c.waited;
        EXPECT_EQ(fresh.GetUpdateClient().GetState(),
                  c.fails ? CTZUTransferManager::kFailed : CTZUTransferManager::kChecking)
            << c.waited;
        EXPECT_EQ(fresh.GetUpdateClient().HasSession(), !c.fails) << c.waited;
    }
}

TEST_F(BackboneUpdate, AfterAFailureTheIdleStepNoLongerPolls)
{
    ASSERT_EQ(backbone.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultSuccess);
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgUpdateFailed, 0), kResultSuccess);
    EXPECT_EQ(polling, 0);
    // The client's own time-out would fire now, but nobody polls it any more.
    clock.Advance(60000);
    IdlePass();
    EXPECT_EQ(Failures(), 0);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
    // A reply lowers the flag the same way.
    polling = 1;
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgUpdateReply, 0), kResultSuccess);
    EXPECT_EQ(polling, 0);
}

TEST_F(BackboneUpdate, CancellingActsOnlyOnARunningCheck)
{
    // While the client downloads, a cancel changes nothing.
    ASSERT_EQ(backbone.OnUpdateEvent(kMsgStartUpdateDownload, 0), kResultSuccess);
    EXPECT_EQ(polling, 1);
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgCancelUpdateCheck, 0), kResultSuccess);
    EXPECT_EQ(polling, 1);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kDownloading);
    EXPECT_TRUE(Client().HasSession());
    // Nothing arrives for the download either: the time-out fails it.
    clock.Advance(20001);
    IdlePass();
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kFailed);
    EXPECT_EQ(Failures(), 1);

    // A running check is cancelled: the client is idle again and a new check can start.
    ASSERT_EQ(backbone.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultSuccess);
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgCancelUpdateCheck, 0), kResultSuccess);
    EXPECT_EQ(polling, 0);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kIdle);
    EXPECT_FALSE(Client().HasSession());
    clock.Advance(30000);
    (void)backbone.Idle();
    EXPECT_EQ(Failures(), 1);
}

TEST_F(BackboneUpdate, AFinishedSessionGoesAtTheNextPoll)
{
    ASSERT_EQ(backbone.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultSuccess);
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgUpdateSessionFinished, 0), kResultSuccess);
    EXPECT_TRUE(Client().HasSession());
    (void)backbone.Idle();
    EXPECT_FALSE(Client().HasSession());
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kIdle);
    clock.Advance(30000);
    (void)backbone.Idle();
    EXPECT_EQ(Failures(), 0);
}

TEST(BackboneUpdateTexts, MissingTextsRefuseTheRequestAndLeaveTheFlagUp)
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
        UpdateTextsApp texts;
        if (c.language) texts.AddText(kTextLanguageName, c.language);
        if (c.server) texts.AddText(kTextUpdateServer, c.server);
        CEKXBackbone fresh;
        int32_t flag = 0;
        fresh.SetNetworkPollingFlag(&flag);
        EXPECT_EQ(fresh.OnUpdateEvent(kMsgCheckForUpdate, 0), kResultResourceNotFound) << c.what;
        EXPECT_EQ(flag, 1) << c.what;
        EXPECT_EQ(fresh.GetUpdateClient().GetState(), CTZUTransferManager::kIdle) << c.what;
        EXPECT_FALSE(fresh.GetUpdateClient().HasSession()) << c.what;
    }
}

TEST_F(BackboneUpdate, NothingDownloadedMeansNoCommandToRun)
{
    for (int64_t quit : {0, 1}) EXPECT_EQ(backbone.OnUpdateEvent(kMsgRunUpdateCommand, quit), kResultFileNotFound);
    EXPECT_EQ(backbone.OnUpdateEvent(kMsgMarkModified, 0), kMessageNotMine);
    // Without a polling flag the backbone still starts its requests.
    CEKXBackbone unflagged;
    EXPECT_EQ(unflagged.BuildUpdateQuery(), kResultSuccess);
    EXPECT_EQ(unflagged.GetUpdateClient().GetState(), CTZUTransferManager::kChecking);
}

} // namespace
