// The backdrop's message handler: what it runs itself, the save prompt's answers and the passing on
// of every other message to its panes in their fixed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/platform/EventTranslation.h"
#include "framework/shell/CWinWindow.h"
#include "tests/app/ui/backdrop/BackdropInputKit.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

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
                               "controls", "new", "info", "list", "update", "paper", "grain", "floating", "download"};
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
    // The message loop's turn: every queued message to its procedure, as the loop hands them out.
    // How many of them were posted commands.
    int32_t RunLoop()
    {
        int32_t posted = 0;
        platform::Event e;
        while (platform::EventQueue::Get().Peek({}, &e, true)) {
            (void)gClassWindowProc(e);
            posted += e.message == platform::kMsgPostedCommand ? 1 : 0;
        }
        return posted;
    }
    // A file handed to the program while the painting is changed: the open flow's first step.
    void HandIn(const gCFRef& file)
    {
        bool run = true;
        EXPECT_EQ(backdrop.CheckSaveFirst(ePendingAction::kOpen, 0, &run, &file), kResultSuccess);
        EXPECT_FALSE(run);
    }
    // A painting with a file, so that the save answer writes it without a dialog.
    void GiveThePaintingAFile()
    {
        EXPECT_EQ(document.record.file.SetPathString(gCString(u"/tmp/painting.tzp")), kResultSuccess);
        document.record.modified = 1;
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
                  "trace", "tools", "controls", "new",  "info",   "list",     "update", "download"};
    EXPECT_EQ(s.heard, order);

    // Missing panes are skipped.
    s.heard.clear();
    s.backdrop.toolbox = nullptr;
    s.backdrop.popupManager = nullptr;
    s.backdrop.updatePane = nullptr;
    s.backdrop.downloadPane = nullptr;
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
        EXPECT_EQ(s.heard.size(), c.passedOn ? 16u : 0u) << std::hex << c.message << " " << c.isCommand;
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

