/*
 * Acts as the root of the widget tree: it owns a back buffer sized with it, collects dirty
 * rectangles from InvalidateRect, renders them into that buffer and, on Flush, presents them to
 * its window after any queued scrolls. While CaptureTop yields a widget, input goes to that widget
 * with points moved into its parent's coordinates, and a press none of its subtree takes sends it
 * a press-outside message. The backdrop also keeps a software cursor drawn over the tree, a list
 * of selectable cursors, the focused and rollover widgets, and the earliest wanted heartbeat;
 * ForgetWidget clears these references to one widget.
 */
#include "framework/widgets/core/CBackdrop.h"

#include <cstdint>

#include "framework/core/CTimer.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CGradient.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/overlay/CDebugInfoWidget.h"

namespace {

// Focus notices on the application's road: the first argument is the widget concerned.
constexpr uint32_t kMsgFocusGained = 0xF0000000u;
constexpr uint32_t kMsgFocusLost = 0xF0000001u;
// A press that no widget of the captured subtree took: the root, then a pointer to the point in the
// coordinates of the captured widget's parent.
constexpr uint32_t kMsgPressOutsideLeft = 0xF0000005u;
constexpr uint32_t kMsgPressOutsideMiddle = 0xF0000006u;
constexpr uint32_t kMsgPressOutsideRight = 0xF0000007u;

// Pointers travel in the int64 message arguments through this conversion.
int64_t AsArgument(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

// A point in root coordinates moved into the coordinates of the captured widget's parent, where the
// dispatch operations expect it.
gCPoint ToCapturedParent(const CWidget* top, const gCPoint* point)
{
    // A null point is taken as the origin.
    gCPoint q = point ? *point : gCPoint{};
    if (top->parent) top->parent->RootToLocalPoint(q);
    return q;
}

// The field is cleared before the deletion. An object whose GetShared is nonzero is not deleted.
template <class T> void DeleteUnlessPooled(T*& object)
{
    T* doomed = object;
    object = nullptr;
    if (doomed && !doomed->GetShared()) delete doomed;
}

} // namespace

CBackdrop::CBackdrop()
{
    SetTypeCode(kBackdropTypeCode);
    eventMask = 0xFFFFFFFFu;
    shown = 0; // until the back buffer exists
    cursors.SetGrowBy(-1);
    captureStack.SetGrowBy(-1);
    scrollQueue.SetGrowBy(-1);
}

CBackdrop::~CBackdrop()
{
    // A closed developer overlay waits for a root to delete it outside its own handlers.
    CDebugInfoWidget::DeleteClosedOverlays();
    delete backBuffer;
    backBuffer = nullptr;
    DeleteUnlessPooled(cursorWidget);
    DeleteUnlessPooled(gradient);
    DeleteUnlessPooled(backgroundImage);
    // A cursor's destructor forgets its list entry, so take the entries off first.
    while (cursors.Count()) {
        CWidget* w = cursors.GetAt(cursors.Count() - 1).widget;
        cursors.RemoveAt(cursors.Count() - 1);
        delete w;
    }
    cursors.Release();
    captureStack.Release();
    scrollQueue.Release();
    dirtyRegion.Empty();
    focusedWidget = nullptr;
    rolloverWidget = nullptr;
}

CBackdrop* CBackdrop::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CBackdrop>(name, file, index);
}

// ---- Size and coordinates ----

int32_t CBackdrop::SetSize(int32_t w, int32_t h, int32_t flush)
{
    // The first call creates the back buffer and then shows the backdrop, and later calls resize
    // the buffer in place. On failure the widget's size is left unchanged.
    if (backBuffer) {
        if (int32_t rc = backBuffer->SetSize(w, h)) return rc;
    } else {
        CImage* image = new CImage(w, h, kImageDIB);
        if (!image || !image->allocated || !image->pixels) {
            delete image;
            return kResultNoMemory;
        }
        backBuffer = image;
        SetShown(1, 1);
    }
    // Rectangles queued for the old size are dropped.
    dirtyRegion.Empty();
    return CWidget::SetSize(w, h, flush);
}

namespace {
gCPoint ScreenOriginOf(CWindowBase* window)
{
    gCPoint origin{};
    if (window) window->GetScreenOrigin(&origin);
    return origin;
}
} // namespace

void CBackdrop::ScreenToLocalPoint(gCPoint& p) const
{
    // Without a window, screen and local coordinates are the same.
    if (window) p = p - ScreenOriginOf(window);
}

