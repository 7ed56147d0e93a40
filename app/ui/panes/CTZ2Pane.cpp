/*
 * Drives a pane's life on the backdrop: it loads the pane's root widget, shows and hides it either
 * at once or through a fade, and slides it between an expanded and a collapsed spot. Subclasses
 * take part through hooks (OnShowing, OnHidingVeto, OnHiding, OnShown, OnHidden, OnCollapsing,
 * OnCollapsed, OnSlideDone, HandleMessage, OnLayout). Each hook answers 0 to go on or kPaneVeto to
 * stop, and a stop still counts as success. Heartbeat handlers on the root and on the fade widget
 * get the pane back through the user value set to this. Per-pane state sits in widget slots: slide
 * animators on the root, and the direction and clock on the transition.
 */
#include "app/ui/panes/CTZ2Pane.h"

#include "app/ui/panes/CTZ2PaneHost.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CRoRectWidget.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/core/gCUpdateResumer.h"
#include "framework/widgets/effects/CTimeTrack.h"

namespace {

// Where the pieces of a fade and a slide live on their widgets.
constexpr uint32_t kDirectionValue = 0; // transition: 1 showing, 0 hiding
// Slot 0 of the transition widget; it does not clash with kSlideObjectX, which lives on the root.
constexpr uint32_t kTrackObject = 0;    // transition: the fade's CTimeTrack
constexpr uint32_t kSlideObjectX = 0;   // root: the x animator
constexpr uint32_t kSlideObjectY = 1;   // root: the y animator

// How far the pointer may stray from the tab and the release still counts as a click.
constexpr int32_t kTabSlack = 4;
// How far the pane moves toward its other spot while its tab is held down.
constexpr float kNudge = 3.0f;

// Every handler here is registered with gMessageValue(this), so user always carries the pane.
CTZ2Pane* PaneOf(int64_t user) { return gMessagePointer<CTZ2Pane>(user); }

// An unknown kind gives null, which Create reports as kResultResourceNotFound.
CWidget* LoadRoot(uint32_t kind, int32_t id)
{
    switch (kind) {
    case kPaneWidget:
        return CWidget::CreateByID(id, nullptr, nullptr);
    case kPaneImWidget:
        return CImWidget::CreateByID(id, nullptr, nullptr);
    case kPaneCoWidget:
        return CCoWidget::CreateByID(id, nullptr, nullptr);
    case kPaneRoRectWidget:
        return CRoRectWidget::CreateByID(id, nullptr, nullptr);
    default:
        return nullptr;
    }
}

// Retargets a slide animator in place: from its start to end, running from now.
void Retarget(CTimeStep* step, float from, float end)
{
    *step = CTimeStep(from, end, CTZ2Pane::kSlideInterval, 1.0f, 1);
}

} // namespace

// ---- Creation ----

int32_t CTZ2Pane::Create(gCCmdTarget* newOwner, CWidget* parent)
{
    owner = newOwner;
    // With no parent given, the pane goes on the main backdrop.
    if (!parent) parent = gMainBackdrop();
    if (resourceId == -1 || !parent) return kResultResourceNotFound;

    CWidget* loaded = LoadRoot(widgetKind, resourceId);
    if (!loaded) return kResultResourceNotFound;
    // A root the parent refuses is deleted here, so root stays null and later Show and Hide calls
    // answer kPaneVeto.
    if (int32_t rc = parent->InsertChild(loaded, 0)) {
        delete loaded;
        return rc;
    }
    root = loaded;
    // A press anywhere inside a panel belongs to the panel: through its empty places it would paint
    // on the canvas beneath.
    root->holdsPresses = 1;
    (void)root->EnableEvents(eLButtonEvent | eMButtonEvent | eRButtonEvent);

    // The tab is optional, but an id that names no widget fails the whole creation.
    if (tabId != -1) {
        tab = root->FindById(tabId);
        if (!tab) return kResultResourceNotFound;
        (void)tab->SetLButtonDownHandler(&CTZ2Pane::OnTabPress, gMessageValue(this));
    }
    (void)root->SetHeartbeatHandler(&CTZ2Pane::OnModalTick, gMessageValue(this));

    // An axis slides only where its two spots differ; for example, 10/10 for x and 0/200 for y
    // gets a y animator alone.
    const bool slidesX = expandedX != collapsedX;
    const bool slidesY = expandedY != collapsedY;
    if (slidesX || slidesY) {
        const float restX = collapsed ? collapsedX : expandedX;
        const float restY = collapsed ? collapsedY : expandedY;
        const struct {
            bool slides;
            uint32_t slot;
            float rest;
        } axes[] = {{slidesX, kSlideObjectX, restX}, {slidesY, kSlideObjectY, restY}};
        for (const auto& axis : axes) {
            if (!axis.slides) continue;
            // The animator starts at rest on the current spot, from rest to rest with its last
            // argument 0, so the first tick changes nothing.
            auto* step = new CTimeStep(axis.rest, axis.rest, kSlideInterval, 1.0f, 0);
            if (!step) return kResultCreateFailed;
            (void)root->SetUserObject(axis.slot, step);
        }
        (void)root->SetHeartbeatHandler(&CTZ2Pane::OnSlideTick, gMessageValue(this));
    }
    // The subclass builds its contents last, once root, tab and animators exist.
    return OnCreate();
}

