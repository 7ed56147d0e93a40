// The shipped prompts' buttons under a real pointer: the backdrop finds the widget under the pointer
// itself (no rollover set by hand), so a caption that took the pointer for itself would leave its
// button without glow and without clicks.
#include "app/ui/panes/CPromptButtons.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CStringPromptSetup.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/panes/PromptKit.h"

namespace {

using prompttest::PromptStage;

// The middle of a button's caption (its first child), in the backdrop's coordinates.
gCPoint CaptionMiddle(CWidget* button)
{
    CWidget* caption = button->GetChildCount() > 0 ? button->GetChild(0) : button;
    gCPoint at{caption->GetWidth() / 2, caption->GetHeight() / 2};
    caption->LocalToRootPoint(at);
    return at;
}

struct PromptButtonsTest : ::testing::Test {
    PromptButtonsTest() { stage.stage.backdrop->SetRolloverEnabled(1); }
    // The pointer rests at the point; the backdrop works out what lies under it.
    CWidget* UnderPointer(const gCPoint& at)
    {
        stage.stage.app.steps = {{at.x, at.y, false}};
        stage.stage.app.index = 0;
        (void)stage.stage.backdrop->UpdateRollover(); // answers whether something is hit
        return stage.stage.backdrop->GetRolloverWidget();
    }

    PromptStage stage;
};

TEST_F(PromptButtonsTest, ThePointerOverACaptionIsOverItsButton)
{
    CSavePrompt save;
    ASSERT_EQ(save.Create(nullptr, nullptr), kResultSuccess);
    stage.stage.backdrop->animations = 0;
    ASSERT_EQ(save.Show(0, 0, 0, nullptr), kResultSuccess);
    for (int32_t id : {CSavePrompt::kYesId, CSavePrompt::kNoId, CSavePrompt::kCancelId}) {
        SCOPED_TRACE(id);
        CWidget* button = save.root->FindById(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(UnderPointer(CaptionMiddle(button)), button);
    }
    ASSERT_EQ(save.Hide(0, 0, 0), kResultSuccess);

    CStringPrompt text;
    ASSERT_EQ(text.Create(nullptr, nullptr), kResultSuccess);
    prompttest::Recorder asker;
    CStringPromptSetup setup;
    ASSERT_EQ(text.Show(0, 0, gMessageValue(&setup), &asker), kResultSuccess);
    for (int32_t id : {CStringPrompt::kOkId, CStringPrompt::kCancelId}) {
        SCOPED_TRACE(id);
        CWidget* button = text.root->FindById(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(UnderPointer(CaptionMiddle(button)), button);
    }
    ASSERT_EQ(text.Hide(0, 0, 0), kResultSuccess);
}

TEST_F(PromptButtonsTest, AClickOnTheCancelCaptionAnswersCancel)
{
    CSavePrompt save;
    ASSERT_EQ(save.Create(nullptr, nullptr), kResultSuccess);
    stage.stage.backdrop->animations = 0;
    ASSERT_EQ(save.Show(0, 0, 4, nullptr), kResultSuccess);
    stage.ui.log.clear();
    const gCPoint at = CaptionMiddle(save.root->FindById(CSavePrompt::kCancelId));
    // Pressed and released on the caption; each tick of the press works out the widget under it.
    stage.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
    stage.stage.app.index = 0;
    stage.stage.app.onTick = [this] { (void)stage.stage.backdrop->UpdateRollover(); };
    (void)stage.stage.backdrop->UpdateRollover();
    CWidget* handledBy = nullptr;
    EXPECT_EQ(stage.stage.backdrop->DispatchLButtonDown(&handledBy, &at), kResultSuccess);
    stage.stage.app.onTick = nullptr;
    EXPECT_EQ(save.IsShown(), 0);
    std::vector<uint32_t> answers;
    for (const prompttest::Sent& s : stage.ui.log)
        if (s.message != kMsgPlayInterfaceSound) answers.push_back(s.message);
    EXPECT_EQ(answers, (std::vector<uint32_t>{kMsgSaveAnswerCancel}));
    stage.stage.Run(400);
}

} // namespace
