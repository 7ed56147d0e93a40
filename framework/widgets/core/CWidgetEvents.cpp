// Event routing and focus: handler records, the dispatch walks, point searches and the focus chain.
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CWidget.h"

CWidget* CWidget::gestureTarget = nullptr;

namespace {

// The event bit of each handler record; the draw handler has none.
constexpr uint32_t kHandlerBits[kHandlerCount] = {
    eKeyEvent,       eKeyEvent,       eTimerEvent,     eHeartbeatEvent, eMouseMoveEvent,
    eLButtonEvent,   eLButtonEvent,   eMButtonEvent,   eMButtonEvent,   eRButtonEvent,
    eRButtonEvent,   eMessageEvent,   0,               eWheelEvent,     eGestureEvent,
};

template <class Proc>
Proc HandlerOf(const CWidget& w, eWidgetHandler index)
{
    return reinterpret_cast<Proc>(w.handlers[index].function);
}

template <class Proc>
void StoreHandler(CWidget& w, eWidgetHandler index, Proc proc, int64_t user)
{
    w.handlers[index].function = reinterpret_cast<CWidgetAnyProc>(proc);
    w.handlers[index].user = user;
}

template <class Proc>
CWidget* SetHandler(CWidget& w, eWidgetHandler index, Proc proc, int64_t user)
{
    StoreHandler(w, index, proc, user);
    return w.EnableEvents(kHandlerBits[index], 0);
}

// Visits only widgets whose mask has the handler's bit; a widget without it hides its subtree.
template <class Proc>
void SetHandlerTree(CWidget& w, eWidgetHandler index, CWidget* (CWidget::*setter)(Proc, int64_t),
                    void (CWidget::*tree)(Proc, int64_t, int32_t), Proc proc, int64_t user, int32_t skipSelf)
{
    if ((w.eventMask & kHandlerBits[index]) == 0) return;
    if (!skipSelf) (void)(w.*setter)(proc, user);
    for (int32_t i = 0; i < w.children.Count(); ++i) (w.children[i]->*tree)(proc, user, 0);
}

bool TakesEvents(const CWidget& w) { return w.shown && w.active; }
bool TakesEvent(const CWidget& w, uint32_t bit) { return TakesEvents(w) && (w.eventMask & bit) != 0; }

// Dispatch takes the frame's right and bottom edges as inside, unlike painting.
bool InsideFrame(const gCRect& r, const gCPoint& p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// Offers the event to the children that want it, in index order: a non-zero result stops the walk
// and is returned; a child that set the handled-by pointer ends the walk with 0. The own handler
// runs only when the walk was not stopped (done stays false).
template <class Wanted, class ToChild>
int32_t OfferToChildren(CWidget& w, CWidget** handledBy, bool& done, Wanted wanted, ToChild toChild)
{
    done = true;
    for (int32_t i = 0; i < w.children.Count(); ++i) {
        CWidget* child = w.children[i];
        if (!wanted(child)) continue;
        const int32_t result = toChild(child);
        if (result != 0) return result;
        if (*handledBy != nullptr) return 0;
    }
    done = false;
    return 0;
}

bool AnyChild(const CWidget*) { return true; }

// Which pointer events a widget that holds presses keeps from what lies behind it.
enum class ePointKind : int32_t { kOther, kPress };

// A press that nothing took ends at a widget that holds presses.
void HoldPress(CWidget& w, bool holds, CWidget** handledBy)
{
    if (holds && handledBy && *handledBy == nullptr) *handledBy = &w;
}

// The pointer dispatches: the point (parent coordinates) must lie in the frame; children first,
// then the widget itself where HitTest takes the point. With focusStep (left press) a widget that
// takes focus claims it and consumes the press.
template <class ToChild, class Own>
int32_t RoutePoint(CWidget& w, CWidget** handledBy, const gCPoint* point, uint32_t bit, bool focusStep,
                   ToChild toChild, Own own, ePointKind kind = ePointKind::kOther)
{
    if (!TakesEvent(w, bit) || !InsideFrame(w.frameRect, *point)) return 0;
    const gCPoint local = *point - w.frameRect.TopLeft();
    bool done = false;
    const int32_t result = OfferToChildren(w, handledBy, done, AnyChild, [&](CWidget* c) { return toChild(c, &local); });
    if (done) return result;
    // Read before the own handler runs: a handler may delete its widget.
    const bool holds = kind == ePointKind::kPress && w.holdsPresses;
    if (!w.HitTest(&local)) {
        HoldPress(w, holds, handledBy);
        return 0;
    }
    const bool claims = focusStep && w.takesFocus;
    if (claims) w.ClaimFocus(1);
    const int32_t own_result = own(&local);
    if (own_result != 0) return own_result;
    if (claims && *handledBy == nullptr) *handledBy = &w;
    HoldPress(w, holds, handledBy);
    return 0;
}

// Both button transitions and the move share one shape: a handler record, else a virtual operation.
using PointDispatch = int32_t (CWidget::*)(CWidget**, const gCPoint*);
using PointOwn = int32_t (CWidget::*)(CWidget**, const gCPoint*);

int32_t RoutePointEvent(CWidget& w, CWidget** handledBy, const gCPoint* point, uint32_t bit, eWidgetHandler index,
                        PointDispatch dispatch, PointOwn own, bool focusStep = false,
                        ePointKind kind = ePointKind::kOther)
{
    return RoutePoint(
        w, handledBy, point, bit, focusStep, [&](CWidget* c, const gCPoint* local) { return (c->*dispatch)(handledBy, local); },
        [&](const gCPoint* local) {
            if (auto proc = HandlerOf<CWidgetPointProc>(w, index)) return proc(w.handlers[index].user, &w, handledBy, local);
            return (w.*own)(handledBy, local);
        },
        kind);
}

// Keys go only to the child on the focus chain, timers to every child; then the widget itself.
using KeyDispatch = int32_t (CWidget::*)(CWidget**, int32_t);
using KeyOwn = int32_t (CWidget::*)(CWidget**, int32_t);

int32_t RouteDown(CWidget& w, CWidget** handledBy, int32_t value, uint32_t bit, bool focusOnly, eWidgetHandler index,
                  KeyDispatch dispatch, KeyOwn own)
{
    if (!TakesEvent(w, bit)) return 0;
    bool done = false;
    const CWidget* chain = w.focusChild;
    const int32_t result = OfferToChildren(
        w, handledBy, done, [&](const CWidget* c) { return !focusOnly || c == chain; },
        [&](CWidget* c) { return (c->*dispatch)(handledBy, value); });
    if (done) return result;
    // Key and timer handlers share one signature.
    if (auto proc = HandlerOf<CWidgetKeyProc>(w, index)) return proc(w.handlers[index].user, &w, handledBy, value);
    return (w.*own)(handledBy, value);
}

} // namespace

// ---- The own operations: nothing is taken in CWidget ----
int32_t CWidget::OnKeyDown(CWidget**, int32_t) { return 0; }
int32_t CWidget::OnKeyUp(CWidget**, int32_t) { return 0; }
int32_t CWidget::OnTimer(CWidget**, int32_t) { return 0; }
int32_t CWidget::OnHeartbeat() { return 0; }
int32_t CWidget::OnMouseMove(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnLButtonDown(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnLButtonUp(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnMButtonDown(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnMButtonUp(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnMouseWheel(CWidget**, const gCPoint&, const gCPoint*) { return 0; }
int32_t CWidget::OnRButtonDown(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnRButtonUp(CWidget**, const gCPoint*) { return 0; }
int32_t CWidget::OnGesture(CWidget**, const gCPoint*, const gCGestureRecord*, int64_t) { return 0; }

// ---- Handlers ----
CWidget* CWidget::SetKeyDownHandler(CWidgetKeyProc proc, int64_t user) { return SetHandler(*this, kKeyDownHandler, proc, user); }
CWidget* CWidget::SetKeyUpHandler(CWidgetKeyProc proc, int64_t user) { return SetHandler(*this, kKeyUpHandler, proc, user); }
CWidget* CWidget::SetTimerHandler(CWidgetTimerProc proc, int64_t user) { return SetHandler(*this, kTimerHandler, proc, user); }
CWidget* CWidget::SetHeartbeatHandler(CWidgetHeartbeatProc proc, int64_t user)
{
    return SetHandler(*this, kHeartbeatHandler, proc, user);
}
CWidget* CWidget::SetMouseMoveHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kMouseMoveHandler, proc, user);
}
CWidget* CWidget::SetLButtonDownHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kLButtonDownHandler, proc, user);
}
CWidget* CWidget::SetLButtonUpHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kLButtonUpHandler, proc, user);
}
CWidget* CWidget::SetMButtonDownHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kMButtonDownHandler, proc, user);
}
CWidget* CWidget::SetMButtonUpHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kMButtonUpHandler, proc, user);
}
CWidget* CWidget::SetRButtonDownHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kRButtonDownHandler, proc, user);
}
CWidget* CWidget::SetRButtonUpHandler(CWidgetPointProc proc, int64_t user)
{
    return SetHandler(*this, kRButtonUpHandler, proc, user);
}
CWidget* CWidget::SetMessageHandler(CWidgetMessageProc proc, int64_t user)
{
    return SetHandler(*this, kMessageHandler, proc, user);
}
// Drawing is not an event: the mask stays as it is.
CWidget* CWidget::SetDrawHandler(CWidgetDrawProc proc, int64_t user)
{
    StoreHandler(*this, kDrawHandler, proc, user);
    return this;
}
CWidget* CWidget::SetWheelHandler(CWidgetWheelProc proc, int64_t user) { return SetHandler(*this, kWheelHandler, proc, user); }
CWidget* CWidget::SetGestureHandler(CWidgetGestureProc proc, int64_t user)
{
    return SetHandler(*this, kGestureHandler, proc, user);
}
CWidgetAnyProc CWidget::GetHandler(int32_t index) const { return handlers[index].function; }

