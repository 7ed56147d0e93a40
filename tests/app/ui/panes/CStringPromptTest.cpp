/*
 * Tests CStringPrompt, a text prompt shown over a PromptStage, by showing it with a
 * CStringPromptSetup record and then driving keys, button presses and the stage clock. Each test
 * checks the prompt's layout, what the Recorder asker is sent, the sounds and the fade
 * transitions. The fixture creates the prompt once in its constructor. Most cases hide it before
 * showing it again, so every show lays it out afresh from its set-up. ShowNow shows it without a
 * fade, while closing by key or button still fades, and Run on the stage lets those fades and the
 * button glows play out.
 */
#include "app/ui/panes/CStringPrompt.h"

#include <gtest/gtest.h>

#include <string>

#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/panes/PromptKit.h"

namespace {

using prompttest::PromptStage;

struct StringPromptTest : ::testing::Test {
    // The width sets only the stage's window width, with the height fixed at 768. NarrowWindow
    // passes 300, and the default of 1024 gives the window that the placement test clamps against.
    explicit StringPromptTest(int32_t width = 1024) : stage(width, 768) { Create(); }
    // The Japanese test installs its own language source, so each fixture clears it on the way out
    // rather than leave it to the next test.
    ~StringPromptTest() override { gSetInterfaceLanguageSource(nullptr); }

    // An ASSERT in a void helper returns only from Create, so a failed Create still lets the
    // constructor finish and the test body run.
    void Create() { ASSERT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess); }
    // Shows the prompt at once (no fade) with the set-up.
    int32_t ShowNow(const CStringPromptSetup& setup)
    {
        // Animations are turned back on straight after Show, so a later confirm, cancel or button
        // press does fade out, and TransitionCount can see that fade.
        stage.stage.backdrop->animations = 0;
        // The set-up record goes in by address as the message value, and the asker becomes the
        // owner that receives the answer.
        const int32_t rc = prompt.Show(1, 1, gMessageValue(&setup), &asker);
        stage.stage.backdrop->animations = 1;
        return rc;
    }
    // A null result means either no widget has that id or the one found is not a CTxWidget.
    CTxWidget* Label() const { return dynamic_cast<CTxWidget*>(prompt.root->FindById(CStringPrompt::kLabelId)); }
    CTxEdWidget* Entry() const { return dynamic_cast<CTxEdWidget*>(prompt.field->GetLabelWidget()); }
    std::u16string EntryText() const
    {
        gCString text;
        // EXPECT rather than ASSERT, so a failed read still returns whatever text holds and the
        // test continues.
        EXPECT_EQ(Entry()->GetTextString(text), kResultSuccess);
        return std::u16string(text.View());
    }
    // A label text of words that is at least `width` pixels wide in the label's face.
    std::u16string LabelOfWidth(int32_t width) const
    {
        // The loop adds whole words until the measured width reaches `width`, so the result can
        // overshoot by up to one word. Callers measure the returned text again instead of assuming
        // it is exactly `width` wide.
        std::u16string text = u"Name";
        while (Label()->GetRenderer()->GetTextWidth(gCString(text.c_str())) < width) text += u" name";
        return text;
    }
    // In the glow test, overlay 1 rises while the pointer rests on OK and overlay 2 stays at 0.
    // The layout test also checks overlay 1's hidden region against OK's frame.
    int32_t Glow(int32_t effect) const { return prompt.root->GetEffectOverlay(effect)->GetOpacity(); }

    PromptStage stage;
    prompttest::Recorder asker;
    CStringPrompt prompt;
};

struct NarrowWindow : StringPromptTest {
    NarrowWindow() : StringPromptTest(300) {}
};