int32_t CTZ2Pane::IsShown() const { return root && root->IsShown() ? 1 : 0; }

// A root detached from any parent, or one whose top widget is not a backdrop, falls back to the
// main backdrop.
CBackdrop* CTZ2Pane::GetBackdrop() const
{
    if (root && root->parent) {
        if (auto* backdrop = dynamic_cast<CBackdrop*>(root->GetRoot())) return backdrop;
    }
    return gMainBackdrop();
}

// An explicitly set panelHost wins; otherwise the host of the pane's own backdrop, then that of
// the main backdrop.
CTZ2PanelHost* CTZ2Pane::PanelHost() const
{
    if (panelHost) return panelHost;
    if (CTZ2PanelHost* host = CTZ2PanelHost::Of(GetBackdrop())) return host;
    return CTZ2PanelHost::Of(gMainBackdrop());
}

// Any axis other than 0 reads the y slot; null when that axis does not slide.
CTimeStep* CTZ2Pane::SlideAnimator(int32_t axis) const
{
    if (!root) return nullptr;
    return dynamic_cast<CTimeStep*>(root->GetUserObject(axis == 0 ? kSlideObjectX : kSlideObjectY));
}

// Without a pane host, animations count as on.
int32_t CTZ2Pane::AnimationsAllowed() const
{
    CTZ2PaneHost* host = CTZ2PaneHost::Of(GetBackdrop());
    return !host || host->ArePaneAnimationsOn() ? 1 : 0;
}

// ---- Messages ----

int32_t CTZ2Pane::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // A nonzero answer from the subclass ends handling, so a subclass that claims kMsgPaneLayout
    // bypasses the OnLayout call below.
    if (int32_t rc = HandleMessage(message, sender, value, isCommand)) return rc;
    if (message == kMsgPaneLayout) {
        const gCPoint* size = gMessagePointer<const gCPoint>(value);
        if (size) return OnLayout(*size, 0);
    }
    return kResultSuccess;
}

// ---- Showing and hiding ----

void CTZ2Pane::ShowRootNow(CBackdrop* backdrop, int32_t redraw)
{
    // A modal pane takes the backdrop's capture, so all input goes to it until Hide releases it.
    root->SetShown(1, redraw);
    if (modal && backdrop) (void)backdrop->CaptureWidget(root);
}

CTZ2Pane::eTransitionStep CTZ2Pane::BeginFade(CBackdrop* backdrop, int32_t showing, CTransitionWidget** made)
{
    *made = nullptr;
    // Hiding always cross-fades; showing uses dissolve or twirl by transitionKind, else no
    // procedure.
    CTransitionProc procedure = &gTransitionCrossFade;
    if (showing) {
        procedure = nullptr;
        if (transitionKind == kPaneDissolve) procedure = &gTransitionNoiseDissolve;
        else if (transitionKind == kPaneTwist) procedure = &gTransitionTwirl;
    }
    auto* transition = new CTransitionWidget();
    if (!transition) return eTransitionStep::kNoMemory;
    if (backdrop->InsertChild(transition, 0) != kResultSuccess) {
        delete transition;
        return eTransitionStep::kNotInserted;
    }
    // The root's extent with room around it, in the backdrop's coordinates.
    gCRect area = root->extentRect;
    area.left -= kTransitionMargin;
    area.top -= kTransitionMargin;
    area.right += kTransitionMargin;
    area.bottom += kTransitionMargin;
    if (root->parent) root->parent->LocalToRootRect(area);
    (void)transition->SetPosition(area.left, area.top, 0);
    (void)transition->SetSize(area.right - area.left, area.bottom - area.top, 0);
    transition->procedure = procedure;
    transition->context = 0;
    transition->progress = -1.0f;
    // A fade without its clock would never end: that counts as a failed snapshot.
    const float from = showing ? 1.0f : 0.0f;
    // The clock runs the other way from progress: showing goes 1 to 0 over fadeInTime seconds
    // (times 1000 for milliseconds), hiding goes 0 to 1 over fadeOutTime.
    CTimeTrack* track = nullptr;
    if (transition->CaptureWidget(root, 0) == kResultSuccess)
        track = new CTimeTrack(from, 1.0f - from, (showing ? fadeInTime : fadeOutTime) * 1000.0f, 0.0f, kTrackOnce, 1);
    if (!track) {
        // If the transition cannot be deleted, it is at least hidden so no stale snapshot stays on
        // screen.
        if (backdrop->DeleteChild(transition, 0) != kResultSuccess) transition->SetShown(0, 0);
        return eTransitionStep::kNotCaptured;
    }
    (void)transition->SetProgress(from, 0);
    transition->SetShown(1, 0);
    (void)transition->SetUserValue(kDirectionValue, showing);
    (void)transition->SetUserObject(kTrackObject, track);
    // A shared capture keeps input with the fade while a modal pane is fading.
    if (modal) (void)backdrop->CaptureWidgetShared(transition);
    (void)transition->SetHeartbeatHandler(&CTZ2Pane::OnTransitionTick, gMessageValue(this));
    *made = transition;
    return eTransitionStep::kMade;
}

