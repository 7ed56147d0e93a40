/*
 * Tests the update prompt, staged with shipped resources and texts on a backdrop whose accept hook
 * counts its calls. Click presses the middle of a button in root coordinates and sets rollover to
 * that button so the release lands on it; Key sends a key straight to the prompt root. The tests
 * check which inputs call the hook or close the prompt, how the prompt sizes itself to its
 * question as the window narrows, and how far captions drop in the Japanese interface.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ui/panes/CUpdatePrompt.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace {

using TestPrompt = tztest::StagedPane<CUpdatePrompt>;

// A window root whose update-accept hook counts its calls.
class UpdatingBackdrop : public tztest::PaneBackdrop {
public:
    UpdatingBackdrop(int32_t w, int32_t h) : PaneBackdrop(w, h) {}
    // Returns 0 after counting, so accepting carries on as if the update had been taken.
    int32_t AcceptUpdate() override
    {
        ++accepted;
        return 0;
    }
    int32_t accepted = 0;
};

struct UpdatePromptTest : ::testing::Test {
    explicit UpdatePromptTest(int32_t windowWidth = 800) : host(windowWidth, 600)
    {
        host.animations = 0;
        EXPECT_EQ(prompt.Create(nullptr, &host), kResultSuccess);
    }

    // A left click on a button of the prompt, released over it.
    int32_t Click(int32_t id)
    {
        CWidget* button = prompt.buttons.Button(id);
        EXPECT_NE(button, nullptr);
        // The point starts at the button's centre in its own coordinates and is then converted to
        // root coordinates for the dispatch.
        gCPoint at{button->GetWidth() / 2, button->GetHeight() / 2};
        button->LocalToRootPoint(at);
        // A single scripted step at that point with the button held, and the index is reset so
        // replay starts from it.
        prompts.stage.app.steps = {{at.x, at.y, true}};
        prompts.stage.app.index = 0;
        // Rollover is the widget the release counts as over. It is cleared afterwards so that a
        // later dispatch does not inherit it.
        host.rolloverWidget = button;
        CWidget* handledBy = nullptr;
        const int32_t rc = host.DispatchLButtonDown(&handledBy, &at);
        host.rolloverWidget = nullptr;
        return rc;
    }
    int32_t Key(int32_t key)
    {
        CWidget* handledBy = nullptr;
        return prompt.root->DispatchKeyDown(&handledBy, key);
    }

    tztest::PromptStage prompts{tztest::ShippedPromptResources(), {tztest::kShippedPromptTexts}};
    UpdatingBackdrop host;
    TestPrompt prompt;
};

TEST_F(UpdatePromptTest, OnlyAcceptingCallsTheUpdateHook)
{
    struct Case {
        int32_t button; // 0: a key
        int32_t key;
        int32_t accepted;
    };
    // Accept and key 13 call the hook once. Decline and key 27 close without calling it, and 'y'
    // neither calls it nor closes the prompt.
    for (const Case& c : {Case{CUpdatePrompt::kAcceptId, 0, 1}, Case{CUpdatePrompt::kDeclineId, 0, 0},
                          Case{0, 13, 1}, Case{0, 27, 0}, Case{0, 'y', 0}}) {
        host.accepted = 0;
        ASSERT_EQ(prompt.Show(0, 0, 0, nullptr), kResultSuccess);
        ASSERT_TRUE(prompt.IsShown());
        EXPECT_EQ(c.button ? Click(c.button) : Key(c.key), kResultSuccess);
        EXPECT_EQ(host.accepted, c.accepted) << c.button << " " << c.key;
        // Any other key leaves the question open.
        EXPECT_EQ(prompt.IsShown(), c.key == 'y') << c.key;
        // The prompt is hidden only while still shown, so each case starts its Show from a hidden
        // prompt.
        if (prompt.IsShown()) {
            ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
        }
    }
}

TEST_F(UpdatePromptTest, AButtonReleasedElsewhereDoesNothing)
{
    ASSERT_EQ(prompt.Show(0, 0, 0, nullptr), kResultSuccess);
    CWidget* accept = prompt.buttons.Button(CUpdatePrompt::kAcceptId);
    gCPoint at{4, 4};
    accept->LocalToRootPoint(at);
    prompts.stage.app.steps = {{at.x, at.y, true}};
    // Rollover on the prompt root puts the release off the button, so the press neither accepts
    // nor closes.
    host.rolloverWidget = prompt.root; // the pointer went up elsewhere
    CWidget* handledBy = nullptr;
    EXPECT_EQ(host.DispatchLButtonDown(&handledBy, &at), kResultSuccess);
    EXPECT_TRUE(prompt.IsShown());
    EXPECT_EQ(host.accepted, 0);
}

TEST_F(UpdatePromptTest, ThePromptTakesTheWidthOfItsQuestion)
{
    auto* label = dynamic_cast<CTxWidget*>(prompt.root->FindById(CUpdatePrompt::kLabelId));
    ASSERT_NE(label, nullptr);
    struct Case {
        const char16_t* question;
        int32_t window;
    };
    for (const Case& c : {Case{u"Update?", 800}, Case{u"A new version of Tintora is ready to be installed now", 800},
                          Case{u"A new version of Tintora is ready to be installed now", 200}}) {
        ASSERT_EQ(host.SetSize(c.window, 600, 0), kResultSuccess);
        ASSERT_EQ(label->SetText(gCString(c.question), 0, 0), kResultSuccess);
        ASSERT_EQ(prompt.Show(0, 0, 0, nullptr), kResultSuccess);
        // The expected size comes from the label's own renderer after SetText, so it follows
        // whatever font the shipped resources give.
        const int32_t w = label->GetRenderer()->GetTextWidth(gCString(c.question));
        const std::string name = gCString(c.question).ToUtf8() + " in " + std::to_string(c.window);
        // The prompt is w + 20 wide with at least 240, and 64 tall. When w + 20 passes the window
        // width less 20 the text wraps: in a 200-wide window the prompt is 180, the label 160, and
        // the height is 48 plus the label's.
        if (w + 20 <= 240) {
            EXPECT_EQ(prompt.root->GetWidth(), 240) << name;
            EXPECT_EQ(prompt.root->GetHeight(), 64) << name;
        } else if (w + 20 <= c.window - 20) {
            EXPECT_EQ(prompt.root->GetWidth(), w + 20) << name;
            EXPECT_EQ(prompt.root->GetHeight(), 64) << name;
        } else {
            // Wrapped: as wide as the window allows and tall enough for the lines.
            EXPECT_EQ(prompt.root->GetWidth(), c.window - 20) << name;
            EXPECT_EQ(label->GetWidth(), c.window - 40) << name;
            EXPECT_EQ(prompt.root->GetHeight(), 14 + 34 + label->GetHeight()) << name;
            EXPECT_GT(label->GetHeight(), 16) << name;
        }
        ASSERT_EQ(prompt.Hide(0, 0, 0), kResultSuccess);
    }
}

TEST(CUpdatePromptJapanese, TheCaptionsSitLower)
{
    int32_t drop[2] = {};
    for (int64_t language : {kTextLanguageEnglish, kTextLanguageJapanese}) {
        // The lambda has no captures, so the language it answers is kept in a static that the loop
        // overwrites.
        static int64_t current = 0;
        current = language;
        gSetInterfaceLanguageSource([] { return current; });
        tztest::PromptStage prompts(tztest::ShippedPromptResources(), {tztest::kShippedPromptTexts});
        TestPrompt prompt;
        // This prompt is created without a host, since only the caption positions are read.
        ASSERT_EQ(prompt.Create(nullptr, nullptr), kResultSuccess);
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t id = i ? CUpdatePrompt::kDeclineCaptionId : CUpdatePrompt::kAcceptCaptionId;
            const int32_t y = prompt.root->FindById(id)->frameRect.top;
            // The English pass stores each caption's top, and the Japanese pass replaces it with
            // the difference, leaving how far each caption moved down.
            drop[i] = language == kTextLanguageJapanese ? y - drop[i] : y;
        }
        // The source is reset to null after each pass so that code run later does not keep this
        // language.
        gSetInterfaceLanguageSource(nullptr);
    }
    EXPECT_EQ(drop[0], 7);
    EXPECT_EQ(drop[1], 7);
}

} // namespace
