// The desktop's end of the session: SIGTERM and SIGHUP caught in-process become one end-of-session
// notice in the real event queue, also for a UI thread that is waiting for events.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "framework/platform/EventQueue.h"
#include "framework/platform/SessionEnd.h"

using platform::Event;
using platform::EventFilter;
using platform::EventQueue;

namespace {

struct SessionEndFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(platform::InstallSessionEnd());
        (void)platform::TakeSessionEnd();
        EventQueue::Real().Clear();
    }
    void TearDown() override { EventQueue::Real().Clear(); }

    static int Notices()
    {
        int count = 0;
        Event e;
        while (EventQueue::Real().Peek(EventFilter::Message(platform::kMsgEndSession), &e, true)) {
            EXPECT_EQ(e.wParam, 1u);
            EXPECT_EQ(e.lParam, 1);
            EXPECT_EQ(e.window, 0u);
            ++count;
        }
        return count;
    }
};

} // namespace

TEST_F(SessionEndFixture, EachSignalBecomesOneNoticeAtTheNextPump)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        ASSERT_EQ(raise(sig), 0); // the process lives on: the handler only notes it
        EXPECT_EQ(Notices(), 0) << "nothing is posted from the handler itself";
        EventQueue::Real().Pump();
        EXPECT_EQ(Notices(), 1) << sig;
        EventQueue::Real().Pump();
        EXPECT_EQ(Notices(), 0) << "the pipe was emptied";
    }
    // Signals that come before the pump reads the pipe make one notice; installing twice keeps one pipe.
    ASSERT_TRUE(platform::InstallSessionEnd());
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGHUP), 0);
    EventQueue::Real().Pump();
    EXPECT_EQ(Notices(), 1);
}

TEST_F(SessionEndFixture, AWaitingQueueWakesForIt)
{
    std::thread desktop([] { (void)raise(SIGTERM); });
    Event e;
    ASSERT_TRUE(EventQueue::Real().GetNext(&e)); // would block for good if the wait never looked again
    desktop.join();
    EXPECT_EQ(e.message, platform::kMsgEndSession);
    EXPECT_EQ(e.lParam, 1);
}