void CWidget::SetKeyDownHandlerTree(CWidgetKeyProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kKeyDownHandler, &CWidget::SetKeyDownHandler, &CWidget::SetKeyDownHandlerTree, proc, user, skipSelf);
}
void CWidget::SetKeyUpHandlerTree(CWidgetKeyProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kKeyUpHandler, &CWidget::SetKeyUpHandler, &CWidget::SetKeyUpHandlerTree, proc, user, skipSelf);
}
void CWidget::SetTimerHandlerTree(CWidgetTimerProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kTimerHandler, &CWidget::SetTimerHandler, &CWidget::SetTimerHandlerTree, proc, user, skipSelf);
}
void CWidget::SetHeartbeatHandlerTree(CWidgetHeartbeatProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kHeartbeatHandler, &CWidget::SetHeartbeatHandler, &CWidget::SetHeartbeatHandlerTree, proc, user,
                   skipSelf);
}
void CWidget::SetMouseMoveHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kMouseMoveHandler, &CWidget::SetMouseMoveHandler, &CWidget::SetMouseMoveHandlerTree, proc, user,
                   skipSelf);
}
void CWidget::SetLButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kLButtonDownHandler, &CWidget::SetLButtonDownHandler, &CWidget::SetLButtonDownHandlerTree, proc,
                   user, skipSelf);
}
void CWidget::SetLButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kLButtonUpHandler, &CWidget::SetLButtonUpHandler, &CWidget::SetLButtonUpHandlerTree, proc, user,
                   skipSelf);
}
void CWidget::SetMButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kMButtonDownHandler, &CWidget::SetMButtonDownHandler, &CWidget::SetMButtonDownHandlerTree, proc,
                   user, skipSelf);
}
void CWidget::SetMButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kMButtonUpHandler, &CWidget::SetMButtonUpHandler, &CWidget::SetMButtonUpHandlerTree, proc, user,
                   skipSelf);
}
void CWidget::SetRButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kRButtonDownHandler, &CWidget::SetRButtonDownHandler, &CWidget::SetRButtonDownHandlerTree, proc,
                   user, skipSelf);
}
void CWidget::SetRButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kRButtonUpHandler, &CWidget::SetRButtonUpHandler, &CWidget::SetRButtonUpHandlerTree, proc, user,
                   skipSelf);
}
void CWidget::SetMessageHandlerTree(CWidgetMessageProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kMessageHandler, &CWidget::SetMessageHandler, &CWidget::SetMessageHandlerTree, proc, user,
                   skipSelf);
}
void CWidget::SetWheelHandlerTree(CWidgetWheelProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kWheelHandler, &CWidget::SetWheelHandler, &CWidget::SetWheelHandlerTree, proc, user, skipSelf);
}
void CWidget::SetGestureHandlerTree(CWidgetGestureProc proc, int64_t user, int32_t skipSelf)
{
    SetHandlerTree(*this, kGestureHandler, &CWidget::SetGestureHandler, &CWidget::SetGestureHandlerTree, proc, user,
                   skipSelf);
}

