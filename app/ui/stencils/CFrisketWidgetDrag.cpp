// Moving, turning and resizing stencils with the pointer and by touch: the three handlers the stencil
// manager installs on every stencil. The button handlers run their own loop until the button is
// released, pumping the heartbeat, and record the stencil for undo once, before its first change.
#include <cmath>
#include <cstdlib>

#include "app/canvas/CCanvas.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "app/ui/stencils/StencilRecords.h"
#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/shell/gCGestureRecord.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The tools that turn a left press on a stencil into a move, a turn or a resize.
constexpr int32_t kMoveTool = 4910;
constexpr int32_t kRotateTool = 4911;
constexpr int32_t kZoomTool = 4912;
constexpr int32_t kSpaceKey = 0x20;
// A right press becomes a drag once the pointer has moved more than this in x or in y.
constexpr int32_t kRightDragThreshold = 4;
// Scale change per view pixel of horizontal movement; Shift turns in steps of 1/24 turn.
constexpr float kScalePerPixel = 0.001f;
constexpr float kTurnSteps = 24.0f;

gCFPoint ToFloat(gCPoint p) { return {float(p.x), float(p.y)}; }

gCFPoint Turned(gCFPoint p, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

float WrapTurns(float turns)
{
    float r = std::fmod(turns, 1.0f);
    if (r < 0.0f) r += 1.0f;
    return r < 1.0f ? r : 0.0f;
}

// A point of the screen in the root's (the host's) pixels.
gCPoint InRoot(const CWidget* root, gCPoint onScreen)
{
    if (root) root->ScreenToLocalPoint(onScreen);
    return onScreen;
}

bool KeyHeld(int32_t key)
{
    CAppBase* app = CAppBase::Get();
    return app && app->IsKeyDown(key);
}
bool ShiftHeld() { CAppBase* app = CAppBase::Get(); return app && app->IsShiftDown(); }
bool ControlHeld() { CAppBase* app = CAppBase::Get(); return app && app->IsControlDown(); }
bool AltHeld() { CAppBase* app = CAppBase::Get(); return app && app->IsAltDown(); }

// What one drag remembers of the stencil at its start.
struct DragStart {
    CFrisketWidget* stencil = nullptr;
    gCFPoint position{};
    float scale = 1.0f;
    float rotation = 0.0f;
    gCRect frame{};
    gCRect bounds{};
    gCFPoint pivot{}; // in view pixels
    float angle0 = 0.0f;
    bool changed = false;
};

// The canvas's zoom and view rotation (turns), and its centre in canvas pixels.
struct CanvasLook {
    float zoom = 1.0f;
    float rotation = 0.0f;
    gCFPoint centre{};
};

} // namespace

namespace {

CanvasLook LookOf(const CCanvas* canvas)
{
    CanvasLook look;
    if (!canvas) return look;
    look.zoom = canvas->zoom > 0.0f ? canvas->zoom : 1.0f;
    look.rotation = canvas->rotation;
    look.centre = {float(canvas->width) * 0.5f, float(canvas->height) * 0.5f};
    return look;
}

// Sends the stencil's undo record before the drag's first change.
void RecordOnce(DragStart& d)
{
    if (d.changed) return;
    d.changed = true;
    (void)d.stencil->SendToBackbone(kMsgRecordStencils, d.stencil,
                                    gMessageValue(static_cast<CUndoStencil*>(d.stencil)));
}

void Move(DragStart& d, const CanvasLook& look, gCPoint p)
{
    CFrisketWidget* st = d.stencil;
    const gCFPoint moved = ToFloat(p - st->dragAnchor) / look.zoom;
    gCFPoint delta = Turned(moved, -look.rotation * CFrisketWidget::kTwoPi);
    if (ShiftHeld()) {
        if (std::fabs(delta.x) <= std::fabs(delta.y)) delta.x = 0.0f;
        else delta.y = 0.0f;
    }
    const gCFPoint to = d.position + delta;
    if (to == st->position) return;
    if (to != d.position) RecordOnce(d);
    (void)st->SetPosition(&to, 1);
}

// The rotation the pointer asks for: its angle about the pivot since the press, in whole steps
// with Shift held.
float TurnTo(const DragStart& d, gCPoint p)
{
    const float angle = std::atan2(float(p.y) - d.pivot.y, float(p.x) - d.pivot.x);
    float r = (angle - d.angle0) / CFrisketWidget::kTwoPi + d.rotation;
    if (ShiftHeld()) r = std::nearbyint(kTurnSteps * r) / kTurnSteps;
    return r;
}

void Turn(DragStart& d, gCPoint p, int32_t update)
{
    CFrisketWidget* st = d.stencil;
    const float r = TurnTo(d, p);
    const float wrapped = WrapTurns(r);
    if (wrapped == st->rotation) return;
    if (wrapped != d.rotation) RecordOnce(d);
    (void)st->SetRotation(r, 1, update);
}

void Scale(DragStart& d, gCPoint p)
{
    CFrisketWidget* st = d.stencil;
    const float s = d.scale + kScalePerPixel * float(p.x - st->dragAnchor.x);
    if (s == st->scale) return;
    if (s != d.scale) RecordOnce(d);
    (void)st->SetScale(s, 1, 1);
}

} // namespace

