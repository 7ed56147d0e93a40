/*
 * Runs the floating colour well. OnCreate frames the accept/cancel strip and hangs two CTimeStep
 * tweens on it as user objects 0 and 1. It also hooks the sources, the strip and the keys to
 * static callbacks whose user value is the pane, turned back into it by PaneOf. Every colour
 * reaches the owner through TellOwner, and Report also makes it currentColour; startColour comes
 * from OnShowing and is what a cancel in OnHiding hands back. TrackPress, called right after the
 * well is shown, follows the opening press through ReportAt and then either closes the well after
 * a drag or shows the strip after a click, whose halves StripHeartbeat lights under the pointer.
 */
#include "app/ui/colour/CTZ2FloatingColour.h"

#include <cstdlib>
#include <optional>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/gDialLayout.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/core/CTimer.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

// Indices of the strip's two overlay effects; OnCreate picks each one's hiding rect as
// halves[index - kLeftHalfEffect].
constexpr int32_t kLeftHalfEffect = 1;
constexpr int32_t kRightHalfEffect = 2;
constexpr float kStripInterval = 2.0f; // one opacity step per 2 ms
// Sampled pixels are ORed with this so that the colour they report is fully opaque.
constexpr uint32_t kOpaque = 0xFF000000u;

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;

// Turns a callback's user value, registered as gMessageValue(this), back into the pane.
CTZ2FloatingColour* PaneOf(int64_t user) { return gMessagePointer<CTZ2FloatingColour>(user); }

bool IsAcceptKey(int32_t key)
{
    return key == kKeyEnter || key == 'O' || key == 'Y' || key == 'o' || key == 'y';
}

bool IsCancelKey(int32_t key)
{
    return key == kKeyEscape || key == 'C' || key == 'N' || key == 'c' || key == 'n';
}

// The pixel of an image widget's picture at a point of the widget; false off the picture or when the
// picture cannot be read.
bool ImagePixel(CImWidget* widget, const gCPoint& at, uint32_t* out)
{
    CImageBase* image = widget->GetImage();
    if (!image) return false;
    CImNav nav(image, nullptr);
    if (!nav.Row(0) || at.x < 0 || at.y < 0 || at.x >= nav.width || at.y >= nav.height) return false;
    *out = nav.Row(at.y)[at.x];
    return true;
}

} // namespace

// Sets the pane up as modal, built from the kResourceId resource.
CTZ2FloatingColour::CTZ2FloatingColour()
{
    resourceId = kResourceId;
    widgetKind = kPaneWidget;
    modal = 1;
}

// buttonControl is made in OnCreate and owned by the pane.
CTZ2FloatingColour::~CTZ2FloatingColour() { delete buttonControl; }

// Sources are the widgets with ids kFirstSourceId to kLastSourceId inclusive; null is no source.
bool CTZ2FloatingColour::IsSource(const CWidget* widget)
{
    return widget && widget->GetID() >= kFirstSourceId && widget->GetID() <= kLastSourceId;
}

CWidget* CTZ2FloatingColour::Strip() const { return root ? root->FindById(kStripId) : nullptr; }

// Index 0 drives the left light and 1 the right. Answers null without a strip, or when the slot
// holds no CTimeStep.
CTimeStep* CTZ2FloatingColour::StripTween(int32_t index) const
{
    CWidget* strip = Strip();
    return strip ? dynamic_cast<CTimeStep*>(strip->GetUserObject(uint32_t(index))) : nullptr;
}

// ---- Creation ----

