#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    return CBackdrop::OnMessage(message, sender, value, isCommand);
}

void CEKXBackdrop::ForwardMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) {}