// With propagate every ancestor takes the bits too, so that the events can reach this widget.
CWidget* CWidget::EnableEvents(uint32_t bits, int32_t propagate)
{
    eventMask |= bits;
    if (propagate && parent) return parent->EnableEvents(bits, 1);
    return this;
}

uint32_t CWidget::DisableEvents(uint32_t bits) { return eventMask &= ~bits; }

// ---- Dispatch ----
int32_t CWidget::DispatchKeyDown(CWidget** handledBy, int32_t key)
{
    return RouteDown(*this, handledBy, key, eKeyEvent, true, kKeyDownHandler, &CWidget::DispatchKeyDown, &CWidget::OnKeyDown);
}

int32_t CWidget::DispatchKeyUp(CWidget** handledBy, int32_t key)
{
    return RouteDown(*this, handledBy, key, eKeyEvent, true, kKeyUpHandler, &CWidget::DispatchKeyUp, &CWidget::OnKeyUp);
}

int32_t CWidget::DispatchTimer(CWidget** handledBy, int32_t timerId)
{
    return RouteDown(*this, handledBy, timerId, eTimerEvent, false, kTimerHandler, &CWidget::DispatchTimer,
                     &CWidget::OnTimer);
}

// Last child first. A handler may close the main window, which takes the tree with it: once the
// window is gone nothing here is touched again.
int32_t CWidget::DispatchHeartbeat()
{
    if (!TakesEvent(*this, eHeartbeatEvent)) return 0;
    const bool hadWindow = CAppBase::GetMainWindow() != nullptr;
    for (int32_t i = children.Count() - 1; i >= 0; --i) {
        if (i >= children.Count()) continue; // a handler deleted children of this widget
        const int32_t result = children[i]->DispatchHeartbeat();
        if (result != 0) return result;
        if (hadWindow && CAppBase::GetMainWindow() == nullptr) return 0;
    }
    if (auto proc = HandlerOf<CWidgetHeartbeatProc>(*this, kHeartbeatHandler)) return proc(handlers[kHeartbeatHandler].user, this);
    return OnHeartbeat();
}