int32_t CTZ2FloatingColour::OnCreate()
{
    CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr);
    if (!frame) return kResultCreateFailed;
    (void)root->SetKeyDownHandler(&CTZ2FloatingColour::OnKeyDown, gMessageValue(this));
    // Source widgets that are missing are skipped, not treated as an error.
    for (int32_t id = kFirstSourceId; id <= kLastSourceId; ++id)
        if (CWidget* source = root->FindById(id))
            (void)source->SetLButtonDownHandler(&CTZ2FloatingColour::OnSourcePress, gMessageValue(this));

    auto* strip = dynamic_cast<CImWidget*>(Strip());
    if (!strip) return kResultResourceNotFound;
    // A strip without a picture gets one from Prepare. The frame is drawn into the decompressed
    // picture, which is compressed again afterwards.
    if (!strip->GetImage()) {
        if (int32_t rc = strip->Prepare()) return rc;
    }
    (void)strip->DecompressImage();
    if (int32_t rc = gDrawNineSlice(strip->GetImage(), frame, true)) return rc;
    (void)strip->CompressImage();
    (void)strip->RefreshEffects(0);
    (void)strip->SetHeartbeatHandler(&CTZ2FloatingColour::StripHeartbeat, gMessageValue(this));
    (void)strip->SetLButtonDownHandler(&CTZ2FloatingColour::OnStripPress, gMessageValue(this));

    // One tween per half, at rest at 0, stored as the strip's user objects 0 and 1 where
    // StripTween finds them.
    for (uint32_t slot : {0u, 1u}) {
        auto* tween = new CTimeStep(0.0f, 0.0f, kStripInterval, 1.0f, 0);
        if (!tween) return kResultCreateFailed;
        if (strip->SetUserObject(slot, tween) == 0) { // 1 when stored
            delete tween;
            return kResultCreateFailed;
        }
    }

    // In the Japanese interface, two widgets move down by kJapaneseShift pixels.
    if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
        for (int32_t id : {kShiftedIdA, kShiftedIdB})
            if (CWidget* widget = root->FindById(id)) (void)widget->SetY(widget->GetPosition().y + kJapaneseShift, 0);
    }

    // Each half's light is hidden over the other half.
    const int32_t w = strip->GetWidth();
    const int32_t h = strip->GetHeight();
    const gCRect halves[] = {{0, 0, w / 2, h}, {w / 2, 0, w, h}};
    for (int32_t index : {kLeftHalfEffect, kRightHalfEffect}) {
        CWidgetEffectBase* light = strip->GetEffectOverlay(index);
        if (!light) return kResultResourceNotFound;
        if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(light)) gradient->blend = 1;
        (void)strip->PrepareEffect(light, 0);
        (void)light->InvalidateRect(halves[index - kLeftHalfEffect], 0);
    }

    // The button is optional: without its widget the pane goes without buttonControl.
    if (CWidget* button = root->FindById(kButtonId)) {
        buttonControl = new CTZ2Button();
        if (!buttonControl) return kResultCreateFailed;
        if (int32_t rc = buttonControl->Attach(button, this, nullptr, button->GetID())) return rc;
    }
    return kResultSuccess;
}

// ---- Reporting ----

void CTZ2FloatingColour::TellOwner(uint32_t colour)
{
    // Without an owner the colour goes nowhere; otherwise it travels in the message's value as a
    // command.
    if (owner) (void)owner->OnMessage(kMsgFloatingColourChosen, this, int64_t(colour), kMessageCommand);
}

void CTZ2FloatingColour::Report(uint32_t colour)
{
    currentColour = colour;
    TellOwner(colour);
}

int32_t CTZ2FloatingColour::HandleMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t)
{
    // The button's own messages do nothing.
    if (message == kMsgFloatingColourChosen) {
        // Only the value's low 32 bits are taken as the colour.
        TellOwner(uint32_t(value));
        currentColour = uint32_t(value);
    }
    return kResultSuccess;
}

gCPoint CTZ2FloatingColour::CursorInBackdrop() const
{
    // Without the app the point stays at the origin before conversion; without a backdrop it stays
    // in screen coordinates.
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    if (CBackdrop* backdrop = GetBackdrop()) backdrop->ScreenToLocalPoint(p);
    return p;
}

// ---- Showing and hiding ----

void CTZ2FloatingColour::ResetStrip()
{
    // Puts the tweens and both lights' opacity at 0 at once, so a reopened well starts dark rather
    // than fading out from its last hover.
    CWidget* strip = Strip();
    for (int32_t i : {0, 1})
        if (CTimeStep* tween = StripTween(i)) tween->JumpTo(0.0f);
    if (strip) {
        for (int32_t index : {kLeftHalfEffect, kRightHalfEffect})
            if (CWidgetEffectBase* light = strip->GetEffectOverlay(index)) (void)light->SetOpacity(0, 0);
    }
    if (buttonControl) (void)buttonControl->ResetState();
}

int32_t CTZ2FloatingColour::OnShowing(int32_t, int32_t, int64_t param)
{
    ResetStrip();
    // startColour stays fixed for the session, for cancels and for presses off the sources;
    // currentColour starts equal to it.
    startColour = currentColour = uint32_t(param);
    return kResultSuccess;
}

int32_t CTZ2FloatingColour::OnHiding(int64_t param)
{
    if (param == kFloatingColourCancel && owner) {
        // The owner's repaint and the well's fade reach the screen together.
        gCUpdateSuspender suspend(GetBackdrop());
        TellOwner(startColour);
    }
    // stayOpen is cleared for the next opening, and the strip is hidden without a redraw as the
    // well goes away.
    stayOpen = 0;
    if (CWidget* strip = Strip()) strip->SetShown(0, 0);
    return kResultSuccess;
}

