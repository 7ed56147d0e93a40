/*
 * Turns tablet packets, an ink collector or the mouse into pen samples for the canvas. Initialise
 * tries a tablet context first and falls back to an ink collector only when no tablet is present.
 * OnPacket decodes the newest packet into the object's fields, and GetSample picks ink first, then
 * the mouse when there is no context, then the decoded packet, shaping the pressure through
 * ShapedResponse and ApplyPressureCurve. Between BeginMouseStroke and EndMouseStroke, a mouse
 * stroke reads the pointer from queued window messages instead of the live cursor, so a busy loop
 * still retraces the path.
 */
#include "framework/shell/gCTablet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/InputState.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CInkInput.h"
#include "framework/shell/CWidgetMapProbe.h"
#include "framework/shell/CWinWindow.h"

int32_t gPenUseCursorPosition = 1;
int32_t gPenUseInk = 1;
float gPenPressureResponse = 0.5f;
float gPenPressureSensitivity = 0.5f;
int32_t gPenEraser = 0;
int32_t gTabletHasTilt = 0;
// Holds the last packet OnPacket read; it is cleared before each read, so a failed read leaves it
// empty.
platform::TabletPacket gTabletPacket;

namespace {

// Set when the context opens and again on each activation.
constexpr int32_t kPacketQueueSize = 100;
// How long GetSample waits for a first packet when waitForPacket is set.
constexpr uint32_t kFirstPacketWaitMs = 20;
constexpr int32_t kFlushedPacketsMax = 120;
// Means nothing of this kind here: the caller falls back to the next input source.
constexpr int32_t kResultAbsent = 2;

uint32_t MainWindowId()
{
    auto* w = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
    return w ? w->NativeId() : 0;
}

// The main window's client origin in screen coordinates (none without a window).
gCPoint ClientOrigin()
{
    gCPoint origin;
    CWindowBase* w = CAppBase::GetMainWindow();
    // Converts the root's local origin to the screen; without a window or root, the point stays as
    // constructed.
    if (w && w->root) w->root->LocalToScreenPoint(origin);
    return origin;
}

uint32_t PrimaryRelease()
{
    // With the buttons swapped, the primary button is the physical right one, so its release
    // arrives as a right-button message.
    return platform::InputState::Get().ButtonsSwapped() ? platform::kMsgRButtonUp : platform::kMsgLButtonUp;
}

uint32_t SecondaryRelease()
{
    return platform::InputState::Get().ButtonsSwapped() ? platform::kMsgLButtonUp : platform::kMsgRButtonUp;
}

// The pointer messages a mouse stroke reads: the moves and the release of its own button. The other
// buttons' presses and releases stay for their handlers and do not end the stroke.
platform::EventFilter StrokeMessages(uint32_t window)
{
    return {window, platform::kMsgMouseMove, platform::kMsgMouseMove, PrimaryRelease()};
}

void CursorPosition(float* x, float* y)
{
    gCPoint p;
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    *x = float(p.x);
    *y = float(p.y);
}

} // namespace

gCTablet::gCTablet() { gTabletHasTilt = 0; }

gCTablet::~gCTablet()
{
    CloseContext();
    DestroyInk();
}

void gCTablet::CloseContext()
{
    if (!context) return;
    // A holder whose handle is 0 never opened, so only a non-zero handle is closed.
    if (*context != 0) platform::TabletSource::Get().Close(*context);
    delete context;
    context = nullptr;
}

void gCTablet::DestroyInk()
{
    if (!ink) return;
    ink->Destroy();
    delete ink;
    ink = nullptr;
}

// With b = 0.5 the factor 1/b - 2 is 0 and a passes unchanged; b = 0.25 and a = 0.5 give 0.5 / (2
// * 0.5 + 1) = 0.25; b = 1 and a = 0.5 give 0.5 / (-0.5 + 1) = 1.
float gCTablet::ShapedResponse(float a, float b) { return a / ((1.0f / b - 2.0f) * (1.0f - a) + 1.0f); }

float gCTablet::ApplyPressureCurve(float p, float d)
{
    // d = 0.5 leaves p unchanged; d = 0.2 scales by 0.55; d = 0.8 and p = 0.7 give 1.12, clipped
    // to 1. Negative readings clip to 0.
    const float shaped = d < 0.5f ? p * (1.5f * d + 0.25f) : std::min(1.0f, 2.0f * d * p);
    return shaped < 0.0f ? 0.0f : shaped;
}

