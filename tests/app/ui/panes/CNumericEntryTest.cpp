/*
 * Tests a numeric entry pane that shows a radial dial seeded from a start value given in
 * hundredths and reports values to an asker as kMsgNumericEntryValue commands. The fixture creates
 * the entry once, then each test shows it with a CNumericEntrySetup and the Asker as target. Tests
 * drive the entry through the dial's own messages (a value query, typed text) or through keys sent
 * to the entry's root. They then check what the Asker recorded, whether the entry is shown, its
 * width, and where it was placed in the window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/panes/CNumericEntry.h"
#include "app/ui/panes/CTZ2PieWidget.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace {

using TestEntry = tztest::StagedPane<CNumericEntry>;

// The asker: records the values the entry reports.
class Asker : public gCCmdTarget {
public:
    // Only commands carrying the entry's value are recorded; the float arrives as a pointer packed
    // into the int64. Queries and other messages are ignored, and 0 is returned either way.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgNumericEntryValue && isCommand == kMessageCommand)
            values.push_back(*gMessagePointer<const float>(value));
        return 0;
    }
    std::vector<float> values;
};

struct NumericEntryTest : ::testing::Test {
    NumericEntryTest() { EXPECT_EQ(entry.Create(nullptr, nullptr), kResultSuccess); }

    // The start value is in hundredths, so 1250 seeds the dial with 12.5. The point {-1, -1} and
    // the live flag go into the setup record unchanged, and the asker becomes the target of the
    // reports.
    int32_t Show(int32_t hundredths, int32_t live, int32_t textId = -1)
    {
        const CNumericEntrySetup setup(textId, gCPoint{-1, -1}, hundredths, live);
        return entry.Show(0, 0, gMessageValue(&setup), &asker);
    }
    float DialValue()
    {
        // Starts at -1 so that a query that leaves the value untouched reads as -1, not as a stale
        // number.
        float value = -1.0f;
        EXPECT_EQ(entry.dial->OnMessage(kMsgControlValue, nullptr, gMessageValue(&value), kMessageQuery), 0);
        return value;
    }
    // The user types a value into the dial's read-out, which reports it as a change.
    void Turn(const char16_t* percent)
    {
        const gCString text(percent);
        EXPECT_EQ(entry.dial->OnMessage(kMsgPromptTextEntered, nullptr, gMessageValue(&text), kMessageCommand), 0);
    }
    int32_t Key(int32_t key)
    {
        CWidget* handledBy = nullptr;
        // The test requires the entry's root to take each key itself rather than pass it on.
        const int32_t rc = entry.root->DispatchKeyDown(&handledBy, key);
        EXPECT_EQ(handledBy, entry.root);
        return rc;
    }

    // Declared before entry, so the prompt resources exist when the constructor creates the entry
    // and, since members are destroyed in reverse order, are still there when the entry goes.
    tztest::PromptStage prompts{tztest::ShippedPromptResources(), {tztest::kShippedPromptTexts}};
    Asker asker;
    TestEntry entry;
};

TEST_F(NumericEntryTest, TheDialStartsAtTheRecordsValueAndOkReportsIt)
{
    // Widens the dial's range so 12.5 lies inside it; with the default range the same start reads
    // 1.0, as the test at the outside-range case shows.
    ASSERT_EQ(entry.dial->pie->SetRange(0.0f, 100.0f, 0), 0);
    ASSERT_EQ(Show(1250, 0), kResultSuccess);
    EXPECT_TRUE(entry.IsShown());
    EXPECT_FLOAT_EQ(DialValue(), 12.5f);
    EXPECT_EQ(entry.Hide(0, 0, CNumericEntry::kOkId), kResultSuccess);
    EXPECT_EQ(asker.values, (std::vector<float>{12.5f}));
}

TEST_F(NumericEntryTest, LiveEntriesReportEveryChangeAndCancelGoesBackToTheStart)
{
    struct Case {
        int32_t live;
        bool turned;
        int32_t closeKey; // Enter, Escape, or 0 for the Cancel button's parameter
        std::vector<float> reported;
    };
    // The start is 50 hundredths (0.5), and Turn("30") reports 0.3. A live entry reports each
    // change at once; cancelling it re-reports 0.5 to undo the change, and Enter re-reports 0.3 to
    // confirm. An entry that is not live reports only on confirmation.
    const Case cases[] = {
        {1, true, 0, {0.3f, 0.5f}},   // the live change, then the start value to undo it
        {1, true, 27, {0.3f, 0.5f}},  // Escape cancels the same way
        {1, false, 0, {}},            // nothing moved, nothing to undo
        {1, true, 13, {0.3f, 0.3f}},  // Enter confirms the value
        {0, true, 13, {0.3f}},        // not live: only the confirmation
        {0, false, 27, {}},
    };
    for (const Case& c : cases) {
        asker.values.clear();
        ASSERT_EQ(Show(50, c.live), kResultSuccess);
        EXPECT_EQ(entry.dial->liveUpdates, c.live);
        if (c.turned) Turn(u"30");
        if (c.closeKey)
            EXPECT_EQ(Key(c.closeKey), kResultSuccess);
        else
            EXPECT_EQ(entry.Hide(0, 0, CNumericEntry::kCancelId), kResultSuccess);
        EXPECT_EQ(asker.values, c.reported) << c.live << c.turned << c.closeKey;
        // Lets the hide's timed work finish, so the entry is fully hidden before the next case
        // shows it again.
        prompts.stage.Run(400);
        EXPECT_FALSE(entry.IsShown());
    }
}

TEST_F(NumericEntryTest, AStartOutsideTheDialsRangeIsNoChangeOnCancel)
{
    // With the default range the dial clamps 12.5 to 1.0; cancel then reports nothing, so the
    // cancel's report is not the clamped value.
    ASSERT_EQ(Show(1250, 1), kResultSuccess);
    EXPECT_FLOAT_EQ(DialValue(), 1.0f);
    EXPECT_EQ(entry.Hide(0, 0, CNumericEntry::kCancelId), kResultSuccess);
    EXPECT_TRUE(asker.values.empty());
}

TEST_F(NumericEntryTest, WithoutASetUpRecordTheEntryStaysHidden)
{
    // A setup value of 0 is rejected, and the entry must not be left half shown.
    EXPECT_EQ(entry.Show(0, 0, 0, &asker), kResultBadParameter);
    EXPECT_FALSE(entry.IsShown());
}

TEST_F(NumericEntryTest, ThePromptIsAsWideAsItsDialAndNeverNarrowerThan70)
{
    ASSERT_EQ(Show(0, 0), kResultSuccess);
    EXPECT_EQ(entry.dial->GetWidget()->GetWidth(), CTZ2RadialControl::kMinimumWidth);
    EXPECT_EQ(entry.root->GetWidth(), 70);
    ASSERT_EQ(entry.Hide(0, 0, 0), kResultSuccess);

    // A long caption widens the dial and the prompt with it.
    ASSERT_EQ(Show(0, 0, 61005), kResultSuccess);
    EXPECT_GT(entry.dial->GetWidget()->GetWidth(), 70);
    EXPECT_EQ(entry.root->GetWidth(), entry.dial->GetWidget()->GetWidth());
}

// Asked for at the pointer near an edge of the 800 x 600 window, the entry (70 pixels wide) moves in
// just far enough to stay whole inside it; elsewhere it stays where it was asked for.
TEST_F(NumericEntryTest, AnEntryAskedForNearAnEdgeStaysWholeInsideTheWindow)
{
    ASSERT_EQ(Show(0, 0), kResultSuccess);
    // The height comes from a first showing so the cases can name bottom positions; it must be
    // under 600 for the clamped points to lie in the window.
    const int32_t height = entry.root->GetHeight();
    ASSERT_EQ(entry.Hide(0, 0, 0), kResultSuccess);
    ASSERT_GT(height, 0);
    ASSERT_LT(height, 600);
    struct Case {
        const char* where;
        gCPoint at;
        gCPoint placed;
    };
    // At x 790 the 70-wide entry would end at 860, so it moves to 800 - 70 = 730. At (799, 599)
    // both axes clamp, to 730 and 600 - height. A negative point clamps to 0 on each axis.
    const Case cases[] = {
        {"inside", {400, 300}, {400, 300}},
        {"at the right edge", {790, 300}, {730, 300}},
        {"just fits", {730, 600 - height}, {730, 600 - height}},
        {"bottom right", {799, 599}, {730, 600 - height}},
        {"left of and above the window", {-30, -12}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const CNumericEntrySetup setup(-1, c.at, 50, 0);
        ASSERT_EQ(entry.Show(0, 0, gMessageValue(&setup), &asker), kResultSuccess);
        EXPECT_EQ(entry.root->GetWidth(), 70);
        EXPECT_EQ((gCPoint{entry.root->frameRect.left, entry.root->frameRect.top}), c.placed);
        ASSERT_EQ(entry.Hide(0, 0, 0), kResultSuccess);
    }
}

TEST_F(NumericEntryTest, AClickOnOkClosesThePromptWithTheValue)
{
    ASSERT_EQ(Show(40, 0), kResultSuccess);
    CWidget* ok = entry.buttons.Button(CNumericEntry::kOkId);
    ASSERT_NE(ok, nullptr);
    // The glow starts at rest.
    ASSERT_NE(entry.buttons.GlowOf(CNumericEntry::kOkId), nullptr);
    EXPECT_EQ(entry.buttons.GlowOf(CNumericEntry::kOkId)->GetOpacity(), 0);

    // The press aims at the middle of OK in root coordinates. Both steps hold the button down at
    // that point, and the rollover is set by hand so the dispatch reaches the button; 40
    // hundredths arrive as 0.4.
    gCPoint at{ok->GetWidth() / 2, ok->GetHeight() / 2};
    ok->LocalToRootPoint(at);
    prompts.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
    prompts.stage.backdrop->rolloverWidget = ok;
    CWidget* handledBy = nullptr;
    EXPECT_EQ(prompts.stage.backdrop->DispatchLButtonDown(&handledBy, &at), kResultSuccess);
    EXPECT_EQ(asker.values, (std::vector<float>{0.4f}));
    prompts.stage.backdrop->rolloverWidget = nullptr;
}

} // namespace