// 0 when shown or already shown, kPaneVeto without a root; OnShowing may veto, and that still
// answers success.
int32_t CTZ2Pane::Show(int32_t animate, int32_t redraw, int64_t param, gCCmdTarget* newOwner)
{
    if (!root) return kPaneVeto;
    if (root->IsShown()) return kResultSuccess;
    if (newOwner) owner = newOwner;
    if (!AnimationsAllowed()) animate = 0;

    const int32_t r = OnShowing(0, redraw, param);
    if (r == kPaneVeto) return kResultSuccess;
    if (r != 0) return r;
    root->BringToFront(0);

    CBackdrop* backdrop = GetBackdrop();
    // Without animation, or without a backdrop to host a fade, the pane appears at once and
    // OnShown runs right away.
    if (!animate || !backdrop) {
        ShowRootNow(backdrop, redraw);
        DrawModalNow(backdrop);
        return OnShown();
    }

    // The snapshot and the first frame must not reach the screen piecemeal.
    gCUpdateSuspender suspend(backdrop);
    CTransitionWidget* transition = nullptr;
    switch (BeginFade(backdrop, 1, &transition)) {
    case eTransitionStep::kNoMemory:
        ShowRootNow(backdrop, redraw);
        suspend.Release();
        DrawModalNow(backdrop);
        return kResultSuccess;
    case eTransitionStep::kNotInserted:
        ShowRootNow(backdrop, redraw);
        suspend.Release();
        DrawModalNow(backdrop);
        return OnShown();
    case eTransitionStep::kNotCaptured:
        // No fade will draw the pane, so it is shown with a redraw regardless of the caller's
        // wish.
        ShowRootNow(backdrop, 1);
        suspend.Release();
        DrawModalNow(backdrop);
        return OnShown();
    case eTransitionStep::kMade:
        break;
    }
    // Keys that reach the fade (the shared capture of a modal pane sends them all) go nowhere.
    (void)transition->SetKeyDownHandler(&CTZ2Pane::SwallowKey, 0);
    suspend.Release();
    // With a fade made, the root stays hidden; FinishTransition shows it and calls OnShown when
    // the clock reaches 0.
    DrawModalNow(backdrop);
    return kResultSuccess;
}

void CTZ2Pane::DrawModalNow(CBackdrop* backdrop) const
{
    // A modal pane takes all input: shown inside someone's suspended batch and not drawn, it would
    // leave the window looking frozen. It reaches the screen now, with what the batch has made so far.
    if (!modal || !backdrop) return;
    const gCUpdateResumer drawn(backdrop);
}