void CBackdrop::LocalToScreenPoint(gCPoint& p) const
{
    if (window) p = p + ScreenOriginOf(window);
}

void CBackdrop::ScreenToLocalRect(gCRect& r) const
{
    if (window) r = r - ScreenOriginOf(window);
}

void CBackdrop::LocalToScreenRect(gCRect& r) const
{
    if (window) r = r + ScreenOriginOf(window);
}

uint32_t* CBackdrop::GetPixel(uint32_t* out, const gCPoint& p) const
{
    *out = 0;
    // The result is 0 outside the widget or without a back buffer. It is also 0 when the buffer
    // cannot be read at that point.
    if (!backBuffer || p.x < 0 || p.y < 0 || p.x >= GetWidth() || p.y >= GetHeight()) return out;
    CImNav nav(backBuffer, nullptr);
    if (nav.Row(0) && p.x < nav.width && p.y < nav.height) *out = nav.Row(p.y)[p.x];
    return out;
}

int32_t CBackdrop::BuildMask(CImageBase* mask)
{
    // Only an allocated, uncompressed 8-bit mask is filled; any other is ignored and success
    // returned. The backdrop marks its whole area with 255.
    if (!mask || !mask->allocated || !mask->pixels || mask->IsCompressed() || mask->bitsPerPixel != 8)
        return kResultSuccess;
    const gCRect local{0, 0, GetWidth(), GetHeight()};
    CImNav8 nav(mask, &local);
    if (!nav.locked) return kResultNoMemory;
    nav.Fill(255);
    return kResultSuccess;
}

// ---- Dirty areas and presenting ----

void CBackdrop::InvalidateRect(const gCRect* r, int32_t flush)
{
    if (r) {
        // Only the part inside the frame is queued, and an empty remainder adds nothing.
        const gCRect inside = *r & frameRect;
        if (!gRectIsEmpty(inside)) (void)dirtyRegion.AddRect(inside);
    }
    if (flush) Flush();
}

int32_t CBackdrop::RenderAll(const gCRect& r) { return RenderWidgetInto(&r, this, backBuffer); }

int32_t CBackdrop::RenderDirty(bool withCursor)
{
    // The region keeps its rectangles disjoint, so no pixel is composited twice.
    for (int32_t i = 0; i < dirtyRegion.Count(); ++i) {
        const gCRect rect = dirtyRegion.GetRect(i);
        int32_t rc = RenderPrePass(&rect, backBuffer, 255);
        // The pre-pass runs first for each rectangle. The first failure stops the loop and leaves
        // the region as it was.
        if (!rc) rc = RenderAll(rect);
        if (rc) return rc;
        // The cursor is not a child: it is drawn here only, over the whole tree.
        if (withCursor && cursorWidget) (void)cursorWidget->RenderTree(&rect, backBuffer, 255);
    }
    return kResultSuccess;
}

void CBackdrop::RenderDirtyRects()
{
    // Renders without the cursor and without presenting, and keeps the dirty region, so a later
    // Flush still presents these areas. The frame count rises only on success.
    if (int32_t rc = RenderDirty(false)) {
        gReportError(rc, nullptr);
        return;
    }
    ++frameCount;
}

void CBackdrop::Flush()
{
    // While updates are suspended or flushing is off, nothing is rendered and the dirty region
    // keeps growing.
    if (updatesSuspended || !flushEnabled) return;
    if (int32_t rc = RenderDirty(true)) {
        // The frame is dropped; the next invalidation of those areas paints them again.
        gReportError(rc, nullptr);
    } else if (window && window->BeginPresent()) {
        for (const CBackdropScroll& s : scrollQueue) window->ScrollWindowRect(s.rect, s.delta);
        for (const gCRect& r : dirtyRegion.rects) window->PresentRect(r);
        window->EndPresent();
    }
    (void)scrollQueue.SetCount(0);
    dirtyRegion.Empty();
    ++frameCount;
}

int32_t CBackdrop::QueueScroll(const gCRect& r, const gCPoint& delta)
{
    // A nonzero result from Add is taken as an allocation failure.
    return scrollQueue.Add(CBackdropScroll{r, delta}) ? kResultNoMemory : kResultSuccess;
}

// ---- Capture stack and event routing ----

