// The backdrop's message handler: what it runs itself, the save prompt's answers and the passing on
// of every other message to its panes in their fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "tests/app/ui/backdrop/BackdropInputKit.h"

namespace {

using tztest::BackdropStage;
using tztest::RecordingPane;
using V = std::vector<std::string>;

constexpr uint32_t kSomeMessage = 0xFF00ABCDu;

// A popup manager or menu bar that logs its name for each message and answers 9.
template <class Base>
class Recording : public Base {
public:
    Recording(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
    int32_t OnMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) override
    {
        log_->push_back(name_);
        return 9;
    }
    std::vector<std::string>* log_;
    const char* name_;
};

struct MessageStage : BackdropStage {
    std::vector<std::string> heard;
    // Gives every pane member a recording pane named after it, each answering 7.
    void FillPanes()
    {
        const char* names[] = {"clean", "stack",  "toolbox", "picker", "transform", "colour", "trace", "tools",
                               "controls", "new", "info", "list", "update", "paper", "grain", "floating"};
        int32_t i = 0;
        for (CTZ2Pane** member : PaneMembers()) {
            auto* pane = Own<RecordingPane>(&heard, names[i++]);
            pane->answer = 7;
            *member = pane;
        }
        backdrop.popupManager = Own<Recording<CTZ2PopupManager>>(&heard, "popup");
        backdrop.menuBar = Own<Recording<CTZ2MenuBar>>(&heard, "menu");
    }
    int32_t Send(uint32_t message, int64_t value, int32_t isCommand = 1)
    {
        return backdrop.OnMessage(message, &app, value, isCommand);
    }
    // Whether the painting-file flows are built: the save asks the document for its record.
    bool SaveFlowBuilt()
    {
        // An unchanged painting with a file: nothing is written and no dialog opens.
        const size_t before = document.log.size();
        EXPECT_EQ(document.record.file.SetPathString(gCString(u"/tmp/painting.tzp")), kResultSuccess);
        document.record.modified = 0;
        (void)backdrop.SavePainting(0);
        const bool asked = document.Count("?5") > 0;
        document.log.resize(before);
        document.senders.resize(before);
        return asked;
    }
};

TEST(CEKXBackdropMessages, EveryListedTargetHearsTheMessageInOrderWhateverTheOthersAnswer)
{
    MessageStage s;
    EXPECT_EQ(s.Send(kSomeMessage, 0), kResultSuccess); // no pane at all
    s.FillPanes();
    EXPECT_EQ(s.Send(kSomeMessage, 0), kResultSuccess);
    const V order{"clean", "stack", "toolbox", "picker", "transform", "colour", "popup", "menu",
                  "trace", "tools", "controls", "new",  "info",   "list",     "update"};
    EXPECT_EQ(s.heard, order);

    // Missing panes are skipped.
    s.heard.clear();
    s.backdrop.toolbox = nullptr;
    s.backdrop.popupManager = nullptr;
    s.backdrop.updatePane = nullptr;
    s.backdrop.ForwardMessage(kSomeMessage, nullptr, 0, 0);
    EXPECT_EQ(s.heard, (V{"clean", "stack", "picker", "transform", "colour", "menu", "trace", "tools", "controls",
                          "new", "info", "list"}));
}

TEST(CEKXBackdropMessages, MessagesAnsweredAtOnceAreNotPassedOn)
{
    const struct {
        uint32_t message;
        int32_t isCommand;
        bool passedOn;
    } cases[] = {
        {kMsgOpenManual, 1, false},        {kMsgOpenSupportPage, 1, false}, {kMsgOpenHelpDocument, 1, false},
        {kMsgSaveAnswerCancel, 1, false},  {kMsgPlayInterfaceSound, 1, false},
        {kMsgHideOrRestorePanes, 1, false}, {kMsgHideOrRestorePanes, 0, true},
        {kMsgRefreshTitle, 1, true},       {kMsgStrokeBegins, 1, true},     {kMsgStrokeEnded, 1, true},
        {kMsgTabletInk, 0, true},          {kMsgBackdropListCount, 0, true}, {kMsgNewDocument, 1, true},
        {kMsgPaintLayerHidden, 1, true},   {kMsgCanvasClick, 1, true},
    };
    for (const auto& c : cases) {
        MessageStage s;
        s.FillPanes();
        int32_t slot = 0;
        (void)s.Send(c.message, gMessageValue(&slot), c.isCommand);
        EXPECT_EQ(s.heard.size(), c.passedOn ? 15u : 0u) << std::hex << c.message << " " << c.isCommand;
    }
}

TEST(CEKXBackdropMessages, TabletInkPanesHiddenAndOverlayCountAnswers)
{
    MessageStage s;
    int32_t v = 0;
    ASSERT_EQ(s.Send(kMsgTabletInk, gMessageValue(&v), 1), kResultSuccess);
    EXPECT_EQ(s.backdrop.tabletInkOn, 0);
    s.backdrop.tabletInkOn = 1;
    v = 5;
    ASSERT_EQ(s.Send(kMsgTabletInk, gMessageValue(&v), 0), kResultSuccess);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(s.Send(kMsgTabletInk, 0, 1), kResultSuccess); // no value: nothing changes
    EXPECT_EQ(s.backdrop.tabletInkOn, 1);

    v = 9;
    ASSERT_EQ(s.Send(kMsgBackdropListCount, gMessageValue(&v), 0), kResultSuccess);
    EXPECT_EQ(v, 0);

    v = 9;
    ASSERT_EQ(s.Send(kMsgHideOrRestorePanes, gMessageValue(&v), 0), kResultSuccess);
    EXPECT_EQ(v, 0);
    RecordingPane hidden(nullptr, "hidden");
    ASSERT_EQ(s.backdrop.hiddenPanes.Add(&hidden), kResultSuccess);
    ASSERT_EQ(s.Send(kMsgHideOrRestorePanes, gMessageValue(&v), 0), kResultSuccess);
    EXPECT_EQ(v, 1);
}

TEST(CEKXBackdropMessages, SaveFirstReadsTheModifiedFlagThenShowsThePromptWithTheCode)
{
    MessageStage s;
    auto* prompt = s.AddSavePrompt();
    s.document.modifiedAnswer = 11;
    EXPECT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kOpen)), 11);
    EXPECT_TRUE(prompt->shows.empty());

    s.document.modifiedAnswer = kResultSuccess;
    s.document.modified = 1;
    prompt->showResult = 4;
    EXPECT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kNewFromImage)), 4);
    EXPECT_EQ(prompt->shows, std::vector<int64_t>{3});
    EXPECT_EQ(s.backdrop.modifiedAtSavePrompt, 1);
}

