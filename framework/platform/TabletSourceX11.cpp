// The real tablet source: XInput2 on a display connection of its own, so that SDL's connection and
// its event handling stay untouched. Raw events are taken from the root window because they arrive
// whichever client holds the pointer grab that a pressed pen tip starts.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/platform/TabletSource.h"

namespace platform {

namespace {

// Case-insensitive substring test: a device named "Pen Eraser" gets the eraser flag and so the
// invert status bit on its packets.
bool ContainsEraser(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("eraser") != std::string::npos;
}

// Adds the X display to QueuedTabletSource. The connection is made lazily on the first IsPresent
// or Open, and Pump drains its events into Feed or into a device rescan.
class XTabletSource : public QueuedTabletSource {
public:
    ~XTabletSource() override
    {
        // display_ is non-null only when the connection succeeded and found at least one pen.
        if (display_) XCloseDisplay(display_);
    }

    bool IsPresent() override
    {
        // Connect attempts only once per process, so a display or pen missing at the first query
        // stays missing.
        Connect();
        return QueuedTabletSource::IsPresent();
    }

    uint64_t Open(uint32_t window) override
    {
        Connect();
        return QueuedTabletSource::Open(window);
    }

    void Pump() override
    {
        if (!display_) return;
        // XPending does not block, so the loop drains only the events already waiting.
        while (XPending(display_) > 0) {
            XEvent ev;
            XNextEvent(display_, &ev);
            XGenericEventCookie* cookie = &ev.xcookie;
            // Only events of the XInput extension are handled; any other event is discarded.
            if (cookie->type != GenericEvent || cookie->extension != opcode_) continue;
            // XGetEventData fetches the event's payload, which must be released with
            // XFreeEventData after Take has used it.
            if (!XGetEventData(display_, cookie)) continue;
            Take(cookie);
            XFreeEventData(display_, cookie);
        }
    }

private:
    void Connect()
    {
        if (tried_) return;
        tried_ = true;
        // Without DISPLAY no connection is tried; XOpenDisplay(nullptr) then reads the same
        // variable itself.
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        int event = 0;
        int error = 0;
        // XIQueryVersion takes the client's version in and writes the server's back; a server
        // below major version 2 is refused.
        int major = 2;
        int minor = 2;
        if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(display_, &major, &minor) != Success || major < 2) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        const int screenNumber = DefaultScreen(display_);
        // The position axes are taken to span the whole default screen.
        screen = {0, 0, DisplayWidth(display_, screenNumber), DisplayHeight(display_, screenNumber)};
        ScanDevices();
        // The tablet object decides once whether a pen is there; without one the connection has no use.
        if (devices.empty()) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        Select();
    }

    void Select()
    {
        // The mask is selected for all devices on the root window, so pens plugged in later also
        // report, along with hierarchy and device changes.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XISetMask(bits, XI_HierarchyChanged);
        XISetMask(bits, XI_DeviceChanged);
        XIEventMask mask;
        mask.deviceid = XIAllDevices;
        mask.mask_len = sizeof(bits);
        mask.mask = bits;
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        // Flushed at once because the selection must reach the server before Pump next runs.
        XFlush(display_);
    }

    std::string AtomName(Atom atom)
    {
        // Atom 0 (None) yields an empty label, which matches no axis name.
        if (atom == 0) return {};
        char* text = XGetAtomName(display_, atom);
        if (!text) return {};
        std::string s(text);
        XFree(text);
        return s;
    }

    // Pen devices: pointer devices with a pressure valuator.
    void ScanDevices()
    {
        // A pen that stays keeps what its events left (raw events carry only changes).
        std::vector<TabletDevice> before = std::move(devices);
        devices.clear();
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
        if (!info) return;
        for (int i = 0; i < count; ++i) {
            const XIDeviceInfo& d = info[i];
            // Only slave and floating pointer devices are considered; master devices are skipped.
            if (d.use != XISlavePointer && d.use != XIFloatingSlave) continue;
            TabletDevice device;
            device.id = d.deviceid;
            device.name = d.name ? d.name : "";
            device.eraser = ContainsEraser(device.name);
            TabletValuator byNumber[kTabletMaxValuators];
            for (int c = 0; c < d.num_classes; ++c) {
                if (d.classes[c]->type != XIValuatorClass) continue;
                const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(d.classes[c]);
                // Only absolute valuators numbered below 8 are kept.
                if (v->number < 0 || v->number >= kTabletMaxValuators || v->mode != XIModeAbsolute) continue;
                const TabletValuator valuator{v->number, v->min, v->max, double(v->resolution)};
                byNumber[v->number] = valuator;
                const std::string label = AtomName(v->label);
                if (label == "Abs X") device.x = valuator;
                else if (label == "Abs Y") device.y = valuator;
                else if (label == "Abs Pressure") device.pressure = valuator;
                else if (label == "Abs Tilt X") device.tiltX = valuator;
                else if (label == "Abs Tilt Y") device.tiltY = valuator;
            }
            // Drivers that leave the axes unlabelled still put x and y first.
            if (device.x.index < 0) device.x = byNumber[0];
            if (device.y.index < 0) device.y = byNumber[1];
            // A device needs pressure as well as x and y; an ordinary mouse without pressure is
            // left out.
            if (device.pressure.index < 0 || device.x.index < 0 || device.y.index < 0) continue;
            // A rescanned pen with the same id keeps its last values and buttons.
            for (const TabletDevice& old : before) {
                if (old.id != device.id) continue;
                device.last = old.last;
                device.buttons = old.buttons;
            }
            devices.push_back(std::move(device));
        }
        XIFreeDeviceInfo(info);
    }

    void Take(XGenericEventCookie* cookie)
    {
        switch (cookie->evtype) {
        case XI_RawMotion:
        case XI_RawButtonPress:
        case XI_RawButtonRelease: {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            TabletEventRecord record;
            record.kind = cookie->evtype == XI_RawMotion        ? TabletEventRecord::kMotion
                          : cookie->evtype == XI_RawButtonPress ? TabletEventRecord::kButtonPress
                                                                : TabletEventRecord::kButtonRelease;
            record.sourceId = raw->sourceid;
            // detail is used only for button events; DecodeTabletEvent ignores the button for
            // motion.
            record.button = raw->detail;
            // The values list holds one value per set mask bit, in order.
            const double* value = raw->valuators.values;
            // value advances for every set bit, including bits of 8 and above, so later values
            // stay aligned. Mask bits 0, 2 and 5 take values[0], values[1] and values[2] into
            // slots 0, 2 and 5.
            for (int bit = 0; bit < raw->valuators.mask_len * 8; ++bit) {
                if (!XIMaskIsSet(raw->valuators.mask, bit)) continue;
                if (bit < kTabletMaxValuators) {
                    record.valuatorMask |= 1u << bit;
                    record.values[size_t(bit)] = *value;
                }
                ++value;
            }
            Feed(record);
            return;
        }
        case XI_DeviceChanged:
            // A master device taking another slave's axes is no change of the pens.
            if (static_cast<const XIDeviceChangedEvent*>(cookie->data)->reason == XISlaveSwitch) return;
            [[fallthrough]];
        case XI_HierarchyChanged:
            // A rescan after a hierarchy or device change, followed by a notice to the open
            // context's window.
            ScanDevices();
            AnnounceInfoChange();
            return;
        default:
            return;
        }
    }

    Display* display_ = nullptr;
    int opcode_ = 0;
    bool tried_ = false;
};

} // namespace

TabletSource& TabletSource::Real()
{
    // Built on the first call; its destructor closes the display at process exit.
    static XTabletSource source;
    return source;
}

} // namespace platform
