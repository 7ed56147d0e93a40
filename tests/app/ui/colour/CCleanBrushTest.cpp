#include "app/ui/colour/CCleanBrush.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/engine/CToolBase.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/widgets/classes/CImWidget.h"
#include "tests/app/ui/panes/PromptKit.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace {

// The document controller as the clean brush asks it.
class Controller : public prompttest::Recorder {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        (void)Recorder::OnMessage(message, sender, value, isCommand);
        if (isCommand == kMessageQuery) {
            if (message == kMsgAutoClean) *gMessagePointer<int32_t>(value) = autoClean;
            if (message == kMsgUsesCustomHead) *gMessagePointer<int32_t>(value) = holdsPaint;
            if (message == kMsgGetColour) {
                if (colourFails) return kResultBadParameter;
                *gMessagePointer<uint32_t>(value) = colour;
            }
        }
        return kResultSuccess;
    }
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const prompttest::Sent& s : log) n += s.message == message ? 1 : 0;
        return n;
    }

    int32_t autoClean = 0;
    int32_t holdsPaint = 0;
    uint32_t colour = 0xFFFFFFFFu;
    bool colourFails = false;
};

// The shipped clean brush in a 1024 x 768 window, the controller as the document target.
struct CleanBrushStage {
    CleanBrushStage()
    {
        gClearImageResourceCache();
        gSetBackboneTarget(&controller);
    }
    ~CleanBrushStage()
    {
        pane.reset();
        gSetBackboneTarget(nullptr);
        gClearImageResourceCache();
    }
    int32_t Create() { return pane->Create(nullptr, nullptr); }
    CWidget* Root() const { return pane->root; }
    // How far the root's bottom edge lies above the window's bottom edge.
    int32_t Rise() const { return prompts.stage.backdrop->GetHeight() - Root()->frameRect.bottom; }
    // A command the controller carried out, as the backdrop passes it on.
    void Echo(uint32_t message, int64_t value = 0)
    {
        EXPECT_EQ(pane->OnMessage(message, &controller, value, kMessageCommand), 0);
    }
    void SelectTool(int32_t holdsPaint, int32_t autoClean)
    {
        controller.holdsPaint = holdsPaint;
        controller.autoClean = autoClean;
        Echo(kMsgToolSelected);
    }
    // A press on the root released while releaseOver is under the pointer.
    void Click(CWidget* releaseOver)
    {
        prompttest::PromptStage& p = prompts;
        (void)p.Press(Root(), releaseOver);
    }

    prompttest::PromptStage prompts;
    Controller controller;
    std::unique_ptr<tztest::StagedPane<CCleanBrush>> pane = std::make_unique<tztest::StagedPane<CCleanBrush>>();
};

TEST(CCleanBrushTest, MixMovesEachChannelEightyOf256OfTheWayAfterTheFirstTint)
{
    struct Case {
        uint32_t swatch, colour, expected;
    };
    const Case cases[] = {
        {0xFF87FFFEu, 0xFFFFFFFFu, 0xFFACFFFEu}, // the first clean after start, toward white
        {0xFFACFFFEu, 0xFFFFFFFFu, 0xFFC6FFFEu}, // again: 80/256 of what is left
        {0xFF87FFFEu, 0xFF000000u, 0xFF5DAFAEu}, // toward black: every channel falls
        {0xFF87FFFEu, 0x00204060u, 0xFF67C3CCu}, // the new colour's alpha plays no part
        {0xFF102030u, 0xFF102030u, 0xFF102030u}, // the same colour stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCleanBrush::MixColour(c.swatch, c.colour), c.expected) << std::hex << c.swatch << " " << c.colour;
}

TEST(CCleanBrushTest, CreationStartsTheSwatchAndTheSlideFromTheAutoCleanFlag)
{
    struct Case {
        int32_t autoClean;
        int32_t wanted;
        float slideStart;
    };
    for (const Case& c : {Case{0, 1, 5.0f}, Case{1, 0, -90.0f}}) {
        CleanBrushStage s;
        s.controller.autoClean = c.autoClean;
        ASSERT_EQ(s.Create(), 0);
        EXPECT_EQ(s.pane->showWanted, c.wanted);
        EXPECT_EQ(s.pane->toolHoldsPaint, 0);
        auto* tween = dynamic_cast<CTimeStep*>(s.Root()->GetUserObject(7));
        ASSERT_NE(tween, nullptr);
        EXPECT_EQ(tween->GetTarget(), c.slideStart);
        if (c.wanted) {
            EXPECT_EQ(s.Rise(), 10);
        }
        EXPECT_EQ(s.pane->swatchColour, CCleanBrush::kStartColour);

        // The tint picture carries the swatch colour; the swatch shows the base multiplied by it.
        CImNav tint(s.pane->tintImage, nullptr);
        ASSERT_NE(tint.Row(0), nullptr);
        bool tinted = false;
        for (int32_t y = 0; y < tint.height; ++y)
            for (int32_t x = 0; x < tint.width; ++x) {
                const uint32_t p = tint.Row(y)[x];
                if (p >> 24) {
                    tinted = true;
                    ASSERT_EQ(p & 0x00FFFFFFu, CCleanBrush::kStartColour & 0x00FFFFFFu);
                }
            }
        EXPECT_TRUE(tinted);
    }
}

TEST(CCleanBrushTest, CreationFailsWithTheFlagQueryOrWithoutTheSwatch)
{
    {
        class Failing : public gCCmdTarget {
        public:
            int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override
            {
                return message == kMsgAutoClean ? kResultBusy : 0;
            }
        } failing;
        CleanBrushStage s;
        gSetBackboneTarget(&failing);
        EXPECT_EQ(s.Create(), kResultBusy);
        gSetBackboneTarget(&s.controller);
    }
    {
        CleanBrushStage s;
        ASSERT_EQ(s.Create(), 0);
        s.pane->swatchWidget = nullptr;
        EXPECT_EQ(s.pane->TintSwatch(0xFF000000u, false), kResultResourceNotFound);
        EXPECT_EQ(s.pane->swatchColour, CCleanBrush::kStartColour);
    }
}

TEST(CCleanBrushTest, TheSlideTargetFollowsTheToolTheAutoCleanSettingAndTheCollapse)
{
    CleanBrushStage s;
    ASSERT_EQ(s.Create(), 0);
    // Until a tool is selected the tool is taken to carry no paint.
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kHiddenY);

    s.SelectTool(1, 0);
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kShownY);
    int32_t on = 1;
    s.Echo(kMsgAutoClean, gMessageValue(&on));
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kHiddenY);
    int32_t off = 0;
    s.Echo(kMsgAutoClean, gMessageValue(&off));
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kShownY);

    struct Case {
        uint32_t property;
        float value;
        int32_t target;
    };
    const Case cases[] = {
        {kTextDryBrush, 1.0f, CCleanBrush::kHiddenY},
        {kTextDryBrush, 0.5f, CCleanBrush::kShownY},
        {kTextDryBrush, 0.0f, CCleanBrush::kShownY},
        {3000000171u, 1.0f, CCleanBrush::kShownY}, // another property changes nothing
    };
    for (const Case& c : cases) {
        CToolPropertyValue v{c.property, c.value};
        s.Echo(kMsgToolProperty, gMessageValue(&v));
        EXPECT_EQ(s.pane->SlideTarget(), c.target) << c.property << " " << c.value;
    }

    // A tool that carries no paint, or one reset to cleaning itself, puts it away.
    s.SelectTool(0, 0);
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kHiddenY);
    s.controller.holdsPaint = 1;
    s.controller.autoClean = 1;
    s.Echo(kMsgResetTool);
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kHiddenY);
    s.SelectTool(1, 0);

    // Collapsed it goes away whatever the tool; the base does not slide it.
    EXPECT_EQ(s.pane->SetCollapsed(1, 1), 0);
    EXPECT_EQ(s.pane->collapsed, 1);
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kHiddenY);
    EXPECT_EQ(s.pane->SetCollapsed(0, 1), 0);
    EXPECT_EQ(s.pane->SlideTarget(), CCleanBrush::kShownY);
}

