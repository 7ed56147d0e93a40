#include "app/ui/panes/CTZ2ToggleControl.h"

#include <gtest/gtest.h>

#include "app/ui/panes/CTZ2FreeButton.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

using controltest::ControlKit;

struct ToggleTest : ControlKit {
    // A toggle widget toggleWidth wide with a label labelWidth wide and the inner button 4162 with
    // its state label 4123.
    CWidget* MakeToggle(int32_t toggleWidth, int32_t labelWidth, bool withButton = true)
    {
        CWidget* w = Add<CWidget>(&root, {10, 10, 10 + toggleWidth, 50}, 720);
        w->EnableEvents(eLButtonEvent); // as its resource gives it: presses reach the inner button
        auto* label = Add<CTxWidget>(w, {0, 0, labelWidth, 16}, kToggleLabelId);
        label->SetFitToText(0);
        (void)label->SetWidth(labelWidth, 0);
        if (withButton) {
            inner = Add<CImWidget>(w, {0, 18, 30, 40}, kToggleButtonId);
            auto* state = Add<CTxWidget>(inner, {0, 0, 10, 16}, kFreeButtonLabelId);
            state->SetFitToText(0);
        }
        return w;
    }
    float Query()
    {
        float value = -1.0f;
        EXPECT_EQ(toggle.OnMessage(kMsgControlValue, &owner, gMessageValue(&value), kMessageQuery), kResultSuccess);
        return value;
    }
    void Set(float value) { (void)toggle.OnMessage(kMsgControlValue, &owner, gMessageValue(&value), kMessageCommand); }

    CImWidget* inner = nullptr;
    CTZ2ToggleControl toggle;
};

TEST_F(ToggleTest, TheToggleIsAtLeast54WideAndItsButtonTenLess)
{
    struct Case {
        int32_t toggle, label, expectedToggle, expectedButton;
    };
    for (const Case& c : {Case{20, 30, 54, 44}, Case{20, 100, 110, 100}, Case{80, 30, 80, 44}, Case{54, 44, 54, 44}}) {
        CTZ2ToggleControl t;
        CWidget* w = MakeToggle(c.toggle, c.label);
        ASSERT_EQ(t.Attach(w, &owner, nullptr, -1), kResultSuccess);
        EXPECT_EQ(w->GetWidth(), c.expectedToggle) << c.toggle << " " << c.label;
        EXPECT_EQ(inner->GetWidth(), c.expectedButton) << c.toggle << " " << c.label;
        ASSERT_NE(t.GetInnerButton(), nullptr);
        EXPECT_EQ(t.GetInnerButton()->GetOwner(), &t);
        EXPECT_EQ(root.DeleteChild(w, 0), kResultSuccess);
    }
}

TEST_F(ToggleTest, AClickFlipsTheRowAndReportsTheNewValue)
{
    ASSERT_EQ(toggle.Attach(MakeToggle(60, 30), &owner, nullptr, -1), kResultSuccess);
    EXPECT_EQ(Query(), 0.0f);
    // A real press on the inner button, released over it.
    EXPECT_EQ(Press({20, 35}, 2, inner), inner);
    EXPECT_EQ(toggle.GetRow(), 1);
    EXPECT_EQ(Query(), 1.0f);
    CTZ2FreeButton* button = toggle.GetInnerButton();
    EXPECT_EQ(toggle.OnMessage(kMsgControlPressed, button, 0, kMessageCommand), kResultSuccess); // no veto
    EXPECT_EQ(toggle.OnMessage(kMsgControlReleased, button, 0, kMessageCommand), kResultSuccess);
    EXPECT_EQ(toggle.GetRow(), 0);
    ASSERT_EQ(owner.Messages(), (std::vector<uint32_t>{kMsgControlValueChanged, kMsgControlValueChanged}));
    EXPECT_EQ(owner.log[0].number, 1.0f);
    EXPECT_EQ(owner.log[1].number, 0.0f);
    EXPECT_EQ(owner.log[0].sender, &toggle);
    // A release from elsewhere is not the toggle's.
    EXPECT_EQ(toggle.OnMessage(kMsgControlReleased, &owner, 0, kMessageCommand), kResultSuccess);
    EXPECT_EQ(toggle.GetRow(), 0);
}