int32_t gCTablet::Initialise()
{
    // Without a main window nothing is reset, and any earlier context stays open.
    if (!CAppBase::GetMainWindow()) return 0;
    CloseContext();
    gTabletHasTilt = 0;
    altitudeResolution = azimuthResolution = 1.0f;
    cursor = 0;
    lastCursor = -1;
    pressureButton = 0;
    buttonPressMark = buttonPressureRange = devicePressureMin = devicePressureRange = 0.0f;
    if (ink) {
        // No event may run into the object while it goes.
        ink->events.initialising = 1;
        DestroyInk();
    }
    const int32_t rc = OpenContext();
    // A context that opened, or a lack of memory, ends here; only a missing tablet lets ink be
    // tried.
    if (rc != kResultAbsent) return rc;
    (void)OpenInk(); // 0 or 2: ink or the mouse, both fine
    return 0;
}

int32_t gCTablet::OpenContext()
{
    if (!CAppBase::GetMainWindow()) return kResultAbsent;
    platform::TabletSource& source = platform::TabletSource::Get();
    if (!source.IsPresent()) return kResultAbsent;

    platform::TabletDeviceAxes axes;
    (void)source.GetDeviceAxes(&axes);
    // Tilt counts only with both resolutions non-zero, because OnPacket divides by them.
    gTabletHasTilt = axes.hasOrientation && axes.azimuthResolution != 0 && axes.altitudeResolution != 0 ? 1 : 0;
    if (gTabletHasTilt) {
        azimuthResolution = float(axes.azimuthResolution);
        altitudeResolution = float(axes.altitudeResolution);
    }

    // The holder exists even when Open answers 0; HasContext checks the handle, not the holder.
    context = new (std::nothrow) uint64_t(0);
    if (!context) return kResultNoMemory;
    *context = source.Open(MainWindowId());

    const platform::ScreenRect screen = source.ScreenArea();
    virtualScreenX = screen.left;
    virtualScreenY = screen.top;
    // An axis without extent maps nowhere rather than to infinity.
    const int32_t extentX = axes.x.maximum;
    const int32_t extentY = std::abs(axes.y.maximum);
    // A 1920-pixel screen over an extent of 19200 gives scaleX 0.1, so packet x 9600 lands at 960
    // plus virtualScreenX. Taking the absolute value of both Y values keeps scaleY positive.
    scaleX = extentX != 0 ? float(screen.Width()) / float(extentX) : 0.0f;
    scaleY = extentY != 0 ? float(std::abs(screen.Height())) / float(extentY) : 0.0f;

    if (*context != 0) (void)source.SetQueueSize(*context, kPacketQueueSize);
    strokeActive = 0;
    waitForPacket = 0;
    return 0;
}

int32_t gCTablet::OpenInk()
{
    if (!CAppBase::GetMainWindow() || !CInkInput::IsAvailable()) return kResultAbsent;
    // An existing collector is reused; a new one is made only while gPenUseInk is set.
    if (!ink && gPenUseInk) ink = new (std::nothrow) CInkInput();
    if (!ink) return kResultAbsent;
    if (ink->Initialise(MainWindowId()) < 0) {
        DestroyInk();
        return kResultAbsent;
    }
    // Passes the stored scope back through SetInputScope for the freshly initialised collector.
    SetInputScope(inputScope != 0);
    return 0;
}

void gCTablet::OnActivate(uint64_t active)
{
    // Only the low 16 bits tell activation.
    const bool on = (active & 0xFFFF) != 0;
    // With ink, only a deactivation reaches the context; without a context nothing is done.
    if ((ink && active != 0) || !context) return;
    platform::TabletSource& source = platform::TabletSource::Get();
    (void)source.Enable(*context, on);
    if (on) (void)source.SetQueueSize(*context, kPacketQueueSize);
}