int32_t CBackdrop::CaptureWidget(CWidget* w)
{
    // Each capture pushes onto the stack, and ReleaseCapture pops the latest. A value of 0 in
    // captureSharesHeartbeat keeps the heartbeat for the captured widget alone.
    if (captureStack.Add(w)) return kResultNoMemory;
    if (w) w->captureSharesHeartbeat = 0;
    return kResultSuccess;
}

int32_t CBackdrop::CaptureWidgetShared(CWidget* w)
{
    if (captureStack.Add(w)) return kResultNoMemory;
    if (w) w->captureSharesHeartbeat = 1;
    return kResultSuccess;
}

void CBackdrop::ReleaseCapture()
{
    // Removes only the last entry; with no capture it does nothing.
    if (captureStack.Count()) captureStack.RemoveAt(captureStack.Count() - 1);
}

// Messages, keys and timers go only to the captured widget while a capture exists.
int32_t CBackdrop::DispatchMessage(uint32_t message, int64_t a, int64_t b)
{
    if (CWidget* top = CaptureTop()) return top->DispatchMessage(message, a, b);
    return CWidget::DispatchMessage(message, a, b);
}

int32_t CBackdrop::DispatchKeyDown(CWidget** handledBy, int32_t key)
{
    if (CWidget* top = CaptureTop()) return top->DispatchKeyDown(handledBy, key);
    return CWidget::DispatchKeyDown(handledBy, key);
}

int32_t CBackdrop::DispatchKeyUp(CWidget** handledBy, int32_t key)
{
    if (CWidget* top = CaptureTop()) return top->DispatchKeyUp(handledBy, key);
    return CWidget::DispatchKeyUp(handledBy, key);
}

int32_t CBackdrop::DispatchTimer(CWidget** handledBy, int32_t timerId)
{
    if (CWidget* top = CaptureTop()) return top->DispatchTimer(handledBy, timerId);
    return CWidget::DispatchTimer(handledBy, timerId);
}

uint32_t CBackdrop::NextHeartbeatDue() const
{
    // UINT32_MAX means no heartbeat is wanted, and an overdue one gives 0. Example: due at 1000
    // with the clock at 900 gives 100.
    if (!heartbeatWanted_) return UINT32_MAX;
    const int32_t left = int32_t(heartbeatWantedAt_ - gGetMilliseconds());
    return left > 0 ? uint32_t(left) : 0;
}

void CBackdrop::WantHeartbeatAt(uint32_t at)
{
    const uint32_t now = gGetMilliseconds();
    // Only a sooner time replaces a pending one. Both times are measured from now as signed
    // differences, so a wrap of the millisecond counter does not reorder them. Example: with one
    // due in 50 ms, a request for 80 ms from now is ignored.
    if (heartbeatWanted_ && int32_t(heartbeatWantedAt_ - now) <= int32_t(at - now)) return;
    heartbeatWanted_ = true;
    heartbeatWantedAt_ = at;
}

int32_t CBackdrop::DispatchHeartbeat()
{
    // The handlers say again what they still need.
    heartbeatWanted_ = false;
    // Closed overlays are deleted here, outside their own handlers.
    CDebugInfoWidget::DeleteClosedOverlays();
    CWidget* top = CaptureTop();
    // An exclusive capture receives the heartbeat alone, while a shared one lets it go through the
    // whole tree.
    if (top && top->captureSharesHeartbeat == 0) return top->DispatchHeartbeat();
    return CWidget::DispatchHeartbeat();
}

int32_t CBackdrop::DispatchPoint(CWidget* top, PointDispatch dispatch, CWidget** handledBy, const gCPoint* point)
{
    const gCPoint q = ToCapturedParent(top, point);
    return (top->*dispatch)(handledBy, &q);
}

int32_t CBackdrop::DispatchPress(CWidget* top, PointDispatch dispatch, uint32_t outsideMessage, CWidget** handledBy,
                                 const gCPoint* point)
{
    gCPoint q = ToCapturedParent(top, point);
    CWidget* taker = nullptr;
    // A caller may pass no handledBy; a local slot still records whether any widget took the
    // press.
    CWidget** out = handledBy ? handledBy : &taker;
    *out = nullptr;
    if (int32_t rc = (top->*dispatch)(out, &q)) return rc;
    if (*out) return kResultSuccess;
    // Captured panes close themselves on a press elsewhere.
    return top->DispatchMessage(outsideMessage, AsArgument(this), AsArgument(&q));
}

