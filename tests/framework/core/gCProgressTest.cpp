/*
 * Tests gCProgress, which sends begin and end notices to the command road. It shows itself only
 * after 200 ms and then sends updates at most once per 50 ms, with the fraction scaled to
 * 0..0xFFFFFF. Listener stands in as the road, recording each notice and answering per message.
 * The fixture installs it with a fake clock starting at 1000, so time moves only when a test
 * advances it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/platform/Clock.h"

namespace {

struct Notice {
    uint32_t message;
    int64_t b;
    // Defaulted equality lets whole vectors of notices be compared with EXPECT_EQ.
    bool operator==(const Notice&) const = default;
};

// Stands in for the application-wide road: records what arrives and answers per message.
class Listener : public gCCmdTarget {
public:
    int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override
    {
        // The a argument carries the sending progress object.
        const gCProgress* progress = gMessagePointer<const gCProgress>(a);
        sender = progress;
        // Title and mode are captured at begin, while the progress is still being constructed.
        if (message == kMsgProgressBegin) {
            title = progress->GetTitle().ToUtf8();
            mode = progress->GetMode();
        }
        notices.push_back({message, b});
        auto answer = answers.find(message);
        // Messages without an entry in answers get 0.
        return answer == answers.end() ? 0 : answer->second;
    }

    std::vector<Notice> notices;
    std::map<uint32_t, int32_t> answers;
    const gCProgress* sender = nullptr;
    std::string title;
    // Stays -1 until a begin notice arrives.
    int32_t mode = -1;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { gSetCommandRoad(&listener); }
    // Cleared so that no later test sends to a destroyed listener.
    void TearDown() override { gSetCommandRoad(nullptr); }

    std::vector<Notice> Take()
    {
        std::vector<Notice> taken;
        // Swapping returns the notices and empties the record in one step.
        taken.swap(listener.notices);
        return taken;
    }

    platform::FakeClock clock{1000};
    // Declared after clock so that it is destroyed before the clock.
    platform::ScopedService<platform::Clock> use{clock};
    Listener listener;
};

using Notices = std::vector<Notice>;

TEST_F(ProgressTest, QuickOperationOnlyAnnouncesBeginAndEnd)
{
    {
        gCProgress progress(10, u"Saving", 3);
        EXPECT_EQ(listener.sender, &progress);
        EXPECT_EQ(listener.title, "Saving");
        EXPECT_EQ(listener.mode, 3);
        for (int32_t i = 0; i < 10; ++i) {
            // Ten steps of 19 ms make 190 ms, short of the 200 ms delay, so nothing is shown.
            clock.Advance(19);
            EXPECT_EQ(progress.Advance(1), 0);
        }
        EXPECT_EQ(progress.GetFraction(), 1.0f);
    }
    // The end notice comes from the destructor.
    EXPECT_EQ(Take(), (Notices{{kMsgProgressBegin, 0}, {kMsgProgressEnd, 0}}));
}

TEST_F(ProgressTest, ShowsAfter200msThenUpdatesAtMostEvery50ms)
{
    gCProgress progress(0, gCString(), 0);
    (void)Take();
    clock.Advance(199);
    EXPECT_EQ(progress.SetFraction(0.25f), 0);
    EXPECT_TRUE(Take().empty());

    clock.Advance(1); // 200 ms: the show and the first update in the same call
    EXPECT_EQ(progress.SetFraction(0.5f), 0);
    // 0.5 * 16777215 = 8388607.5, which lrintf rounds to even, giving 8388608.
    EXPECT_EQ(Take(), (Notices{{kMsgProgressShow, 0}, {kMsgProgressUpdate, 8388608}}));

    clock.Advance(50); // exactly the interval: not yet, but the fraction is kept
    EXPECT_EQ(progress.SetFraction(0.75f), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(progress.GetFraction(), 0.75f);

    // 51 ms after the last update passes the interval.
    clock.Advance(1);
    EXPECT_EQ(progress.SetFraction(0.8f), 0);
    EXPECT_EQ(Take(), (Notices{{kMsgProgressUpdate, std::lrintf(0.8f * 16777215.0f)}}));
}

TEST_F(ProgressTest, FractionAboveOneIsPinnedAtOne)
{
    gCProgress progress(0, u"", 0);
    clock.Advance(300);
    // At 300 ms the first call shows the progress and sends 1.5 pinned to 0xFFFFFF.
    EXPECT_EQ(progress.SetFraction(1.5f), 0);
    EXPECT_EQ(progress.GetFraction(), 1.5f); // stored once
    clock.Advance(100);
    EXPECT_EQ(progress.SetFraction(0.2f), 0);
    EXPECT_EQ(progress.GetFraction(), 1.0f);
    EXPECT_EQ(Take(), (Notices{{kMsgProgressBegin, 0}, {kMsgProgressShow, 0}, {kMsgProgressUpdate, 0xFFFFFF}}));
}

TEST_F(ProgressTest, NothingToDoIsPinnedWithoutNaN)
{
    gCProgress progress(0, u"", 0);
    clock.Advance(300);
    // 0 / 0 is reported as 0, not NaN.
    EXPECT_EQ(progress.Advance(0), 0); // 0 / 0
    EXPECT_EQ(progress.GetFraction(), 0.0f);
    clock.Advance(100);
    EXPECT_EQ(progress.Advance(1), 0); // 1 / 0: infinite
    EXPECT_TRUE(std::isinf(progress.GetFraction()));
    EXPECT_EQ(progress.Advance(1), 0);
    EXPECT_EQ(progress.GetFraction(), 1.0f);
    const Notices notices = Take();
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[2], (Notice{kMsgProgressUpdate, 0}));
    EXPECT_EQ(notices[3], (Notice{kMsgProgressUpdate, 0xFFFFFF})); // never an infinite number
}

TEST_F(ProgressTest, RefusalAtBeginOrShowAbortsButEndIsStillSent)
{
    for (uint32_t refused : {kMsgProgressBegin, kMsgProgressShow}) {
        SCOPED_TRACE(refused);
        listener.answers = {{refused, 7}};
        {
            gCProgress progress(4, u"Filter", 0);
            clock.Advance(250);
            // A refused show returns the listener's answer, 7; a refused begin makes the call
            // return 4 at once.
            EXPECT_EQ(progress.Advance(1), refused == kMsgProgressShow ? 7 : 4);
            EXPECT_EQ(progress.GetFraction(), gCProgress::kAborted);
            clock.Advance(250);
            // Once aborted, every Advance returns 4.
            EXPECT_EQ(progress.Advance(1), 4);
        }
        const Notices notices = Take();
        const Notices expected = refused == kMsgProgressShow
            ? Notices{{kMsgProgressBegin, 0}, {kMsgProgressShow, 0}, {kMsgProgressEnd, 0}}
            : Notices{{kMsgProgressBegin, 0}, {kMsgProgressEnd, 0}};
        EXPECT_EQ(notices, expected);
    }
}

TEST_F(ProgressTest, AnswerToAnUpdateIsHandedBackWithoutAborting)
{
    gCProgress progress(4, u"", 0);
    listener.answers = {{kMsgProgressUpdate, 3}};
    clock.Advance(200);
    // The update's answer is returned, but the fraction is not marked aborted.
    EXPECT_EQ(progress.Advance(1), 3);
    listener.answers.clear();
    // The timer was not restamped, so the next call updates at once.
    EXPECT_EQ(progress.Advance(1), 0);
    EXPECT_EQ(progress.GetFraction(), 0.5f);
    EXPECT_EQ(Take(), (Notices{{kMsgProgressBegin, 0},
                               {kMsgProgressShow, 0},
                               {kMsgProgressUpdate, std::lrintf(0.25f * 16777215.0f)},
                               {kMsgProgressUpdate, 8388608}}));
}

TEST_F(ProgressTest, DelaysSurviveTheWrapOfTheTick)
{
    // This nested service replaces the fixture's clock for this test.
    platform::FakeClock nearWrap(0xFFFFFF38u); // 200 ms before the wrap
    platform::ScopedService<platform::Clock> useNearWrap(nearWrap);
    gCProgress progress(2, u"", 0);
    (void)Take();
    nearWrap.Advance(150);
    EXPECT_EQ(progress.Advance(1), 0);
    EXPECT_TRUE(Take().empty());
    // The tick wraps to 0 here, yet the elapsed time still counts as 200 ms.
    nearWrap.Advance(50); // exactly at the wrap
    EXPECT_EQ(progress.Advance(1), 0);
    EXPECT_EQ(Take(), (Notices{{kMsgProgressShow, 0}, {kMsgProgressUpdate, 0xFFFFFF}}));
}

TEST(ProgressWithoutListener, RunsSilently)
{
    // With no road, notices have nowhere to go, yet the fraction is still kept.
    gSetCommandRoad(nullptr);
    platform::FakeClock clock;
    platform::ScopedService<platform::Clock> use(clock);
    gCProgress progress(2, u"", 0);
    clock.Advance(500);
    EXPECT_EQ(progress.Advance(1), 0);
    EXPECT_EQ(progress.GetFraction(), 0.5f);
}

} // namespace
