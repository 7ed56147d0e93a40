/*
 * Turns pen events into packets and runs one tablet context with a bounded packet queue. Feed
 * finds the device by source id and decodes the event, which always updates that device's last
 * values and buttons. Only when a context is open and enabled does it queue the packet under a
 * fresh serial and post a message to the context's window. ReadPacket consumes a packet by that
 * serial. Open and Close bracket the context, and every context call is checked against the open
 * handle.
 */
#include "framework/platform/TabletSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "framework/platform/EventQueue.h"

namespace platform {

namespace {

// Outside values saturate; NaN gives 0.
int64_t Saturate(double v, double low, double high)
{
    // v == v is false only for NaN.
    if (!(v == v)) return 0;
    // The value is clamped first, then the cast truncates toward zero.
    return int64_t(std::clamp(v, low, high));
}

// A valuator's last value as a fraction of its range (0 when the range is empty).
double Fraction(const TabletDevice& d, const TabletValuator& v)
{
    // The index is checked before last is read. An unassigned valuator (index -1) or an empty,
    // inverted or NaN range yields 0.
    if (v.index < 0 || v.index >= kTabletMaxValuators || !(v.maximum > v.minimum)) return 0.0;
    return (d.last[size_t(v.index)] - v.minimum) / (v.maximum - v.minimum);
}

double TiltRadians(const TabletDevice& d, const TabletValuator& v)
{
    const double value = d.last[size_t(v.index)];
    // resolution is in units per radian. Without one, the value is taken as degrees: 30 becomes
    // about 0.524 rad. This is called only after HasTilt has confirmed that both indices are in
    // range.
    return v.resolution > 0.0 ? value / v.resolution : value * (std::numbers::pi / 180.0);
}

bool HasTilt(const TabletDevice& d)
{
    // Only the index is checked; a tilt axis with an empty range still counts as present.
    auto known = [](const TabletValuator& v) { return v.index >= 0 && v.index < kTabletMaxValuators; };
    return known(d.tiltX) && known(d.tiltY);
}

constexpr size_t kMaxQueue = 1000;

} // namespace

// Each tilt is clamped to ±1.5 rad so that tan stays finite. dx and dy are the horizontal offsets
// of the pen's top per unit of height.
void TabletTiltToOrientation(double tiltX, double tiltY, int32_t* azimuth, int32_t* altitude)
{
    // The pen's top seen from above, y growing toward the user.
    const double dx = std::tan(std::clamp(tiltX, -1.5, 1.5));
    const double dy = std::tan(std::clamp(tiltY, -1.5, 1.5));
    const double lean = std::hypot(dx, dy);
    const double turn = double(kTabletTurn);
    // An upright pen, or a NaN tilt (the comparison fails), reports altitude of a quarter turn
    // (900) and azimuth 0.
    if (!(lean > 0.0)) {
        *azimuth = 0;
        *altitude = int32_t(kTabletTurn / 4);
        return;
    }
    // Worked case: tiltX = pi/4, tiltY = 0 gives dx = 1 and lean = 1. up is then pi/4, so altitude
    // is 450, and atan2(1, -0) = pi/2 gives azimuth 900, pointing right.
    const double up = std::atan(1.0 / lean);          // 0 flat .. pi/2 upright
    double around = std::atan2(dx, -dy);               // clockwise from the top
    // The modulo on the next line folds an angle that rounds up to 3600 back to 0.
    if (around < 0.0) around += 2.0 * std::numbers::pi;
    *altitude = int32_t(std::nearbyint(up / (2.0 * std::numbers::pi) * turn));
    *azimuth = int32_t(std::nearbyint(around / (2.0 * std::numbers::pi) * turn)) % int32_t(kTabletTurn);
}

bool DecodeTabletEvent(const TabletEventRecord& event, uint32_t cursor, TabletDevice* device, TabletPacket* out)
{
    // A button event whose button lies outside 1..32 and which carries no valuators is rejected.
    // If it does carry valuators, they are still applied and the button bits are left unchanged.
    const bool isButton = event.kind != TabletEventRecord::kMotion;
    const bool buttonKnown = event.button >= 1 && event.button <= 32;
    if (isButton && !buttonKnown && event.valuatorMask == 0) return false;

    for (int32_t i = 0; i < kTabletMaxValuators; ++i) {
        if (event.valuatorMask & (1u << i)) device->last[size_t(i)] = event.values[size_t(i)];
    }
    if (isButton && buttonKnown) {
        // Button 1 maps to bit 0 (the tip). A press sets the bit; any other button kind clears it.
        const uint32_t bit = 1u << (event.button - 1);
        if (event.kind == TabletEventRecord::kButtonPress) device->buttons |= bit;
        else device->buttons &= ~bit;
    }

    TabletPacket p;
    p.status = device->eraser ? kTabletStatusInvert : 0;
    p.cursor = cursor;
    p.buttons = device->buttons;
    // The fraction is scaled to tablet units: a valuator range 0..1000 with last value 250 gives
    // 0.25 × 65536 = 16384.
    p.x = int32_t(Saturate(Fraction(*device, device->x) * kTabletAxisExtent, 0, kTabletAxisExtent));
    p.y = int32_t(Saturate(Fraction(*device, device->y) * kTabletAxisExtent, 0, kTabletAxisExtent));
    const double pressure = Fraction(*device, device->pressure) * kTabletPressureMax;
    // Pressure is scaled the same way to 0..65535, then clamped.
    p.normalPressure = uint32_t(Saturate(pressure, 0, kTabletPressureMax));
    if (HasTilt(*device)) {
        TabletTiltToOrientation(TiltRadians(*device, device->tiltX), TiltRadians(*device, device->tiltY), &p.azimuth,
                                &p.altitude);
    } else {
        // Without tilt axes the pen is reported upright with azimuth 0.
        p.altitude = int32_t(kTabletTurn / 4);
    }
    *out = p;
    return true;
}

bool QueuedTabletSource::GetDeviceAxes(TabletDeviceAxes* out)
{
    if (devices.empty()) return false;
    TabletDeviceAxes axes;
    axes.x = {0, kTabletAxisExtent};
    axes.y = {0, kTabletAxisExtent};
    axes.pressure = {0, int32_t(kTabletPressureMax)};
    // Orientation is reported when any device has both tilt axes.
    axes.hasOrientation = std::any_of(devices.begin(), devices.end(), HasTilt);
    if (axes.hasOrientation) axes.azimuthResolution = axes.altitudeResolution = kTabletTurn;
    *out = axes;
    return true;
}

bool QueuedTabletSource::GetCursorInfo(uint32_t cursor, TabletCursorInfo* out)
{
    if (cursor >= devices.size()) return false;
    // The tip is the pressure button on every pen; buttons map to themselves; pressure counts from 0.
    TabletCursorInfo info;
    info.pressureButton = 0;
    // Identity map over all 32 slots.
    for (size_t i = 0; i < info.buttonMap.size(); ++i) info.buttonMap[i] = uint8_t(i);
    info.buttonMapSize = int32_t(info.buttonMap.size());
    *out = info;
    return true;
}

uint64_t QueuedTabletSource::Open(uint32_t window)
{
    // Returns 0 both when no pen exists and when a context is already open, so only one context
    // exists at a time.
    if (devices.empty() || context_ != 0) return 0;
    // Context ids are never reused, so a handle left over from an earlier Open fails IsOpen.
    context_ = nextContext_++;
    window_ = window;
    enabled_ = true;
    // Clearing here and in Close keeps serials from a previous context from being read.
    packets_.clear();
    return context_;
}

void QueuedTabletSource::Close(uint64_t context)
{
    if (!IsOpen(context)) return;
    context_ = 0;
    window_ = 0;
    enabled_ = false;
    packets_.clear();
}

bool QueuedTabletSource::Enable(uint64_t context, bool enable)
{
    if (!IsOpen(context)) return false;
    enabled_ = enable;
    return true;
}

bool QueuedTabletSource::SetQueueSize(uint64_t context, int32_t packets)
{
    // The size must be 1..1000. Shrinking the queue drops its oldest packets first.
    if (!IsOpen(context) || packets < 1 || size_t(packets) > kMaxQueue) return false;
    queueSize_ = size_t(packets);
    while (packets_.size() > queueSize_) packets_.pop_front();
    return true;
}

bool QueuedTabletSource::ReadPacket(uint64_t context, uint64_t serial, TabletPacket* out)
{
    if (!IsOpen(context)) return false;
    auto it = std::find_if(packets_.begin(), packets_.end(), [serial](const Queued& q) { return q.serial == serial; });
    if (it == packets_.end()) return false;
    *out = it->packet;
    // The found packet and everything queued before it are removed. A serial that was already
    // read, flushed or pushed out by overflow returns false.
    packets_.erase(packets_.begin(), it + 1);
    return true;
}

int32_t QueuedTabletSource::FlushPackets(uint64_t context, int32_t max)
{
    if (!IsOpen(context) || max <= 0) return 0;
    const size_t n = std::min(packets_.size(), size_t(max));
    // The oldest packets go first.
    packets_.erase(packets_.begin(), packets_.begin() + std::ptrdiff_t(n));
    return int32_t(n);
}

void QueuedTabletSource::Feed(const TabletEventRecord& event)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        // Only the first device with the event's source id is used; events from unknown sources
        // are ignored.
        if (devices[i].id != event.sourceId) continue;
        TabletPacket packet;
        // Decoding happens even while no context is open or enabled, so the device's last values
        // and buttons stay current for later events.
        if (!DecodeTabletEvent(event, uint32_t(i), &devices[i], &packet)) return;
        if (context_ == 0 || !enabled_) return;
        // A full queue loses its oldest packet, as a pen keeps moving while nobody reads.
        if (packets_.size() >= queueSize_) packets_.pop_front();
        const uint64_t serial = nextSerial_++;
        packets_.push_back({serial, packet});
        // wParam carries the serial and lParam the context, matching what ReadPacket expects.
        EventQueue::Get().PostMessage(kMsgTabletPacket, serial, int64_t(context_), window_);
        return;
    }
}

void QueuedTabletSource::AnnounceInfoChange()
{
    // Nothing is posted while no context is open.
    if (context_ != 0) EventQueue::Get().PostMessage(kMsgTabletInfoChange, 0, int64_t(context_), window_);
}

} // namespace platform