int32_t CWidget::DispatchMouseMove(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eMouseMoveEvent, kMouseMoveHandler, &CWidget::DispatchMouseMove,
                           &CWidget::OnMouseMove);
}

int32_t CWidget::DispatchLButtonDown(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eLButtonEvent, kLButtonDownHandler, &CWidget::DispatchLButtonDown,
                           &CWidget::OnLButtonDown, true, ePointKind::kPress);
}

int32_t CWidget::DispatchLButtonUp(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eLButtonEvent, kLButtonUpHandler, &CWidget::DispatchLButtonUp,
                           &CWidget::OnLButtonUp);
}

int32_t CWidget::DispatchMButtonDown(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eMButtonEvent, kMButtonDownHandler, &CWidget::DispatchMButtonDown,
                           &CWidget::OnMButtonDown, false, ePointKind::kPress);
}

int32_t CWidget::DispatchMButtonUp(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eMButtonEvent, kMButtonUpHandler, &CWidget::DispatchMButtonUp,
                           &CWidget::OnMButtonUp);
}

int32_t CWidget::DispatchRButtonDown(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eRButtonEvent, kRButtonDownHandler, &CWidget::DispatchRButtonDown,
                           &CWidget::OnRButtonDown, false, ePointKind::kPress);
}

int32_t CWidget::DispatchRButtonUp(CWidget** handledBy, const gCPoint* point)
{
    return RoutePointEvent(*this, handledBy, point, eRButtonEvent, kRButtonUpHandler, &CWidget::DispatchRButtonUp,
                           &CWidget::OnRButtonUp);
}

int32_t CWidget::DispatchMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* point)
{
    return RoutePoint(
        *this, handledBy, point, eWheelEvent, false,
        [&](CWidget* c, const gCPoint* local) { return c->DispatchMouseWheel(handledBy, delta, local); },
        [&](const gCPoint* local) {
            if (auto proc = HandlerOf<CWidgetWheelProc>(*this, kWheelHandler))
                return proc(handlers[kWheelHandler].user, this, handledBy, local, delta.x, delta.y);
            return OnMouseWheel(handledBy, delta, local);
        });
}

