// Wheel, gesture and hover events and the navigation drags.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/tools/cursor/CTZ2CursorManager.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gMessages.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/InputWait.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCGestureRecord.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kVirtualKeySpace = 32;
constexpr float kTwoPi = 6.2831855f;
// Pixels the pointer may wander before a right-button press becomes a drag.
constexpr int32_t kDragThreshold = 3;
constexpr uint32_t kTastelessColour = 0xFF08FEu;
constexpr int32_t kResultTasteless = 26;
constexpr float kMinTransformScale = 0.05f;
constexpr float kMaxTransformScale = 20.0f;
// How long a drag whose pointer rests sleeps before it ticks the heartbeat again, unless input comes
// first: until the heartbeat's work falls due, but at least the shortest (something moves on every
// tick) and at most the longest (nothing waits for a tick).
constexpr uint32_t kShortestRestMs = 10;
constexpr uint32_t kLongestRestMs = 1000;

// The gesture under way: the view it started from and the pan already applied.
struct GestureStart {
    float zoom = 1.0f;
    float rotation = 0.0f;
    gCFPoint lastPan{};
};
GestureStart gGestureStart;

float ClampZoom(float z) { return std::clamp(z, kMinZoom, kMaxZoom); }

float PointerAngle(gCFPoint p, gCFPoint pivot) { return std::atan2(p.y - pivot.y, p.x - pivot.x); }