int32_t CTZ2FloatingColour::OnShown()
{
    CAppBase* app = CAppBase::Get();
    // When the button is already up, or there is no app to ask, the opening press is over and the
    // well stays open with its strip. When the button is still down, stayOpen keeps its value and
    // TrackPress decides.
    if (!app || !app->IsPrimaryButtonDown()) stayOpen = 1;
    if (stayOpen == 1) {
        if (CWidget* strip = Strip()) strip->SetShown(1, 1);
    }
    return kResultSuccess;
}

// ---- The opening press ----

void CTZ2FloatingColour::ReportAt(gCPoint p)
{
    CBackdrop* backdrop = GetBackdrop();
    // Off every widget nothing is reported, so the last colour stands.
    CWidget* under = backdrop ? backdrop->FindWidgetAt(&p) : nullptr;
    if (!under) return;
    if (IsSource(under)) {
        uint32_t pixel = 0;
        // GetPixel fills pixel and answers a pointer to the colour, which is dereferenced at once.
        Report(*backdrop->GetPixel(&pixel, p) | kOpaque);
    } else {
        // Any widget that is not a source brings back the starting colour.
        Report(startColour);
    }
}

void CTZ2FloatingColour::AwaitShown()
{
    CAppBase* app = CAppBase::Get();
    if (!app || !root) return;
    constexpr uint32_t kMarginMs = 250;
    // A clock that stands still (a stopped test clock) must not hold the program here for ever.
    constexpr int32_t kMostTicks = 10000;
    const uint32_t started = gGetMilliseconds();
    // fadeInTime is in seconds: 0.3 gives at most 300 + 250 = 550 ms. The elapsed time is an
    // unsigned difference, so it stays right when the millisecond counter wraps.
    const auto longest = uint32_t(fadeInTime * 1000.0f) + kMarginMs;
    for (int32_t ticks = 0; !root->IsShown() && ticks < kMostTicks && gGetMilliseconds() - started <= longest; ++ticks)
        (void)app->RunHeartbeatTick();
}

int32_t CTZ2FloatingColour::TrackPress(const gCPoint* press)
{
    CAppBase* app = CAppBase::Get();
    CBackdrop* backdrop = GetBackdrop();
    if (!app || !backdrop) return kResultSuccess;
    // From the press's own point, though the well took its time to come up: a drag that the program
    // finds queued, or over already, is still a drag, and it ends where the button came up.
    const gCPoint start = press ? *press : gPressOnScreen(nullptr, nullptr);
    // Once the pointer strays more than kDragSlack from start, CHeldSlack counts the press as a
    // drag.
    CHeldSlack slack(start, kDragSlack);
    // Takes its point by value, so the caller's screen point is left unchanged.
    auto inBackdrop = [&](gCPoint p) {
        backdrop->ScreenToLocalPoint(p);
        return p;
    };
    gCPoint judged = inBackdrop(start); // the last point the drag reported for
    gCPoint at = judged;                // the last point the pointer was seen at
    (void)gFollowHeldPointer({.firstRoundUnheld = true}, start, [&](gCPoint onScreen, gCPoint) {
        at = inBackdrop(onScreen);
        const bool dragging = slack.Left();
        // The point that makes it a drag only starts it; while the well fades in, what lies under the
        // pointer waits for it.
        if (!slack.Take(onScreen) || !dragging || (root && !root->IsShown())) return true;
        judged = at;
        ReportAt(at);
        return true;
    });
    const bool dragging = slack.Left();
    // The drag ends where the button came up, judged on the well once it shows.
    if (dragging && at != judged) {
        AwaitShown();
        ReportAt(at);
    }

    // Released over the close corner: the release's own point when it waits in the queue.
    CWidget* release = root ? root->FindById(kReleaseTargetId) : nullptr;
    if (release && owner) {
        CWidget* over = backdrop->GetRolloverWidget();
        if (const std::optional<gCPoint> up = gCTablet::QueuedReleasePoint()) {
            gCPoint p = inBackdrop(*up);
            over = backdrop->FindWidgetAt(&p);
        }
        // The target counts when the release is over it or over its first child. It then closes
        // the well at once without animation, drag or not, and leaves stayOpen as it was.
        if (over && (over == release || (release->GetChildCount() > 0 && over == release->GetChild(0)))) {
            (void)Hide(0, 0, kFloatingColourDragged);
            return kResultSuccess;
        }
    }
    // A click keeps the well open and shows the strip if it is not shown yet, which is the case
    // when the button was still down at OnShown.
    stayOpen = dragging ? 0 : 1;
    if (dragging) {
        (void)Hide(1, 1, kFloatingColourDragged);
    } else if (CWidget* strip = Strip(); strip && !strip->IsShown()) {
        strip->SetShown(1, 1);
    }
    return kResultSuccess;
}

// ---- Sampling from the sources ----

