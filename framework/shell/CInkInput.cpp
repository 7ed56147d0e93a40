#include "framework/shell/CInkInput.h"

#include "framework/platform/EventQueue.h"
#include "framework/shell/gCTablet.h"

namespace {
// The last of the mouse messages: button-ups, the wheels and the extra buttons.
constexpr uint32_t kLastMouseMessage = 0x20E;
} // namespace

int32_t CInkInput::Initialise(uint32_t window)
{
    events.initialising = 1;
    events.window = window;
    // No collector class to create.
    events.initialising = 0;
    return kInkCollectorMissing;
}

void CInkInput::GetSample(gCPenSample* out, int32_t* eraser) const
{
    if (!collector) return;
    out->x = events.x * scaleX;
    out->y = events.y * scaleY;
    out->pressure = events.pressure;
    out->tilt = events.tilt;
    out->rotation = events.rotation;
    *eraser = events.inverted;
}

bool CInkInput::IsPenDown()
{
    if (!collector || events.initialising) return false;
    // A button-up (or any later mouse message) already queued ends the pen's press.
    const platform::EventFilter laterMouse{0, platform::kMsgLButtonUp, kLastMouseMessage};
    if (platform::EventQueue::Get().Peek(laterMouse, nullptr, false)) events.penDown = 0;
    return events.penDown != 0;
}

void CInkInput::Destroy()
{
    collector = nullptr;
    events = CInkEvents{};
}
