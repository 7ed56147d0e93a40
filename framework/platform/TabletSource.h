#pragma once
// Pen tablets. The source turns the window system's pen events into packets of the one form the
// framework's tablet object reads: tablet units for the position, raw pressure, orientation in tenths of
// a degree, button bits and an eraser status bit. Every packet is kept in a bounded queue under a serial
// number and announced by a message (kMsgTabletPacket) to the window that opened the context; the tablet
// object reads the packet by that serial. The real source listens to XInput2 on a display connection of
// its own; without a display or a pen device it reports no tablet, and the framework uses the mouse.
//
// Decoding is a pure function over a small event record (DecodeTabletEvent), so tests feed recorded
// events through FakeTabletSource without a device.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "framework/platform/NativeWindow.h"
#include "framework/platform/ServiceSlot.h"

namespace platform {

// Messages of the tablet context: a packet is ready (wParam: serial, lParam: context), and the devices
// or their cursors changed.
constexpr uint32_t kMsgTabletPacket = 0x7FF0;
constexpr uint32_t kMsgTabletInfoChange = 0x7FF6;

// Packet status bit: the pen's eraser end made the packet.
constexpr uint32_t kTabletStatusInvert = 0x10;
// The position axes run 0..kTabletAxisExtent and pressure 0..kTabletPressureMax for every device, so
// that the pen and its eraser (separate devices for the window system) share one set of axes.
constexpr int32_t kTabletAxisExtent = 0x10000;
constexpr uint32_t kTabletPressureMax = 0xFFFF;
// Orientation units per full turn.
constexpr uint32_t kTabletTurn = 3600;

struct TabletPacket {
    uint32_t status = 0;
    uint32_t cursor = 0;
    uint32_t buttons = 0; // bit n: button n + 1 (bit 0: the tip touches)
    int32_t x = 0;
    int32_t y = 0;
    uint32_t normalPressure = 0;
    int32_t azimuth = 0;  // clockwise from the top of the tablet
    int32_t altitude = 0; // kTabletTurn / 4 = upright
    int32_t twist = 0;
};

struct TabletAxis {
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// The axes of the tablet as a whole.
struct TabletDeviceAxes {
    TabletAxis x;
    TabletAxis y;
    TabletAxis pressure;
    bool hasOrientation = false;
    uint32_t azimuthResolution = 0;  // units per full turn; 0: the axis is missing
    uint32_t altitudeResolution = 0;
};

// One cursor (pen tip end or eraser end): which logical button goes with pressure, the map of physical
// to logical buttons, and the pressure marks of that button.
struct TabletCursorInfo {
    uint8_t pressureButton = 0xFF;
    std::array<uint8_t, 32> buttonMap{};
    int32_t buttonMapSize = 0;
    uint32_t releaseMark = 0;
    uint32_t pressMark = 0;
};

// Valuators a pen event carries at the most (x, y, pressure, the tilts and a wheel fit).
constexpr int32_t kTabletMaxValuators = 8;

// One valuator of a pen device: its index in the event's valuators, its range and its resolution
// (units per radian for the tilt axes; 0 unknown, then the values are degrees).
struct TabletValuator {
    int32_t index = -1;
    double minimum = 0.0;
    double maximum = 0.0;
    double resolution = 0.0;
};

// A pen device of the window system and what its events left: raw events carry only the valuators
// that changed.
struct TabletDevice {
    int32_t id = 0;
    std::string name;
    bool eraser = false;
    TabletValuator x, y, pressure, tiltX, tiltY;
    // Last values (indexed like the valuators) and buttons.
    std::array<double, kTabletMaxValuators> last{};
    uint32_t buttons = 0;
};

// One pen event as the window system reported it.
struct TabletEventRecord {
    enum eKind : int32_t { kMotion = 0, kButtonPress = 1, kButtonRelease = 2 };
    eKind kind = kMotion;
    int32_t sourceId = 0;
    int32_t button = 0; // 1-based, for presses and releases
    uint32_t valuatorMask = 0; // bit i: values[i] is present
    std::array<double, kTabletMaxValuators> values{};
};

// Decodes one event of a known device into a packet; updates the device's last values and buttons.
// cursor: the device's cursor number. False when the event carries nothing usable.
bool DecodeTabletEvent(const TabletEventRecord& event, uint32_t cursor, TabletDevice* device, TabletPacket* out);

// The orientation of a pen tilted by tiltX, tiltY (radians, positive: the top leans right / toward the
// user) as azimuth and altitude in kTabletTurn units.
void TabletTiltToOrientation(double tiltX, double tiltY, int32_t* azimuth, int32_t* altitude);

class TabletSource : public ServiceSlot<TabletSource> {
public:
    virtual ~TabletSource() = default;

    // A pen device exists.
    virtual bool IsPresent() = 0;
    virtual bool GetDeviceAxes(TabletDeviceAxes* out) = 0;
    virtual bool GetCursorInfo(uint32_t cursor, TabletCursorInfo* out) = 0;
    // The screen area the position axes span.
    virtual ScreenRect ScreenArea() = 0;

    // Opens the context whose packets are announced to window; 0 when it cannot be opened.
    virtual uint64_t Open(uint32_t window) = 0;
    virtual void Close(uint64_t context) = 0;
    // A disabled context drops its pen's events.
    virtual bool Enable(uint64_t context, bool enable) = 0;
    virtual bool SetQueueSize(uint64_t context, int32_t packets) = 0;
    // Reads the packet of that serial and drops it and every older one; false when it is gone.
    virtual bool ReadPacket(uint64_t context, uint64_t serial, TabletPacket* out) = 0;
    // Drops up to max queued packets; returns how many.
    virtual int32_t FlushPackets(uint64_t context, int32_t max) = 0;
    // Brings the window system's waiting pen events in (UI thread).
    virtual void Pump() {}

    static TabletSource& Real();
};

// The context, the packet queue and the messages, for any list of devices. The real source adds the
// window system; tests feed events by hand.
class QueuedTabletSource : public TabletSource {
public:
    bool IsPresent() override { return !devices.empty(); }
    bool GetDeviceAxes(TabletDeviceAxes* out) override;
    bool GetCursorInfo(uint32_t cursor, TabletCursorInfo* out) override;
    ScreenRect ScreenArea() override { return screen; }
    uint64_t Open(uint32_t window) override;
    void Close(uint64_t context) override;
    bool Enable(uint64_t context, bool enable) override;
    bool SetQueueSize(uint64_t context, int32_t packets) override;
    bool ReadPacket(uint64_t context, uint64_t serial, TabletPacket* out) override;
    int32_t FlushPackets(uint64_t context, int32_t max) override;

    // Decodes an event of one of the devices, queues its packet and posts the packet message.
    void Feed(const TabletEventRecord& event);
    // A device appeared or went: the context's window hears of it.
    void AnnounceInfoChange();
    size_t QueuedPackets() const { return packets_.size(); }

    std::vector<TabletDevice> devices;
    ScreenRect screen{0, 0, 1920, 1080};

private:
    struct Queued {
        uint64_t serial = 0;
        TabletPacket packet;
    };
    bool IsOpen(uint64_t context) const { return context != 0 && context == context_; }

    std::deque<Queued> packets_;
    size_t queueSize_ = 8;
    uint64_t context_ = 0;
    uint64_t nextContext_ = 1;
    uint64_t nextSerial_ = 1;
    uint32_t window_ = 0;
    bool enabled_ = false;
};

// Test double: the devices are set by hand.
class FakeTabletSource : public QueuedTabletSource {};

} // namespace platform
