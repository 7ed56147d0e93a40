/*
 * Implements the dial. Setup places a CTZ2PieWidget disc in the control's widget, hooks the disc's
 * press and heartbeat handlers and the read-out's press area, and fits the width to the name. A
 * press on the disc runs DragAround, which follows the pointer until release and sets the value
 * from the pointer's position. A press on the read-out runs DragReadout, which either drags the
 * value up and down or, without a drag, opens the value prompt, whose typed text comes back
 * through HandleMessage. Every path refreshes the read-out with UpdateValueText, and the drags and
 * typed values reach the owner through ReportValue.
 */
#include "app/ui/panes/CTZ2RadialControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ui/panes/CTZ2PieWidget.h"
#include "app/ui/panes/CTZ2ValuePrompt.h"
#include "app/ui/panes/gDialLayout.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "app/ui/panes/gDiscPixel.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Value per pixel of a read-out drag.
constexpr float kReadoutDragStep = 0.01f;

// The hover tween's value as a blend weight of the fill colour, 0 (rest) to 255 (hovered).
constexpr uint32_t kRestFill = 0xFF999999u;
constexpr uint32_t kHoverFill = 0xFFA9C200u;

// Without an application the text is empty. A missing-text marker is passed through, so callers
// that care test gIsMissingText.
gCString Text(int64_t id)
{
    CAppBase* app = CAppBase::Get();
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

// The value is clamped to -1..1 before scaling, so -1.2 gives "-100". nearbyint follows the
// current rounding mode: under the default mode 0.125 gives 12.5, which rounds to "12".
gCString Percent(float value)
{
    char digits[16] = {};
    std::snprintf(digits, sizeof digits, "%d", int32_t(std::nearbyint(std::clamp(value, -1.0f, 1.0f) * 100.0f)));
    return gCString::FromNarrow(digits);
}

} // namespace

int32_t CTZ2RadialControl::Setup(const void* setup)
{
    auto* disc = new CTZ2PieWidget;
    if (!disc) return kResultCreateFailed;
    if (int32_t rc = diallayout::PlaceDisc(widget, disc, kDiscSide, kDiscTop)) return rc;
    // pie is set only after the placement succeeds, so a failed Setup leaves it null, and the
    // methods that test pie then do nothing.
    pie = disc;
    (void)pie->SetLButtonDownHandler(OnPieDrag, gMessageValue(this));
    (void)pie->SetHeartbeatHandler(OnPieHeartbeat, gMessageValue(this));
    if (int32_t rc = diallayout::DressDisc(pie)) return rc;
    // The press area is optional; without it the read-out can be neither dragged nor clicked.
    if (CWidget* area = widget->FindById(kDialPressAreaId))
        (void)area->SetLButtonDownHandler(OnValueTextPress, gMessageValue(this));

    const gCString* name = nullptr;
    gCString text;
    // A zero id or a missing text gives FitToName a null name.
    if (setup) {
        nameTextId = static_cast<const CTZ2DialSetup*>(setup)->nameTextId;
        if (nameTextId != 0) {
            text = Text(nameTextId);
            if (!gIsMissingText(text)) name = &text;
        }
    }
    diallayout::FitToName(widget, name, kMinimumWidth);
    return kResultSuccess;
}

void CTZ2RadialControl::SetSigned(bool isSigned, int32_t flush)
{
    if (!pie) return;
    signedRange = isSigned ? 1 : 0;
    if (isSigned) {
        (void)pie->SetRange(-1.0f, 1.0f, flush);
        return;
    }
    // The magnitude is taken before the range changes, which would clamp a negative value to 0.
    const float magnitude = std::fabs(pie->value);
    (void)pie->SetRange(0.0f, 1.0f, 0);
    (void)pie->SetValue(magnitude, flush);
}

int32_t CTZ2RadialControl::SetLabel(const gCString& text, int32_t flush)
{
    if (!widget) return 0;
    diallayout::FitToName(widget, &text, kMinimumWidth);
    if (flush) widget->Flush();
    return 0;
}

void CTZ2RadialControl::UpdateValueText(float value, int32_t flush)
{
    auto* readout = widget ? dynamic_cast<CTxWidget*>(widget->FindById(kDialReadoutId)) : nullptr;
    if (!readout) return;
    gCString text = Percent(value);
    const gCString sign = Text(kTextPercentSign);
    if (sign.Length() > 0) (void)text.AppendUnits(sign.Text(), 1);
    // The read-out takes the width of its text: "100%" is wider than the "0%" it was made with, and
    // a read-out that kept its old size would cut the new text off.
    (void)readout->SetText(text, 1, flush);
}

int32_t CTZ2RadialControl::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // value points to a float. A query copies the disc's value into it. Otherwise the number is
    // set without a flush and without being reported to the owner.
    if (message == kMsgControlValue) {
        auto* number = reinterpret_cast<float*>(value);
        if (!pie || !number) return kMessageNotMine;
        if (isCommand == kMessageQuery) {
            *number = pie->value;
            return 0;
        }
        (void)pie->SetValue(*number, 0);
        UpdateValueText(pie->value, 0);
        return 0;
    }
    if (message == kMsgPromptTextEntered) {
        auto* text = reinterpret_cast<const gCString*>(value);
        if (!pie || !text || !text->IsInteger()) return 0;
        // A percentage of "150" becomes 100, which sets 1.0. "-20" becomes 0 when the range is
        // unsigned.
        const int32_t percent = std::clamp(text->ToIntSaturated(), signedRange ? -100 : 0, 100);
        (void)pie->SetValue(float(percent) / 100.0f, 1);
        UpdateValueText(pie->value, 1);
        ReportValue();
        return 0;
    }
    return kMessageNotMine;
}

