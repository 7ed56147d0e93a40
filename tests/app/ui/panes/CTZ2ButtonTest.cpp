/*
 * Tests CTZ2Button attached to a painted widget under a ControlKit root. Presses go to a recording
 * owner that can veto them with its press answer, and the test records how deep the capture stack
 * went. Hover fades and held looks are driven by calling OnHeartbeat directly while advancing the
 * kit's clock. A widget at full opacity gets no tween at all. SetEnabled is checked against the
 * press states that AnimatePress and ClearPress set up.
 */
#include "app/ui/panes/CTZ2Button.h"

#include <gtest/gtest.h>

#include "framework/core/CTimeStep.h"
#include "tests/app/ui/panes/ControlKit.h"

namespace {

using controltest::ControlKit;

struct ButtonTest : ControlKit {
    // A push button widget at (20, 30) that takes left and right clicks, at the resource opacity.
    CWidget* MakeWidget(int32_t opacity)
    {
        // The widget has id 700, and `button` reports that as its control id. Without the
        // EnableEvents call, Attach installs no press handlers on the widget.
        CWidget* w = Add<controltest::PaintedButton>(&root, {20, 30, 80, 50}, 700);
        w->EnableEvents(eLButtonEvent | eRButtonEvent);
        w->opacity = opacity;
        return w;
    }
    CTZ2Button button;
};

TEST_F(ButtonTest, PressesReportClicksOnlyWhenNotVetoedAndReleasedOverTheWidget)
{
    struct Case {
        const char* name;
        bool secondary;
        int32_t answer;
        bool releaseOver;
        std::vector<uint32_t> messages;
        int32_t captures; // deepest capture stack seen while the button was held
    };
    const Case cases[] = {
        {"click", false, 0, true, {kMsgControlPressed, kMsgControlReleased}, 1},
        {"vetoed", false, kMessageNotMine, true, {kMsgControlPressed}, 0},
        {"released outside", false, 0, false, {kMsgControlPressed}, 1},
        {"right click", true, 0, true, {kMsgControlRightPressed, kMsgControlRightReleased}, 1},
        {"right vetoed", true, kMessageNotMine, true, {kMsgControlRightPressed}, 0},
        {"right released outside", true, 0, false, {kMsgControlRightPressed}, 1},
    };
    // Every case builds a fresh button and widget and deletes the widget at the end, so no capture
    // or handler carries over between cases.
    for (const Case& c : cases) {
        owner.log.clear();
        app.deepestCapture = 0;
        // An answer of kMessageNotMine to the press vetoes it: no release message is sent, and the
        // capture stack never grows.
        owner.pressAnswer = c.answer;
        CTZ2Button b;
        CWidget* w = MakeWidget(255);
        ASSERT_EQ(b.Attach(w, &owner, nullptr, -1), kResultSuccess);
        EXPECT_EQ(Press({25, 35}, 3, c.releaseOver ? w : nullptr, c.secondary), w) << c.name;
        EXPECT_EQ(owner.Messages(), c.messages) << c.name;
        EXPECT_EQ(app.deepestCapture, c.captures) << c.name;
        EXPECT_EQ(root.captureStack.Count(), 0) << c.name;
        ASSERT_FALSE(owner.log.empty());
        EXPECT_EQ(owner.log[0].sender, &b) << c.name;
        // The press lands at (25, 35) on a widget whose origin is (20, 30), which gives (5, 5).
        EXPECT_EQ(owner.log[0].point, (gCPoint{5, 5})) << c.name; // in the widget's coordinates
        EXPECT_EQ(root.DeleteChild(w, 0), kResultSuccess);
    }
}

TEST_F(ButtonTest, AWidgetThatTakesNoClicksGetsNoPressHandling)
{
    CWidget* w = Add<controltest::PaintedButton>(&root, {20, 30, 80, 50}, 700);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    EXPECT_EQ(w->GetHandler(kLButtonDownHandler), nullptr);
    EXPECT_EQ(w->GetHandler(kRButtonDownHandler), nullptr);
    EXPECT_EQ(button.GetControlId(), 700);
    // A null widget or a null owner makes Attach fail with kResultResourceNotFound.
    EXPECT_EQ(button.Attach(nullptr, &owner, nullptr, -1), kResultResourceNotFound);
    EXPECT_EQ(button.Attach(w, nullptr, nullptr, -1), kResultResourceNotFound);
}

TEST_F(ButtonTest, AnOpaqueButtonNeverAnimates)
{
    CWidget* w = MakeWidget(255);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    // At 255 the button has no tween and no heartbeat events. AnimatePress, ResetState and
    // ClearPress then leave it idle, at full opacity and silent.
    EXPECT_EQ(button.GetTween(), nullptr);
    EXPECT_EQ(w->GetEventMask() & eHeartbeatEvent, 0u);
    (void)button.AnimatePress(1, 1, 0);
    EXPECT_EQ(button.GetState(), kPressIdle);
    (void)button.ResetState();
    (void)button.ClearPress();
    EXPECT_EQ(w->GetOpacity(), 255);
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(ButtonTest, HoverFadesTowardTheHoverOpacityAndBackAndHeldLooksStay)
{
    CWidget* w = MakeWidget(200);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    ASSERT_NE(button.GetTween(), nullptr);
    // Attach takes the widget's resource opacity of 200 as the resting level that fades return to.
    EXPECT_EQ(button.restOpacity, 200.0f);
    const auto beat = [&] { (void)CTZ2Button::OnHeartbeat(gMessageValue(&button), w); };

    root.rolloverWidget = w;
    beat();
    clock.Advance(100);
    beat();
    beat(); // no second message while the target stands
    // Within 100 ms of clock time the hover fade climbs from 200 to 240.
    EXPECT_EQ(w->GetOpacity(), 240);
    root.rolloverWidget = nullptr;
    beat();
    clock.Advance(100);
    beat();
    EXPECT_EQ(w->GetOpacity(), 200);
    EXPECT_EQ(owner.Messages(), (std::vector<uint32_t>{kMsgControlHoverBegin, kMsgControlHoverEnd}));

    // Held highlighted: the look stays whatever the pointer does, until the press is cleared.
    owner.log.clear();
    (void)button.AnimatePress(1, 1, 0);
    EXPECT_EQ(button.GetState(), kPressHeldHighlighted);
    EXPECT_EQ(w->GetOpacity(), 240);
    clock.Advance(100);
    beat();
    EXPECT_EQ(w->GetOpacity(), 240);
    EXPECT_TRUE(owner.log.empty());
    (void)button.ClearPress();
    clock.Advance(100);
    beat();
    // Once the press is cleared, the pointer being gone takes effect, so one hover end is sent.
    EXPECT_EQ(owner.Messages(), (std::vector<uint32_t>{kMsgControlHoverEnd}));
    (void)button.AnimatePress(1, 1, 0);
    (void)button.ResetState();
    // ResetState drops a held look straight back to idle at the rest opacity, with no fade.
    EXPECT_EQ(button.GetState(), kPressIdle);
    EXPECT_EQ(w->GetOpacity(), 200);

    // A button with hover off only comes back to rest.
    owner.log.clear();
    // With hover off, a pointer resting on the widget leaves it at rest and sends nothing.
    button.hoverEnabled = 0;
    root.rolloverWidget = w;
    clock.Advance(100);
    beat();
    EXPECT_EQ(w->GetOpacity(), 200);
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(ButtonTest, SetEnabledWithTheSameValueChangesNothing)
{
    CWidget* w = MakeWidget(200);
    ASSERT_EQ(button.Attach(w, &owner, nullptr, -1), kResultSuccess);
    (void)button.AnimatePress(1, 1, 0);
    (void)button.SetEnabled(1, 1, 0); // already enabled
    // Enabling a button that is already enabled leaves its held highlight as it was.
    EXPECT_EQ(button.GetState(), kPressHeldHighlighted);
    EXPECT_EQ(w->GetOpacity(), 240);

    (void)button.SetEnabled(0, 1, 0);
    EXPECT_EQ(button.IsEnabled(), 0);
    // Disabling keeps the press held but changes its look to the rest opacity.
    EXPECT_EQ(button.GetState(), kPressHeldAtRest);
    EXPECT_EQ(w->GetOpacity(), 200);
    (void)button.ClearPress();
    (void)button.SetEnabled(0, 1, 0); // already disabled
    // After ClearPress and a repeated disable, the button is idle again. None of these enable
    // changes sends the owner anything.
    EXPECT_EQ(button.GetState(), kPressIdle);
    (void)button.SetEnabled(1, 1, 0);
    EXPECT_EQ(button.IsEnabled(), 1);
    EXPECT_TRUE(owner.log.empty());
}

} // namespace
