/*
 * Tests the busy pane. A progress report whose mode is kShownMode shows the pane for as long as
 * the report lives, and reports with other modes leave it hidden. While shown, the pane has a
 * frozen snapshot of the window just behind it in the backdrop, it catches key presses, and its
 * spinner turns from the stage clock on each progress update. Ending the report hides the pane and
 * removes the snapshot. BusyStage loads the shipped prompt resources, optionally without the
 * "Controls" section, and creates the pane before each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "app/ui/backdrop/CTZ2Busy.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CRotaterWidget.h"
#include "framework/widgets/classes/CStaticWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/ProgressPaneKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/PaneKit.h"

namespace {

using TestBusy = tztest::StagedPane<CTZ2Busy>;

using tztest::Snapshots;
using tztest::TextOf;

struct BusyStage {
    explicit BusyStage(bool frame = true)
        : prompts(tztest::ShippedResourceSections(frame ? std::initializer_list<std::string_view>{"Controls", "Busy pane"}
                                                        : std::initializer_list<std::string_view>{"Busy pane"}),
                  {tztest::kShippedPromptTexts})
    {
        pane = std::make_unique<TestBusy>();
        // Every test needs a created pane, so a failed Create is reported here rather than at a
        // later step.
        EXPECT_EQ(pane->Create(nullptr, nullptr), kResultSuccess);
    }
    // One heartbeat: a progress update command, which turns a shown pane's spinner by the clock
    // time elapsed since the previous step.
    int32_t Step() { return pane->OnCommand(kMsgProgressUpdate, 0, 0); }

    tztest::PromptStage prompts;
    tztest::PaneStage& stage = prompts.stage;
    std::unique_ptr<TestBusy> pane;
};

TEST(CTZ2Busy, OnlyReportsOfBusyModeShowThePane)
{
    BusyStage s;
    CWidget* backdrop = s.stage.backdrop;
    ASSERT_NE(s.pane->spinner, nullptr);
    // These modes differ from kShownMode, so the pane stays hidden even while each report is
    // alive.
    for (int32_t mode : {0, 2, -1}) {
        gCProgress other(10, gCString(u"Saving"), mode);
        EXPECT_FALSE(s.pane->IsShown()) << mode;
    }
    for (const char16_t* title : {u"Thinking", u""}) {
        {
            gCProgress busy(10, gCString(title), CTZ2Busy::kShownMode);
            ASSERT_TRUE(s.pane->IsShown());
            CWidget* line = s.pane->root->FindById(CTZ2Busy::kTitleId);
            // An empty title falls back to "Working...".
            EXPECT_EQ(TextOf(line), *title ? "Thinking" : "Working...");
            // The root's width is the title's width plus a 30 px gap plus the spinner's width.
            EXPECT_EQ(s.pane->root->GetWidth(), line->GetWidth() + 30 + s.pane->spinner->GetWidth());
            // The frozen window lies right behind the pane.
            ASSERT_EQ(Snapshots(backdrop), 1);
            EXPECT_EQ(backdrop->GetChild(0), s.pane->root);
            EXPECT_EQ(backdrop->GetChild(1), s.pane->snapshot);
            // A second report finds the pane shown and keeps its title.
            gCProgress inner(1, gCString(u"Inner"), CTZ2Busy::kShownMode);
            EXPECT_EQ(TextOf(line), *title ? "Thinking" : "Working...");
            // Keys stop at the shown pane.
            CWidget* handledBy = nullptr;
            EXPECT_EQ(s.pane->root->DispatchKeyDown(&handledBy, 'a'), kResultSuccess);
            EXPECT_EQ(handledBy, s.pane->root);
        }
        // Leaving the scope ends the report, which hides the pane and deletes its snapshot.
        EXPECT_FALSE(s.pane->IsShown());
        EXPECT_EQ(s.pane->snapshot, nullptr);
        EXPECT_EQ(Snapshots(backdrop), 0);
    }
}

TEST(CTZ2Busy, TheSpinnerTurnsOnceASecondWithTheSteps)
{
    BusyStage s;
    const gCString title(u"Busy");
    ASSERT_EQ(s.pane->Show(0, 0, gMessageValue(&title), nullptr), kResultSuccess);
    CRotaterWidget* spinner = s.pane->spinner;
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    struct Case {
        uint32_t advance; // milliseconds since the previous step
        float turned;     // fraction of a whole turn
    };
    // The angle is the elapsed milliseconds modulo 1000, as a fraction of a turn. The running
    // totals are 50, 100, 500, 750, 1000 (which wraps to 0) and 1100 (0.1).
    for (const Case& c : {Case{50, 0.05f}, Case{50, 0.1f}, Case{400, 0.5f}, Case{250, 0.75f}, Case{250, 0.0f},
                          Case{100, 0.1f}}) {
        s.stage.clock.Advance(c.advance);
        EXPECT_EQ(s.Step(), kResultSuccess);
        EXPECT_NEAR(spinner->angle, c.turned * kTurn, 1e-4f) << c.advance;
    }
    // A hidden pane's spinner keeps its angle.
    const float kept = spinner->angle;
    ASSERT_EQ(s.pane->Hide(0, 0, 0), kResultSuccess);
    s.stage.clock.Advance(300);
    EXPECT_EQ(s.Step(), kResultSuccess);
    EXPECT_EQ(spinner->angle, kept);
}

TEST(CTZ2Busy, AReportsStepsTurnTheSpinnerAndItsEndKeepsTheAngle)
{
    BusyStage s;
    {
        gCProgress busy(4, gCString(u"Busy"), CTZ2Busy::kShownMode);
        s.stage.clock.Advance(250);
        EXPECT_EQ(busy.SetFraction(0.5f), kResultSuccess); // the pane never stops the operation
        // After 250 ms the spinner is at a quarter turn, which is 0.5π.
        EXPECT_NEAR(s.pane->spinner->angle, 0.5f * std::numbers::pi_v<float>, 1e-4f);
        s.stage.clock.Advance(10);
    }
    EXPECT_FALSE(s.pane->IsShown());
    EXPECT_NEAR(s.pane->spinner->angle, 0.5f * std::numbers::pi_v<float>, 1e-4f);
}

TEST(CTZ2Busy, AShowingWithoutTheFrameLeavesNoSnapshotBehind)
{
    BusyStage s(false);
    // Without the "Controls" section, showing fails and must leave no half-built snapshot behind.
    EXPECT_EQ(s.pane->Show(0, 1, 0, nullptr), kResultCreateFailed);
    EXPECT_FALSE(s.pane->IsShown());
    EXPECT_EQ(s.pane->snapshot, nullptr);
    EXPECT_EQ(Snapshots(s.stage.backdrop), 0);
}

TEST(CTZ2Busy, ThePaneLeavesTheRoadWithItsEnd)
{
    BusyStage s;
    const int32_t listeners = s.stage.app.hub.targets.Count();
    s.pane.reset();
    EXPECT_EQ(s.stage.app.hub.targets.Count(), listeners - 1);
    // Once the pane is destroyed it is no longer a listener, so this report must not reach it.
    gCProgress after(1, gCString(u"After"), CTZ2Busy::kShownMode);
}

} // namespace
