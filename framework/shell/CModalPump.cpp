#include "framework/shell/CModalPump.h"

#include <utility>

#include "framework/platform/TabletSource.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWinWindow.h"

void gRequeueFirst(std::vector<platform::Event> kept)
{
    platform::EventQueue& queue = platform::EventQueue::Get();
    std::vector<platform::Event> later;
    platform::Event m;
    while (queue.Peek({}, &m, true)) later.push_back(std::move(m));
    for (platform::Event& e : kept) queue.Post(std::move(e));
    for (platform::Event& e : later) queue.Post(std::move(e));
}

// What waited goes before anything that came after the pump ended. The pointer may have moved while
// its moves were dropped: the interface gets its ticks after the dialog as after input, so that what
// follows the pointer (rollover, a button that rose under it) finds it where it now is.
CModalPump::~CModalPump()
{
    gRequeueFirst(std::move(kept_));
    if (CAppBase* app = CAppBase::Get()) app->NoteActivity();
}

bool CModalPump::IsInput(uint32_t message)
{
    using namespace platform;
    if (message >= kMsgKeyDown && message <= kMsgSysKeyUp) return true;
    if (message >= kMsgMouseMove && message <= kMsgMouseWheel) return true;
    return message == kMsgHScroll || message == kMsgVScroll || message == kMsgDropFiles ||
           message == kMsgPenButton || message == kMsgTabletPacket;
}

void CModalPump::Step()
{
    platform::EventQueue& queue = platform::EventQueue::Get();
    queue.Pump();
    platform::Event m;
    while (queue.Peek({}, &m, true)) {
        switch (m.message) {
        case platform::kMsgPaint:
        case platform::kMsgSize:
        case platform::kMsgNcActivate:
        case platform::kMsgDisplayChange:
            (void)gClassWindowProc(m);
            break;
        default:
            if (!IsInput(m.message)) kept_.push_back(std::move(m));
            break;
        }
    }
}