// v turned by angle (radians).
gCFPoint Turned(gCFPoint v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

gCFPoint ToFloat(gCPoint p) { return {float(p.x), float(p.y)}; }

// The cursor manager chooses the canvas cursor again.
void RefreshCursor(CCanvas& canvas)
{
    CCanvasHost* host = canvas.GetHost();
    if (CTZ2CursorManager* cursors = host ? host->GetCursorManager() : nullptr)
        cursors->UpdateCursor(canvas.GetView(), nullptr, 1);
}

// The button that holds a drag: the pen or primary button (the tools' drags and the sampler), the
// secondary button (the pan), or the primary button with the space key (the pan too). Either pan goes
// on while the other way holds it.
enum class eDragHold { kPen, kSecondary, kSpace };

// What every navigation drag holds: the navigating flag, the capture of the view on the root's
// stack and, once begun, the view-change bracket; each is given back on every way out.
class DragScope {
public:
    DragScope(CCanvas& canvas, CBackdrop* root, bool navigate = true)
        : canvas_(canvas), root_(root), app_(CAppBase::Get()), navigate_(navigate)
    {
        if (navigate_) canvas_.navigating = 1;
    }
    ~DragScope()
    {
        if (captured_) root_->ReleaseCapture();
        if (navigate_) canvas_.navigating = 0;
    }
    DragScope(const DragScope&) = delete;
    DragScope& operator=(const DragScope&) = delete;

    // A drag that transforms a layer shares the heartbeat: the transform panel below it keeps ticking
    // (it makes the preview exact while the pointer rests).
    void Capture(bool shareHeartbeat = false)
    {
        if (!root_ || captured_) return;
        const int32_t rc =
            shareHeartbeat ? root_->CaptureWidgetShared(canvas_.view) : root_->CaptureWidget(canvas_.view);
        captured_ = rc == kResultSuccess;
    }
    void Release()
    {
        if (captured_) root_->ReleaseCapture();
        captured_ = false;
    }
    // The pen reader waits for packets: a drag may follow a pen-down.
    void WaitForPen()
    {
        if (gCTablet* tablet = Tablet()) {
            tablet->strokeActive = 1;
            tablet->waitForPacket = 1;
        }
    }
    gCTablet* Tablet() const
    {
        CCanvasHost* host = canvas_.GetHost();
        return host ? host->GetTabletInput() : nullptr;
    }
    bool PenOrButtonDown() const
    {
        if (gCTablet* tablet = Tablet()) return tablet->IsButtonDown();
        return app_ && app_->IsPrimaryButtonDown();
    }
    // Whether the button that holds the drag is still down.
    bool Held(eDragHold hold) const
    {
        if (hold == eDragHold::kPen) return PenOrButtonDown();
        return app_ && (app_->IsSecondaryButtonHeld() || (app_->IsPrimaryButtonHeld() && KeyDown(kVirtualKeySpace)));
    }
    gCPoint CursorOnScreen() const
    {
        gCPoint p{0, 0};
        if (app_) app_->GetCursorPosition(&p);
        return p;
    }
    gCPoint InRoot(gCPoint onScreen) const
    {
        if (root_) root_->ScreenToLocalPoint(onScreen);
        return onScreen;
    }
    // Where the button went down: the press's own point when it is known, else the pointer now.
    gCPoint PressOnScreen(const gCPoint* pressed) const { return pressed ? *pressed : CursorOnScreen(); }
    // Where the pointer was when the button came up: the release's own point while it waits in the
    // queue, else the pointer now.
    gCPoint ReleaseOnScreen(eDragHold hold) const
    {
        if (const std::optional<gCPoint> at = gCTablet::QueuedReleasePoint(hold == eDragHold::kSecondary)) return *at;
        return CursorOnScreen();
    }
    bool KeyDown(int32_t key) const { return app_ && app_->IsKeyDown(key); }
    bool ShiftDown() const { return app_ && app_->IsShiftDown(); }
    bool AltDown() const { return app_ && app_->IsAltDown(); }
    void Heartbeat() const
    {
        if (app_) (void)app_->RunHeartbeatTick();
    }
    // Nothing moved: sleep until input comes or the heartbeat's work falls due (the exact preview of a
    // layer at rest) instead of asking again at once.
    void Rest() const
    {
        const uint32_t due = app_ ? app_->NextTickWanted() : kLongestRestMs;
        platform::WaitForInput(std::clamp(due, kShortestRestMs, kLongestRestMs));
    }
    void ViewChange(int32_t ends) { (void)canvas_.SendToBackbone(kMsgViewChange, &canvas_, ends); }
    void RefreshCursor() { ::RefreshCursor(canvas_); }
    CAppBase* App() const { return app_; }

private:
    CCanvas& canvas_;
    CBackdrop* root_ = nullptr;
    CAppBase* app_ = nullptr;
    bool navigate_ = true;
    bool captured_ = false;
};

// The canvas nearly fills the window: turning then goes about the window's centre.
bool NearlyFills(const CCanvas& canvas, const CBackdrop* root)
{
    if (!root) return false;
    const gCPoint size = canvas.canvasRect.GetSize();
    return root->GetWidth() < size.x * 10 / 9 || root->GetHeight() < size.y * 10 / 9;
}

gCFPoint RootCentre(const CBackdrop* root) { return {float(root->GetWidth() / 2), float(root->GetHeight() / 2)}; }

// The transform tools' target: the view (-2) unless the tool of this id says otherwise.
int32_t TransformTarget(CToolBase* tool, int32_t toolId)
{
    if (!tool || tool->GetToolId() != toolId) return kTransformTargetView;
    return int32_t(tool->GetProperty(kTextTransformTarget));
}

// A pointer delta in view pixels as a delta of the unturned, unzoomed canvas.
gCFPoint CanvasDelta(const CCanvas& canvas, const gCFPoint* delta)
{
    return Turned(*delta, -canvas.Angle()) / canvas.zoom;
}

// The start of the drags that follow the pointer on the screen: cursor, pen wait, capture (sharing
// the heartbeat for a layer's transform) and the view change bracket. Returns the start position: the
// press's point when it is known.
gCPoint BeginScreenDrag(DragScope& drag, int32_t target, const gCPoint* pressed)
{
    drag.RefreshCursor();
    const gCPoint start = drag.PressOnScreen(pressed);
    drag.WaitForPen();
    drag.Capture(target != kTransformTargetView);
    drag.ViewChange(0);
    return start;
}

// The loop of every drag: it follows the pointer from where the button went down (start) for as long
// as the button holds, handing each new position (the screen point as where() gives it) to
// move(p, last), whose non-zero result ends the drag; the heartbeat keeps running in between, and a
// pointer at rest sleeps until input comes. The pointer may have gone on after the last pass before
// the button came up (a quick drag, or a busy moment that finds the whole drag queued): the drag ends
// where it came up.
template <class Where, class Move>
int32_t RunPointerDrag(DragScope& drag, eDragHold hold, const gCPoint& start, Where where, Move move)
{
    gCPoint last = start;
    while (drag.Held(hold)) {
        const gCPoint p = where(drag.CursorOnScreen());
        const bool moved = !(p == last);
        if (moved) {
            if (int32_t rc = move(p, last)) return rc;
            last = p;
        }
        drag.Heartbeat();
        if (!moved) drag.Rest();
    }
    const gCPoint end = where(drag.ReleaseOnScreen(hold));
    return end == last ? int32_t(kResultSuccess) : move(end, last);
}

// The screen drags' loop: positions on the screen, while the pen or button is down.
template <class Move>
int32_t RunScreenDrag(DragScope& drag, const gCPoint& start, Move move)
{
    return RunPointerDrag(drag, eDragHold::kPen, start, [](const gCPoint& onScreen) { return onScreen; }, move);
}

} // namespace