void CTZ2RadialControl::ReportValue()
{
    // The owner gets a pointer to this copy, so it cannot change the disc's value through it.
    float reported = pie->value;
    (void)SendToOwner(kMsgControlValueChanged, &reported);
}

int32_t CTZ2RadialControl::OnPieDrag(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local)
{
    if (handledBy) *handledBy = w;
    reinterpret_cast<CTZ2RadialControl*>(user)->DragAround(local);
    return 0;
}

void CTZ2RadialControl::DragAround(const gCPoint* local)
{
    // Which quarter of the range the pointer visited last tells a crossing of the gap at the top from
    // a sweep around the dial: a jump from the last quarter to the first (or back) sticks at the end.
    uint64_t stamps[4] = {};
    uint64_t counter = 0;
    bool first = true;
    // A sample at the same point as the one before is skipped, so a pointer that stays still sets
    // nothing new.
    gCPoint last{-100, -100};
    auto sample = [&](gCPoint p) {
        pie->ScreenToLocalPoint(p);
        if (p == last) return;
        float v = pie->ValueAtPoint(p);
        const float u = std::clamp((v - pie->min) / (pie->max - pie->min), 0.0f, 1.0f);
        // For example, on 0..1 a pointer at 0.99 is quarter 3. If it then crosses the top to 0.02
        // (quarter 0), stamps[3] is newer than stamps[1], so the value sticks at max instead of
        // jumping to 0.02.
        int32_t quarter = int32_t(u * 3.9999f);
        if (first) {
            stamps[quarter] = ++counter;
            first = false;
        } else if (quarter == 3 && stamps[0] > stamps[2]) {
            v = pie->min;
            quarter = 0;
        } else if (quarter == 0 && stamps[3] > stamps[1]) {
            v = pie->max;
            quarter = 3;
        }
        stamps[quarter] = ++counter;
        (void)pie->SetValue(v, 0);
        UpdateValueText(pie->value, 1);
        last = p;
        // A liveUpdates of 1 reports every sample, 0 reports once after release, and any other
        // value never reports.
        if (owner && liveUpdates == 1) ReportValue();
    };
    // From the press's own point (the first sample when the pointer has not left it) every way the
    // pointer went follows, to where the button came up.
    diallayout::FollowPointer(pie, gPressOnScreen(pie, local), false, true, sample);
    if (owner && liveUpdates == 0) ReportValue();
}

int32_t CTZ2RadialControl::OnValueTextPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local)
{
    if (handledBy) *handledBy = w;
    reinterpret_cast<CTZ2RadialControl*>(user)->DragReadout(w, local);
    return 0;
}

void CTZ2RadialControl::DragReadout(CWidget* pressed, const gCPoint* local)
{
    if (!pie) return;
    const float startValue = pie->value;
    const float lower = signedRange ? -1.0f : 0.0f;
    // Each step counts from the value at the press, so 25 steps up from 0.5 give 0.75. The result
    // is clamped to the lower end of the range and 1.
    const bool dragged = diallayout::TrackVerticalDrag(pressed, local, [&](int32_t up) {
        (void)pie->SetValue(std::clamp(startValue + float(up) * kReadoutDragStep, lower, 1.0f), 0);
        UpdateValueText(pie->value, 1);
        ReportValue();
    });
    if (!dragged) AskForValue(pressed);
}

void CTZ2RadialControl::AskForValue(CWidget* pressed)
{
    // Without a prompt a click on the read-out does nothing.
    if (!prompt) return;
    CStringPromptSetup setup;
    setup.position = pressed->frameRect.Centre();
    // frameRect is in the parent's coordinates, so the centre is moved to root coordinates through
    // the parent.
    if (CWidget* parent = pressed->parent) parent->LocalToRootPoint(setup.position);
    setup.initialText = Percent(pie->value);
    gCString caption = Text(nameTextId);
    (void)caption.Append(gCString(u" "));
    (void)caption.Append(Text(kTextPercentSign));
    setup.labelText = caption;
    (void)prompt->ShowPrompt(setup, this);
}

int32_t CTZ2RadialControl::OnPieHeartbeat(int64_t user, CWidget* w)
{
    auto* self = reinterpret_cast<CTZ2RadialControl*>(user);
    auto* tween = dynamic_cast<CTimeStep*>(w->GetUserObject(0));
    // The tween is the disc's user object 0; without it nothing animates.
    if (!tween || !self->pie) return 0;
    auto* root = dynamic_cast<CBackdrop*>(w->GetRoot());
    const bool over = root && root->GetRolloverWidget() == w;
    const int32_t a = diallayout::FollowTween(tween, over ? 255.0f : 0.0f);
    const uint32_t fill = discpixel::Blend(kRestFill, kHoverFill, std::clamp(a, 0, 256));
    // The colour is set only when it changes, so a settled tween does not redraw the disc on every
    // heartbeat.
    if (fill != self->pie->fillColour) (void)self->pie->SetFillColour(fill, 1);
    return 0;
}
