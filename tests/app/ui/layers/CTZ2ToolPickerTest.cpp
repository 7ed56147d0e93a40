// The tool picker in the shipped interface: its slot table, the selection it asks for and mirrors,
// the size label, the preview drag and click, typed sizes and the step buttons' repeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tools/engine/CToolBase.h"
#include "app/ui/layers/CTZ2ToolPicker.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Control.h"
#include "framework/core/CTimer.h"
#include "framework/core/gMessages.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

using P = CTZ2ToolPicker;

// The built interface with a document that keeps a tool size and a property list.
struct PickerStage {
    PickerStage()
    {
        s.backbone.onMessage = [this](uint32_t message, int64_t value, int32_t isCommand) {
            if (message == kMsgToolSize) {
                auto* size = gMessagePointer<float>(value);
                if (!isCommand) {
                    *size = toolSize;
                    return sizeAnswer;
                }
                sent.push_back(*size);
                sentAt.push_back(gGetMilliseconds());
                toolSize = *size;
                return sendAnswer;
            }
            if (message == kMsgToolListProperties && !isCommand)
                for (int32_t i = 0; i < properties; ++i)
                    (void)gMessagePointer<gCArray<CToolProperty*>>(value)->Add(new CToolProperty(3000000160u, 0));
            return 0;
        };
        EXPECT_EQ(s.Build(), kResultSuccess);
        picker = dynamic_cast<P*>(s.backdrop->toolPicker);
        s.backbone.log.clear();
    }

    CWidget* Widget(int32_t id) const { return picker->root->FindById(id); }
    // The command as it comes back from the document: through the backdrop to every pane.
    void Echo(uint32_t message, int64_t value) { (void)s.backdrop->OnMessage(message, nullptr, value, 1); }
    std::u16string Label() const
    {
        gCString text;
        EXPECT_EQ(picker->sizeLabel->GetTextString(text), kResultSuccess);
        return std::u16string(text.View());
    }
    // A left press on widget id at local x, the pointer then at x + each move, one per heartbeat tick;
    // a click that is not held is over before the press is handled.
    void Press(int32_t id, int32_t x, const std::vector<int32_t>& moves, bool held = true)
    {
        CWidget* w = Widget(id);
        gCPoint at{x, w->GetHeight() / 2};
        w->LocalToRootPoint(at);
        auto& app = s.stage.app;
        app.steps = {{at.x, at.y, held}};
        for (const int32_t dx : moves) app.steps.push_back({at.x + dx, at.y, true});
        app.index = 0;
        app.onTick = [this, w] { s.backdrop->rolloverWidget = w; };
        CWidget* handledBy = nullptr;
        (void)s.backdrop->DispatchLButtonDown(&handledBy, &at);
        app.onTick = nullptr;
    }

    backdropkit::BackdropStage s;
    P* picker = nullptr;
    float toolSize = 0.5f;
    int32_t properties = 1;
    int32_t sizeAnswer = 0;
    int32_t sendAnswer = 0;
    std::vector<float> sent;
    std::vector<uint32_t> sentAt;
};

TEST(CTZ2ToolPicker, TheSlotTableRunsBothWays)
{
    const std::vector<int32_t> tools = {4900, 4901, 4905, -1, 4903, -1, -1, -1, 4909, 4904, 4902, 4906};
    for (int32_t slot = -2; slot < 14; ++slot) {
        const int32_t tool = slot >= 0 && slot < 12 ? tools[size_t(slot)] : -1;
        EXPECT_EQ(P::ToolForSlot(slot), tool) << slot;
        if (tool != -1) {
            EXPECT_EQ(P::SlotForTool(tool), slot) << tool;
        }
    }
    for (const int32_t toolless : {4907, 4908, 4910, 4911, 4912, 4913, 4914, 4915, -1, 0, 4899, 4916})
        EXPECT_EQ(P::SlotForTool(toolless), -1) << toolless;
}

TEST(CTZ2ToolPicker, TheSizeLabelReadsWholePercentsAndNeverZero)
{
    const struct {
        float size;
        std::u16string text;
    } cases[] = {{0.004f, u"1%"}, {0.001f, u"1%"}, {0.0f, u"1%"},      {0.996f, u"100%"},
                 {0.5f, u"50%"},  {3.0f, u"300%"}, {0.125f, u"12%"}, {10.0f, u"1000%"}};
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    for (const auto& c : cases) {
        float size = c.size;
        st.Echo(kMsgToolSize, gMessageValue(&size));
        EXPECT_EQ(st.Label(), c.text) << c.size;
    }
}