int32_t CCanvas::OnWheel(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point, int32_t dx,
                         int32_t dy)
{
    auto* canvas = reinterpret_cast<CCanvas*>(user);
    CAppBase* app = CAppBase::Get();
    CBackdrop* root = canvas->GetRootBackdrop();
    canvas->UpdateShadow(0);
    if ((app && app->IsControlDown()) || gWheelScrolls == 0) {
        const float now = canvas->zoom;
        float z = ClampZoom(now + now * 0.001f * float(dy));
        if (z != now) {
            {
                gCUpdateSuspender suspend(root);
                (void)canvas->SendToBackbone(kMsgViewChange, canvas, 0);
                (void)canvas->SendToBackbone(kMsgZoom, canvas, reinterpret_cast<int64_t>(&z));
                (void)canvas->SendToBackbone(kMsgViewChange, canvas, 1);
            }
            (void)OnHover(user, widget, handled, point);
            if (root) root->Flush();
        }
    } else {
        {
            gCUpdateSuspender suspend(root);
            (void)canvas->SendToBackbone(kMsgViewChange, canvas, 0);
            const gCPoint by{-(dx / 3), -(dy / 3)};
            canvas->canvasRect = canvas->canvasRect + by;
            canvas->redrawRect = canvas->redrawRect + by;
            canvas->shadowRect = canvas->shadowRect + by;
            canvas->ClampScroll(0);
            (void)canvas->SendToBackbone(kMsgViewChange, canvas, 1);
        }
        canvas->UpdateShadow(1);
    }
    if (handled) *handled = widget; // the backdrop's scroll keys hand no slot
    return kResultSuccess;
}

int32_t CCanvas::OnGesture(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point,
                           const gCGestureRecord* gesture, int64_t phase)
{
    (void)point;
    auto* canvas = reinterpret_cast<CCanvas*>(user);
    GestureStart& start = gGestureStart;
    if (phase == kGestureBegin) {
        start.lastPan = {0.0f, 0.0f};
        start.zoom = canvas->zoom;
        start.rotation = canvas->rotation;
        canvas->navigating = 1;
        RefreshCursor(*canvas);
        (void)canvas->SendToBackbone(kMsgViewChange, canvas, 0);
    } else {
        const float z = ClampZoom(start.zoom * gesture->scale);
        const float r = start.rotation - gesture->rotation;
        const gCFPoint pan{gesture->panX, gesture->panY};
        if (z != canvas->zoom || r != canvas->rotation || !(pan == start.lastPan)) {
            canvas->UpdateShadow(0);
            if (!(pan == start.lastPan)) {
                const gCPoint by{int32_t(std::nearbyint(pan.x - start.lastPan.x)),
                                 int32_t(std::nearbyint(pan.y - start.lastPan.y))};
                canvas->canvasRect = canvas->canvasRect + by;
            }
            if (z != canvas->zoom) canvas->SetZoom(z, 0);
            if (r != canvas->rotation) canvas->SetRotation(r, 0);
            canvas->ClampScroll(0);
            start.lastPan = pan;
        }
        if (phase == kGestureEnd) {
            canvas->UpdateShadow(1);
            (void)canvas->SendToBackbone(kMsgViewChange, canvas, 1);
            canvas->navigating = 0;
        }
    }
    *handled = widget;
    return kResultSuccess;
}

