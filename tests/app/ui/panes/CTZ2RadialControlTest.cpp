/*
 * Tests for the dial control on a DialTree fixture. Dial attaches a CTZ2RadialControl to the
 * fixture's control and replaces the value prompt with PromptDouble, which records each request
 * instead of opening anything. Tests drag around the pie disc, press the readout area, send value
 * and typed-text messages, and step the clock through hover. They then read the pie's value, range
 * and fill colour, the owner's reported values and the recorded prompts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/ui/panes/CTZ2PieWidget.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/CTZ2ValuePrompt.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/panes/DialKit.h"

namespace {

// Stands in for the value prompt, keeping each setup and the target that should get the answer.
class PromptDouble : public CTZ2ValuePrompt {
public:
    int32_t ShowPrompt(const CStringPromptSetup& setup, gCCmdTarget* asker) override
    {
        shown.push_back(setup);
        answerTo = asker;
        return 0;
    }
    std::vector<CStringPromptSetup> shown;
    gCCmdTarget* answerTo = nullptr;
};

struct Dial : tztest::DialTree {
    CTZ2RadialControl dial;
    PromptDouble prompt;
    Dial()
    {
        // Attaching creates dial.pie, which DragAround and the tests need. The prompt double is
        // installed right after.
        EXPECT_EQ(dial.Attach(control, &owner, nullptr, -1), kResultSuccess);
        dial.SetPrompt(&prompt);
    }
    // Presses on the disc at fraction `from` and drags along the fractions.
    void DragAround(float from, const std::vector<float>& along)
    {
        std::vector<gCPoint> path;
        for (float f : along) path.push_back(OnDisc(dial.pie, f));
        app.Press(OnDisc(dial.pie, from), path);
        EXPECT_EQ(PressAt(OnDisc(dial.pie, from)), dial.pie);
    }
    int32_t Type(const char16_t* text)
    {
        gCString typed(text);
        // Sends the same message a prompt would deliver when the user confirms typed text.
        return dial.OnMessage(kMsgPromptTextEntered, nullptr, gMessageValue(&typed), kMessageCommand);
    }
};

} // namespace

TEST(CTZ2RadialControl, SetUpPutsTheDiscBehindTheReadoutAndTakesPressesThere)
{
    Dial d;
    ASSERT_NE(d.dial.pie, nullptr);
    EXPECT_EQ(d.dial.GetKind(), kControlDial);
    // The disc is the last child, behind the readout. It is 50 px wide at (2, 14), and the control
    // is 54 wide.
    EXPECT_EQ(d.control->GetChild(d.control->GetChildCount() - 1), d.dial.pie);
    EXPECT_EQ(d.dial.pie->GetWidth(), 50);
    EXPECT_EQ(d.dial.pie->GetPosition(), (gCPoint{2, 14}));
    EXPECT_NE(d.dial.pie->GetEffectOverlay(0), nullptr);
    EXPECT_EQ(d.control->GetWidth(), 54);
}

TEST(CTZ2RadialControl, DraggingAcrossTheGapSticksAtTheEnd)
{
    struct Case {
        const char* what;
        float from;
        std::vector<float> along;
        float value;
    };
    // Crossing the gap at the top does not wrap. Clockwise past 0.99 stays at 1.0 instead of
    // reaching 0.06, and anticlockwise stays at 0.0.
    const Case cases[] = {
        {"clockwise over the top", 0.1f, {0.3f, 0.5f, 0.7f, 0.9f, 0.99f, 0.01f, 0.06f}, 1.0f},
        {"anticlockwise over the top", 0.9f, {0.7f, 0.5f, 0.3f, 0.1f, 0.01f, 0.99f, 0.94f}, 0.0f},
        {"half way round", 0.1f, {0.3f, 0.5f}, 0.5f},
    };
    for (const Case& c : cases) {
        Dial d;
        d.DragAround(c.from, c.along);
        EXPECT_NEAR(d.dial.pie->value, c.value, 0.02f) << c.what;
        // Every sample is reported while the drag goes on.
        ASSERT_EQ(d.owner.values.size(), c.along.size()) << c.what;
        EXPECT_EQ(d.owner.values.back(), d.dial.pie->value) << c.what;
    }
}

TEST(CTZ2RadialControl, WithoutLiveUpdatesADragReportsOnceAtTheRelease)
{
    Dial d;
    // With live updates off, the three samples produce a single report at release, near 0.5.
    d.dial.liveUpdates = 0;
    d.DragAround(0.1f, {0.2f, 0.3f, 0.5f});
    ASSERT_EQ(d.owner.values.size(), 1u);
    EXPECT_NEAR(d.owner.values[0], 0.5f, 0.02f);
}

TEST(CTZ2RadialControl, AReadoutPressMovingFourPixelsAsksForAValueAndFiveDrags)
{
    struct Case {
        std::vector<int32_t> offsets;
        bool asks;
        float value;
    };
    // Moves under 5 px keep it a click, which opens the prompt. At 5 px a drag starts, and each
    // pixel upward beyond that point adds 0.01: 25 px lifts 0.3 to 0.55, and moving down clamps at
    // 0.
    const Case cases[] = {
        {{2, 4, -4, 0}, true, 0.3f},    // a click: the prompt opens with the value
        {{-5}, false, 0.3f},            // the drag begins at 5 pixels from the press
        {{-5, -30}, false, 0.55f},      // 25 pixels up from where it began
        {{5, 100}, false, 0.0f},        // down, clamped to the range
    };
    for (const Case& c : cases) {
        Dial d;
        float start = 0.3f;
        ASSERT_EQ(d.dial.OnMessage(kMsgControlValue, nullptr, gMessageValue(&start), kMessageCommand), 0);
        d.PressArea(c.offsets);
        EXPECT_EQ(d.prompt.shown.size(), c.asks ? 1u : 0u);
        EXPECT_NEAR(d.dial.pie->value, c.value, 1e-5f);
        if (c.asks) {
            EXPECT_TRUE(d.owner.values.empty());
            // The prompt starts from the value as a whole percentage, 0.3 giving "30".
            EXPECT_EQ(d.prompt.shown[0].initialText.ToUtf8(), "30");
            EXPECT_EQ(d.prompt.shown[0].textId, -1);
            EXPECT_EQ(d.prompt.shown[0].position, (gCPoint{127, 172})); // the area's centre in the root
            EXPECT_EQ(d.prompt.answerTo, &d.dial);
        } else {
            EXPECT_EQ(d.owner.values.size(), c.offsets.size());
        }
    }
}

TEST(CTZ2RadialControl, TypedPercentagesAreClampedAndOtherTextsIgnored)
{
    struct Case {
        bool isSigned;
        const char16_t* text;
        bool taken;
        float value;
    };
    // Only whole numbers are taken. Unsigned clamps to 0..100 and signed to −100..100, so "-20"
    // gives 0 or −0.2. 4294967346 is 2^32 + 50 and still clamps to 1.0. Rejected text keeps 0.3
    // and reports nothing.
    const Case cases[] = {
        {false, u"150", true, 1.0f},   {false, u"-20", true, 0.0f},        {true, u"-20", true, -0.2f},
        {false, u"42", true, 0.42f},   {false, u"abc", false, 0.3f},       {false, u"12.5", false, 0.3f},
        {false, u"", false, 0.3f},     {false, u"4294967346", true, 1.0f}, // would wrap to 50
        {true, u"-99999999999999999999", true, -1.0f},
    };
    for (const Case& c : cases) {
        Dial d;
        d.dial.SetSigned(c.isSigned, 0);
        float start = 0.3f;
        ASSERT_EQ(d.dial.OnMessage(kMsgControlValue, nullptr, gMessageValue(&start), kMessageCommand), 0);
        EXPECT_EQ(d.Type(c.text), 0);
        EXPECT_NEAR(d.dial.pie->value, c.value, 1e-6f) << gCString(c.text).ToUtf8();
        EXPECT_EQ(d.owner.values.size(), c.taken ? 1u : 0u) << gCString(c.text).ToUtf8();
    }
}

TEST(CTZ2RadialControl, SwitchingToUnsignedKeepsTheMagnitude)
{
    struct Case {
        float value;
        float unsignedValue;
    };
    // Going from signed to unsigned keeps the magnitude, −0.4 becoming 0.4. A query then returns
    // the same value.
    for (const Case& c : {Case{-0.4f, 0.4f}, Case{0.7f, 0.7f}, Case{-1.0f, 1.0f}}) {
        Dial d;
        d.dial.SetSigned(true, 0);
        EXPECT_EQ(d.dial.pie->min, -1.0f);
        float v = c.value;
        ASSERT_EQ(d.dial.OnMessage(kMsgControlValue, nullptr, gMessageValue(&v), kMessageCommand), 0);
        d.dial.SetSigned(false, 0);
        EXPECT_EQ(d.dial.pie->min, 0.0f);
        EXPECT_EQ(d.dial.pie->value, c.unsignedValue);
        float read = -5.0f;
        ASSERT_EQ(d.dial.OnMessage(kMsgControlValue, nullptr, gMessageValue(&read), kMessageQuery), 0);
        EXPECT_EQ(read, c.unsignedValue);
    }
}

TEST(CTZ2RadialControl, WithoutADiscTheValueMessageIsNotHandled)
{
    // A dial that was never attached has no disc. The value message is left unhandled, and
    // SetSigned leaves signedRange at 0.
    CTZ2RadialControl dial;
    float v = 0.5f;
    EXPECT_EQ(dial.HandleMessage(kMsgControlValue, nullptr, gMessageValue(&v), kMessageCommand), kMessageNotMine);
    dial.SetSigned(true, 0);
    EXPECT_EQ(dial.signedRange, 0);
}

TEST(CTZ2RadialControl, HoverTurnsTheFillGreenInAQuarterSecondAndBack)
{
    Dial d;
    // Advances the fixture clock, runs one heartbeat on the disc and returns its fill colour.
    const auto beat = [&](uint32_t ms) {
        d.clock.Advance(ms);
        (void)d.dial.pie->DispatchHeartbeat();
        return d.dial.pie->fillColour;
    };
    EXPECT_EQ(beat(0), 0xFF999999u);
    // Rollover alone changes nothing until a heartbeat has elapsed time. After 128 ms the colour
    // is partway, and after 255 ms in total it is fully green.
    d.root.rollover = d.dial.pie;
    EXPECT_EQ(beat(0), 0xFF999999u);
    const uint32_t halfway = beat(128);
    EXPECT_NE(halfway, 0xFF999999u);
    EXPECT_NE(halfway, 0xFFA8C100u);
    EXPECT_EQ(beat(127), 0xFFA8C100u); // 255 of 256 of the way to 0xFFA9C200, floored per channel
    // Leaving restarts the fade, which reaches grey again 255 ms later.
    d.root.rollover = nullptr;
    (void)beat(0);
    EXPECT_EQ(beat(255), 0xFF999999u);
}

namespace {
// A name label ten pixels wide per character, so that widths do not depend on fonts.
class SizedLabel : public CTxWidget {
public:
    int32_t SetText(const gCString& value, int32_t, int32_t) override
    {
        // Widths are 10 px per character and 14 high, so the expected sizes do not depend on a
        // font.
        return SetSize(10 * value.Length(), 14, 0);
    }
};
} // namespace

TEST(CTZ2RadialControl, TheDialIsAsWideAsItsNameButNeverNarrowerThan54)
{
    struct Case {
        const char16_t* name;
        int32_t width;
    };
    // Labels of 40, 50, 60 and 80 pixels.
    for (const Case& c : {Case{u"Size", 54}, Case{u"Thick", 54}, Case{u"Radius", 60}, Case{u"Opacity!", 80}}) {
        Dial d;
        auto* label = new SizedLabel;
        label->SetID(kDialNameId);
        // The label goes in at index 0 with kDialNameId before SetLabel, so SetLabel can find it
        // by id.
        ASSERT_EQ(d.control->InsertChild(label, 0), 0);
        EXPECT_EQ(d.dial.SetLabel(gCString(c.name), 0), 0);
        EXPECT_EQ(d.control->GetWidth(), c.width) << gCString(c.name).ToUtf8();
    }
}