// Mirrors Show: hooks may veto, modal captures are unwound, and the fade or an immediate hide
// follows.
int32_t CTZ2Pane::Hide(int32_t animate, int32_t redraw, int64_t param)
{
    if (!root) return kPaneVeto;
    if (!root->IsShown()) return kResultSuccess;
    if (!AnimationsAllowed()) animate = 0;

    // The pane-closing notice goes out even when the hide is then vetoed.
    (void)SendToBackbone(kMsgRefreshHover, this, 0);
    int32_t r = OnHidingVeto(animate, redraw, param);
    if (r == kPaneVeto) return kResultSuccess;
    if (r != 0) return r;

    CBackdrop* backdrop = GetBackdrop();
    // Captures are popped from the top down to and including the root; a stack without the root is
    // emptied.
    if (modal && backdrop) {
        // Everything captured above the pane goes with it.
        while (backdrop->captureStack.Count() > 0) {
            CWidget* top = backdrop->captureStack.GetAt(backdrop->captureStack.Count() - 1);
            backdrop->ReleaseCapture();
            if (top == root) break;
        }
    }

    if (!animate || !backdrop) {
        root->SetShown(0, redraw);
        r = OnHiding(param);
        if (r == 0) return OnHidden();
        // kPaneNoHidden from OnHiding hides the pane but skips OnHidden.
        return r == kPaneNoHidden ? kResultSuccess : r;
    }

    CTransitionWidget* transition = nullptr;
    // A fade that cannot be made hides the root with a redraw and returns without the OnHiding and
    // OnHidden hooks.
    if (BeginFade(backdrop, 0, &transition) != eTransitionStep::kMade) {
        root->SetShown(0, 1);
        return kResultSuccess;
    }
    // The root hides without a redraw because the snapshot covers its place until the fade ends.
    root->SetShown(0, 0);

    r = OnHiding(param);
    return r == 0 || r == kPaneNoHidden ? kResultSuccess : r;
}

int32_t CTZ2Pane::OnTransitionTick(int64_t user, CWidget* widget)
{
    auto* transition = static_cast<CTransitionWidget*>(widget);
    auto* track = dynamic_cast<CTimeTrack*>(transition->GetUserObject(kTrackObject));
    if (!track) return kResultSuccess;
    const int32_t showing = transition->GetUserValue(kDirectionValue) != 0 ? 1 : 0;
    // A stopped track reports its end value, so a fade whose clock finished between ticks still
    // ends.
    const float t = track->running ? track->GetValue() : track->to;
    (void)transition->SetProgress(t, 1);
    // Showing ends when progress falls to 0 and hiding when it climbs to 1, matching the
    // directions set in BeginFade.
    if ((showing && t <= 0.0f) || (!showing && t >= 1.0f)) return PaneOf(user)->FinishTransition(transition, showing);
    return kResultSuccess;
}

int32_t CTZ2Pane::FinishTransition(CTransitionWidget* transition, int32_t showing)
{
    transition->procedure = nullptr;
    transition->context = 0;
    transition->progress = -1.0f;
    CBackdrop* backdrop = GetBackdrop();
    CWidget* parent = transition->parent;
    // The fade's shared capture is released only while it is still on top, so captures taken over
    // it are left alone.
    if (modal && backdrop && backdrop->captureStack.Count() > 0 &&
        backdrop->captureStack.GetAt(backdrop->captureStack.Count() - 1) == transition)
        backdrop->ReleaseCapture();
    if (parent) (void)parent->DeleteChild(transition, 0);
    else delete transition;
    // A hiding fade ends with OnHidden; a showing one shows the root without a redraw and calls
    // OnShown.
    if (!showing) {
        root->SetShown(0, 0);
        return OnHidden();
    }
    ShowRootNow(backdrop, 0);
    return OnShown();
}

// Reports the fade as the handler, so the key goes no further.
int32_t CTZ2Pane::SwallowKey(int64_t, CWidget* transition, CWidget** handledBy, int32_t)
{
    if (handledBy) *handledBy = transition;
    return kResultSuccess;
}

// ---- Collapsing and sliding ----

void CTZ2Pane::PlaceRoot(float x, float y, int32_t all, int32_t redraw)
{
    // Unless all is set, only axes that own an animator move; a pane sliding on y alone keeps its
    // x.
    CWidgetPlacement* placement = root->GetPlacement();
    if (all || SlideAnimator(0)) placement->xpos = x;
    if (all || SlideAnimator(1)) placement->ypos = y;
    (void)root->Layout(redraw);
}

// Collapsed panes move 3 up and left, expanded ones 3 down and right, on their sliding axes only.
int32_t CTZ2Pane::PressNudge()
{
    if (!root) return kResultSuccess;
    if (collapsed) PlaceRoot(collapsedX - kNudge, collapsedY - kNudge, 0, 1);
    else PlaceRoot(expandedX + kNudge, expandedY + kNudge, 0, 1);
    return kResultSuccess;
}

int32_t CTZ2Pane::ReleaseNudge()
{
    if (!root) return kResultSuccess;
    if (collapsed) PlaceRoot(collapsedX, collapsedY, 0, 1);
    else PlaceRoot(expandedX, expandedY, 0, 1);
    return kResultSuccess;
}