// The own handler first; a hidden or inactive widget, or one without the bit, withholds the message
// from its whole subtree.
int32_t CWidget::DispatchMessage(uint32_t message, int64_t a, int64_t b)
{
    if (!TakesEvent(*this, eMessageEvent)) return 0;
    int32_t result = 0;
    if (auto proc = HandlerOf<CWidgetMessageProc>(*this, kMessageHandler))
        result = proc(handlers[kMessageHandler].user, this, message, a, b);
    else
        result = OnCommand(message, a, b);
    if (result != 0) return result;
    for (int32_t i = 0; i < children.Count(); ++i) {
        result = children[i]->DispatchMessage(message, a, b);
        if (result != 0) return result;
    }
    return 0;
}

// The begin phase searches the tree for a taker and records it as the program's gesture target;
// later phases walk the shown, active tree without bounds or mask and reach only that target.
int32_t CWidget::DispatchGesture(CWidget** handledBy, const gCPoint* point, const gCGestureRecord* gesture,
                                 int64_t phase)
{
    if (!TakesEvents(*this)) return 0;
    const bool search = phase == kGestureBegin;
    if (search) {
        gestureTarget = nullptr;
        if ((eventMask & eGestureEvent) == 0 || !InsideFrame(frameRect, *point)) return 0;
    } else if (gestureTarget == nullptr) {
        return 0;
    }
    const gCPoint local = *point - frameRect.TopLeft();
    for (int32_t i = 0; i < children.Count(); ++i) {
        const int32_t result = children[i]->DispatchGesture(handledBy, &local, gesture, phase);
        if (result != 0) return result;
        if (search) gestureTarget = *handledBy;
        if (*handledBy != nullptr) return 0;
    }
    if (search ? !HitTestDeep(&local) : gestureTarget != this) return 0;
    int32_t result = 0;
    if (auto proc = HandlerOf<CWidgetGestureProc>(*this, kGestureHandler))
        result = proc(handlers[kGestureHandler].user, this, handledBy, &local, gesture, phase);
    else
        result = OnGesture(handledBy, &local, gesture, phase);
    if (search) gestureTarget = *handledBy;
    return result;
}

// No mask is needed: the rollover display finds widgets whatever events they take.
int32_t CWidget::DispatchHover(CWidget** found, const gCPoint* point)
{
    if (!TakesEvents(*this) || !InsideFrame(frameRect, *point)) return 0;
    const gCPoint local = *point - frameRect.TopLeft();
    for (int32_t i = 0; i < children.Count(); ++i) {
        const int32_t result = children[i]->DispatchHover(found, &local);
        if (*found != nullptr) return result;
    }
    const int32_t hit = HitTest(&local) || holdsPresses ? 1 : 0;
    if (hit) *found = this;
    return hit;
}

// ---- Point searches ----
CWidget* CWidget::FindWidgetAt(const gCPoint* local)
{
    if (!TakesEvents(*this) || !InsideFrame({0, 0, GetWidth(), GetHeight()}, *local)) return nullptr;
    for (int32_t i = 0; i < children.Count(); ++i) {
        CWidget* child = children[i];
        const gCPoint inChild = *local - child->frameRect.TopLeft();
        if (CWidget* found = child->FindWidgetAt(&inChild)) return found;
    }
    return HitTest(local) || holdsPresses ? this : nullptr;
}

// A plain widget with threshold 0 lets the pointer through to what lies behind it.
int32_t CWidget::HitTest(const gCPoint*) { return opaqueThreshold != 0; }
int32_t CWidget::HitTestDeep(const gCPoint* local) { return HitTest(local); }

// ---- Focus ----
void CWidget::ClaimFocus(int32_t announce)
{
    if (TakesEvents(*this)) SetFocusChain(this, this, announce);
}

void CWidget::ClaimFocusForward(int32_t announce) { ClaimFocus(announce); }

// A hidden or inactive widget stops the climb.
void CWidget::SetFocusChain(CWidget* child, CWidget* origin, int32_t announce)
{
    if (!TakesEvents(*this)) return;
    focusChild = child;
    if (parent) parent->SetFocusChain(this, origin, announce);
}

// On the chain from the root: the focused widget and every ancestor through which the chain runs.
int32_t CWidget::HasFocus()
{
    const CWidget* w = GetRoot();
    for (;;) {
        const CWidget* next = w->focusChild;
        if (next == this) return 1;
        if (next == nullptr || next == w) return 0;
        w = next;
    }
}