void gCTablet::RefreshCursorInfo()
{
    if (!HasContext()) return;
    platform::TabletSource& source = platform::TabletSource::Get();
    platform::TabletCursorInfo info;
    // 0xFF marks the button unknown; OnPacket's bit test then reads bit 31.
    pressureButton = 0xFF;
    if (source.GetCursorInfo(uint32_t(cursor), &info)) {
        pressureButton = info.pressureButton;
        // Clamped to the map's real size, so an oversized count cannot index past it.
        const int32_t mapped = std::clamp(info.buttonMapSize, 0, int32_t(info.buttonMap.size()));
        if (pressureButton < mapped) pressureButton = info.buttonMap[pressureButton];
    }
    platform::TabletDeviceAxes axes;
    if (source.GetDeviceAxes(&axes)) {
        devicePressureMin = float(axes.pressure.minimum);
        devicePressureRange = float(axes.pressure.maximum - axes.pressure.minimum);
    }
    buttonPressMark = float(info.pressMark);
    // Pressure through the button is measured above its press mark: maximum 1023 and mark 100 give
    // a range of 923, so a reading of 561.5 maps to 0.5.
    buttonPressureRange = float(axes.pressure.maximum) - float(info.pressMark);
}

void gCTablet::OnPacket(uint64_t serial, int64_t packetContext)
{
    if (!HasContext()) return;
    gTabletPacket = {};
    if (!platform::TabletSource::Get().ReadPacket(uint64_t(packetContext), serial, &gTabletPacket)) return;
    const platform::TabletPacket& pk = gTabletPacket;

    gPenEraser = (pk.status & platform::kTabletStatusInvert) != 0 ? 1 : 0;
    if (gPenUseCursorPosition) {
        CursorPosition(&x, &y);
    } else {
        // The tablet position is mapped into screen coordinates: scale, then offset by the virtual
        // screen's corner.
        x = scaleX * float(pk.x) + float(virtualScreenX);
        y = scaleY * float(pk.y) + float(virtualScreenY);
    }
    cursor = int32_t(pk.cursor);
    // Cursor and button data are fetched only when the reporting cursor changes, not for every
    // packet.
    if (cursor != lastCursor) {
        RefreshCursorInfo();
        lastCursor = cursor;
    }

    const float p = float(pk.normalPressure);
    // A zero range answers 0 instead of dividing by zero.
    auto ratio = [](float v, float range) { return range != 0.0f ? v / range : 0.0f; };
    // The modulo keeps the shift under 32. Outside a stroke, the button path answers 0 and the
    // other path answers the outside-stroke marker.
    if (pk.buttons & (1u << (pressureButton % 32u))) {
        pressure = strokeActive ? ratio(p - buttonPressMark, buttonPressureRange) : 0.0f;
    } else {
        pressure = strokeActive ? ratio(p - devicePressureMin, devicePressureRange) : kPenOutsideStroke;
    }

    if (gTabletHasTilt) {
        // Altitude 450 at resolution 900 gives a tilt of 2.0.
        tilt = float(pk.altitude) / altitudeResolution * 4.0f;
        rotation = float(pk.azimuth) / azimuthResolution;
    } else {
        tilt = 1.0f;
        rotation = 0.0f;
    }
}

void gCTablet::MouseSample(gCPenSample* out)
{
    // Queued pointer positions serve only a mouse stroke with no tablet context; otherwise, or
    // when nothing is known yet, the live cursor is used.
    if (mouseStroke && !HasContext() && QueuedStrokePointer(out)) return;
    CursorPosition(&out->x, &out->y);
}

void gCTablet::BeginMouseStroke(const gCPoint* press)
{
    mouseStroke = true;
    strokePointerKnown = press != nullptr;
    pressPending = strokePointerKnown;
    if (press) strokePointer = *press;
}

void gCTablet::EndMouseStroke()
{
    mouseStroke = false;
    strokePointerKnown = false;
    pressPending = false;
    replayed = false;
}

// A busy program (or a quick flick) finds the press, the moves and the release waiting together: the
// live pointer is then already where the stroke ended. So the stroke starts at the press and, once the
// release is queued, takes the moves before it one by one and ends where the button came up. While
// the button is still down only the newest move counts, as the live pointer would.
bool gCTablet::QueuedStrokePointer(gCPenSample* out)
{
    const uint32_t window = MainWindowId();
    if (window == 0) return false;
    if (pressPending) {
        // The press point is given once; later calls read the queue.
        pressPending = false; // the first sample is the press itself
    } else if (const std::optional<gCPoint> client = NextStrokeMove(window)) {
        // Queued points are client coordinates; adding the origin makes them screen points, like
        // the press.
        strokePointer = *client + ClientOrigin();
        strokePointerKnown = true;
    }
    // Before any press or move is known, the caller falls back to the live cursor.
    if (!strokePointerKnown) return false;
    if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnPointerRead(strokePointer.x, strokePointer.y);
    out->x = float(strokePointer.x);
    out->y = float(strokePointer.y);
    return true;
}