TEST_F(StringPromptTest, ThePromptTakesTheSizeOfItsLabelUpToItsCap)
{
    struct Case {
        int32_t labelWidth;
        bool wraps;
    };
    // Widest first: a glow must not stay hidden where an earlier, wider prompt had its OK button.
    for (const Case c : {Case{900, true}, Case{300, false}, Case{150, false}}) {
        SCOPED_TRACE(c.labelWidth);
        const std::u16string label = LabelOfWidth(c.labelWidth);
        const int32_t w = Label()->GetRenderer()->GetTextWidth(gCString(label.c_str()));
        ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(), 0, gCString(label.c_str()))), kResultSuccess);
        // The label needs 20 more pixels than its text. Up to 240 the prompt keeps its 240 minimum
        // with a 220 label: a 150 label passes here if its measured text is no wider than 220.
        // Above that, the prompt and the label both take w + 20, so a 300 label gives about 320.
        if (w + 20 <= 240) {
            EXPECT_EQ(prompt.root->GetWidth(), 240);
            EXPECT_EQ(Label()->GetWidth(), 220);
        } else if (!c.wraps) {
            EXPECT_EQ(prompt.root->GetWidth(), w + 20);
            EXPECT_EQ(Label()->GetWidth(), w + 20);
        }
        if (c.wraps) {
            EXPECT_EQ(prompt.root->GetWidth(), 400);
            EXPECT_EQ(Label()->GetWidth(), 380);
            EXPECT_GT(Label()->GetHeight(), Label()->GetRenderer()->GetTextHeight(gCString(u"Name"), 380));
            EXPECT_EQ(prompt.root->GetHeight(), Label()->frameRect.top + 76 + Label()->GetHeight());
        } else {
            EXPECT_EQ(prompt.root->GetHeight(), 96);
        }
        // The field follows the prompt's width; the buttons keep to its bottom corners.
        EXPECT_EQ(prompt.field->GetWidget()->GetWidth(), prompt.root->GetWidth() - 20);
        // Its text entry spans it, the same margin on either side.
        EXPECT_EQ(Entry()->frameRect.right, prompt.field->GetWidget()->GetWidth() - Entry()->frameRect.left);
        CWidget* ok = prompt.root->FindById(CStringPrompt::kOkId);
        EXPECT_EQ(ok->frameRect.bottom, prompt.root->GetHeight() - 10);
        // The overlay's region is copied before the intersection, so the prompt's own region is
        // left unchanged. An empty result means no part of the glow over OK is hidden.
        CRegion hiddenOverOk = prompt.root->GetEffectOverlay(1)->hiddenRegion;
        (void)hiddenOverOk.IntersectRect(ok->frameRect);
        EXPECT_TRUE(hiddenOverOk.IsEmpty());
        // Hiding between cases makes the next show start from a hidden prompt and lay itself out
        // for its own label.
        ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    }
}

TEST_F(NarrowWindow, ALongLabelWrapsToTheWindowLessItsMargin)
{
    const std::u16string label = LabelOfWidth(900);
    ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(), 0, gCString(label.c_str()))), kResultSuccess);
    EXPECT_EQ(prompt.root->GetWidth(), 280);
    EXPECT_EQ(Label()->GetWidth(), 260);
}

TEST_F(StringPromptTest, KeysConfirmCancelOrGoToTheField)
{
    struct Case {
        int32_t key;
        bool closes;
        bool answers;
    };
    // Key 13 confirms and answers, 27 closes without an answer, and 9 neither closes nor answers.
    // The log is cleared first so each case counts only its own answers.
    for (const Case c : {Case{13, true, true}, Case{27, true, false}, Case{9, false, false}}) {
        SCOPED_TRACE(c.key);
        asker.log.clear();
        ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(u"Layer 1"), 0, gCString(u"Name"))), 0);
        EXPECT_EQ(stage.Key(c.key), kResultSuccess);
        // Confirming and cancelling fade the prompt out; the answer goes first.
        EXPECT_EQ(stage.stage.TransitionCount(), c.closes ? 1 : 0);
        EXPECT_EQ(prompt.root->IsShown(), c.closes ? 0 : 1);
        ASSERT_EQ(asker.log.size(), c.answers ? 1u : 0u);
        if (c.answers) {
            EXPECT_EQ(asker.log[0].message, kMsgPromptTextEntered);
            EXPECT_EQ(asker.log[0].sender, &prompt);
            EXPECT_EQ(asker.log[0].text, u"Layer 1");
        }
        // 400 ms lets the closing fade finish. Key 9 leaves the prompt shown, so that case hides
        // it by hand before the next show.
        stage.stage.Run(400);
        EXPECT_EQ(stage.stage.TransitionCount(), 0);
        if (!c.closes) {
            ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
        }
    }
}