int32_t CCanvas::OnHover(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point)
{
    (void)widget;
    (void)handled;
    (void)point;
    auto* canvas = reinterpret_cast<CCanvas*>(user);
    if (canvas->strokeActive || !canvas->currentTool) return kResultSuccess;
    gCTablet* tablet = canvas->host ? canvas->host->GetTabletInput() : nullptr;
    if (!tablet) return kResultSuccess;
    gCPenSample sample{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0};
    // Hovering presses nothing: the mouse's pressure is 0.
    if (canvas->ReadStrokeSample(tablet, &sample, nullptr, 0) != kPenSampleTablet) sample.pressure = 0.0f;
    canvas->ViewToCanvas(sample);
    return canvas->currentTool->TrackPointer(canvas, &sample);
}

int32_t CCanvas::NavigateDrag(int64_t user, CWidget* widget, CWidget** handled, const gCPoint* point)
{
    auto* canvas = reinterpret_cast<CCanvas*>(user);
    if (!canvas->acceptsInput) return kResultSuccess;
    gCPoint pressed{};
    if (point && widget) {
        pressed = *point;
        widget->LocalToScreenPoint(pressed);
    }
    return canvas->PanDrag(widget, handled, point && widget ? &pressed : nullptr, true);
}

int32_t CCanvas::PanDrag(CWidget* widget, CWidget** handled, const gCPoint* pressed, bool secondary)
{
    if (handled) *handled = widget;
    CBackdrop* root = GetRootBackdrop();
    DragScope drag(*this, root);
    drag.RefreshCursor();
    const gCPoint start = drag.InRoot(drag.PressOnScreen(pressed));
    drag.Capture();

    gCFPoint pivot = ToFloat(canvasRect.Centre());
    if (NearlyFills(*this, root)) pivot = RootCentre(root);
    const float startAngle = PointerAngle(ToFloat(start), pivot);
    const float startRotation = rotation;

    bool moving = false;
    gCPoint last = start; // where the view was last moved to
    (void)RunPointerDrag(
        drag, secondary ? eDragHold::kSecondary : eDragHold::kSpace, start,
        [&drag](const gCPoint& onScreen) { return drag.InRoot(onScreen); },
        [&](const gCPoint& p, const gCPoint&) {
            if (!moving && (std::abs(p.x - start.x) > kDragThreshold || std::abs(p.y - start.y) > kDragThreshold)) {
                moving = true;
                drag.ViewChange(0);
            }
            if (!moving) return int32_t(kResultSuccess);
            if (drag.AltDown()) {
                UpdateShadow(0);
                SetRotation((PointerAngle(ToFloat(p), pivot) - startAngle) / kTwoPi + startRotation, 1);
            } else if (drag.ShiftDown()) {
                UpdateShadow(0);
                float z = ClampZoom(zoom + float(p.x - last.x) * zoom * 0.004f);
                if (z != zoom) (void)SendToBackbone(kMsgZoom, this, reinterpret_cast<int64_t>(&z));
            } else {
                const gCPoint to = canvasRect.TopLeft() + (p - last);
                MoveViewTo(to.x, to.y);
            }
            last = p;
            return int32_t(kResultSuccess);
        });
    if (moving) {
        UpdateShadow(1);
        drag.ViewChange(1);
    }
    drag.Release();
    if (!moving && root && root->GetRolloverWidget() == view) (void)SendToBackdrop(kMsgCanvasClick, this, 0);
    return kResultSuccess;
}