// Without a capture each goes through the tree as for any widget.
int32_t CBackdrop::DispatchMouseMove(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchMouseMove(handledBy, point);
    return DispatchPoint(top, &CWidget::DispatchMouseMove, handledBy, point);
}

int32_t CBackdrop::DispatchLButtonDown(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchLButtonDown(handledBy, point);
    return DispatchPress(top, &CWidget::DispatchLButtonDown, kMsgPressOutsideLeft, handledBy, point);
}

int32_t CBackdrop::DispatchLButtonUp(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchLButtonUp(handledBy, point);
    return DispatchPoint(top, &CWidget::DispatchLButtonUp, handledBy, point);
}

int32_t CBackdrop::DispatchMButtonDown(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchMButtonDown(handledBy, point);
    return DispatchPress(top, &CWidget::DispatchMButtonDown, kMsgPressOutsideMiddle, handledBy, point);
}

int32_t CBackdrop::DispatchMButtonUp(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchMButtonUp(handledBy, point);
    return DispatchPoint(top, &CWidget::DispatchMButtonUp, handledBy, point);
}

int32_t CBackdrop::DispatchRButtonDown(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchRButtonDown(handledBy, point);
    return DispatchPress(top, &CWidget::DispatchRButtonDown, kMsgPressOutsideRight, handledBy, point);
}

int32_t CBackdrop::DispatchRButtonUp(CWidget** handledBy, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchRButtonUp(handledBy, point);
    return DispatchPoint(top, &CWidget::DispatchRButtonUp, handledBy, point);
}

int32_t CBackdrop::DispatchMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* point)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchMouseWheel(handledBy, delta, point);
    const gCPoint q = ToCapturedParent(top, point);
    return top->DispatchMouseWheel(handledBy, delta, &q);
}

int32_t CBackdrop::DispatchGesture(CWidget** handledBy, const gCPoint* point, const gCGestureRecord* gesture,
                                   int64_t phase)
{
    CWidget* top = CaptureTop();
    if (!top) return CWidget::DispatchGesture(handledBy, point, gesture, phase);
    const gCPoint q = ToCapturedParent(top, point);
    return top->DispatchGesture(handledBy, &q, gesture, phase);
}

// ---- Focus ----

void CBackdrop::SetFocusChain(CWidget* child, CWidget* origin, int32_t announce)
{
    // Ignored while the backdrop is hidden or inactive. The focus child is stored even when the
    // focused widget stays the same, and then no notice goes out.
    if (!IsShown() || !IsActive()) return;
    focusChild = child;
    if (origin == focusedWidget) return;
    CWidget* previous = focusedWidget;
    focusedWidget = origin;
    CAppBase* app = CAppBase::Get();
    if (!app) return;
    (void)app->SendCommand(kMsgFocusLost, AsArgument(previous), 0);
    if (announce) (void)app->SendCommand(kMsgFocusGained, AsArgument(origin), 0);
}

// ---- Cursors ----

int32_t CBackdrop::AddCursor(CWidget* w, const gCPoint& hotSpot)
{
    // A failed Add leaves the widget unmarked.
    if (cursors.Add(CBackdropCursor{w, hotSpot})) return kResultNoMemory;
    // Pooled, so that replacing the current cursor never deletes a list entry.
    if (w) w->SetShared(kResourceShared);
    return kResultSuccess;
}

int32_t CBackdrop::SelectCursorAt(int32_t index)
{
    if (index < 0 || index >= cursors.Count()) return kResultBadParameter;
    const CBackdropCursor entry = cursors.GetAt(index);
    (void)SetCursor(entry.widget, &entry.hotSpot);
    return kResultSuccess;
}

int32_t CBackdrop::SelectCursorById(int32_t id)
{
    for (int32_t i = 0; i < cursors.Count(); ++i) {
        const CWidget* w = cursors.GetAt(i).widget;
        // The first entry whose widget has the ID wins.
        if (w && w->GetID() == id) return SelectCursorAt(i);
    }
    return kResultBadParameter;
}

int32_t CBackdrop::SelectCursorByName(const gCString* name)
{
    // A missing name on either side never matches.
    if (!name || !name->Buffer() || name->Length() == 0) return kResultBadParameter;
    for (int32_t i = 0; i < cursors.Count(); ++i) {
        const CWidget* w = cursors.GetAt(i).widget;
        if (!w || !w->GetName().Buffer() || w->GetName().Length() == 0) continue;
        if (gWideCompare(w->GetName().Buffer(), name->Buffer()) == 0) return SelectCursorAt(i);
    }
    return kResultBadParameter;
}