int32_t CTZ2Pane::SetCollapsed(int32_t collapse, int32_t animate)
{
    // The flag takes the new value before OnCollapsing is asked, and keeps it on a veto.
    collapsed = collapse;
    const int32_t r = OnCollapsing(collapse, animate);
    if (r == kPaneVeto) return kResultSuccess;
    if (r != 0) return r;
    CTimeStep* animators[2] = {SlideAnimator(0), SlideAnimator(1)};
    // A pane with no slide axes gets neither OnCollapsed nor a move.
    if (!animators[0] && !animators[1]) return kResultSuccess;
    (void)OnCollapsed(collapse);

    const float target[2] = {collapse ? collapsedX : expandedX, collapse ? collapsedY : expandedY};
    const CWidgetPlacement* placement = root->GetPlacement();
    const float current[2] = {placement->xpos, placement->ypos};
    for (int32_t axis = 0; axis < 2; ++axis) {
        // Animated, each axis runs from where the root stands now; otherwise from the target to
        // itself, so the next tick sees no change.
        if (animators[axis]) Retarget(animators[axis], animate ? current[axis] : target[axis], target[axis]);
    }
    // An unanimated collapse places the root on both axes at once, without a redraw.
    if (!animate) PlaceRoot(target[0], target[1], 1, 0);
    return kResultSuccess;
}

// Each tick moves the root to the animators' current values and reports OnSlideDone when none is
// still running.
int32_t CTZ2Pane::OnSlideTick(int64_t user, CWidget* widget)
{
    if (int32_t rc = OnModalTick(user, widget)) return rc;
    CTZ2Pane* pane = PaneOf(user);
    CWidgetPlacement* placement = widget->GetPlacement();
    float* coordinates[2] = {&placement->xpos, &placement->ypos};
    float next[2] = {placement->xpos, placement->ypos};
    bool changed = false;
    bool done = true;
    for (int32_t axis = 0; axis < 2; ++axis) {
        CTimeStep* step = pane->SlideAnimator(axis);
        if (!step) continue;
        const float value = step->GetValue();
        if (value != *coordinates[axis]) {
            next[axis] = value;
            changed = true;
        }
        // A coordinate that arrived on an earlier tick is done as well, so a slide whose two
        // coordinates travel different distances still ends with OnSlideDone.
        if (step->IsRunning()) done = false;
    }
    // OnSlideDone fires only on a tick that moved something, so a slide ends once, on its final
    // step.
    if (!changed) return kResultSuccess;
    placement->xpos = next[0];
    placement->ypos = next[1];
    int32_t r = kResultSuccess;
    if (done) r = pane->OnSlideDone();
    (void)widget->Layout(1);
    return r;
}

// Only a modal pane that is shown lets the host set the pointer shape over it.
int32_t CTZ2Pane::OnModalTick(int64_t user, CWidget* widget)
{
    CTZ2Pane* pane = PaneOf(user);
    if (!pane->modal || !widget->IsShown()) return kResultSuccess;
    CBackdrop* backdrop = pane->GetBackdrop();
    if (CTZ2PaneHost* host = CTZ2PaneHost::Of(backdrop)) host->UpdatePaneCursor(widget);
    return kResultSuccess;
}

// The press nudges the pane, waits for the release, and then decides between toggling and settling
// back.
int32_t CTZ2Pane::OnTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint*)
{
    CTZ2Pane* pane = PaneOf(user);
    if (handledBy) *handledBy = tabWidget;
    (void)pane->PressNudge();

    // Only the tab's subtree has heartbeats meanwhile; the loop ends with the release.
    (void)gWhileButtonHeld({.backdrop = pane->GetBackdrop(), .capture = tabWidget, .stopOnTickFailure = true}, nullptr);
    return pane->EndTabPress(tabWidget);
}

// Toggles the pane when the button comes up over the tab, otherwise moves it back from the nudge.
int32_t CTZ2Pane::EndTabPress(CWidget* tabWidget)
{
    // Judged where the button came up, though the pointer has gone on since.
    gCPoint p = gHeldButtonReleasePoint(eHeldButton::kPrimary);
    if (tabWidget->parent) tabWidget->parent->ScreenToLocalPoint(p);
    const gCRect& f = tabWidget->frameRect;
    // The frame is widened by kTabSlack on every side: with left 10 and right 50, a release at x
    // 53 counts, at 55 it does not.
    const bool onTab = f.left - kTabSlack <= p.x && p.x <= f.right + kTabSlack && f.top - kTabSlack <= p.y &&
                       p.y <= f.bottom + kTabSlack;
    if (onTab) return SetCollapsed(collapsed ? 0 : 1, 1);
    return ReleaseNudge();
}