TEST(CTZ2ToolPicker, SlotClicksSelectToolsAndTheEchoHighlightsThem)
{
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    // An empty slot asks for nothing; a slot with a tool asks the document.
    st.Press(P::kFirstSlotId + 3, 5, {});
    st.Press(P::kFirstSlotId + 9, 5, {});
    EXPECT_EQ(st.s.backbone.ToolsSelected(), (std::vector<int64_t>{4904}));

    auto highlighted = [&st] {
        std::vector<int32_t> on;
        for (int32_t i = 0; i < st.picker->slotControls.Count(); ++i)
            if (st.picker->slotControls[i]->GetState() == kPressHeldHighlighted) on.push_back(i);
        return on;
    };
    ASSERT_EQ(st.picker->slotControls.Count(), 14);
    st.toolSize = 0.25f;
    st.Echo(kMsgToolSelected, 4905);
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{2}));
    EXPECT_EQ(st.Label(), u"25%");
    // A tool without a slot leaves every button released; the label still follows it.
    st.toolSize = 0.75f;
    st.Echo(kMsgToolSelected, kToolZoom);
    EXPECT_EQ(highlighted(), (std::vector<int32_t>{}));
    EXPECT_EQ(st.Label(), u"75%");
    // The slots without a tool are inert and not drawn: they take no press, never light up and show
    // no empty button; the others do, each in its own place.
    for (int32_t slot = 0; slot < 12; ++slot) {
        CWidget* button = st.Widget(P::kFirstSlotId + slot);
        const int32_t offered = P::ToolForSlot(slot) == -1 ? 0 : 1;
        EXPECT_EQ(button->IsActive(), offered) << slot;
        EXPECT_EQ(button->IsShown(), offered) << slot;
        EXPECT_EQ(button->GetPosition(), (gCPoint{12 + 38 * (slot % 3), 10 + 38 * (slot / 3)})) << slot;
    }
}

TEST(CTZ2ToolPicker, AToolWithoutPropertiesHidesTheSizeControls)
{
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    for (const int32_t count : {0, 3, 0}) {
        st.properties = count;
        st.Echo(kMsgToolSelected, kToolPencil);
        EXPECT_EQ(st.picker->sizeLabel->IsShown(), count ? 1 : 0) << count;
        for (const int32_t id : {P::kSizeUpId, P::kSizeDownId}) EXPECT_EQ(st.Widget(id)->IsActive(), count ? 1 : 0);
        EXPECT_EQ(st.picker->previewWidget->IsShown(), 1);
    }
}

TEST(CTZ2ToolPicker, TypedSizesAreClampedAndSaturated)
{
    const struct {
        std::u16string text;
        std::vector<float> sent;
    } cases[] = {
        {u"500", {5.0f}},        {u"120", {1.2f}},       {u"-20", {0.0f}},         {u"0", {0.0f}},
        {u"4294967297", {5.0f}}, {u"2147483648", {5.0f}}, {u"-2147483649", {0.0f}}, {u"1e39", {}},
        {u"12.5", {}},           {u"abc", {}},           {u"", {}},
    };
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    for (const auto& c : cases) {
        st.sent.clear();
        const gCString text(c.text.c_str());
        (void)st.picker->OnMessage(kMsgPromptTextEntered, nullptr, gMessageValue(&text), 1);
        ASSERT_EQ(st.sent.size(), c.sent.size()) << std::string(text.GetAscii());
        for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_FLOAT_EQ(st.sent[i], c.sent[i]);
    }
}

TEST(CTZ2ToolPicker, APreviewDragSizesInStepsOfFourPercentPerTwoPixels)
{
    const struct {
        float start;
        std::vector<int32_t> moves;
        std::vector<float> sent;
    } cases[] = {
        // Three pixels start the drag; from there every 2 px add or remove 4 %.
        {0.5f, {1, 2, 3, 4, 5, 7, 1, 1}, {0.5f, 0.54f, 0.58f, 0.46f}},
        {0.5f, {-3, -5, -6}, {0.46f, 0.46f}},
        // The drag keeps within the tool's own range (1 % to 1000 %), whatever the start.
        {0.98f, {3, 9}, {1.1f}},
        {3.0f, {-3, -5}, {2.96f}},
        {9.98f, {3, 9}, {10.0f}},
        {0.02f, {-3, -9}, {0.01f}},
    };
    for (const auto& c : cases) {
        PickerStage st;
        ASSERT_NE(st.picker, nullptr);
        st.toolSize = c.start;
        st.Press(P::kPreviewId, 40, c.moves);
        ASSERT_EQ(st.sent.size(), c.sent.size()) << c.start;
        for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_FLOAT_EQ(st.sent[i], c.sent[i]) << i;
        EXPECT_FALSE(st.s.backdrop->stringPrompt->IsShown());
    }
}