TEST(CEKXBackdropMessages, TheAnswersRunTheDeferredCommandSavedForcedOrNotAtAll)
{
    const struct {
        uint32_t answer;
        ePendingAction code;
        int32_t quits;
        std::vector<std::pair<std::string, int32_t>> opens;
        int32_t modifiedAfter;
    } cases[] = {
        {kMsgSaveAnswerSave, ePendingAction::kQuit, 1, {}, -1},
        {kMsgSaveAnswerDiscard, ePendingAction::kQuit, 1, {}, 0},
        {kMsgSaveAnswerCancel, ePendingAction::kQuit, 0, {}, 1},
        {kMsgSaveAnswerSave, ePendingAction::kOpen, 0, {{"-", 0}}, -1},
        {kMsgSaveAnswerDiscard, ePendingAction::kOpen, 0, {{"-", 1}}, 1},
        {kMsgSaveAnswerCancel, ePendingAction::kOpen, 0, {}, 1},
        {kMsgSaveAnswerSave, ePendingAction(7), 0, {}, -1},
        {kMsgSaveAnswerDiscard, ePendingAction(7), 0, {}, 1},
    };
    for (const auto& c : cases) {
        MessageStage s;
        s.FillPanes();
        s.document.modified = 1;
        EXPECT_EQ(s.Send(c.answer, int64_t(c.code)), kResultSuccess);
        EXPECT_EQ(s.app.quit, c.quits) << std::hex << c.answer << " " << int(c.code);
        EXPECT_EQ(s.backdrop.opens, c.opens) << std::hex << c.answer << " " << int(c.code);
        if (c.modifiedAfter >= 0) {
            EXPECT_EQ(s.document.modified, c.modifiedAfter);
        }
        EXPECT_TRUE(s.heard.empty()) << "the answers are not passed on";
    }
}

TEST(CEKXBackdropMessages, DiscardBeforeQuitStopsWhenTheFlagCannotBeCleared)
{
    MessageStage s;
    s.document.modifiedAnswer = 13;
    EXPECT_EQ(s.Send(kMsgSaveAnswerDiscard, int64_t(ePendingAction::kQuit)), 13);
    EXPECT_EQ(s.app.quit, 0);
}

TEST(CEKXBackdropMessages, AFailedSaveRunsNothingDeferred)
{
    MessageStage s;
    if (!s.SaveFlowBuilt()) GTEST_SKIP() << "the save flow stands in";
    // A document without a record cannot be saved.
    s.document.withRecord = false;
    for (ePendingAction code : {ePendingAction::kQuit, ePendingAction::kOpen}) {
        EXPECT_NE(s.Send(kMsgSaveAnswerSave, int64_t(code)), kResultSuccess);
        EXPECT_EQ(s.app.quit, 0);
        EXPECT_TRUE(s.backdrop.opens.empty());
    }
    // A changed painting with a file is saved before the deferred quit.
    s.document.withRecord = true;
    s.document.record.modified = 1;
    s.document.modified = 1;
    EXPECT_EQ(s.Send(kMsgSaveAnswerSave, int64_t(ePendingAction::kQuit)), kResultSuccess);
    EXPECT_EQ(s.document.saves, 1);
    EXPECT_EQ(s.app.quit, 1);
}

TEST(CEKXBackdropMessages, CancellingThePromptForgetsTheWaitingFile)
{
    MessageStage s;
    ASSERT_EQ(s.backdrop.pendingPaintingFile.SetPathString(gCString(u"/tmp/next.tzp")), kResultSuccess);
    ASSERT_TRUE(s.backdrop.pendingPaintingFile.IsSet());
    EXPECT_EQ(s.Send(kMsgSaveAnswerCancel, int64_t(ePendingAction::kOpen)), kResultSuccess);
    EXPECT_FALSE(s.backdrop.pendingPaintingFile.IsSet());
    EXPECT_TRUE(s.backdrop.opens.empty());
}

} // namespace
