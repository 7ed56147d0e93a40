#include "app/ui/panes/CMessagePrompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/PromptKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/RenderedLines.h"

namespace {

using Boxes = platform::MessageBoxes;
using prompttest::PromptStage;

struct MessagePromptTest : ::testing::Test {
    explicit MessagePromptTest(int32_t width = 1024) : stage(width, 768)
    {
        EXPECT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess);
        stage.stage.backdrop->animations = 0;
    }
    int32_t Ask(uint32_t style, const char16_t* text, const char16_t* caption = u"Error")
    {
        CMessagePrompt::CQuestion question;
        question.caption = gCString(caption);
        question.text = gCString(text);
        question.style = style;
        return prompt.Show(0, 1, gMessageValue(&question), nullptr);
    }
    CWidget* Button(int32_t id) const { return prompt.root->FindById(id); }
    std::vector<int32_t> ShownButtons() const
    {
        std::vector<int32_t> shown;
        for (int32_t id : {CMessagePrompt::kCancelId, CMessagePrompt::kNoId, CMessagePrompt::kOkId, CMessagePrompt::kYesId})
            if (Button(id)->IsShown()) shown.push_back(id);
        return shown;
    }
    CTxWidget* Text() const { return dynamic_cast<CTxWidget*>(prompt.root->FindById(CMessagePrompt::kTextId)); }

    PromptStage stage;
    CMessagePrompt prompt;
};

struct NarrowWindow : MessagePromptTest {
    NarrowWindow() : MessagePromptTest(300) {}
};

// Each kind of box: its buttons (the default one at the right, another at the left), what Enter and
// Escape answer (Escape: the answer that changes nothing), and the prompt holding the input while up.
TEST_F(MessagePromptTest, EachStyleShowsItsButtonsAndTheKeysGiveTheDefaultAndTheSafeAnswer)
{
    using P = CMessagePrompt;
    const struct {
        uint32_t style;
        std::vector<int32_t> shown; // left to right
        int32_t enter;
        int32_t escape;
    } cases[] = {
        {Boxes::kOk, {P::kOkId}, Boxes::kAnswerOk, Boxes::kAnswerOk},
        {Boxes::kOkCancel, {P::kCancelId, P::kOkId}, Boxes::kAnswerOk, Boxes::kAnswerCancel},
        {Boxes::kYesNo, {P::kNoId, P::kYesId}, Boxes::kAnswerYes, Boxes::kAnswerNo},
        {Boxes::kYesNoCancel, {P::kCancelId, P::kNoId, P::kYesId}, Boxes::kAnswerYes, Boxes::kAnswerCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        for (int32_t key : {13, 27}) {
            ASSERT_EQ(Ask(c.style, u"The painting could not be opened."), kResultSuccess);
            EXPECT_EQ(prompt.answer, 0);
            EXPECT_EQ(stage.stage.backdrop->CaptureTopWidget(), prompt.root);
            // Shown buttons, ordered by their place; the last one at the right edge, the first at the left.
            std::vector<int32_t> shown = ShownButtons();
            std::sort(shown.begin(), shown.end(),
                      [&](int32_t a, int32_t b) { return Button(a)->frameRect.left < Button(b)->frameRect.left; });
            EXPECT_EQ(shown, c.shown);
            const int32_t w = prompt.root->GetWidth();
            const int32_t h = prompt.root->GetHeight();
            EXPECT_EQ(Button(c.shown.back())->frameRect.right, w - 10);
            EXPECT_EQ(Button(c.shown.front())->frameRect.left, c.shown.size() == 1 ? w - 90 : 10);
            for (int32_t id : c.shown) EXPECT_EQ(Button(id)->frameRect.bottom, h - 10);
            // Another key changes nothing.
            EXPECT_EQ(stage.Key('x'), kResultSuccess);
            EXPECT_TRUE(prompt.IsShown());
            EXPECT_EQ(stage.Key(key), kResultSuccess);
            EXPECT_FALSE(prompt.IsShown());
            EXPECT_EQ(stage.stage.backdrop->CaptureTopWidget(), nullptr);
            EXPECT_EQ(prompt.answer, key == 13 ? c.enter : c.escape);
        }
    }
}

TEST_F(MessagePromptTest, AButtonAnswersWhenReleasedOverIt)
{
    ASSERT_EQ(Ask(Boxes::kYesNoCancel, u"Save?"), kResultSuccess);
    EXPECT_EQ(stage.Press(Button(CMessagePrompt::kNoId), nullptr), kResultSuccess);
    EXPECT_TRUE(prompt.IsShown());
    EXPECT_EQ(stage.Press(Button(CMessagePrompt::kNoId), Button(CMessagePrompt::kNoId)), kResultSuccess);
    EXPECT_FALSE(prompt.IsShown());
    EXPECT_EQ(prompt.answer, Boxes::kAnswerNo);
    // The prompt's sound on showing, the click's on the answer.
    EXPECT_EQ(stage.ui.Sounds(), (std::vector<int64_t>{2, 0}));
}

TEST_F(MessagePromptTest, ThePromptTakesTheSizeOfItsTextsUpToItsCap)
{
    // A short text: the narrowest prompt; three buttons need more room.
    ASSERT_EQ(Ask(Boxes::kOk, u"Short."), kResultSuccess);
    EXPECT_EQ(prompt.root->GetWidth(), 240);
    const int32_t oneLine = prompt.root->GetHeight();
    ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    ASSERT_EQ(Ask(Boxes::kYesNoCancel, u"Short."), kResultSuccess);
    EXPECT_EQ(prompt.root->GetWidth(), 280);
    ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);

    // A long text wraps at the widest prompt and makes it taller; a line break makes a line of its own.
    std::u16string words = u"Word";
    while (Text()->GetRenderer()->GetTextWidth(gCString(words.c_str())) < 900) words += u" word";
    ASSERT_EQ(Ask(Boxes::kOk, words.c_str()), kResultSuccess);
    EXPECT_EQ(prompt.root->GetWidth(), 400);
    EXPECT_EQ(Text()->GetWidth(), 380);
    EXPECT_GT(prompt.root->GetHeight(), oneLine + 15);
    EXPECT_EQ(prompt.root->GetHeight(), Text()->frameRect.bottom + 14 + 24 + 10);
    ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    ASSERT_EQ(Ask(Boxes::kOk, u"One.\nTwo."), kResultSuccess);
    EXPECT_EQ(prompt.root->GetWidth(), 240);
    EXPECT_GT(prompt.root->GetHeight(), oneLine);
    ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    // Closed from outside: the safe answer.
    EXPECT_EQ(prompt.answer, Boxes::kAnswerOk);
    // A show needs its question.
    EXPECT_EQ(prompt.Show(0, 1, 0, nullptr), kResultBadParameter);
}