TEST_F(StringPromptTest, TypedTextIsAnsweredAndDigitsOnlyRefusesLetters)
{
    // The fourth argument, 1, turns on digits only.
    ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(u"12"), 1, gCString(u"Size"))), 0);
    EXPECT_EQ(EntryText(), u"12");
    // The whole text comes up selected: typing replaces it; a letter is refused.
    EXPECT_EQ(stage.Key('7'), kResultSuccess);
    EXPECT_EQ(stage.Key('x'), kResultSuccess);
    EXPECT_EQ(EntryText(), u"7");
    EXPECT_EQ(stage.Key(13), kResultSuccess);
    ASSERT_EQ(asker.log.size(), 1u);
    EXPECT_EQ(asker.log[0].text, u"7");
    // The fade from the Enter press is run out before the prompt is shown again.
    stage.stage.Run(400);

    // Without digits only letters go in; an emptied field answers an empty text.
    asker.log.clear();
    ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(u"a"), 0, gCString(u"Name"))), 0);
    EXPECT_EQ(stage.Key('x'), kResultSuccess);
    EXPECT_EQ(EntryText(), u"x");
    // Key 8 erases the typed "x", which leaves the field empty before Enter answers.
    EXPECT_EQ(stage.Key(8), kResultSuccess);
    EXPECT_EQ(stage.Key(13), kResultSuccess);
    ASSERT_EQ(asker.log.size(), 1u);
    EXPECT_EQ(asker.log[0].text, u"");
}

TEST_F(StringPromptTest, ASetUpRecordIsNeededAndItsLabelAndPlaceAreUsed)
{
    // A zero message value means no set-up record, so the show is refused and the prompt stays
    // hidden.
    EXPECT_EQ(prompt.Show(0, 1, 0, &asker), kResultBadParameter);
    EXPECT_EQ(prompt.IsShown(), 0);

    struct Case {
        int32_t textId;
        const char16_t* label;
        gCPoint at;
        const char16_t* shown;
        gCPoint placed;
    };
    // The place is read before any show. A point with either coordinate at -1 leaves the prompt
    // where it already is: {-1, 50} and {30, -1} both give `start`, while {30, 40} moves it there.
    const gCPoint start{prompt.root->frameRect.left, prompt.root->frameRect.top};
    // 100517 is in the shipped texts only: the stage's string table has none, so it shows nothing.
    for (const Case c : {Case{-1, u"Own text", {-1, 50}, u"Own text", start},
                         Case{100517, u"", {30, -1}, u"", start},
                         Case{-1, u"", {30, 40}, u"", {30, 40}}}) {
        ASSERT_EQ(ShowNow(CStringPromptSetup(c.textId, c.at, gCString(), 0, gCString(c.label))), 0);
        gCString text;
        EXPECT_EQ(Label()->GetTextString(text), kResultSuccess);
        // With text id -1, the label shown is the record's own label text.
        EXPECT_EQ(std::u16string(text.View()), c.shown);
        EXPECT_EQ(prompt.root->frameRect.left, c.placed.x);
        EXPECT_EQ(prompt.root->frameRect.top, c.placed.y);
        ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    }
    // Shown and answered: the prompt sound, then the owner's text.
    EXPECT_EQ(stage.ui.Sounds(), (std::vector<int64_t>{2, 2, 2}));
}