// The pending run of the update: once saved or discarded the panes hear 0xFF001072 (the download
// pane then runs the update) and the program quits; a cancel drops it.
TEST(CEKXBackdropMessages, TheAnswerToAPendingUpdateRunTellsThePanesThenQuits)
{
    const struct {
        uint32_t answer;
        int32_t heard;
        int32_t quits;
        int32_t modifiedAfter;
    } cases[] = {
        {kMsgSaveAnswerSave, 1, 1, -1},
        {kMsgSaveAnswerDiscard, 1, 1, 0},
        {kMsgSaveAnswerCancel, 0, 0, 1},
    };
    for (const auto& c : cases) {
        MessageStage s;
        s.FillPanes();
        s.document.modified = 1;
        EXPECT_EQ(s.Send(c.answer, int64_t(ePendingAction::kRunUpdate)), kResultSuccess);
        EXPECT_EQ(s.app.quit, c.quits) << std::hex << c.answer;
        // Every listed pane heard it once, the download pane among them.
        EXPECT_EQ(std::count(s.heard.begin(), s.heard.end(), "download"), c.heard) << std::hex << c.answer;
        if (c.modifiedAfter >= 0) {
            EXPECT_EQ(s.document.modified, c.modifiedAfter);
        }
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

// A close request and a file handed in while the prompt asks about another command wait for its
// answer and run from the message loop afterwards; a cancel drops the close request (the painter
// chose to stay) while the file asks for itself.
TEST(CEKXBackdropMessages, RequestsWhileThePromptIsUpRunAfterItsAnswer)
{
    const gCFRef handedIn(gCString(u"/tmp/handed-in.tzp"));
    using Opens = std::vector<std::pair<std::string, int32_t>>;
    const struct {
        const char* what;
        uint32_t answer;
        bool fileFirst;       // the file is handed in before the close request, else after it
        bool replaced;        // the answer's own command left an unchanged painting
        Opens opens;
        int32_t quits;
        std::vector<int64_t> shows;
    } cases[] = {
        {"save, file, close", kMsgSaveAnswerSave, true, false, {{"/tmp/handed-in.tzp", 0}}, 1, {2}},
        {"don't save, file, close", kMsgSaveAnswerDiscard, true, true, {{"/tmp/handed-in.tzp", 0}}, 1, {2}},
        // The program ends first: the file is not opened.
        {"don't save, close, file", kMsgSaveAnswerDiscard, false, true, {}, 1, {2}},
        // Cancel means stay: no quit; the file still changes the painting, so it asks for itself.
        {"cancel, close, file", kMsgSaveAnswerCancel, false, false, {}, 0, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageStage s;
        s.backdrop.asksFirst = true;
        auto* prompt = s.AddSavePrompt();
        s.GiveThePaintingAFile();
        s.document.modified = 1;
        ASSERT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kNew)), kResultSuccess);
        if (c.fileFirst) s.HandIn(handedIn);
        // A close request asks as the application's quit does.
        EXPECT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kQuit)), kResultSuccess);
        if (!c.fileFirst) s.HandIn(handedIn);
        // Nothing ran, and the prompt still asks its own question.
        EXPECT_EQ(prompt->shows, std::vector<int64_t>{2});
        EXPECT_EQ(prompt->contextValue, 2);
        EXPECT_EQ(s.app.quit, 0);
        EXPECT_FALSE(s.backdrop.pendingPaintingFile.IsSet());

        if (c.replaced) s.document.modified = 0;
        EXPECT_EQ(prompt->Answer(c.answer), kResultSuccess);
        // Not inside the answer: the prompt's handling returns first.
        EXPECT_EQ(s.app.quit, 0);
        EXPECT_TRUE(s.backdrop.opens.empty());
        EXPECT_EQ(s.RunLoop(), 1);
        EXPECT_EQ(s.backdrop.opens, c.opens);
        EXPECT_EQ(s.app.quit, c.quits);
        EXPECT_EQ(prompt->shows, c.shows);
        if (c.answer == kMsgSaveAnswerCancel) {
            // The file waits for this new question, as a file handed in while nothing was asked.
            EXPECT_EQ(s.backdrop.pendingPaintingFile.GetFullPath().ToUtf8(), "/tmp/handed-in.tzp");
            EXPECT_TRUE(s.backdrop.waitingRequests.empty());
        }
    }
}

TEST(CEKXBackdropMessages, AWaitingRequestThatAsksAgainKeepsTheRestWaiting)
{
    MessageStage s;
    s.backdrop.asksFirst = true;
    auto* prompt = s.AddSavePrompt();
    s.document.modified = 1;
    ASSERT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kNew)), kResultSuccess);
    // The answer's own command runs anyway: a second new is not kept; requests of one kind are kept
    // once, the later file winning; an unknown kind is not kept.
    ASSERT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kNew)), kResultSuccess);
    s.HandIn(gCFRef(gCString(u"/tmp/first.tzp")));
    ASSERT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kQuit)), kResultSuccess);
    ASSERT_EQ(s.Send(kMsgSaveFirst, int64_t(ePendingAction::kQuit)), kResultSuccess);
    s.HandIn(gCFRef(gCString(u"/tmp/second.tzp")));
    ASSERT_EQ(s.Send(kMsgSaveFirst, 9), kResultSuccess);
    ASSERT_EQ(s.backdrop.waitingRequests.size(), 2u);
    EXPECT_EQ(s.backdrop.waitingRequests[0].file.GetFullPath().ToUtf8(), "/tmp/second.tzp");

    // Don't save, and the painting is still changed: the open asks about itself, the close waits on.
    EXPECT_EQ(prompt->Answer(kMsgSaveAnswerDiscard), kResultSuccess);
    EXPECT_EQ(s.RunLoop(), 1);
    EXPECT_EQ(prompt->shows, (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(s.backdrop.pendingPaintingFile.GetFullPath().ToUtf8(), "/tmp/second.tzp");
    ASSERT_EQ(s.backdrop.waitingRequests.size(), 1u);
    EXPECT_EQ(s.app.quit, 0);

    // Don't save again: the file opens without asking, then the program ends.
    EXPECT_EQ(prompt->Answer(kMsgSaveAnswerDiscard), kResultSuccess);
    EXPECT_EQ(s.backdrop.opens, (std::vector<std::pair<std::string, int32_t>>{{"/tmp/second.tzp", 1}}));
    EXPECT_EQ(s.RunLoop(), 1);
    EXPECT_EQ(s.app.quit, 1);
    EXPECT_TRUE(s.backdrop.waitingRequests.empty());
    // Nothing waits: the next answer posts nothing.
    ASSERT_EQ(s.Send(kMsgSaveAnswerCancel, 2), kResultSuccess);
    EXPECT_EQ(s.RunLoop(), 0);
}

} // namespace

