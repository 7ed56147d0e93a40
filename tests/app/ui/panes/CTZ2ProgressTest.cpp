/*
 * Tests for the progress pane, each built on a ProgressStage that first loads a generated resource
 * text, or the shipped one, plus the shipped prompt texts, and only then creates the pane. Source
 * describes the frame, groove and bar pictures, the title and percent labels, the track and fill
 * widgets and the root. Its flags drop parts so tests can reach the failure paths. The tests check
 * percent text and bar length, the pane widening with its title, showing and hiding driven by
 * gCProgress reports with snapshot cleanup, and key handling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/ui/panes/CTZ2Progress.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CStaticWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/panes/ProgressPaneKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/PaneKit.h"

namespace {

// Directory of the shipped pictures that Source splices into each file line.
const std::string kArt = std::string(TINTORA_SOURCE_DIR) + "/resources/art/";

// The pane with labels that take their texts' widths and a groove 30 px narrower than the
// pane; the pictures are the shipped ones.
std::string Source(bool frame = true, bool groove = true,
                   bool grooveWidget = true)
{
    std::string s;
    // Leaving out the frame picture makes Show fail with kResultCreateFailed.
    if (frame) s += "imag 4151 \"Frame\"\n    file \"" + kArt + "controls/frame.png\"\n\n";
    // Leaving out the groove picture only hides the Track widget; the bar still fills.
    if (groove) s += "imag 106511 \"Groove\"\n    file \"" + kArt + "prompts/track.png\"\n\n";
    s += "imag 106513 \"Bar\"\n    file \"" + kArt + "prompts/bar.png\"\n\n";
    s += "txwg 106501 \"Title\"\n    xpos 15\n    ypos 12\n    ysiz 16\n    txsz 1\n    vsbl 1\n    text \"t\"\n\n";
    s += "txwg 106502 \"Percent\"\n    xpos 15\n    xpsd 1\n    xgrd 1\n    ypos 12\n    ysiz 16\n    txsz 1\n"
         "    vsbl 1\n    text \"p\"\n\n";
    // The tests expect the track to be 30 px narrower than the pane. At the minimum 220 it is 190
    // wide, and the full bar, which is kTrackInset (6) narrower, is 184.
    s += "imwg 106510 \"Track\"\n    xpos 15\n    ypos 38\n    xsiz 30\n    xszr 2\n    ysiz 16\n    vsbl 1\n\n";
    s += "imwg 106512 \"Fill\"\n    xpos 18\n    ypos 41\n    ysiz 10\n    vsbl 1\n\n";
    // The root starts hidden and is never narrower than 220. The hier list names its children by
    // name and kind.
    s += "imwg 106500 \"Progress\"\n    xsiz 220\n    ysiz 68\n    vsbl 0\n    colr 0xFF3C4650\n    hier \"Title\" txwg "
         "\"Percent\" txwg ";
    // Omitting Track from the hierarchy makes Show return kResultResourceNotFound.
    s += grooveWidget ? "\"Track\" imwg \"Fill\" imwg\n" : "\"Fill\" imwg\n";
    return s;
}

using TestProgress = tztest::StagedPane<CTZ2Progress>;

using tztest::Snapshots;
using tztest::TextOf;

// Members are built in declaration order, so prompts exists before pane. stage is a reference into
// prompts, and the body creates the pane only after the resource texts are in place.
struct ProgressStage {
    explicit ProgressStage(const std::string& source) : prompts(source, {tztest::kShippedPromptTexts})
    {
        pane = std::make_unique<TestProgress>();
        EXPECT_EQ(pane->Create(nullptr, nullptr), kResultSuccess);
    }
    // Looks up a widget of the pane's tree by resource id.
    CWidget* Find(int32_t id) const { return pane->root->FindById(id); }

    tztest::PromptStage prompts;
    tztest::PaneStage& stage = prompts.stage;
    std::unique_ptr<TestProgress> pane;
};

TEST(CTZ2Progress, FractionsShowAsWholePercentagesAndBarLengths)
{
    // With the minimum width the full bar is 184 px, so 0.5 gives 92.
    ProgressStage s(Source());
    ASSERT_EQ(s.pane->Show(0, 0, 0, nullptr), kResultSuccess);
    const int32_t full = s.Find(CTZ2Progress::kTrackId)->GetWidth() - CTZ2Progress::kTrackInset;
    EXPECT_EQ(full, 220 - 30 - 6);
    struct Case {
        float fraction;
        const char* shown;
    };
    // Percentages round to whole numbers: 0.006 shows 1% and 0.004 shows 0%. Values below 0 or
    // above 1, and NaN, show 0% or 100%.
    for (const Case& c : {Case{0.004f, "0%"}, Case{0.006f, "1%"}, Case{0.125f, "12%"}, Case{1.7f, "100%"},
                          Case{-0.2f, "0%"}, Case{0.5f, "50%"}, Case{NAN, "0%"}}) {
        EXPECT_EQ(s.pane->SetFraction(c.fraction, 0), kResultSuccess);
        EXPECT_EQ(TextOf(s.pane->percentLabel), c.shown) << c.fraction;
        // Mirrors the clamping the pane applies, with NaN treated as 0, to predict the bar width
        // as lrintf(184 * clamped).
        const float clamped = std::isnan(c.fraction) ? 0.0f : std::fmin(std::fmax(c.fraction, 0.0f), 1.0f);
        EXPECT_EQ(s.pane->bar->GetWidth(), std::lrintf(float(full) * clamped)) << c.fraction;
    }
    // The bar shows the left part of the full-length bar.
    ASSERT_EQ(s.pane->SetFraction(0.5f, 1), kResultSuccess);
    auto* bar = dynamic_cast<CImWidget*>(s.pane->bar);
    // fullBar is the pane's picture of a completely filled bar, from which the visible bar is
    // taken.
    ASSERT_TRUE(bar && bar->GetImage() && s.pane->fullBar);
    CImNav shown(bar->GetImage(), nullptr), whole(s.pane->fullBar, nullptr);
    ASSERT_EQ(shown.width, full / 2);
    // Row 4 is compared at both ends and in the middle of the half-length bar, so the bar is the
    // left part of fullBar and not a scaled copy.
    for (int32_t x : {0, 3, full / 2 - 1}) EXPECT_EQ(shown.Row(4)[x], whole.Row(4)[x]) << x;

    // The fraction shown already draws nothing.
    auto* percent = dynamic_cast<CTxWidget*>(s.pane->percentLabel);
    // The label is overwritten behind the pane's back. Setting the same 0.5 again leaves "x", so
    // an unchanged fraction rewrites nothing.
    ASSERT_EQ(percent->SetText(gCString(u"x"), 0, 0), kResultSuccess);
    EXPECT_EQ(s.pane->SetFraction(0.5f, 0), kResultSuccess);
    EXPECT_EQ(TextOf(percent), "x");
}

TEST(CTZ2Progress, ThePaneWidensWithItsTitle)
{
    ProgressStage s(Source());
    CWidget* title = s.Find(CTZ2Progress::kTitleId);
    auto* percent = dynamic_cast<CTxWidget*>(s.pane->percentLabel);
    // A short title keeps the 220 minimum. The long one pushes the pane wider.
    for (const char16_t* text : {u"Saving", u"Reading the painting back from a rather slow network folder"}) {
        const gCString name(text);
        ASSERT_EQ(s.pane->Show(0, 0, gMessageValue(&name), nullptr), kResultSuccess);
        ASSERT_EQ(TextOf(title), name.ToUtf8());
        const int32_t counted = s.pane->root->GetWidth();
        // The percent label is measured at its widest text, "999%", after the pane has already
        // fixed its width from the title.
        ASSERT_EQ(percent->SetText(gCString(u"999%"), 1, 0), kResultSuccess);
        // The width rule is title + 30 + widest percent, floored at 220. The track follows at
        // width − 30 and the full bar at width − 36.
        const int32_t wanted = title->GetWidth() + 30 + percent->GetWidth();
        EXPECT_EQ(counted, wanted < 220 ? 220 : wanted) << name.ToUtf8();
        EXPECT_EQ(s.Find(CTZ2Progress::kTrackId)->GetWidth(), counted - 30);
        EXPECT_EQ(s.pane->fullBar->width, counted - 36);
        // A new showing starts an empty bar.
        ASSERT_EQ(s.pane->SetFraction(1.0f, 0), kResultSuccess);
        ASSERT_EQ(s.pane->Hide(0, 0, 0), kResultSuccess);
        ASSERT_EQ(s.pane->Show(0, 0, gMessageValue(&name), nullptr), kResultSuccess);
        EXPECT_EQ(s.pane->bar->GetWidth(), 0);
        EXPECT_EQ(TextOf(percent), "0%");
        ASSERT_EQ(s.pane->Hide(0, 0, 0), kResultSuccess);
    }
    EXPECT_GT(s.pane->root->GetWidth(), 220);
}

TEST(CTZ2Progress, ProgressReportsOfModeZeroShowUpdateAndHideThePane)
{
    ProgressStage s(Source());
    CWidget* backdrop = s.stage.backdrop;
    {
        // A report of mode 1 leaves the pane hidden.
        gCProgress busy(10, gCString(u"Busy"), 1);
        EXPECT_FALSE(s.pane->IsShown());
    }
    for (const char16_t* title : {u"Saving", u""}) {
        {
            // An empty title falls back to "Working...".
            gCProgress progress(10, gCString(title), CTZ2Progress::kShownMode);
            ASSERT_TRUE(s.pane->IsShown());
            EXPECT_EQ(TextOf(s.Find(CTZ2Progress::kTitleId)), *title ? "Saving" : "Working...");
            // The snapshot lies right behind the pane (index 0 is the front).
            ASSERT_EQ(Snapshots(backdrop), 1);
            // The root is the front child and the snapshot sits right behind it, as wide as the
            // backdrop.
            EXPECT_EQ(backdrop->GetChild(0), s.pane->root);
            EXPECT_EQ(backdrop->GetChild(1), s.pane->snapshot);
            EXPECT_EQ(s.pane->snapshot->GetWidth(), backdrop->GetWidth());

            s.stage.clock.Advance(250);
            EXPECT_EQ(progress.SetFraction(0.25f), kResultSuccess); // the pane never stops the operation
            EXPECT_EQ(TextOf(s.pane->percentLabel), "25%");
        }
        // Destroying the report hides the pane and removes its snapshot from the backdrop.
        EXPECT_FALSE(s.pane->IsShown());
        EXPECT_EQ(s.pane->snapshot, nullptr);
        EXPECT_EQ(Snapshots(backdrop), 0);
    }

    // The pane leaves the road with its end.
    const int32_t listeners = s.stage.app.hub.targets.Count();
    // Destroying the pane removes exactly one listener from the hub. The report that follows then
    // runs with no pane to reach.
    s.pane.reset();
    EXPECT_EQ(s.stage.app.hub.targets.Count(), listeners - 1);
    gCProgress after(1, gCString(u"After"), 0);
}

TEST(CTZ2Progress, AShowingThatFailsLeavesNoSnapshotBehind)
{
    struct Case {
        std::string source;
        int32_t result;
    };
    for (const Case& c : {Case{Source(false), kResultCreateFailed},
                          Case{Source(true, true, false), kResultResourceNotFound}}) {
        ProgressStage s(c.source);
        // Both bad resource sets fail with their own result, and neither leaves a shown pane or a
        // snapshot.
        EXPECT_EQ(s.pane->Show(0, 1, 0, nullptr), c.result);
        EXPECT_FALSE(s.pane->IsShown());
        EXPECT_EQ(s.pane->snapshot, nullptr);
        EXPECT_EQ(Snapshots(s.stage.backdrop), 0);
    }
}

TEST(CTZ2Progress, AMissingGroovePictureOnlyHidesTheGroove)
{
    ProgressStage s(Source(true, false));
    ASSERT_EQ(s.pane->Show(0, 0, 0, nullptr), kResultSuccess);
    EXPECT_FALSE(s.Find(CTZ2Progress::kTrackId)->IsShown());
    ASSERT_EQ(s.pane->SetFraction(1.0f, 0), kResultSuccess);
    // Even with the groove hidden, a full bar is 220 − 36 = 184.
    EXPECT_EQ(s.pane->bar->GetWidth(), 220 - 36);
}

TEST(CTZ2Progress, TheShippedPaneShowsAndHides)
{
    ProgressStage s(tztest::ShippedPromptResources());
    ASSERT_NE(s.pane->bar, nullptr);
    {
        gCProgress progress(4, gCString(u"Opening"), 0);
        ASSERT_TRUE(s.pane->IsShown());
        // The shipped resources must yield a pane at least kMinimumWidth wide with a visible
        // track.
        EXPECT_GE(s.pane->root->GetWidth(), CTZ2Progress::kMinimumWidth);
        EXPECT_TRUE(s.Find(CTZ2Progress::kTrackId)->IsShown());
        ASSERT_EQ(s.pane->SetFraction(1.0f, 1), kResultSuccess);
        EXPECT_EQ(s.pane->bar->GetWidth(), s.Find(CTZ2Progress::kTrackId)->GetWidth() - 6);
        // Keys stop at the pane.
        CWidget* handledBy = nullptr;
        // The root claims key presses itself while shown.
        EXPECT_EQ(s.pane->root->DispatchKeyDown(&handledBy, 'a'), kResultSuccess);
        EXPECT_EQ(handledBy, s.pane->root);
    }
    EXPECT_FALSE(s.pane->IsShown());
}

} // namespace
