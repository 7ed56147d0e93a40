// The pump that keeps the windows alive behind a file dialog: painting and window changes are
// handled at once, input is dropped, and everything else waits, in order, for the dialog to close.
#include "framework/shell/CModalPump.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/EventQueue.h"

namespace {

using platform::Event;

Event Message(uint32_t message, uint64_t wParam = 0)
{
    Event e;
    e.message = message;
    e.wParam = wParam;
    return e;
}

TEST(CModalPump, PaintsDropsInputAndKeepsTheRestInOrder)
{
    platform::LocalEventQueue queue;
    platform::ScopedService<platform::EventQueue> scope{queue};
    {
        CModalPump pump;
        for (uint32_t m : {platform::kMsgTimer, platform::kMsgPaint, platform::kMsgLButtonDown, platform::kMsgMouseMove,
                           platform::kMsgClose, platform::kMsgKeyDown, platform::kMsgChar, platform::kMsgMouseWheel,
                           platform::kMsgSize, platform::kMsgEndSession, platform::kMsgDropFiles})
            queue.Post(Message(m, m));
        pump.Step();
        EXPECT_EQ(queue.Size(), 0u);
        queue.Post(Message(platform::kMsgLookupAnswer));
        pump.Step();
        // Posted after the last step: it follows what the pump kept.
        queue.Post(Message(platform::kMsgVScroll));
    }
    std::vector<uint32_t> left;
    Event e;
    while (queue.Peek({}, &e, true)) left.push_back(e.message);
    const std::vector<uint32_t> expected{platform::kMsgTimer, platform::kMsgClose, platform::kMsgEndSession,
                                         platform::kMsgLookupAnswer, platform::kMsgVScroll};
    EXPECT_EQ(left, expected);
}

TEST(CModalPump, QuitWaitsToo)
{
    platform::LocalEventQueue queue;
    platform::ScopedService<platform::EventQueue> scope{queue};
    {
        CModalPump pump;
        queue.PostQuit(4);
        pump.Step();
    }
    Event e;
    EXPECT_FALSE(queue.GetNext(&e));
    EXPECT_EQ(e.message, platform::kMsgQuit);
}

} // namespace