int32_t CTZ2FloatingColour::OnSourcePress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    // The press is claimed first, even when there is no owner to tell.
    if (handledBy) *handledBy = widget;
    CTZ2FloatingColour* pane = PaneOf(user);
    if (!pane->owner) return kResultSuccess;
    // A mask widget reports its own colour, and an image widget reports the pixel under the press,
    // made opaque. A mask widget that is not a CCoWidget reports nothing.
    if (widget->GetTypeCode() == kMaskWidgetTypeCode) {
        uint32_t colour = 0;
        if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) pane->Report(*coloured->GetColour(&colour));
    } else if (widget->GetTypeCode() == kImWidgetTypeCode) {
        uint32_t pixel = 0;
        if (local && ImagePixel(static_cast<CImWidget*>(widget), *local, &pixel)) pane->Report(pixel | kOpaque);
    }

    CAppBase* app = CAppBase::Get();
    CBackdrop* backdrop = pane->GetBackdrop();
    if (!app || !backdrop) return kResultSuccess;
    gCPoint last = pane->CursorInBackdrop();
    (void)gWhileButtonHeld({.firstRoundUnheld = true}, [&] {
        const gCPoint p = pane->CursorInBackdrop();
        if (p == last) return true;
        last = p;
        CWidget* over = backdrop->GetRolloverWidget();
        if (!over) return true;
        if (IsSource(over)) {
            uint32_t pixel = 0;
            pane->Report(*backdrop->GetPixel(&pixel, p));
        } else {
            pane->Report(pane->startColour);
        }
        return true;
    });
    return kResultSuccess;
}

// ---- Accept and cancel ----

int32_t CTZ2FloatingColour::OnKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    CTZ2FloatingColour* pane = PaneOf(user);
    // Keys that neither accept nor cancel return without touching handledBy.
    int32_t result = -1;
    if (IsAcceptKey(key)) result = kFloatingColourAccept;
    else if (IsCancelKey(key)) result = kFloatingColourCancel;
    if (result < 0) return kResultSuccess;
    if (handledBy) *handledBy = widget;
    (void)pane->Hide(1, 1, result);
    return kResultSuccess;
}

int32_t CTZ2FloatingColour::OnStripPress(int64_t user, CWidget* strip, CWidget** handledBy, const gCPoint*)
{
    if (handledBy) *handledBy = strip;
    // HoldUntilReleased runs first; the rollover widget is checked only after it returns.
    diallayout::HoldUntilReleased(strip);
    CTZ2FloatingColour* pane = PaneOf(user);
    CBackdrop* backdrop = pane->GetBackdrop();
    // Released elsewhere, the press chooses nothing.
    if (!backdrop || backdrop->GetRolloverWidget() != strip) return kResultSuccess;
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    strip->ScreenToLocalPoint(p);
    (void)pane->Hide(1, 1, p.x > strip->GetWidth() / 2 ? kFloatingColourAccept : kFloatingColourCancel);
    return kResultSuccess;
}

int32_t CTZ2FloatingColour::StripHeartbeat(int64_t user, CWidget* strip)
{
    CTZ2FloatingColour* pane = PaneOf(user);
    CTimeStep* left = pane->StripTween(0);
    CTimeStep* right = pane->StripTween(1);
    CWidgetEffectBase* leftLight = strip->GetEffectOverlay(kLeftHalfEffect);
    CWidgetEffectBase* rightLight = strip->GetEffectOverlay(kRightHalfEffect);
    // All four pieces are needed; a strip without them just idles.
    if (!left || !right || !leftLight || !rightLight) return kResultSuccess;

    float leftTarget = 0.0f;
    float rightTarget = 0.0f;
    CBackdrop* backdrop = pane->GetBackdrop();
    // Off the strip both targets are 0, so both lights fade; on it only one half is lit. With a
    // strip 100 wide and the pointer at x = 70, leftTarget is kStripHover and rightTarget 0, which
    // lights effect 1 over the right half.
    if (backdrop && backdrop->GetRolloverWidget() == strip) {
        gCPoint p{};
        if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
        strip->ScreenToLocalPoint(p);
        // The light of effect 1 shows over the right half, that of effect 2 over the left.
        if (p.x > strip->GetWidth() / 2) leftTarget = kStripHover;
        else rightTarget = kStripHover;
    }
    const int32_t a = diallayout::FollowTween(left, leftTarget);
    const int32_t b = diallayout::FollowTween(right, rightTarget);
    // Only opacities that changed are set, and the strip is flushed once for both, so a beat with
    // nothing changing costs no flush.
    bool changed = false;
    if (a != leftLight->GetOpacity()) {
        (void)leftLight->SetOpacity(a, 0);
        changed = true;
    }
    if (b != rightLight->GetOpacity()) {
        (void)rightLight->SetOpacity(b, 0);
        changed = true;
    }
    if (changed) strip->Flush();
    return kResultSuccess;
}
