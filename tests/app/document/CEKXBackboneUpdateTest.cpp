#include <gtest/gtest.h>

#include <string>

#include "app/document/CEKXBackbone.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "tests/support/DocumentBackbone.h"

namespace {

using testsupport::BackboneKit;

void AddText(CAppBase& app, int64_t id, const char16_t* text)
{
    (void)app.stringTable.ids.Add(int32_t(uint32_t(id)));
    (void)app.stringTable.texts.Add(gCString(text));
}

// The backbone as the document target, with the texts the check request is built from (null: the
// text is missing) and a clock that the test moves.
struct UpdateRig {
    explicit UpdateRig(uint32_t start = 1000, const char16_t* language = u"English",
                       const char16_t* server = u"updates.example.test|/check/v2?")
        : clock(start)
    {
        if (language) AddText(kit.app, kTextLanguageName, language);
        if (server) AddText(kit.app, kTextUpdateServer, server);
        kit.backbone.SetNetworkPollingFlag(&polling);
    }
    int32_t Command(uint32_t message, int64_t value = 0) { return kit.Command(message, value); }
    // The application's idle step.
    void IdlePass()
    {
        if (polling) (void)kit.backbone.Idle();
    }
    // Failures reach the user interface through the backbone's forwarding.
    int32_t Failures() const { return kit.ui.Count(kMsgUpdateFailed); }
    CTZUTransferManager& Client() { return kit.backbone.GetUpdateClient(); }

    platform::FakeClock clock;
    platform::ScopedService<platform::Clock> clockScope{clock};
    BackboneKit kit{false};
    int32_t polling = 0;
};

class BackboneUpdate : public ::testing::Test, protected UpdateRig {};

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

    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(polling, 1);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
    EXPECT_EQ(Client().GetServer().ToUtf8(), "updates.example.test");
    EXPECT_EQ(Client().GetRequest().ToUtf8(), "/check/v2?lang=English&version=" + version.ToUtf8() +
                                                  "&buildtype=WIN32&buildstring=" + build.ToUtf8() +
                                                  "&platform=Linux");
}

TEST_F(BackboneUpdate, ASecondCheckWhileOneRunsSendsNothing)
{
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    clock.Advance(15000);
    EXPECT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    // Had the second command started a request, this one would still be young.
    clock.Advance(5001);
    IdlePass();
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kFailed);
    EXPECT_EQ(Failures(), 1);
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
        EXPECT_EQ(rig.Failures(), c.fails ? 1 : 0) << c.waited;
        EXPECT_EQ(rig.polling, c.fails ? 0 : 1) << c.waited;
        EXPECT_EQ(rig.Client().GetState(), c.fails ? CTZUTransferManager::kFailed : CTZUTransferManager::kChecking)
            << c.waited;
        EXPECT_EQ(rig.Client().HasSession(), !c.fails) << c.waited;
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
    EXPECT_TRUE(Client().HasSession());
    // Nothing arrives for the download either: the time-out fails it.
    clock.Advance(20001);
    IdlePass();
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kFailed);
    EXPECT_EQ(Failures(), 1);

    // A running check is cancelled: the client is idle again and a new check can start.
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Command(kMsgCancelUpdateCheck), kResultSuccess);
    EXPECT_EQ(polling, 0);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kIdle);
    EXPECT_FALSE(Client().HasSession());
    clock.Advance(30000);
    (void)kit.backbone.Idle();
    EXPECT_EQ(Failures(), 1);
}

TEST_F(BackboneUpdate, AFinishedSessionGoesAtTheNextPoll)
{
    ASSERT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Command(kMsgUpdateSessionFinished), kResultSuccess);
    EXPECT_TRUE(Client().HasSession());
    (void)kit.backbone.Idle();
    EXPECT_FALSE(Client().HasSession());
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kIdle);
    clock.Advance(30000);
    (void)kit.backbone.Idle();
    EXPECT_EQ(Failures(), 0);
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
    for (int64_t quit : {0, 1}) EXPECT_EQ(Command(kMsgRunUpdateCommand, quit), kResultFileNotFound);
    // Without a polling flag the backbone still starts its requests.
    kit.backbone.SetNetworkPollingFlag(nullptr);
    EXPECT_EQ(Command(kMsgCheckForUpdate), kResultSuccess);
    EXPECT_EQ(Client().GetState(), CTZUTransferManager::kChecking);
}

} // namespace
