#pragma once
// CMessageHub: the application's list of registered listeners on the application-wide road. A
// message goes to each in order of registration until one answers other than 0. The hub does not own
// its targets; each adds and removes itself.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"

class CMessageHub : public gCCmdTarget {
public:
    CMessageHub() { targets.SetGrowBy(-1); }
    ~CMessageHub() override = default;

    // Takes the count at the start: a target added during the walk is not called in it; one removed
    // during the walk is not called after its removal.
    [[nodiscard]] int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override;
    // 0, or 5 when the list cannot grow.
    [[nodiscard]] int32_t Add(gCCmdTarget* target) { return targets.Add(target); }
    // Removes the first entry equal to target, keeping the order of the others.
    void Remove(gCCmdTarget* target);

    gCArray<gCCmdTarget*> targets;
};
