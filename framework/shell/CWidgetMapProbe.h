#pragma once
// CWidgetMapProbe: what whole-program tests read to find widgets and to wait without guessing. Only
// when the environment names a map file (TINTORA_E2E_MAP=<file>) does the program make one; then
//  - <file> is rewritten (a temporary file renamed over it) whenever the widget tree changed:
//      map <serial>
//      widget <id> <shown 0|1> <x> <y> <w> <h>      (screen pixels, every widget with an id)
//  - "idle <n> <inputs>" is appended to <file>.idle each time the program goes quiet after work: no
//    message but the heartbeat waiting, nothing shown and no transition in any tree for a few ticks;
//    <inputs> counts the input messages (keys, pointer, wheel) handled so far;
//  - "frame <microseconds> <pointer x> <pointer y>" is appended to <file>.frames for every frame shown,
//    stamped with the monotonic clock, with the pointer position the program last read (what a
//    stroke drew up to), so that a measurement can tell which frame first shows a pointer move;
//  - "pointer <x> <y>" is appended to <file>.pointer whenever the program reads the pointer at another
//    screen point than it last read, so that a test driving a loop that follows the live pointer while
//    a button is held (and handles no messages meanwhile) knows when the loop has seen a move.
// The map is built only at those quiet points, never per frame. A quiet point is a run of ticks without
// work or the moment the program goes to sleep; the probe never asks for a tick of its own.
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/gCArray.h"
#include "framework/platform/EventQueue.h"

class CWindowBase;

class CWidgetMapProbe {
public:
    explicit CWidgetMapProbe(std::string mapPath);
    ~CWidgetMapProbe();
    CWidgetMapProbe(const CWidgetMapProbe&) = delete;
    CWidgetMapProbe& operator=(const CWidgetMapProbe&) = delete;

    // The process's probe: the one a test installed, else one made at the first call when the
    // environment names a map file, else null (and nothing is ever written).
    static CWidgetMapProbe* Active();
    // Tests put their own probe in place (null takes it away again).
    static void Install(CWidgetMapProbe* probe);

    // A message other than the heartbeat is about to be handled.
    void OnMessage(const platform::Event& message);
    // The program read the pointer's screen position.
    void OnPointerRead(int32_t x, int32_t y);
    // A frame went to the screen.
    void OnFrame();
    // A tick did work the program still owes (a render finished in pieces): not quiet yet.
    void OnBackgroundWork()
    {
        busy_ = true;
        ++activitySinceTick_;
    }
    // After each heartbeat tick: writes the map and the idle line once the program has gone quiet.
    void OnTick();
    // The program is about to sleep until input or a tick it wants: a quiet point at once, unless a
    // message waits or a transition shows.
    void OnRest();

    // The map's widget lines for the windows, and whether a transition shows in any of them.
    static std::string DescribeWindows(const gCArray<CWindowBase*>& windows, bool* transitionShown);

    const std::string& MapPath() const { return mapPath_; }
    // Work was seen since the last quiet point: the next quiet tick or rest writes an idle line.
    bool Busy() const { return busy_; }
    int64_t Inputs() const { return inputs_; }
    int64_t IdleCount() const { return idleCount_; }
    int64_t MapSerial() const { return mapSerial_; }

    // Ticks without any message, frame or pending message before the program counts as quiet: a
    // heartbeat animation shows a frame on nearly every tick, so a short run of still ticks is enough.
    static constexpr int32_t kQuietTicks = 3;

private:
    // Writes the map (when changed) and the idle line unless a transition shows; false then.
    bool TakeQuietPoint();
    // false when the file could not be written (the next quiet point tries again).
    [[nodiscard]] bool WriteMap(const std::string& widgetLines);
    void AppendIdle();

    std::string mapPath_;
    std::string lastWidgetLines_;
    std::FILE* frames_ = nullptr;
    std::FILE* pointer_ = nullptr;
    bool pointerLogged_ = false;
    bool busy_ = true; // the start is work: the first quiet point writes the map
    bool mapWritten_ = false;
    int32_t activitySinceTick_ = 0;
    int32_t quietTicks_ = 0;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    int64_t inputs_ = 0;
    int64_t idleCount_ = 0;
    int64_t mapSerial_ = 0;
};