// Asked for at the pointer (the stencil menu's typed rotation), the prompt stays whole inside the
// 1024 x 768 window: near an edge or a corner it moves in just far enough, elsewhere it stays put.
TEST_F(StringPromptTest, APromptAskedForNearAnEdgeStaysWholeInsideTheWindow)
{
    struct Case {
        const char* where;
        gCPoint at;
        gCPoint placed;
    };
    // The prompt of a short label is 240 x 96.
    const Case cases[] = {
        {"inside", {400, 300}, {400, 300}},
        {"at the right edge", {1020, 300}, {784, 300}},
        {"at the bottom edge", {400, 765}, {400, 672}},
        {"bottom right", {1023, 767}, {784, 672}},
        {"just fits", {784, 672}, {784, 672}},
        {"one past", {785, 673}, {784, 672}},
        {"top right", {1000, 0}, {784, 0}},
        {"bottom left", {0, 700}, {0, 672}},
        {"left of the window", {-30, 200}, {0, 200}},
        {"above the window", {200, -12}, {200, 0}},
    };
    // Worked clamps for a 240 x 96 prompt in a 1024 x 768 window: x clamps to 1024 - 240 = 784 and
    // y to 768 - 96 = 672. Negative coordinates such as -30 or -12 clamp to 0, because only -1
    // means "keep the place".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_EQ(ShowNow(CStringPromptSetup(-1, c.at, gCString(u"12"), 1, gCString(u"Rotation"))), 0);
        const gCRect r = prompt.root->frameRect;
        EXPECT_EQ(r.right - r.left, 240);
        EXPECT_EQ(r.bottom - r.top, 96);
        EXPECT_EQ((gCPoint{r.left, r.top}), c.placed);
        // Its buttons whole on screen with it.
        const CWidget* ok = prompt.root->FindById(CStringPrompt::kOkId);
        ASSERT_NE(ok, nullptr);
        // OK's frame is relative to the prompt, so the prompt's origin is added to it before
        // comparing with the window size.
        EXPECT_LE(r.left + ok->frameRect.right, 1024);
        EXPECT_LE(r.top + ok->frameRect.bottom, 768);
        ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    }
}

TEST_F(StringPromptTest, AButtonAnswersOnlyWhenReleasedOverIt)
{
    struct Case {
        int32_t button;
        bool releasedOver;
        bool closes;
        bool answers;
    };
    // Releasing OK away from it, with a null release target, neither closes nor answers. Cancel
    // closes without an answer.
    for (const Case c : {Case{CStringPrompt::kOkId, true, true, true}, Case{CStringPrompt::kOkId, false, false, false},
                         Case{CStringPrompt::kCancelId, true, true, false}}) {
        SCOPED_TRACE(c.button);
        asker.log.clear();
        // The UI log is cleared so Sounds holds only this case's sounds: one when the prompt is
        // shown, and one more only when a release closes it.
        stage.ui.log.clear();
        ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(u"x"), 0, gCString(u"Name"))), 0);
        CWidget* button = prompt.root->FindById(c.button);
        EXPECT_EQ(stage.Press(button, c.releasedOver ? button : nullptr), kResultSuccess);
        EXPECT_EQ(prompt.root->IsShown(), c.closes ? 0 : 1);
        EXPECT_EQ(stage.stage.TransitionCount(), c.closes ? 1 : 0);
        EXPECT_EQ(asker.log.size(), c.answers ? 1u : 0u);
        EXPECT_EQ(stage.ui.Sounds(), c.closes ? (std::vector<int64_t>{2, 0}) : (std::vector<int64_t>{2}));
        stage.stage.Run(400);
        if (!c.closes) {
            ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
        }
    }
}