int32_t CCanvas::RotateDrag(CToolBase* tool, const gCPoint* pressed)
{
    CBackdrop* root = GetRootBackdrop();
    DragScope drag(*this, root);
    if (view) (void)view->SetActive(1);
    const gCPoint start = drag.InRoot(drag.PressOnScreen(pressed));
    drag.WaitForPen();
    const int32_t target = TransformTarget(tool, kToolRotate);
    drag.Capture(target != kTransformTargetView);
    drag.ViewChange(0);

    CTZ3Renderer* renderer = GetRenderer();
    const float startTransformAngle = renderer ? renderer->transform.angle : 0.0f;
    const bool layerTransform = renderer && renderer->transformTarget != kTransformTargetView;
    gCFPoint pivot{(float(canvasRect.left) + float(canvasRect.right)) * 0.5f,
                   (float(canvasRect.top) + float(canvasRect.bottom)) * 0.5f};
    if (NearlyFills(*this, root) && !layerTransform) pivot = RootCentre(root);
    if (layerTransform) {
        gCFPoint offset;
        renderer->GetViewPoint(&offset);
        pivot = pivot + Turned(offset * zoom, Angle());
    }
    const float startAngle = PointerAngle(ToFloat(start), pivot);
    const float startRotation = rotation;

    const int32_t rc = RunPointerDrag(
        drag, eDragHold::kPen, start, [&drag](const gCPoint& onScreen) { return drag.InRoot(onScreen); },
        [&](const gCPoint& p, const gCPoint&) {
            const float turn = (PointerAngle(ToFloat(p), pivot) - startAngle) / kTwoPi;
            if (target == kTransformTargetView) {
                UpdateShadow(0);
                SetRotation(turn + startRotation, 1);
                return int32_t(kResultSuccess);
            }
            float r = startTransformAngle - turn;
            if (drag.ShiftDown()) r = std::nearbyint(r * 24.0f) / 24.0f; // 15-degree steps
            return SetLayerTransformRotation(target, r);
        });
    drag.ViewChange(1);
    drag.Release();
    UpdateShadow(1);
    return rc;
}

int32_t CCanvas::ZoomDrag(CToolBase* tool, const gCPoint* pressed)
{
    DragScope drag(*this, GetRootBackdrop());
    const int32_t target = TransformTarget(tool, kToolZoom);
    const gCPoint start = BeginScreenDrag(drag, target, pressed);
    CTZ3Renderer* renderer = GetRenderer();
    gCFPoint pivot{};
    if (renderer) renderer->GetViewPoint(&pivot);
    const float startScale = renderer ? renderer->transform.scale : 1.0f;

    const int32_t rc = RunScreenDrag(drag, start, [&](const gCPoint& p, const gCPoint& last) {
        if (target == kTransformTargetView) {
            UpdateShadow(0);
            float z = ClampZoom(zoom + float(p.x - last.x) * zoom * 0.004f);
            if (z != zoom) (void)SendToBackbone(kMsgZoom, this, reinterpret_cast<int64_t>(&z));
            return int32_t(kResultSuccess);
        }
        const gCFPoint moved = ToFloat(p - start);
        return SetLayerTransformScale(target, startScale, &moved, &pivot);
    });
    drag.ViewChange(1);
    drag.Release();
    UpdateShadow(1);
    return rc;
}

int32_t CCanvas::MoveDrag(CToolBase* tool, const gCPoint* pressed)
{
    DragScope drag(*this, GetRootBackdrop());
    const int32_t target = TransformTarget(tool, kToolMove);
    const gCPoint start = BeginScreenDrag(drag, target, pressed);
    CTZ3Renderer* renderer = GetRenderer();
    gCFPoint startOffset{};
    if (renderer) renderer->GetViewPoint(&startOffset);

    const int32_t rc = RunScreenDrag(drag, start, [&](const gCPoint& p, const gCPoint& last) {
        if (target == kTransformTargetView) {
            const gCPoint to = canvasRect.TopLeft() + (p - last);
            MoveViewTo(to.x, to.y);
            return int32_t(kResultSuccess);
        }
        gCFPoint moved = ToFloat(p - start);
        if (drag.ShiftDown()) {
            // Along the axis of the larger movement only.
            if (std::fabs(moved.x) <= std::fabs(moved.y)) moved.x = 0.0f;
            else moved.y = 0.0f;
        }
        return SetLayerTransformOffset(target, &startOffset, &moved);
    });
    UpdateShadow(1);
    drag.ViewChange(1);
    drag.Release();
    return rc;
}