TEST(CCleanBrushTest, TheHeartbeatSlidesOnlyWhileThePointerIsOverTheWindowsWidgets)
{
    CleanBrushStage s;
    s.controller.autoClean = 1;
    ASSERT_EQ(s.Create(), 0);
    tztest::PaneStage& stage = s.prompts.stage;
    const int32_t before = s.Rise();
    s.SelectTool(1, 0);

    stage.backdrop->rolloverWidget = nullptr;
    stage.Run(300);
    EXPECT_EQ(s.Rise(), before);

    // Over a widget it rises to 5 px above the edge (95 px at one pixel a millisecond, eased).
    stage.backdrop->rolloverWidget = s.Root();
    stage.Run(300);
    EXPECT_EQ(s.Rise(), CCleanBrush::kShownY);

    EXPECT_EQ(s.pane->SetCollapsed(1, 1), 0);
    stage.Run(300);
    EXPECT_EQ(s.Rise(), CCleanBrush::kHiddenY);
    EXPECT_EQ(s.pane->SetCollapsed(0, 1), 0);
    stage.Run(300);
    EXPECT_EQ(s.Rise(), CCleanBrush::kShownY);
    stage.backdrop->rolloverWidget = nullptr;
}

TEST(CCleanBrushTest, AClickCleansPlaysTheSoundAndMixesTheColourIntoTheSwatch)
{
    CleanBrushStage s;
    ASSERT_EQ(s.Create(), 0);
    s.SelectTool(1, 0);
    s.controller.colour = 0xFFFFFFFFu;

    s.Click(s.Root());
    EXPECT_EQ(s.controller.Count(kMsgCleanBrush), 1);
    EXPECT_EQ(s.prompts.ui.Sounds(), std::vector<int64_t>{4});
    EXPECT_EQ(s.pane->swatchColour, 0xFFACFFFEu);
    s.Click(s.Root());
    EXPECT_EQ(s.pane->swatchColour, 0xFFC6FFFEu);
    EXPECT_EQ(s.controller.Count(kMsgCleanBrush), 2);

    // Released elsewhere: nothing.
    s.Click(nullptr);
    EXPECT_EQ(s.controller.Count(kMsgCleanBrush), 2);
    EXPECT_EQ(s.prompts.ui.Sounds().size(), 2u);
    EXPECT_EQ(s.pane->swatchColour, 0xFFC6FFFEu);

    // Without the colour the brush is still cleaned and the sound plays; the swatch stays.
    s.controller.colourFails = true;
    s.Click(s.Root());
    EXPECT_EQ(s.controller.Count(kMsgCleanBrush), 3);
    EXPECT_EQ(s.prompts.ui.Sounds().size(), 3u);
    EXPECT_EQ(s.pane->swatchColour, 0xFFC6FFFEu);
    s.prompts.stage.backdrop->rolloverWidget = nullptr;
}

} // namespace