TEST_F(StringPromptTest, AButtonGlowsWhileThePointerRestsOnItAndShowingResetsTheGlow)
{
    ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(), 0, gCString(u"Name"))), 0);
    CWidget* ok = prompt.root->FindById(CStringPrompt::kOkId);
    // Tick(0) lets the stage take in the new rollover widget before time is run, so the glow
    // starts from 0 at this point.
    stage.stage.backdrop->rolloverWidget = ok;
    stage.stage.Tick(0);
    stage.stage.Run(104);
    EXPECT_GT(Glow(1), 30);
    EXPECT_LT(Glow(1), 50);
    stage.stage.Run(110);
    // The glow reaches 80 after 104 + 110 = 214 ms, which is at least the 208 ms that 80 steps
    // need. OK's overlay never lights the other one.
    EXPECT_EQ(Glow(1), 80); // 80 steps of 2.6 ms
    EXPECT_EQ(Glow(2), 0);
    stage.stage.backdrop->rolloverWidget = nullptr;
    stage.stage.Tick(0);
    stage.stage.Run(250);
    // Fading out 80 steps takes 288 ms, so it is still lit at 250 ms and reaches 0 by 290 ms.
    EXPECT_GT(Glow(1), 0);
    stage.stage.Run(40);
    EXPECT_EQ(Glow(1), 0); // and 3.6 ms per step back

    // The glow is left fully on before hiding, so a zero right after the next show shows that
    // showing resets it.
    stage.stage.backdrop->rolloverWidget = ok;
    stage.stage.Run(300);
    ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    ASSERT_EQ(ShowNow(CStringPromptSetup(-1, {-1, -1}, gCString(), 0, gCString(u"Name"))), 0);
    EXPECT_EQ(Glow(1), 0);
}

TEST_F(StringPromptTest, TheDialAsksThroughTheValuePromptWithAFade)
{
    // Showing goes through the CTZ2ValuePrompt base, so animations stay on: the prompt fades in as
    // one transition, and it counts as shown once 500 ms have run.
    CTZ2ValuePrompt& valuePrompt = prompt;
    CStringPromptSetup setup(-1, {100, 120}, gCString(u"30"), 0, gCString(u"Size %"));
    ASSERT_EQ(valuePrompt.ShowPrompt(setup, &asker), kResultSuccess);
    EXPECT_EQ(prompt.owner, &asker);
    EXPECT_EQ(stage.stage.TransitionCount(), 1);
    stage.stage.Run(500);
    EXPECT_EQ(prompt.IsShown(), 1);
    EXPECT_EQ(EntryText(), u"30");
    EXPECT_EQ(prompt.root->frameRect.left, 100);
}

TEST(StringPromptJapanese, TheButtonCaptionsSitLower)
{
    PromptStage stage;
    int32_t englishTop[2] = {};
    for (int64_t language : {kTextLanguageEnglish, kTextLanguageJapanese}) {
        // `current` is static because the captureless lambda cannot capture the loop variable.
        // Each pass sets it before a new prompt is created.
        static int64_t current;
        current = language;
        gSetInterfaceLanguageSource([] { return current; });
        CStringPrompt prompt;
        ASSERT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess);
        const int32_t ids[2] = {CStringPrompt::kOkCaptionId, CStringPrompt::kCancelCaptionId};
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t top = prompt.root->FindById(ids[i])->frameRect.top;
            // The English pass runs first and records both caption tops. The Japanese pass expects
            // each caption 7 pixels lower than its English top.
            if (language == kTextLanguageEnglish) englishTop[i] = top;
            else EXPECT_EQ(top, englishTop[i] + 7) << ids[i];
        }
        // Create leaves the prompt's root in the stage's backdrop. It is removed there before this
        // pass's prompt leaves scope, and the language source is cleared afterwards.
        ASSERT_EQ(stage.stage.backdrop->DeleteChild(prompt.root, 0), kResultSuccess);
    }
    gSetInterfaceLanguageSource(nullptr);
}

} // namespace