std::optional<gCPoint> gCTablet::NextStrokeMove(uint32_t window)
{
    platform::EventQueue& queue = platform::EventQueue::Get();
    queue.Pump();
    platform::Event m;
    // The queued release, not the button's state now, decides whether the queue is replayed.
    replayed = queue.Peek(platform::EventFilter::Message(PrimaryRelease(), window), nullptr, false);
    if (replayed) {
        // The oldest move before the release, else the release's own point (left for its handler).
        if (!queue.Peek(StrokeMessages(window), &m, false)) return std::nullopt;
        // A move is removed; a release is only read, so its handler still gets it.
        if (m.message == platform::kMsgMouseMove) (void)queue.Peek(StrokeMessages(window), nullptr, true);
        return gCPoint{m.x, m.y};
    }
    std::optional<gCPoint> newest;
    while (queue.Peek(platform::EventFilter::Message(platform::kMsgMouseMove, window), &m, true)) newest = gCPoint{m.x, m.y};
    return newest;
}

std::optional<gCPoint> gCTablet::QueuedReleasePoint(bool secondary)
{
    const uint32_t window = MainWindowId();
    if (window == 0) return std::nullopt;
    platform::EventQueue& queue = platform::EventQueue::Get();
    queue.Pump();
    platform::Event m;
    const uint32_t release = secondary ? SecondaryRelease() : PrimaryRelease();
    // Only peeked: the release stays for its handler.
    if (!queue.Peek(platform::EventFilter::Message(release, window), &m, false)) return std::nullopt;
    const gCPoint at = gCPoint{m.x, m.y} + ClientOrigin();
    if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnPointerRead(at.x, at.y);
    return at;
}

std::optional<gCPoint> gCTablet::TakeQueuedMove(bool secondary)
{
    const uint32_t window = MainWindowId();
    if (window == 0) return std::nullopt;
    platform::EventQueue& queue = platform::EventQueue::Get();
    queue.Pump();
    const platform::EventFilter filter{window, platform::kMsgMouseMove, platform::kMsgMouseMove,
                                       secondary ? SecondaryRelease() : PrimaryRelease()};
    platform::Event m;
    // If the release comes before any move, there is nothing to take.
    if (!queue.Peek(filter, &m, false) || m.message != platform::kMsgMouseMove) return std::nullopt;
    (void)queue.Peek(filter, nullptr, true);
    // Handled here: the widget map counts it as input the program took.
    CWidgetMapProbe* probe = CWidgetMapProbe::Active();
    if (probe) probe->OnMessage(m);
    const gCPoint at = gCPoint{m.x, m.y} + ClientOrigin();
    if (probe) probe->OnPointerRead(at.x, at.y);
    return at;
}

// Down while moves wait before a queued release; else as the button is now. A release that came in
// since the queue was last filled is brought in before the answer is up.
bool gCTablet::QueuedStrokeButtonDown()
{
    const uint32_t window = MainWindowId();
    CAppBase* app = CAppBase::Get();
    if (!app) return false;
    platform::EventQueue& queue = platform::EventQueue::Get();
    // A second pass lets a release that arrived after the first pump still end the stroke.
    for (int pass = 0; pass < 2; ++pass) {
        queue.Pump();
        if (window != 0 && queue.Peek(platform::EventFilter::Message(PrimaryRelease(), window), nullptr, false)) {
            platform::Event m;
            // Down only while a move still waits before the queued release; once only the release
            // is left, the stroke ends.
            return queue.Peek(StrokeMessages(window), &m, false) && m.message == platform::kMsgMouseMove;
        }
        if (app->IsPrimaryButtonDown()) return true;
    }
    return false;
}