// ---- Shared steps ----

namespace {

void BeginDrag(DragStart& d, CFrisketWidget* st, const CTZ3FrisketManager* manager, gCPoint p)
{
    d.stencil = st;
    d.position = st->position;
    d.scale = st->scale;
    d.rotation = st->rotation;
    d.frame = st->frameRect;
    (void)st->GetCanvasBounds(&d.bounds);
    d.changed = false;
    const CanvasLook look = LookOf(manager->GetCanvas());
    d.pivot = manager->CanvasToView(st->position + st->pivotOffset + look.centre);
    d.angle0 = std::atan2(float(p.y) - d.pivot.y, float(p.x) - d.pivot.x);
    st->ResetAnimation(0);
    st->SetLifted(1);
    (void)st->SetSuspended(1, 0);
}

// The masks over where the stencil was and where it is now.
int32_t RebuildMasks(CTZ3FrisketManager* manager, const DragStart& d)
{
    CFrisketWidget* st = d.stencil;
    if (st->MasksPaint()) {
        gCRect now{};
        (void)st->GetCanvasBounds(&now);
        if (int32_t rc = manager->RebuildCanvasMask(d.bounds, now)) return rc;
    }
    if (st->GuidesStrokes())
        if (int32_t rc = manager->RebuildViewMask(d.frame, st->frameRect)) return rc;
    return kResultSuccess;
}

void LayDown(CTZ3FrisketManager* manager, const DragStart& d)
{
    if (d.changed) (void)manager->CommitWorkingLayer();
    d.stencil->SetLifted(0);
    (void)d.stencil->SetSuspended(0, 1);
}

CTZ3FrisketManager* ManagerOf(int64_t user, CWidget* widget, CFrisketWidget** stencil)
{
    auto* manager = gMessagePointer<CTZ3FrisketManager>(user);
    *stencil = dynamic_cast<CFrisketWidget*>(widget);
    if (!manager || !*stencil || manager->IndexOf(*stencil) < 0) return nullptr;
    return manager;
}

int32_t CurrentTool(gCCmdTarget* asker)
{
    int32_t tool[2] = {0, 0};
    (void)asker->QueryBackbone(kMsgGetToolId, asker, gMessageValue(tool));
    return tool[0];
}

// Keeps the ruler's other end where it is while the held end follows the pointer.
void StretchRuler(DragStart& d, const CTZ3FrisketManager* manager, int32_t end, gCPoint p)
{
    CFrisketWidget* st = d.stencil;
    const CanvasLook look = LookOf(manager->GetCanvas());
    const float a = st->rotation * CFrisketWidget::kTwoPi;
    const gCFPoint u{std::cos(a), std::sin(a)};
    const float k = end == CFrisketWidget::kEndStart ? 0.5f : -0.5f;
    const float length = st->rulerLength * st->scale;
    const gCFPoint fixed = manager->CanvasToView(st->position + u * (k * length) + look.centre);
    const gCFPoint off = ToFloat(p) - fixed;
    const float n = std::sqrt(off.x * off.x + off.y * off.y) / look.zoom;
    const gCFPoint m = u * (k * (length - n));
    const gCFPoint to = st->position + m;
    if (to != d.position) RecordOnce(d);
    (void)st->SetRulerLength(n / st->scale, 0);
    const gCFPoint pivot = st->pivotOffset - m;
    (void)st->SetPivotOffset(&pivot, 0);
    (void)st->SetPosition(&to, 0);
}

} // namespace