// The real program's shape: the backdrop is the root of a main window that a quit destroys, and the
// save prompt is answered with a key. The quit that waited for the answer, or the answer's own quit,
// ends the window only after the prompt's key handling has returned; under the address sanitizer a
// use of the deleted prompt, backdrop or window fails this test.
TEST(CEKXBackdropMessagesInAWindow, AQuitAfterTheAnswerEndsTheWindowOnceTheKeyWasHandled)
{
    const struct {
        const char* what;
        ePendingAction asked;
        bool closeWaits;
        int32_t key;
    } cases[] = {
        {"don't save for a new painting, a close waiting", ePendingAction::kNew, true, 'n'},
        {"save for a new painting, a close waiting", ePendingAction::kNew, true, 13},
        {"don't save for the close itself", ePendingAction::kQuit, false, 'n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backdropkit::BackdropStage s;
        int32_t modified = 1;
        s.backbone.onMessage = [&](uint32_t message, int64_t value, int32_t isCommand) {
            if (message == kMsgDocumentModified) {
                if (isCommand) modified = *gMessagePointer<int32_t>(value);
                else *gMessagePointer<int32_t>(value) = modified;
            }
            if (message == kMsgSaveDocument) modified = 0;
            if (message == kMsgGetDocumentRecord && !isCommand) {
                static CProjectInfo record;
                (void)record.file.SetPathString(gCString(u"/tmp/painting.tzp"));
                record.modified = 1;
                *gMessagePointer<CProjectInfo*>(value) = &record;
            }
            return kResultSuccess;
        };
        // The backdrop leaves the stage's window for a main window of its own, which a quit deletes.
        s.stage.window.root = nullptr;
        ASSERT_EQ(s.stage.app.CreateMainWindow(s.backdrop, -1, 1024, 768, gCString(u"Tintora"), true), kResultSuccess);
        auto* window = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(s.backdrop->savePrompt, nullptr);
        s.backdrop->paneFadesOn = 0;

        ASSERT_EQ(s.backdrop->OnMessage(kMsgSaveFirst, nullptr, int64_t(c.asked), 1), kResultSuccess);
        ASSERT_TRUE(s.backdrop->savePrompt->root->IsShown());
        if (c.closeWaits) {
            ASSERT_EQ(s.backdrop->OnMessage(kMsgSaveFirst, nullptr, 0, 1), kResultSuccess);
        }

        platform::Event key;
        key.message = platform::kMsgChar;
        key.window = window->NativeId();
        key.wParam = uint64_t(c.key);
        (void)window->WindowProc(key);
        // The waiting quit runs from the loop.
        platform::Event e;
        while (CAppBase::GetMainWindow() && platform::EventQueue::Get().Peek({}, &e, true)) (void)gClassWindowProc(e);
        EXPECT_EQ(CAppBase::GetMainWindow(), nullptr);
        EXPECT_EQ(s.stage.app.quit, 1);
        s.backdrop = nullptr;
        platform::EventQueue::Get().Clear();
    }
}
