/*
 * Tests the prompt that asks whether to save changes: it sends the user-interface target a save,
 * discard or cancel answer carrying the context value given to Show, and plays a sound before it.
 * With animations on, only cancel leaves a closing transition running. The fixture installs a
 * language source that reads gLanguage, so a test can pick the interface language before a
 * prompt's Create; it puts English back afterwards. ShowNow shows the prompt without animations
 * and clears the log, so each check sees only what the answer sent. Tests cover keys, buttons,
 * repeated requests, an error passed back through the backdrop, the button glow, and the layout of
 * question lines and captions per language.
 */
#include "app/ui/panes/CSavePrompt.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/panes/PromptKit.h"

namespace {

using prompttest::PromptStage;

// The installed source reads this each time it is asked, so setting it before Create picks that
// prompt's layout; tests must restore English so one test's language never reaches the next.
int64_t gLanguage = kTextLanguageEnglish;

struct SavePromptTest : ::testing::Test {
    SavePromptTest()
    {
        // Installed before Create, because the prompt's layout follows the language in force when
        // it is created.
        gSetInterfaceLanguageSource([] { return gLanguage; });
        EXPECT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess);
    }
    ~SavePromptTest() override
    {
        // Removes the hook so later tests see no source left over from this fixture.
        gSetInterfaceLanguageSource(nullptr);
        gLanguage = kTextLanguageEnglish;
    }
    // Shows the prompt at once with the value to hand back, and forgets what the showing sent.
    void ShowNow(int64_t context)
    {
        // Animations go off for the show so the prompt is up at once, then on again so a later
        // cancel can start its fade. Clearing the log drops the show's own messages.
        stage.stage.backdrop->animations = 0;
        ASSERT_EQ(prompt.Show(1, 1, context, nullptr), kResultSuccess);
        stage.stage.backdrop->animations = 1;
        ASSERT_EQ(prompt.IsShown(), 1);
        stage.ui.log.clear();
    }
    // What the prompt answered the user-interface target (the last message that is not a sound).
    const prompttest::Sent* Answer() const
    {
        // Searches from the newest entry, so the latest non-sound message wins; returns null when
        // only sounds, or nothing, were sent.
        for (auto it = stage.ui.log.rbegin(); it != stage.ui.log.rend(); ++it)
            if (it->message != kMsgPlayInterfaceSound) return &*it;
        return nullptr;
    }

    PromptStage stage;
    CSavePrompt prompt;
};

TEST_F(SavePromptTest, KeysAnswerWithTheValueShownWithOnlyCancelFading)
{
    struct Case {
        int32_t key;
        uint32_t answer;
        bool fades;
        int64_t context;
    };
    // Enter, Y/y, N/n and Escape, with negative contexts and both int32 limits. INT32_MIN must
    // arrive as -2147483648 in the int64 value, not as 2147483648, which shows the value is
    // sign-extended.
    for (const Case c : {Case{13, kMsgSaveAnswerSave, false, 7}, Case{'Y', kMsgSaveAnswerSave, false, -1},
                         Case{'y', kMsgSaveAnswerSave, false, INT32_MIN}, Case{'N', kMsgSaveAnswerDiscard, false, -5},
                         Case{'n', kMsgSaveAnswerDiscard, false, INT32_MAX}, Case{27, kMsgSaveAnswerCancel, true, -2}}) {
        SCOPED_TRACE(c.key);
        ShowNow(c.context);
        EXPECT_EQ(stage.Key(c.key), kResultSuccess);
        EXPECT_EQ(prompt.IsShown(), 0);
        // Only Escape's cancel leaves a transition running; Run(400) finishes it, so the next case
        // starts with none.
        EXPECT_EQ(stage.stage.TransitionCount(), c.fades ? 1 : 0);
        // The answer sound, then the answer with the value widened with its sign.
        EXPECT_EQ(stage.ui.Messages(), (std::vector<uint32_t>{kMsgPlayInterfaceSound, c.answer}));
        EXPECT_EQ(stage.ui.Sounds(), (std::vector<int64_t>{3}));
        ASSERT_NE(Answer(), nullptr);
        EXPECT_EQ(Answer()->value, c.context);
        EXPECT_EQ(Answer()->sender, &prompt);
        stage.stage.Run(400);
        EXPECT_EQ(stage.stage.TransitionCount(), 0);
    }
    // Other keys are taken by the prompt and do nothing.
    ShowNow(1);
    EXPECT_EQ(stage.Key('x'), kResultSuccess);
    EXPECT_EQ(prompt.IsShown(), 1);
    EXPECT_TRUE(stage.ui.log.empty());
}