int32_t gCTablet::GetSample(gCPenSample* out)
{
    // A mouse sample takes d itself as its pressure; tablet and ink samples scale their pressure
    // by it.
    const float d = ShapedResponse(gPenPressureResponse, gPenPressureSensitivity);
    out->fromTablet = 0;

    if (ink && gPenUseInk) {
        gPenEraser = 0;
        ink->GetSample(out, &gPenEraser);
        // The cursor position replaces the ink's position and is made client-relative.
        if (gPenUseCursorPosition) {
            const gCPoint origin = ClientOrigin();
            MouseSample(out);
            out->x -= float(origin.x);
            out->y -= float(origin.y);
        }
        out->pressure = ApplyPressureCurve(out->pressure, d);
        out->fromTablet = 1;
        return kPenSampleTablet;
    }

    if (!HasContext()) {
        gPenEraser = 0;
        MouseSample(out);
        out->pressure = d;
        return kPenSampleMouse;
    }

    platform::EventQueue& queue = platform::EventQueue::Get();
    const platform::EventFilter packets = platform::EventFilter::Message(platform::kMsgTabletPacket);
    // Waits up to 20 ms for a first packet, yielding between checks; the unsigned difference stays
    // correct across a clock wrap.
    if (waitForPacket) {
        platform::Clock& clock = platform::Clock::Get();
        const uint32_t start = clock.Milliseconds();
        for (;;) {
            queue.Pump();
            if (queue.Peek(packets, nullptr, false)) break;
            if (clock.Milliseconds() - start >= kFirstPacketWaitMs) break;
            clock.Sleep(0);
        }
        waitForPacket = 0;
    }
    platform::Event last;
    platform::Event m;
    bool any = false;
    // Every queued packet is removed, but only the newest is decoded.
    while (queue.Peek(packets, &m, true)) {
        last = std::move(m);
        any = true;
    }
    if (any) OnPacket(last.wParam, last.lParam);

    // With no packet read, the sample is the mouse with neutral tilt.
    if (pressure == kPenNothingNew) {
        gPenEraser = 0;
        MouseSample(out);
        out->pressure = d;
        out->tilt = 1.0f;
        out->rotation = 0.0f;
        return kPenSampleMouse;
    }
    if (pressure == kPenOutsideStroke) {
        MouseSample(out);
        out->pressure = d;
        out->tilt = tilt;
        out->rotation = rotation;
        // Reset so the next call, if no packet comes, answers the mouse with neutral tilt.
        pressure = kPenNothingNew;
        return kPenSampleMouse;
    }
    out->x = x;
    out->y = y;
    out->tilt = tilt;
    out->rotation = rotation;
    // The tablet's own coordinates land one pixel right and below the pointer's hot spot.
    const float nudge = gPenUseCursorPosition ? 0.0f : -1.0f;
    const gCPoint origin = ClientOrigin();
    out->x += nudge - float(origin.x);
    out->y += nudge - float(origin.y);
    out->pressure = ApplyPressureCurve(pressure, d);
    out->fromTablet = 1;
    return kPenSampleTablet;
}

bool gCTablet::IsButtonDown()
{
    // Checked in the same order as GetSample: ink, then a queued mouse stroke, then the live
    // button.
    if (ink && gPenUseInk) return ink->IsPenDown();
    if (mouseStroke && !HasContext()) return QueuedStrokeButtonDown();
    CAppBase* app = CAppBase::Get();
    return app && app->IsPrimaryButtonDown();
}

int32_t gCTablet::FlushInput()
{
    strokeActive = 0;
    waitForPacket = 0;
    if (ink) {
        gPenEraser = 0;
        const uint32_t window = MainWindowId();
        // With ink, the answer is 1 when a queued left-button press was removed; the message is
        // the physical left one even with swapped buttons.
        return platform::EventQueue::Get().Peek(platform::EventFilter::Message(platform::kMsgLButtonDown, window),
                                                nullptr, true)
                   ? 1
                   : 0;
    }
    // Answers whatever FlushPackets reports, with at most 120 packets dropped.
    if (HasContext()) return platform::TabletSource::Get().FlushPackets(*context, kFlushedPacketsMax);
    return 0;
}

void gCTablet::SetInputScope(bool numeric)
{
    // Only the flag: no text-input scope service exists to tell.
    inputScope = numeric ? 1 : 0;
}

int32_t gSetPressAndHold(CWindowBase*, bool) { return 0; }
int32_t gSetPenFlicks(CWindowBase*, bool) { return 0; }