int32_t CBackdrop::SetCursor(CWidget* w, const gCPoint* hotSpot)
{
    // Invalidating a shown outgoing cursor lets the next flush paint over it.
    if (cursorWidget) {
        CWidget* old = cursorWidget;
        if (old->IsShown()) old->Invalidate(0);
        else old->SetShown(1, 0); // shown again the next time a list cursor is used
        cursorWidget = nullptr;
        // The same widget passed again stays alive, pooled or not.
        if (!old->GetShared() && old != w) delete old;
    }
    CAppBase* app = CAppBase::Get();
    // Null returns to the system cursor. Any widget hides the system cursor, is parented to the
    // backdrop and is placed at the pointer.
    if (!w) {
        if (app) app->ShowSystemCursor();
        return kResultSuccess;
    }
    if (app) app->HideSystemCursor();
    cursorWidget = w;
    (void)w->SetParent(this);
    cursorHotSpot = hotSpot ? *hotSpot : gCPoint{};
    w->Invalidate(0);
    return UpdateCursorPosition();
}

int32_t CBackdrop::UpdateCursorPosition()
{
    CAppBase* app = CAppBase::Get();
    if (!window || !cursorWidget || !app) return kResultSuccess;
    gCPoint p{};
    app->GetCursorPosition(&p);
    ScreenToLocalPoint(p);
    // The hot spot is subtracted so that it lands on the pointer. Example: pointer (100, 50) with
    // hot spot (4, 4) puts the widget at (96, 46).
    return cursorWidget->SetPositionPoint(p - cursorHotSpot, 1);
}

int32_t CBackdrop::HideCursor()
{
    // A software cursor is hidden as a widget; without one, the system cursor is hidden.
    if (cursorWidget) cursorWidget->SetShown(0, 1);
    else if (CAppBase* app = CAppBase::Get()) app->HideSystemCursor();
    return kResultSuccess;
}

int32_t CBackdrop::ShowCursor()
{
    if (cursorWidget) cursorWidget->SetShown(1, 1);
    else if (CAppBase* app = CAppBase::Get()) app->ShowSystemCursor();
    return kResultSuccess;
}

int32_t CBackdrop::IsCursorShown() const
{
    if (cursorWidget) return cursorWidget->IsShown();
    const CAppBase* app = CAppBase::Get();
    // Without an application the cursor counts as hidden.
    return app ? app->systemCursorShown : 0;
}

// ---- Rollover ----

void CBackdrop::SetRolloverEnabled(int32_t value)
{
    rolloverEnabled = value;
    // Any change forgets the current rollover widget.
    rolloverWidget = nullptr;
}

CWidget* CBackdrop::GetActiveRolloverWidget() const
{
    // A rollover widget is reported only while a main window exists and gWindowActive is set.
    return CAppBase::GetMainWindow() && gWindowActive ? rolloverWidget : nullptr;
}

int32_t CBackdrop::UpdateRollover()
{
    if (!rolloverEnabled) return kResultSuccess;
    // Cleared first, so a hover nobody claims leaves no rollover widget. During a capture only the
    // captured subtree is searched.
    rolloverWidget = nullptr;
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    ScreenToLocalPoint(p);
    if (CWidget* top = CaptureTop()) {
        const gCPoint q = ToCapturedParent(top, &p);
        return top->DispatchHover(&rolloverWidget, &q);
    }
    return DispatchHover(&rolloverWidget, &p);
}

// ---- Destruction of widgets ----

void CBackdrop::ForgetWidget(const CWidget* w)
{
    // Clears every reference the backdrop holds to w without deleting it. The lists are walked
    // from the end so removals skip nothing, and every matching entry is removed.
    if (!w) return;
    if (focusedWidget == w) focusedWidget = nullptr;
    if (rolloverWidget == w) rolloverWidget = nullptr;
    if (cursorWidget == w) cursorWidget = nullptr;
    for (int32_t i = cursors.Count() - 1; i >= 0; --i)
        if (cursors.GetAt(i).widget == w) cursors.RemoveAt(i);
    for (int32_t i = captureStack.Count() - 1; i >= 0; --i)
        if (captureStack.GetAt(i) == w) captureStack.RemoveAt(i);
}

int32_t CBackdrop::ShowDebugInfo() { return gOpenDebugOverlay(this); }