// ---- Left button ----

int32_t CTZ3FrisketManager::OnWidgetDrag(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    CFrisketWidget* st = nullptr;
    CTZ3FrisketManager* manager = ManagerOf(user, widget, &st);
    CAppBase* app = CAppBase::Get();
    if (!manager || !app || !manager->canvas) return kResultSuccess;
    const gCPoint press = local ? *local : gCPoint{};
    const int32_t tool = CurrentTool(manager);
    const int32_t endAtPress = st->RulerEndAt(&press);
    const bool navigating = tool == kMoveTool || tool == kRotateTool || tool == kZoomTool;
    if (!navigating && !manager->placingNew && endAtPress == CFrisketWidget::kEndNone && !AltHeld() &&
        !ControlHeld() && !KeyHeld(kSpaceKey))
        return kResultSuccess;

    if (handledBy) *handledBy = st;
    CWidget* root = st->GetRoot();
    // From where the button went down on the stencil to where it came up.
    const gCPoint pressed = gPressOnScreen(st, local);
    const gCPoint start = InRoot(root, pressed);
    st->dragAnchor = start;
    DragStart d;
    BeginDrag(d, st, manager, start);
    const bool placing = manager->placingNew != 0;
    d.changed = placing;

    // Every round, resting or not, keeps the stencil's handle showing while it is held.
    const CHeldLoop loop{.backdrop = dynamic_cast<CBackdrop*>(root),
                         .capture = st,
                         .sharedCapture = true,
                         .stopOnTickFailure = true,
                         .everyRound = true};
    (void)gFollowHeldPointer(loop, pressed, [&](gCPoint onScreen, gCPoint last) {
        st->StartAnimation();
        if (onScreen == last) return true;
        const gCPoint p = InRoot(root, onScreen);
        if (endAtPress == CFrisketWidget::kEndNone) {
            if (KeyHeld(kSpaceKey) || tool == kMoveTool || placing) Move(d, LookOf(manager->canvas), p);
            else if (ControlHeld() || tool == kRotateTool) Turn(d, p, 1);
            else if (AltHeld() || tool == kZoomTool) Scale(d, p);
            return true;
        }
        if (!AltHeld()) Turn(d, p, 0);
        if (!ControlHeld()) StretchRuler(d, manager, endAtPress, p);
        (void)st->UpdateGeometry(1);
        return true;
    });

    LayDown(manager, d);
    if (placing)
        (void)manager->SendToBackbone(kMsgRecordStencilAdded, manager, gMessageValue(static_cast<CUndoStencil*>(st)));
    return RebuildMasks(manager, d);
}

// ---- Right button ----