TEST_F(ToggleTest, AnyNonZeroValueSelectsTheSecondRow)
{
    ASSERT_EQ(toggle.Attach(MakeToggle(60, 30), &owner, nullptr, -1), kResultSuccess);
    struct Case {
        float value;
        int32_t row;
    };
    for (const Case& c : {Case{1.0f, 1}, Case{0.0f, 0}, Case{-0.2f, 1}, Case{-0.0f, 0}, Case{0.001f, 1},
                          Case{7.0f, 1}}) {
        Set(c.value);
        EXPECT_EQ(toggle.GetRow(), c.row) << c.value;
        EXPECT_EQ(Query(), float(c.row)) << c.value;
    }
    EXPECT_TRUE(owner.log.empty()); // setting reports nothing
}

TEST_F(ToggleTest, SetUpFailuresLeaveNoInnerButton)
{
    // Without the label or the button child.
    CWidget* bare = Add<CWidget>(&root, {0, 0, 60, 40}, 721);
    EXPECT_EQ(toggle.Attach(bare, &owner, nullptr, -1), kResultResourceNotFound);
    EXPECT_EQ(toggle.Attach(MakeToggle(60, 30, false), &owner, nullptr, -1), kResultResourceNotFound);
    EXPECT_EQ(toggle.GetInnerButton(), nullptr);
    // Without an inner button the value messages change nothing.
    float value = 1.0f;
    EXPECT_EQ(toggle.OnMessage(kMsgControlValue, &owner, gMessageValue(&value), kMessageCommand), kResultSuccess);
    EXPECT_EQ(toggle.GetRow(), -1);

    // The label text comes from the set-up's text id.
    PutText(3000, u"Wet");
    CTZ2ToggleSetup setup{3000};
    CTZ2ToggleControl labelled;
    CWidget* w = MakeToggle(60, 30);
    ASSERT_EQ(labelled.Attach(w, &owner, &setup, -1), kResultSuccess);
    gCString text;
    (void)dynamic_cast<CTxWidget*>(w->FindById(kToggleLabelId))->GetTextString(text);
    EXPECT_EQ(text.ToUtf8(), "Wet");

    // Without the state texts (no resource file) the inner button is dropped.
    (void)app.systemResourceFile.Close();
    CTZ2ToggleControl textless;
    EXPECT_EQ(textless.Attach(MakeToggle(60, 30), &owner, nullptr, -1), kResultCreateFailed);
    EXPECT_EQ(textless.GetInnerButton(), nullptr);
    // The dropped button's widget stays in the tree: a press on it must not reach the deleted button.
    const size_t before = owner.log.size();
    (void)Press({25, 39}, 1, nullptr);
    EXPECT_EQ(owner.log.size(), before);
}

TEST_F(ToggleTest, EnablingIsTheWidgetsActiveFlag)
{
    EXPECT_EQ(toggle.IsEnabled(), 0);
    CWidget* w = MakeToggle(60, 30);
    ASSERT_EQ(toggle.Attach(w, &owner, nullptr, -1), kResultSuccess);
    EXPECT_EQ(toggle.IsEnabled(), 1);
    (void)toggle.SetEnabled(1, 1, 0);
    EXPECT_EQ(w->IsActive(), 1);
    (void)toggle.SetEnabled(0, 1, 0);
    EXPECT_EQ(w->IsActive(), 0);
    (void)w->SetWidth(90, 0);
    EXPECT_EQ(toggle.Relayout(0), kResultSuccess);
    EXPECT_EQ(inner->GetWidth(), 80);
    EXPECT_EQ(inner->GetImageList()->GetImage(0)->width, 80);
}

} // namespace
