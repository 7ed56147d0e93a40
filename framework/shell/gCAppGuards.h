#pragma once
// Scoped guards around modal waits (message boxes, dialogs): no window heartbeat while they are up,
// and the system pointer visible.
#include <cstdint>

#include "framework/core/gCBaseObject.h"

// Pauses the heartbeat's window work; restores it only when it was enabled.
class gCHeartbeatPause : public gCBaseObject {
public:
    gCHeartbeatPause();
    ~gCHeartbeatPause();
    gCHeartbeatPause(const gCHeartbeatPause&) = delete;
    gCHeartbeatPause& operator=(const gCHeartbeatPause&) = delete;

private:
    int32_t saved_ = 0;
};

// Shows the system pointer; hides it again when it was hidden.
class gCSystemCursorGuard : public gCBaseObject {
public:
    gCSystemCursorGuard();
    ~gCSystemCursorGuard();
    gCSystemCursorGuard(const gCSystemCursorGuard&) = delete;
    gCSystemCursorGuard& operator=(const gCSystemCursorGuard&) = delete;

private:
    int32_t savedSystem_ = 1;
};

// Hides every cursor; shows again the system pointer when it was shown, else the widget cursor when
// that was shown.
class gCCursorGuard : public gCBaseObject {
public:
    gCCursorGuard();
    ~gCCursorGuard();
    gCCursorGuard(const gCCursorGuard&) = delete;
    gCCursorGuard& operator=(const gCCursorGuard&) = delete;

private:
    int32_t savedSystem_ = 1;
    int32_t savedWidget_ = 0;
};