int32_t CTZ3FrisketManager::OnWidgetRightButton(int64_t user, CWidget* widget, CWidget** handledBy,
                                                const gCPoint* local)
{
    CFrisketWidget* st = nullptr;
    CTZ3FrisketManager* manager = ManagerOf(user, widget, &st);
    CAppBase* app = CAppBase::Get();
    if (!manager || !app || !manager->canvas || manager->canvas->strokeActive) return kResultSuccess;
    gCCursorGuard hidden;
    gCSystemCursorGuard pointer;

    if (handledBy) *handledBy = st;
    CWidget* root = st->GetRoot();
    // From where the button went down on the stencil to where it came up.
    const gCPoint pressed = gPressOnScreen(st, local);
    const gCPoint start = InRoot(root, pressed);
    st->dragAnchor = start;
    DragStart d;
    BeginDrag(d, st, manager, start);
    bool moved = false;
    bool removed = false;
    gCPoint p = start;

    // The drag counts from where the way left the threshold's square, however far the first move the
    // program saw went.
    CHeldSlack slack(start, kRightDragThreshold);
    const CHeldLoop loop{.backdrop = dynamic_cast<CBackdrop*>(root),
                         .capture = st,
                         .button = eHeldButton::kSecondary,
                         .stopOnTickFailure = true,
                         .everyRound = true};
    (void)gFollowHeldPointer(loop, pressed, [&](gCPoint onScreen, gCPoint last) {
        st->StartAnimation();
        if (onScreen == last) return true;
        p = InRoot(root, onScreen);
        if (!moved) {
            if (!slack.Take(p)) return true;
            moved = true;
            st->dragAnchor = slack.Exit();
            // A removal is its own undo step: no change is recorded before it.
            if (!(AltHeld() && ShiftHeld())) RecordOnce(d);
        }
        if (ControlHeld()) {
            Turn(d, p, 1);
        } else if (AltHeld()) {
            if (ShiftHeld()) {
                removed = true;
                return false;
            }
            Scale(d, p);
        } else {
            Move(d, LookOf(manager->canvas), p);
        }
        return true;
    });
    if (removed) {
        // The stencil goes once this handler has returned: nothing here touches it later.
        LayDown(manager, d);
        manager->RemoveStencilLater(st);
        return kResultSuccess;
    }

    if (d.changed) (void)manager->CommitWorkingLayer();
    st->SetLifted(0);
    (void)st->SetSuspended(0, 1);
    if (moved) return RebuildMasks(manager, d);
    return st->OpenPopupMenu(p);
}

// ---- Touch ----

int32_t CTZ3FrisketManager::OnStencilGesture(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint*,
                                             const gCGestureRecord* gesture, int64_t phase)
{
    // One gesture at a time, whichever stencil it began on.
    static DragStart d;
    CFrisketWidget* st = nullptr;
    CTZ3FrisketManager* manager = ManagerOf(user, widget, &st);
    if (!manager || !gesture || !manager->canvas) return kResultSuccess;
    const CanvasLook look = LookOf(manager->canvas);
    const gCFPoint pan = Turned({gesture->panX, gesture->panY}, -look.rotation * CFrisketWidget::kTwoPi) / look.zoom;
    if (phase == kGestureBegin) {
        BeginDrag(d, st, manager, {});
    } else if (d.stencil == st) {
        bool changed = false;
        const float s = d.scale * gesture->scale;
        if (s != st->scale) {
            RecordOnce(d);
            (void)st->SetScale(s, 1, 0);
            changed = true;
        }
        const float r = WrapTurns(d.rotation - gesture->rotation);
        if (r != st->rotation) {
            RecordOnce(d);
            (void)st->SetRotation(r, 1, 0);
            changed = true;
        }
        const gCFPoint q = d.position + pan;
        if (q != st->position) {
            RecordOnce(d);
            (void)st->SetPosition(&q, 0);
            changed = true;
        }
        if (changed) (void)st->UpdateGeometry(0);
        st->Flush();
        if (phase == kGestureEnd) {
            LayDown(manager, d);
            const int32_t rc = RebuildMasks(manager, d);
            d = DragStart{};
            if (handledBy) *handledBy = st;
            return rc;
        }
    }
    if (handledBy) *handledBy = st;
    return kResultSuccess;
}

// ---- Removal after the handler ----

void CTZ3FrisketManager::RemoveStencilLater(const CFrisketWidget* stencil)
{
    if (stencil) gPostToBackdrop(kMsgRemoveStencilLater, stencil->serial);
}

// ---- The lifted look ----

void CFrisketWidget::SetLifted(int32_t lifted)
{
    // The stencil's shadow (its first effect under) takes the lifted look while it is dragged; a
    // stencil without one looks the same either way.
    if (auto* shadow = dynamic_cast<CWidgetEffectFrisketShadow*>(GetEffectUnder(0))) (void)shadow->SetLifted(lifted, 0);
}
