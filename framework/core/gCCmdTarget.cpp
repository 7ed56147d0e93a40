/*
 * Forwards messages to the two global targets of the target road and to the receiver of the
 * application-wide road, held as file-level pointers. The four send and query forwarders differ
 * only in which target they pick and which command-or-query flag they pass; none of them uses the
 * object it is called on. Until a target or the road is set, every message addressed to it is
 * answered 0.
 */
#include "framework/core/gCCmdTarget.h"

namespace {

gCCmdTarget* gBackdropTarget = nullptr; // the user-interface target
gCCmdTarget* gBackboneTarget = nullptr; // the document target
gCCmdTarget* gCommandRoad = nullptr;    // the receiver of the application-wide road

// A null target answers 0, the same value as kMessageHandled.
int32_t Deliver(gCCmdTarget* target, uint32_t message, gCCmdTarget* sender, int64_t value, int32_t kind)
{
    return target ? target->OnMessage(message, sender, value, kind) : 0;
}

} // namespace

int32_t gCCmdTarget::OnCommand(uint32_t, int64_t, int64_t)
{
    return 0;
}

int32_t gCCmdTarget::SendToBackdrop(uint32_t message, gCCmdTarget* sender, int64_t value)
{
    return Deliver(gBackdropTarget, message, sender, value, kMessageCommand);
}

int32_t gCCmdTarget::SendToBackbone(uint32_t message, gCCmdTarget* sender, int64_t value)
{
    return Deliver(gBackboneTarget, message, sender, value, kMessageCommand);
}

int32_t gCCmdTarget::QueryBackdrop(uint32_t message, gCCmdTarget* sender, int64_t value)
{
    return Deliver(gBackdropTarget, message, sender, value, kMessageQuery);
}

int32_t gCCmdTarget::QueryBackbone(uint32_t message, gCCmdTarget* sender, int64_t value)
{
    return Deliver(gBackboneTarget, message, sender, value, kMessageQuery);
}

int32_t gCCmdTarget::OnMessage(uint32_t, gCCmdTarget*, int64_t, int32_t)
{
    return 0;
}

void gSetBackdropTarget(gCCmdTarget* target)
{
    gBackdropTarget = target;
}

void gSetBackboneTarget(gCCmdTarget* target)
{
    gBackboneTarget = target;
}

gCCmdTarget* gGetBackdropTarget()
{
    return gBackdropTarget;
}

gCCmdTarget* gGetBackboneTarget()
{
    return gBackboneTarget;
}

void gSetCommandRoad(gCCmdTarget* road)
{
    gCommandRoad = road;
}

// The road's answer passes back unchanged; with no road installed, the answer is 0.
int32_t gSendCommand(uint32_t message, int64_t a, int64_t b)
{
    return gCommandRoad ? gCommandRoad->OnCommand(message, a, b) : 0;
}
