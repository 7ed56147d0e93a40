// The first backdrop: the save question is asked from the heartbeat, and its answers save, discard or
// keep the painting before the pending quit or open.
#include "app/startup/CEKXBackdrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/paint/CProjectInfo.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/support/StartupKit.h"

namespace {

// The document target: a painting that is modified until saved or discarded.
class RecordingDocument : public gCCmdTarget {
public:
    // kMsgDocumentModified both sets the flag (as a command) and reports it through the pointer
    // (otherwise). A save clears the flag only when saveResult is success, so a failed save leaves
    // the painting changed.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        switch (message) {
        case kMsgDocumentModified:
            if (isCommand)
                modified = *gMessagePointer<int32_t>(value);
            else
                *gMessagePointer<int32_t>(value) = modified;
            return kResultSuccess;
        case kMsgGetDocumentRecord:
            *gMessagePointer<CProjectInfo*>(value) = &record;
            return kResultSuccess;
        case kMsgSaveDocument:
            ++saves;
            if (saveResult == kResultSuccess) modified = 0;
            return saveResult;
        case kMsgOpenDocument:
            opened.push_back(gMessagePointer<CProjectInfo>(value)->file.GetFullPath().ToUtf8());
            return kResultSuccess;
        default:
            return kResultSuccess;
        }
    }
    CProjectInfo record;
    // A painting starts changed, so a save question is due unless a test clears the flag.
    int32_t modified = 1;
    int32_t saves = 0;
    int32_t saveResult = kResultSuccess;
    std::vector<std::string> opened;
};

class QuitCountingApp : public tztest::StartupApp {
public:
    // Counts quits instead of ending, so a pending quit can be seen after a tick.
    int32_t Quit() override
    {
        ++quits;
        return kResultSuccess;
    }
    int32_t quits = 0;
};

struct BackdropFixture : ::testing::Test {
    tztest::StartupFolders folders;
    QuitCountingApp app;
    RecordingDocument document;
    CEKXBackdrop backdrop;

    // Installing the document and the backdrop as the global targets routes the backdrop's
    // messages to the recording document. TearDown clears them before the members are destroyed.
    void SetUp() override
    {
        gSetBackboneTarget(&document);
        gSetBackdropTarget(&backdrop);
    }
    void TearDown() override
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    // One heartbeat of the backdrop, then one idle step of the application.
    void Tick()
    {
        (void)backdrop.DispatchHeartbeat();
        (void)app.OnIdle();
    }
};

TEST_F(BackdropFixture, QuestionIsAskedFromTheHeartbeatAndItsAnswerDecides)
{
    const struct {
        int32_t answer;
        int32_t saves;
        int32_t modified;
        int32_t quits;
    } cases[] = {
        {platform::MessageBoxes::kAnswerYes, 1, 0, 1},
        {platform::MessageBoxes::kAnswerNo, 0, 0, 1},
        {platform::MessageBoxes::kAnswerCancel, 0, 1, 0},
    };
    for (const auto& c : cases) {
        document.modified = 1;
        document.saves = 0;
        app.quits = 0;
        folders.Boxes().shown.clear();
        folders.Boxes().answer = c.answer;
        // The request only queues the question; it is asked on the next heartbeat.
        EXPECT_EQ(backdrop.SendToBackdrop(kMsgSaveFirst, &app, 0), kResultSuccess);
        EXPECT_TRUE(folders.Boxes().shown.empty()) << "asked inside the request";
        Tick();
        EXPECT_EQ(folders.Boxes().shown.size(), 1u);
        EXPECT_EQ(document.saves, c.saves) << c.answer;
        EXPECT_EQ(document.modified, c.modified) << c.answer;
        EXPECT_EQ(app.quits, c.quits) << c.answer;
        // A second tick shows no question and no quit left pending, so the answer was acted on
        // once.
        Tick(); // nothing more is pending
        EXPECT_EQ(app.quits, c.quits);
        EXPECT_EQ(folders.Boxes().shown.size(), 1u);
    }
}

TEST_F(BackdropFixture, FailedSaveKeepsTheProgramRunning)
{
    folders.Boxes().answer = platform::MessageBoxes::kAnswerYes;
    document.saveResult = kResultReadWriteFailed;
    ASSERT_EQ(backdrop.SendToBackdrop(kMsgSaveFirst, &app, 0), kResultSuccess);
    // With Yes and a failing save, the save is tried once, the painting stays changed and no quit
    // follows.
    Tick();
    EXPECT_EQ(document.saves, 1);
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(app.quits, 0);
}

TEST_F(BackdropFixture, OpeningOverAChangedPaintingAsksFirst)
{
    const gCString path(u"/tmp/next.tzp");
    // Unchanged: opened at once.
    document.modified = 0;
    // An unchanged painting opens inside the call, with no question and no tick needed.
    ASSERT_EQ(backdrop.OpenPainting(&path, 0), kResultSuccess);
    ASSERT_EQ(document.opened.size(), 1u);

    // Changed: the open waits for the answer, then goes on.
    document.modified = 1;
    folders.Boxes().answer = platform::MessageBoxes::kAnswerNo;
    // A changed painting defers the open until the tick answers No. It then opens the given path
    // without quitting.
    ASSERT_EQ(backdrop.OpenPainting(&path, 0), kResultSuccess);
    EXPECT_EQ(document.opened.size(), 1u);
    Tick();
    ASSERT_EQ(document.opened.size(), 2u);
    EXPECT_EQ(document.opened[1], "/tmp/next.tzp");
    EXPECT_EQ(app.quits, 0);
}

} // namespace
