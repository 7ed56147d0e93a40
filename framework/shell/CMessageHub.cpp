#include "framework/shell/CMessageHub.h"

int32_t CMessageHub::OnCommand(uint32_t message, int64_t a, int64_t b)
{
    const int32_t count = targets.Count();
    int32_t index = 0;
    for (int32_t called = 0; called < count && index < targets.Count(); ++called) {
        gCCmdTarget* target = targets[index];
        const int32_t r = target->OnCommand(message, a, b);
        if (r != 0) return r;
        // A target that removed itself (or an earlier one) shifted the rest down by one.
        if (index < targets.Count() && targets[index] == target) ++index;
    }
    return 0;
}

void CMessageHub::Remove(gCCmdTarget* target)
{
    for (int32_t i = 0; i < targets.Count(); ++i) {
        if (targets[i] == target) {
            targets.RemoveAt(i);
            return;
        }
    }
}