int32_t CCanvas::SampleDrag(const gCPoint* pressed)
{
    CBackdrop* root = GetRootBackdrop();
    DragScope drag(*this, root, false); // the sampler reads; the view stays as it is
    const gCPoint start = drag.InRoot(drag.PressOnScreen(pressed));
    auto outside = [this](const gCFPoint& q) {
        return !(q.x >= 0.0f && q.x < float(width - 1) && q.y >= 0.0f && q.y < float(height - 1));
    };
    gCFPoint c = ToFloat(start);
    ViewToCanvas(c);
    if (outside(c)) {
        // A press off the canvas paints the desk in the current colour.
        if (root) {
            if (host) host->GetColour(&root->backgroundColour);
            root->Redraw(1);
            if (view) view->Redraw(1);
            if ((root->backgroundColour & 0xFFFFFFu) == kTastelessColour) gReportError(kResultTasteless, nullptr);
        }
        return kResultSuccess;
    }

    drag.WaitForPen();
    int32_t currentLayerOnly = 0;
    int32_t withRelief = 1;
    if (CToolBase* sampler = host ? host->FindTool(kToolSampler) : nullptr) {
        currentLayerOnly = sampler->GetProperty(kTextSampleThisLayer) != 0.0f ? 1 : 0;
        withRelief = sampler->GetProperty(kTextSampleAllLayers) != 0.0f ? 1 : 0;
    }
    drag.Capture();

    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer) return kResultSuccess;
    CAppBase* app = drag.App();
    auto sample = [&](const gCPoint& p, const gCPoint&) {
        CWidget* under = root ? root->FindWidgetAt(&p) : nullptr;
        gCFPoint q = ToFloat(p);
        ViewToCanvas(q);
        if (outside(q) || under != view) {
            uint32_t colour = 0;
            if (root) (void)root->GetPixel(&colour, p);
            (void)SendToBackbone(kMsgColourChanged, this, int64_t(colour));
        } else {
            const CPaintCell cell = renderer->Sample(image, this, q.x, q.y, currentLayerOnly, withRelief);
            if (cell.Alpha() != 0) (void)SendToBackbone(kMsgColourChanged, this, int64_t(cell.colour | 0xFF000000u));
            if (!withRelief) {
                float material = float(cell.colourValue) / 255.0f;
                (void)SendToBackbone(kMsgColourValue, this, reinterpret_cast<int64_t>(&material));
            }
        }
        return int32_t(kResultSuccess);
    };
    // The press picks where it went down; the drag then follows the pointer to where the button came up.
    (void)sample(start, start);
    (void)RunPointerDrag(
        drag, eDragHold::kPen, start,
        [&](const gCPoint& onScreen) {
            if (app) app->UpdateWidgetCursor();
            return drag.InRoot(onScreen);
        },
        sample);
    return kResultSuccess;
}

int32_t CCanvas::SetLayerTransformRotation(int32_t target, float angle)
{
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer) return kResultSuccess;
    renderer->transform.angle = angle;
    return TransformChanged(target);
}

int32_t CCanvas::SetLayerTransformScale(int32_t target, float startScale, const gCFPoint* delta,
                                        const gCFPoint* pivot)
{
    (void)pivot;
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer) return kResultSuccess;
    const gCFPoint d = CanvasDelta(*this, delta);
    renderer->transform.scale = std::clamp(startScale + d.x / 1000.0f, kMinTransformScale, kMaxTransformScale);
    return TransformChanged(target);
}

int32_t CCanvas::SetLayerTransformOffset(int32_t target, const gCFPoint* start, const gCFPoint* delta)
{
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer) return kResultSuccess;
    const gCFPoint d = CanvasDelta(*this, delta);
    renderer->transform.x = start->x + d.x;
    renderer->transform.y = start->y + d.y;
    return TransformChanged(target);
}

int32_t CCanvas::TransformChanged(int32_t target)
{
    CTZ3Renderer* renderer = GetRenderer();
    gCRect rect{};
    if (image) rect = {0, 0, image->width, image->height};
    if (int32_t rc = renderer->OnTransformChanged(image, this, rect, target, renderer->transformHookArg)) return rc;
    InvalidateRect(rect * zoom, 1);
    return kResultSuccess;
}