TEST_F(SavePromptTest, ButtonsClickThenAnswerAndCancelAlsoClosesAtOnceWithoutAnimations)
{
    struct Case {
        int32_t button;
        bool releasedOver;
        uint32_t answer; // 0: none
        int32_t transitions;
        int32_t animations;
    };
    // Each button released over itself answers, with the click sound 0 before the answer sound 3.
    // Cancel fades (one transition) with animations on and closes at once with them off. A Yes
    // press released elsewhere answers nothing and leaves the prompt up, so the case hides it by
    // hand.
    for (const Case c : {Case{CSavePrompt::kYesId, true, kMsgSaveAnswerSave, 0, 1},
                         Case{CSavePrompt::kNoId, true, kMsgSaveAnswerDiscard, 0, 1},
                         Case{CSavePrompt::kCancelId, true, kMsgSaveAnswerCancel, 1, 1},
                         Case{CSavePrompt::kCancelId, true, kMsgSaveAnswerCancel, 0, 0},
                         Case{CSavePrompt::kYesId, false, 0, 0, 1}}) {
        SCOPED_TRACE(c.button);
        ShowNow(-9);
        // Set after ShowNow, so the flag governs only the close; it goes back to 1 before the
        // checks.
        stage.stage.backdrop->animations = c.animations;
        CWidget* button = prompt.root->FindById(c.button);
        EXPECT_EQ(stage.Press(button, c.releasedOver ? button : nullptr), kResultSuccess);
        stage.stage.backdrop->animations = 1;
        EXPECT_EQ(stage.stage.TransitionCount(), c.transitions);
        if (c.answer) {
            EXPECT_EQ(stage.ui.Sounds(), (std::vector<int64_t>{0, 3}));
            ASSERT_NE(Answer(), nullptr);
            EXPECT_EQ(Answer()->message, c.answer);
            EXPECT_EQ(Answer()->value, -9);
            EXPECT_EQ(prompt.IsShown(), 0);
        } else {
            EXPECT_TRUE(stage.ui.log.empty());
            EXPECT_EQ(prompt.IsShown(), 1);
            ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
        }
        stage.stage.Run(400);
    }
}

TEST_F(SavePromptTest, TheFirstRequestKeepsItsValueAndTheBackdropsErrorComesBack)
{
    ShowNow(5);
    // A second request while the prompt is up keeps the first request's 5: the answer below still
    // carries 5, not 9.
    ASSERT_EQ(prompt.Show(1, 1, 9, nullptr), kResultSuccess);
    // An error of the backdrop's handling reaches whoever closed the prompt; its 3 does not.
    stage.ui.answered = kMsgSaveAnswerSave;
    stage.ui.answer = kResultCreateFailed;
    EXPECT_EQ(stage.Key('y'), kResultCreateFailed);
    ASSERT_NE(Answer(), nullptr);
    EXPECT_EQ(Answer()->value, 5);

    // With kPaneNoHidden as the target's reply, the key still returns success, so that reply is
    // not passed on as an error.
    stage.ui.answer = kPaneNoHidden;
    ShowNow(6);
    EXPECT_EQ(stage.Key('y'), kResultSuccess);

    // A hide from outside the prompt answers nothing.
    ShowNow(6);
    // A direct Hide closes the prompt without sending any answer, so the log stays empty.
    EXPECT_EQ(prompt.Hide(0, 1, 0), kResultSuccess);
    EXPECT_TRUE(stage.ui.log.empty());
}

TEST_F(SavePromptTest, WhileItFadesInItAsksAlreadyAndASecondRequestKeepsTheFirstValue)
{
    // With animations on, the show starts a fade-in: the prompt is not yet shown but already
    // asking. A second Show starts no new transition and keeps context 2; after 600 ms the prompt
    // is up, and 'n' answers with 2 and ends the asking.
    ASSERT_EQ(prompt.Show(1, 1, 2, nullptr), kResultSuccess);
    EXPECT_EQ(stage.stage.TransitionCount(), 1);
    EXPECT_FALSE(prompt.IsShown());
    EXPECT_TRUE(prompt.IsAsking());
    ASSERT_EQ(prompt.Show(1, 1, 0, nullptr), kResultSuccess);
    EXPECT_EQ(stage.stage.TransitionCount(), 1);
    stage.stage.Run(600);
    EXPECT_TRUE(prompt.IsShown());
    EXPECT_EQ(prompt.contextValue, 2);
    EXPECT_EQ(stage.Key('n'), kResultSuccess);
    EXPECT_FALSE(prompt.IsAsking());
    ASSERT_NE(Answer(), nullptr);
    EXPECT_EQ(Answer()->value, 2);
}

TEST_F(SavePromptTest, AButtonGlowsUpToFiftyOnTheRootsEffect)
{
    ShowNow(0);
    // With the rollover on No, 140 ms of ticks bring overlay 2 up to its cap of 50, while overlays
    // 1 and 3 stay at 0. After a hide and a fresh show, that overlay starts at 0 again.
    stage.stage.backdrop->rolloverWidget = prompt.root->FindById(CSavePrompt::kNoId);
    stage.stage.Tick(0);
    stage.stage.Run(140);
    EXPECT_EQ(prompt.root->GetEffectOverlay(2)->GetOpacity(), 50); // 50 steps of 2.6 ms
    EXPECT_EQ(prompt.root->GetEffectOverlay(1)->GetOpacity(), 0);
    EXPECT_EQ(prompt.root->GetEffectOverlay(3)->GetOpacity(), 0);
    stage.stage.backdrop->rolloverWidget = nullptr;
    ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    ShowNow(0);
    EXPECT_EQ(prompt.root->GetEffectOverlay(2)->GetOpacity(), 0);
}