TEST_F(NarrowWindow, ALongTextWrapsToTheWindowLessItsMargin)
{
    std::u16string words = u"Word";
    while (Text()->GetRenderer()->GetTextWidth(gCString(words.c_str())) < 900) words += u" word";
    ASSERT_EQ(Ask(Boxes::kOk, words.c_str()), kResultSuccess);
    EXPECT_EQ(prompt.root->GetWidth(), 280);
    EXPECT_EQ(Text()->GetWidth(), 260);
}

// The prompt breaks its own lines, at spaces only: left to wrap the text, the renderer breaks after
// a hyphen or a comma and starts the next line with the space. The shipped German text of F1 without
// the opener, in prompts narrow enough to wrap it (windows of many widths, so that some line ends
// near the package's name): as drawn, no line starts with a space, the package's name stays whole on
// one line, and every word is there.
TEST_F(MessagePromptTest, TheGermanF1TextBreaksAtSpacesAndKeepsThePackageWhole)
{
    tztest::LoadShippedTexts(stage.stage.app, {"Opening and the undo history"}, "DE");
    const gCString text = stage.stage.app.GetString(int32_t(uint32_t(3100020300LL)), 0);
    const std::u16string package = u"\u201Exdg-utils\u201C";
    ASSERT_NE(text.View().find(package), std::u16string_view::npos) << text.ToUtf8();
    for (int32_t window = 250; window <= 420; window += 5) {
        SCOPED_TRACE(window);
        ASSERT_EQ(stage.stage.backdrop->SetSize(window, 768, 0), kResultSuccess);
        ASSERT_EQ(Ask(Boxes::kOk, text.Text(), u"Nicht verf\u00FCgbar"), kResultSuccess);
        gCString shown;
        ASSERT_EQ(Text()->GetTextString(shown), kResultSuccess);
        const std::vector<std::u16string> lines =
            tztest::RenderedLines(*Text()->GetRenderer(), shown, Text()->GetWidth());
        EXPECT_GT(lines.size(), 2u);
        bool packageWhole = false;
        std::u16string joined;
        for (const std::u16string& line : lines) {
            EXPECT_FALSE(line.starts_with(u" ")) << gCString(line.c_str()).ToUtf8();
            packageWhole = packageWhole || line.find(package) != std::u16string::npos;
            joined += line + u"\n";
        }
        EXPECT_TRUE(packageWhole) << shown.ToUtf8();
        EXPECT_EQ(tztest::WordsOf(joined), tztest::WordsOf(text.View()));
        ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    }
}

} // namespace
