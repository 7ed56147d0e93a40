/*
 * Keeps every window in a global list from construction to destruction and forwards its input,
 * heartbeat and size changes to the root it owns. Each forwarded call returns early when there is
 * no root, and any nonzero code the root returns goes through gReportError. Replacing or
 * destroying the root detaches it, drops it as the backdrop target if it is that target, and
 * deletes it. Keys reach the root first, and only keys it leaves unhandled reach the window's own
 * keys.
 */
#include "framework/shell/CWindowBase.h"

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"

int32_t gWindowActive = 0;
int32_t gGestureInput = 1;

gCArray<CWindowBase*>& gWindowList()
{
    // Built on first use, so windows constructed before or during static initialisation still find
    // the list ready.
    static gCArray<CWindowBase*> list = [] {
        gCArray<CWindowBase*> l;
        l.SetGrowBy(-1);
        return l;
    }();
    return list;
}

CWindowBase::CWindowBase() { (void)gWindowList().Add(this); }

CWindowBase::~CWindowBase()
{
    gCArray<CWindowBase*>& list = gWindowList();
    // Walks backwards so RemoveAt does not skip the entry that slides into slot i; every copy of
    // this pointer is removed.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        if (list[i] == this) list.RemoveAt(i);
    }
    if (list.Count() == 0) list.Release();
    // Inside the destructor this call runs CWindowBase's own DestroyRoot, never a derived
    // override.
    DestroyRoot();
}

void CWindowBase::SetRootWidget(CWindowRoot* newRoot, bool keepSize)
{
    // Setting the same root again must return here, or the root would be deleted and then attached
    // again.
    if (newRoot == root) return;
    int32_t w = 0;
    int32_t h = 0;
    // The old size is read before DeleteRoot, which destroys the old root. For example, an old 640
    // by 480 root with keepSize gives the new root SetSize(640, 480, 1); a zero size skips the
    // resize.
    const bool resize = root && keepSize;
    if (root) {
        w = root->GetWidth();
        h = root->GetHeight();
        // The window owns its root: a replaced one goes.
        DeleteRoot();
    }
    root = newRoot;
    if (root) {
        root->AttachWindow(this);
        if (resize && w > 0 && h > 0) Report(root->SetSize(w, h, 1));
    }
}

void CWindowBase::DeleteRoot()
{
    CWindowRoot* old = root;
    // root is cleared before OnDetach and delete, so the window never points to a root that is
    // being torn down.
    root = nullptr;
    if (!old) return;
    old->OnDetach();
    if (gGetBackdropTarget() == old->GetCommandTarget()) gSetBackdropTarget(nullptr);
    delete old;
}

bool CWindowBase::HasModalPane() const { return root && root->HasModalCapture(); }

void CWindowBase::SetCoverMonitor(int32_t coversMonitor, int32_t value)
{
    // An unchanged value neither notifies nor re-places. In full screen, placement runs again with
    // every value open, so the new coverage takes effect.
    if (coversMonitor == coversWholeMonitor) return;
    coversWholeMonitor = coversMonitor;
    OnCoverMonitorChanged(coversMonitor, value);
    if (fullScreen) (void)SetFullScreen(kPlaceFullScreen, kPlaceOpen, kPlaceOpen, kPlaceOpen, kPlaceOpen, true);
}

void CWindowBase::Report(int32_t code)
{
    if (code) gReportError(code, nullptr);
}

void CWindowBase::RolloverStep()
{
    // Callers check root first. While gWindowActive is 1, rollover keeps updating even with the
    // pointer outside the window.
    if (gWindowActive == 1 || IsCursorOverWindow()) (void)root->UpdateRollover();
    else root->ClearRollover();
}

int32_t CWindowBase::UpdateCursor()
{
    if (!root) return 0;
    RolloverStep();
    // With a root, the result is that of the root's heartbeat; without one it is 0.
    return root->DispatchHeartbeat();
}

int32_t CWindowBase::OnMouseActivity()
{
    if (root) RolloverStep();
    return 0;
}

void CWindowBase::OnChar(int32_t code)
{
    if (!root) return;
    bool handled = false;
    // Only when the root leaves handled false do the F7, F8 and F11 keys below act.
    Report(root->OnRootKeyDown(code, &handled));
    if (handled) return;
    CAppBase* app = CAppBase::Get();
    switch (code) {
    case kKeyF7:
        // Fills the work area: the size is capped there.
        (void)SetClientSizeCentred(5000, 5000, true);
        break;
    case kKeyF8:
        (void)SetSizeAsFraction(0.8f, 0.8f, true);
        break;
    case kKeyF11:
        if (app) {
            // F11 flips the application's mode flag according to heartbeatEnabled; without an
            // application it does nothing.
            if (app->heartbeatEnabled) app->ClearModeFlag();
            else app->SetModeFlag();
        }
        break;
    default:
        break;
    }
}

void CWindowBase::OnKeyUp(int32_t vk)
{
    if (!root) return;
    Report(root->OnRootKeyUp(vk));
}

void CWindowBase::OnTimer(int32_t id)
{
    if (!root) return;
    Report(root->OnRootTimer(id));
}

void CWindowBase::OnLButtonDown(gCPoint p)
{
    if (!root) return;
    (void)OnMouseActivity();
    Report(root->OnRootLButtonDown(p));
}

void CWindowBase::OnLButtonUp(gCPoint p)
{
    if (!root) return;
    Report(root->OnRootLButtonUp(p));
}

void CWindowBase::OnMButtonDown(gCPoint p)
{
    if (!root) return;
    (void)OnMouseActivity();
    Report(root->OnRootMButtonDown(p));
    // Runs after the root has seen the press; by default it does nothing.
    RemovePendingPenButton();
}

void CWindowBase::OnMButtonUp(gCPoint p)
{
    if (!root) return;
    Report(root->OnRootMButtonUp(p));
}

void CWindowBase::OnMouseWheel(gCPoint wheel, gCPoint position)
{
    if (!root) return;
    Report(root->OnRootMouseWheel(wheel, position));
}

void CWindowBase::OnMouseMove(gCPoint p)
{
    if (!root) return;
    Report(root->OnRootMouseMove(p));
}

void CWindowBase::OnRButtonDown(gCPoint p)
{
    if (!root) return;
    (void)OnMouseActivity();
    Report(root->OnRootRButtonDown(p));
    RemovePendingPenButton();
}

void CWindowBase::OnRButtonUp(gCPoint p)
{
    if (!root) return;
    Report(root->OnRootRButtonUp(p));
}

void CWindowBase::OnSize(int32_t w, int32_t h)
{
    // Widths of 7 or less and unchanged sizes are ignored, so the back buffer is not rebuilt for
    // nothing.
    if (!root || w <= 7) return;
    if (w == root->GetWidth() && h == root->GetHeight()) return;
    // A failed resize is fatal to the program: the error is reported and the application is asked
    // to quit.
    if (const int32_t rc = root->SetSize(w, h, 1)) {
        gReportError(rc, "Window SetSize failed. Offscreen buffer error.");
        if (CAppBase* app = CAppBase::Get()) (void)app->Quit();
    }
}

void CWindowBase::OnGesture(const gCPoint* anchor, const gCGestureRecord* gesture, int32_t phase)
{
    if (!root) return;
    Report(root->OnRootGesture(anchor, gesture, int64_t(phase)));
}

void CWindowBase::DestroyRoot()
{
    // The window counts as not created from here, and it stops being the main window if it was.
    created = 0;
    DeleteRoot();
    if (CAppBase::GetMainWindow() == this) CAppBase::SetMainWindow(nullptr);
}