TEST(SavePromptLanguages, QuestionLinesAndCaptionsFollowTheLanguage)
{
    struct Layout {
        float lineSize;
        gCPoint first;
        gCPoint second;
        float captionSize;
        int32_t captionY;
    };
    // Reads the first line's point size, the top-left corners of both lines, and the size and top
    // of the Cancel caption.
    const auto layoutOf = [](const CSavePrompt& prompt) {
        auto* first = dynamic_cast<CTxWidget*>(prompt.root->FindById(CSavePrompt::kFirstLineId));
        auto* second = dynamic_cast<CTxWidget*>(prompt.root->FindById(CSavePrompt::kSecondLineId));
        auto* caption = dynamic_cast<CTxWidget*>(prompt.root->FindById(CSavePrompt::kCancelId)->GetChild(0));
        return Layout{first->GetPointSize(),
                      {first->frameRect.left, first->frameRect.top},
                      {second->frameRect.left, second->frameRect.top},
                      caption->GetPointSize(),
                      caption->frameRect.top};
    };
    PromptStage stage;
    gSetInterfaceLanguageSource([] { return gLanguage; });
    Layout english{};
    struct Case {
        int64_t language;
        bool lines;
        Layout expected;
        bool captions;
    };
    // English must come first: a case whose lines or captions flag is false is compared with the
    // English layout measured there, and its own zero fields are then unused.
    for (const Case c : {Case{kTextLanguageEnglish, false, {}, false},
                         // German and Dutch captions as large as the English ones.
                         Case{3000000040, true, {18.0f, {15, 15}, {15, 43}, 0, 0}, false},
                         Case{3000000041, false, {}, false},
                         Case{kTextLanguageJapanese, true, {16.0f, {8, 18}, {8, 44}, 22.0f, 7}, true},
                         Case{3000000039, true, {16.0f, {8, 18}, {8, 44}, 0, 0}, false},
                         Case{3000000047, true, {18.0f, {15, 15}, {15, 43}, 0, 0}, false}}) {
        SCOPED_TRACE(c.language);
        gLanguage = c.language;
        CSavePrompt prompt;
        ASSERT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess);
        const Layout got = layoutOf(prompt);
        if (c.language == kTextLanguageEnglish) english = got;
        const Layout& lines = c.lines ? c.expected : english;
        const Layout& captions = c.captions ? c.expected : english;
        EXPECT_EQ(got.lineSize, lines.lineSize);
        EXPECT_EQ(got.first, lines.first);
        EXPECT_EQ(got.second, lines.second);
        EXPECT_EQ(got.captionSize, captions.captionSize);
        EXPECT_EQ(got.captionY, captions.captionY);
        // Takes this prompt's root off the backdrop before the prompt goes out of scope at the end
        // of the iteration.
        ASSERT_EQ(stage.stage.backdrop->DeleteChild(prompt.root, 0), kResultSuccess);
    }
    gSetInterfaceLanguageSource(nullptr);
    gLanguage = kTextLanguageEnglish;
}

// A question line never reaches the box's right edge: a German first line too wide at the German size
// is set smaller until the prompts' room stays free there.
TEST(SavePromptLanguages, AQuestionLineKeepsClearOfTheRightEdge)
{
    PromptStage stage;
    const gCString german(u"\u00C4nderungen an Ihrem neuen Bild speichern,");
    const int32_t key = int32_t(uint32_t(CSavePrompt::kFirstLineId));
    // Replaces the text if the first line's id is already in the table; otherwise appends the id
    // and the text to the table's two lists.
    if (stage.stage.app.stringTable.SetString(key, german) != kResultSuccess) {
        ASSERT_EQ(stage.stage.app.stringTable.ids.Add(key), 0);
        ASSERT_EQ(stage.stage.app.stringTable.texts.Add(german), 0);
    }
    // The language the case table lays out at 18 points. The long German line must come out
    // smaller than that and end at least kPromptLineSlack short of the root's right edge.
    gSetInterfaceLanguageSource([] { return int64_t(3000000040); });
    CSavePrompt prompt;
    ASSERT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess);
    auto* first = dynamic_cast<CTxWidget*>(prompt.root->FindById(CSavePrompt::kFirstLineId));
    ASSERT_NE(first, nullptr);
    gCString shown;
    (void)first->GetTextString(shown);
    EXPECT_EQ(shown.View(), german.View());
    EXPECT_LT(first->GetPointSize(), 18.0f);
    EXPECT_LE(first->frameRect.left + first->GetRenderer()->GetTextWidth(shown),
              prompt.root->GetWidth() - kPromptLineSlack);
    ASSERT_EQ(stage.stage.backdrop->DeleteChild(prompt.root, 0), kResultSuccess);
    gSetInterfaceLanguageSource(nullptr);
}

} // namespace