TEST(CTZ2ToolPicker, APressThatStaysWithinTwoPixelsOpensTheSizePrompt)
{
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    st.toolSize = 0.375f;
    st.Press(P::kPreviewId, 40, {1, 2, -2, 0});
    EXPECT_TRUE(st.sent.empty());
    for (int32_t i = 0; i < 100; ++i) { // the prompt fades in
        st.s.stage.clock.Advance(10);
        ASSERT_EQ(st.s.backdrop->DispatchHeartbeat(), 0);
    }
    CStringPrompt* prompt = st.s.backdrop->stringPrompt;
    ASSERT_TRUE(prompt->IsShown());
    EXPECT_EQ(prompt->owner, st.picker);
    gCPoint corner = st.picker->previewWidget->GetPosition();
    st.picker->previewWidget->parent->LocalToRootPoint(corner);
    EXPECT_EQ(prompt->root->GetPosition(), corner);
    gCString preset;
    auto* entry = dynamic_cast<CTxEdWidget*>(prompt->field->GetLabelWidget());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTextString(preset), kResultSuccess);
    EXPECT_EQ(std::u16string(preset.View()), u"38"); // 37.5 rounds to even
}

TEST(CTZ2ToolPicker, AHeldStepButtonRepeatsFasterAndFaster)
{
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    st.toolSize = 9.0f;
    const uint32_t tickMs = 10;
    st.s.stage.app.onTick = nullptr;
    // 300 ticks of 10 ms with the button held over the larger-size button.
    CWidget* larger = st.Widget(P::kSizeUpId);
    gCPoint at{5, 5};
    larger->LocalToRootPoint(at);
    auto& app = st.s.stage.app;
    app.steps.assign(300, {at.x, at.y, true});
    app.index = 0;
    app.onTick = [&] {
        st.s.stage.clock.Advance(tickMs);
        st.s.backdrop->rolloverWidget = larger;
    };
    CWidget* handledBy = nullptr;
    (void)st.s.backdrop->DispatchLButtonDown(&handledBy, &at);
    app.onTick = nullptr;

    ASSERT_GT(st.sentAt.size(), 16u);
    std::vector<uint32_t> waits;
    for (size_t i = 1; i < 16; ++i) waits.push_back(st.sentAt[i] - st.sentAt[i - 1]);
    EXPECT_EQ(waits, (std::vector<uint32_t>{340, 240, 220, 200, 180, 160, 140, 120, 100, 80, 60, 40, 20, 10, 10}));
    // Steps of a twentieth of the size that stop at the tool's largest size, 1000 %, and keep sending it.
    EXPECT_FLOAT_EQ(st.sent[0], 9.45f);
    EXPECT_FLOAT_EQ(st.sent[1], 9.92f);
    for (size_t i = 2; i < st.sent.size(); ++i) EXPECT_FLOAT_EQ(st.sent[i], 10.0f) << i;
    EXPECT_EQ(st.s.backdrop->captureStack.Count(), 0);
}

TEST(CTZ2ToolPicker, AQuickClickOnAStepButtonTakesOneStep)
{
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    st.toolSize = 0.6f;
    st.Press(P::kSizeDownId, 5, {}, false);
    st.Press(P::kSizeDownId, 5, {}, false);
    st.Press(P::kSizeUpId, 5, {}, false);
    ASSERT_EQ(st.sent.size(), 3u);
    EXPECT_FLOAT_EQ(st.sent[0], 0.57f);
    EXPECT_FLOAT_EQ(st.sent[1], 0.54f);
    EXPECT_FLOAT_EQ(st.sent[2], 0.57f);
}

TEST(CTZ2ToolPicker, StepButtonsStepByAShareOfTheSizeWithinTheToolsRange)
{
    // A click on larger at 300 % makes the tool larger, not 100 %; 50 % to 100 % takes a few clicks.
    const struct {
        float start;
        int32_t id;
        float sent;
    } cases[] = {
        {3.0f, P::kSizeUpId, 3.15f},   {3.0f, P::kSizeDownId, 2.85f}, {0.1f, P::kSizeUpId, 0.11f},
        {0.01f, P::kSizeDownId, 0.01f}, {10.0f, P::kSizeUpId, 10.0f}, {0.004f, P::kSizeUpId, 0.02f},
    };
    for (const auto& c : cases) {
        PickerStage st;
        ASSERT_NE(st.picker, nullptr);
        st.toolSize = c.start;
        st.Press(c.id, 5, {}, false);
        ASSERT_EQ(st.sent.size(), 1u) << c.start;
        EXPECT_FLOAT_EQ(st.sent[0], c.sent) << c.start;
    }
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    st.toolSize = 0.6f;
    int32_t clicks = 0;
    while (st.toolSize < 1.0f && clicks < 100) {
        st.Press(P::kSizeUpId, 5, {}, false);
        ++clicks;
    }
    EXPECT_LE(clicks, 12);
}

TEST(CTZ2ToolPicker, AFailingSizeQueryChangesNothing)
{
    PickerStage st;
    ASSERT_NE(st.picker, nullptr);
    st.sizeAnswer = 17;
    st.Press(P::kPreviewId, 40, {1, 5, 9});
    st.Press(P::kSizeDownId, 5, {0, 0, 0});
    EXPECT_TRUE(st.sent.empty());
    EXPECT_FALSE(st.s.backdrop->stringPrompt->IsShown());
    EXPECT_EQ(st.picker->ShowSizeLabel(P::kAskSize, false), 17);
}

} // namespace
