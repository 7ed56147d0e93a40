/*
 * Binds the tool picker's widgets to controls and turns the backbone's messages and the user's
 * presses into tool selection and size changes. OnCreate must run first: it binds the slot buttons
 * (hiding those without a tool), the preview button with its proxy canvas, the size label and the
 * two step buttons. The pane stores neither the tool nor the size. It reads the size with
 * QuerySize and writes it with SendSize, and it redraws only when the kMsgToolSize or
 * kMsgToolSelected command comes back. Preview drags, the typed prompt and held step buttons all
 * end in SendSize.
 */
#include "app/ui/layers/CTZ2ToolPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/canvas/CCanvasHost.h"
#include "app/canvas/CProxyCanvas.h"
#include "app/tools/cursor/CCursorCanvas.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/gToolSize.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CStringPromptSetup.h"
#include "app/ui/panes/CTZ2Button.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gCString.h"
#include "framework/core/gMessages.h"
#include "framework/core/gMinMax.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/CTimeTrack.h"

namespace {

// What a drag adds per step of kDragStepPixels; a step button steps as gSteppedToolSize says.
constexpr float kDragStepSize = 0.04f;
// With 0.04 per 2 px, a drag of 7 px gives 7 / 2 = 3 steps, which is +0.12 of size.
constexpr int32_t kDragStepPixels = 2;

// Binds a button to widget (null: no widget) for owner; the control on success, else null.
CTZ2Control* BindButton(CWidget* widget, CTZ2Pane* owner, int32_t* rc)
{
    // The control id is the widget's id, or -1 with no widget. The caller receives the Attach code
    // through rc, and a button that failed to attach is deleted, so the caller never holds a
    // half-bound control.
    auto* button = new CTZ2Button();
    *rc = button->Attach(widget, owner, nullptr, widget ? widget->GetID() : -1);
    if (*rc == kResultSuccess) return button;
    delete button;
    return nullptr;
}

void DeleteControls(gCArray<CTZ2Control*>& controls)
{
    // The widgets are not deleted here, because they belong to the widget tree.
    for (CTZ2Control* control : controls) delete control;
    controls.Release();
}

// Turns a 0-to-1 size into whole percent, for example 0.256 becomes 25.6 and then 26.
int32_t Percent(float size) { return gRoundSaturated(size * 100.0f); }

// 24 chars hold any int32 with a short suffix; snprintf truncates rather than overflows.
gCString PercentText(int32_t percent, const char* suffix)
{
    char text[24] = {};
    std::snprintf(text, sizeof(text), "%d%s", percent, suffix);
    return gCString::FromNarrow(text);
}

// Null when there is no widget or when the widget's root is not a CBackdrop.
CBackdrop* RootOf(CWidget* widget) { return widget ? dynamic_cast<CBackdrop*>(widget->GetRoot()) : nullptr; }

} // namespace

CTZ2ToolPicker::CTZ2ToolPicker()
{
    resourceId = kPaneId;
    tabId = kTabId;
    expandedX = expandedY = -3.0f;
    collapsedX = collapsedY = -133.0f;
}

CTZ2ToolPicker::~CTZ2ToolPicker()
{
    // Only the controls and the canvas are owned here; previewWidget and sizeLabel stay with the
    // tree.
    DeleteControls(slotControls);
    DeleteControls(previewControls);
    delete previewCanvas;
}

int32_t CTZ2ToolPicker::ToolForSlot(int32_t slot)
{
    // Slots 3, 5, 6 and 7 have no tool and return -1; OnCreate hides them. This table must stay
    // the exact inverse of SlotForTool.
    switch (slot) {
    case 0: return kToolOilPaint;
    case 1: return kToolPencil;
    case 2: return kToolPaletteKnife;
    case 4: return kToolChalk;
    case 8: return kToolSampler;
    case 9: return kToolPen;
    case 10: return kToolCrayon;
    case 11: return kToolEraser;
    default: return -1;
    }
}

int32_t CTZ2ToolPicker::SlotForTool(int32_t toolId)
{
    // Inverse of ToolForSlot: any tool added there needs its case here, or HighlightTool cannot
    // light its slot.
    switch (toolId) {
    case kToolOilPaint: return 0;
    case kToolPencil: return 1;
    case kToolPaletteKnife: return 2;
    case kToolChalk: return 4;
    case kToolSampler: return 8;
    case kToolPen: return 9;
    case kToolCrayon: return 10;
    case kToolEraser: return 11;
    default: return -1;
    }
}

int32_t CTZ2ToolPicker::OnCreate()
{
    int32_t rc = kResultSuccess;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        CWidget* slot = root->FindById(kFirstSlotId + i);
        // A missing slot widget aborts creation; controls already added stay in slotControls for
        // the destructor.
        if (!slot) return kResultResourceNotFound;
        // A button that cannot be bound leaves its slot without a control; the others keep their index.
        CTZ2Control* control = BindButton(slot, this, &rc);
        if (control && slotControls.Add(control) != kResultSuccess) {
            delete control;
            return kResultNoMemory;
        }
        // A slot without a tool neither lights up nor takes a press: it offers nothing, and it is not
        // drawn either, so that the pane shows no button that looks broken. The tools keep their places.
        if (ToolForSlot(i) == -1) {
            if (control) (void)control->SetEnabled(0, 0, 0);
            slot->SetShown(0, 0);
        }
    }

    // The widget may be absent: BindButton then attaches with id -1, and a failure ends OnCreate
    // with BindButton's code.
    previewWidget = root->FindById(kPreviewId);
    CTZ2Control* preview = BindButton(previewWidget, this, &rc);
    if (!preview) return rc;
    if (previewControls.Add(preview) != kResultSuccess) {
        delete preview;
        return kResultNoMemory;
    }

    sizeLabel = dynamic_cast<CTxWidget*>(root->FindById(kSizeLabelId));
    if (!sizeLabel) return kResultResourceNotFound;

    // Deleting first keeps a second OnCreate from leaking the earlier canvas.
    delete previewCanvas;
    previewCanvas = new CProxyCanvas();
    // The preview paints with the document's renderer and current tool.
    previewCanvas->SetHost(dynamic_cast<CCanvasHost*>(gGetBackboneTarget()));
    // Init must succeed before the canvas attaches to the preview widget; either nonzero code is
    // returned as it is.
    if ((rc = previewCanvas->Init())) return rc;
    if ((rc = previewCanvas->AttachView(previewWidget))) return rc;

    // The step buttons are appended to slotControls after the slot buttons; StepControl finds them
    // by widget id, not by position.
    for (const int32_t id : {kSizeUpId, kSizeDownId}) {
        CWidget* step = root->FindById(id);
        if (!step) return kResultResourceNotFound;
        if (CTZ2Control* control = BindButton(step, this, &rc); control && slotControls.Add(control) != kResultSuccess) {
            delete control;
            return kResultNoMemory;
        }
    }
    return kResultSuccess;
}

int32_t CTZ2ToolPicker::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgToolSize:
        // Only commands change the pane; size queries passing through the backdrop are ignored.
        if (!isCommand) return kResultSuccess;
        (void)RefreshPreview(true);
        if (const float* size = gMessagePointer<const float>(value)) (void)ShowSizeLabel(*size, true);
        return kResultSuccess;
    case kMsgToolSelected:
        // The canvas hears of the new tool before the stroke is repainted, so the sample uses it.
        // The label then queries the size through kAskSize, and HighlightTool receives the tool id
        // carried in value.
        if (previewCanvas) (void)previewCanvas->OnMessage(message, sender, value, isCommand);
        (void)RefreshPreview(false);
        UpdateSizeControls();
        (void)ShowSizeLabel(kAskSize, false);
        HighlightTool(int32_t(value), true);
        return kResultSuccess;
    case kMsgControlPressed:
        return OnControlPressed(dynamic_cast<CTZ2Control*>(sender), gMessagePointer<const gCPoint>(value));
    case kMsgControlReleased: return OnSlotClicked(dynamic_cast<CTZ2Control*>(sender));
    case kMsgControlHoverBegin:
    case kMsgControlHoverEnd:
        // Over a step button a long pen press repeats the step instead of turning into a right click.
        if (IsStepControl(sender)) (void)gSetPressAndHold(CAppBase::GetMainWindow(), message == kMsgControlHoverEnd);
        return kResultSuccess;
    case kMsgToolSettingsChanged:
        if (isCommand) (void)RefreshPreview(true);
        return kResultSuccess;
    case kMsgQueryCursor: {
        // The query names no widget: the preview is asked about while the pointer is over it.
        auto* query = gMessagePointer<CCursorQuery>(value);
        CBackdrop* backdrop = RootOf(previewWidget);
        // The cursor is set only while the backdrop's rollover widget is the preview itself.
        if (query && backdrop && backdrop->GetRolloverWidget() == previewWidget) query->cursor = kPreviewCursor;
        return kResultSuccess;
    }
    case kMsgPromptTextEntered:
        if (const gCString* text = gMessagePointer<const gCString>(value)) return ApplyTypedSize(*text);
        return kResultSuccess;
    default: return kResultSuccess;
    }
}

int32_t CTZ2ToolPicker::OnSlotClicked(CTZ2Control* control)
{
    if (!control) return kResultSuccess;
    // The slot comes from the widget id, for example 100735 - 100731 = 4, which is the chalk slot.
    // The step buttons' ids fall outside 0 to 11 and are ignored.
    const int32_t slot = control->GetControlId() - kFirstSlotId;
    if (slot < 0 || slot >= kSlotCount) return kResultSuccess;
    const int32_t tool = ToolForSlot(slot);
    if (tool == -1) return kResultSuccess;
    // Nothing is highlighted here; the kMsgToolSelected command that comes back does that.
    return SendToBackbone(kMsgToolSelected, this, tool);
}

void CTZ2ToolPicker::HighlightTool(int32_t toolId, bool flush)
{
    // An unknown tool gives -1, which matches no index, so every button is cleared.
    const int32_t slot = SlotForTool(toolId);
    for (int32_t i = 0; i < slotControls.Count(); ++i) {
        CTZ2Control* control = slotControls[i];
        if (!control) continue;
        if (i == slot) (void)control->AnimatePress(1, 1, 0);
        else (void)control->ClearPress();
    }
    if (flush && root) root->Flush();
}

CTZ2Control* CTZ2ToolPicker::StepControl(int32_t id) const
{
    for (CTZ2Control* control : slotControls)
        if (control && control->GetControlId() == id) return control;
    return nullptr;
}

bool CTZ2ToolPicker::IsStepControl(const gCCmdTarget* sender) const
{
    return sender && (sender == StepControl(kSizeUpId) || sender == StepControl(kSizeDownId));
}

void CTZ2ToolPicker::UpdateSizeControls()
{
    gCArray<CToolProperty*> properties;
    (void)QueryBackbone(kMsgToolListProperties, this, gMessageValue(&properties));
    const bool sized = properties.Count() > 0;
    for (CToolProperty* property : properties) delete property;
    properties.Release();

    if (sizeLabel) sizeLabel->SetShown(sized ? 1 : 0, 0);
    for (const int32_t id : {kSizeUpId, kSizeDownId})
        if (CTZ2Control* step = StepControl(id)) (void)step->SetEnabled(sized ? 1 : 0, 0, 1);
}

int32_t CTZ2ToolPicker::RefreshPreview(bool flush)
{
    if (!previewCanvas || !previewWidget) return kResultResourceNotFound;
    CBackdrop* backdrop = RootOf(previewWidget);
    // The earlier guard value is put back even when drawing fails, so an outer caller's setting
    // survives.
    const int32_t guard = backdrop ? backdrop->GetGuardValue() : 0;
    if (backdrop) backdrop->SetGuardValue(1);
    const int32_t rc = previewCanvas->DrawToolStroke(flush ? 1 : 0);
    if (backdrop) backdrop->SetGuardValue(guard);
    if (rc) return rc;
    // The widget is flushed only after a successful draw.
    if (flush) previewWidget->Flush();
    return kResultSuccess;
}

// For example 0.5 gives "50%" and 0.004 gives 0, raised to "1%".
gCString CTZ2ToolPicker::SizeText(float size) { return PercentText(std::max(1, Percent(size)), "%"); }

int32_t CTZ2ToolPicker::ShowSizeLabel(float size, bool flush)
{
    if (size == kAskSize)
        if (const int32_t rc = QuerySize(&size)) return rc;
    if (!sizeLabel) return kResultResourceNotFound;
    if (const int32_t rc = sizeLabel->SetText(SizeText(size), 1, 0)) return rc;
    return sizeLabel->RefreshEffects(flush ? 1 : 0);
}

int32_t CTZ2ToolPicker::OnControlPressed(CTZ2Control* control, const gCPoint* local)
{
    if (!control) return kResultSuccess;
    switch (control->GetControlId()) {
    case kPreviewId: {
        // The press's point in the preview, from the control's widget it was given in.
        gCPoint press{};
        // Without a point or either widget, TrackSizeDrag receives null and uses the pointer's
        // current position.
        const bool known = local && control->GetWidget() && previewWidget;
        if (known) {
            // The point goes from the control's widget to the screen, then into the preview's
            // local coordinates.
            press = gPressOnScreen(control->GetWidget(), local);
            previewWidget->ScreenToLocalPoint(press);
        }
        (void)TrackSizeDrag(known ? &press : nullptr);
        return kMessageNotMine;
    }
    case kSizeUpId:
    case kSizeDownId:
        (void)RepeatSizeStep(control->GetControlId() == kSizeUpId, control->GetWidget());
        return kMessageNotMine;
    default: return kResultSuccess;
    }
}

float CTZ2ToolPicker::DragSize(float s0, int32_t dx)
{
    // The division truncates toward zero, so the first pixel either way changes nothing.
    return gClampToolSize(s0 + float(dx / kDragStepPixels) * kDragStepSize);
}

int32_t CTZ2ToolPicker::TrackSizeDrag(const gCPoint* local)
{
    float s0 = 0.0f;
    // The starting size is read once; every later point is measured from it, not from the last
    // size sent.
    if (const int32_t rc = QuerySize(&s0)) return rc;
    CAppBase* app = CAppBase::Get();
    if (!app || !previewWidget) return kResultSuccess;
    // From the press's own point to where the button came up; the drag counts from where the way left
    // the dead zone, however late the program saw it.
    const gCPoint press = gPressOnScreen(previewWidget, local);
    CHeldSlack slack(press, kDragDeadZone, CHeldSlack::eAxes::kHorizontal);
    int32_t rc = kResultSuccess;
    int32_t last = press.x;
    (void)gFollowHeldPointer({.backdrop = RootOf(previewWidget), .capture = previewWidget}, press, [&](gCPoint p, gCPoint) {
        // Read before Take, so it tells whether an earlier point had already left the dead zone.
        const bool dragging = slack.Left();
        // Points that the slack does not take keep following, and no size is sent for them.
        if (!slack.Take(p)) return true;
        // The point where the drag starts changes nothing unless it lies beyond the way's exit.
        const bool same = p.x == (dragging ? last : slack.Exit().x);
        last = p.x;
        if (same) return true;
        // dx counts from the exit: exit x 103 and point 109 give 6 px, which is +0.12. A failed
        // send stores its code and ends the loop.
        return (rc = SendSize(DragSize(s0, p.x - slack.Exit().x))) == kResultSuccess;
    });
    // A press that never left the dead zone counts as a click and opens the prompt with the
    // starting size.
    if (!slack.Left() && rc == kResultSuccess) OpenSizePrompt(s0);
    return rc;
}

void CTZ2ToolPicker::OpenSizePrompt(float size)
{
    CTZ2PanelHost* backdrop = PanelHost();
    CTZ2Pane* prompt = backdrop ? backdrop->GetStringPrompt() : nullptr;
    if (!prompt || !previewWidget) return;
    gCPoint corner = previewWidget->GetPosition();
    // The corner is moved into root coordinates through the parent, because GetPosition is
    // relative to that parent.
    if (previewWidget->parent) previewWidget->parent->LocalToRootPoint(corner);
    // The prompt is preset with the bare number, for example 0.5 gives "50".
    const CStringPromptSetup setup(int32_t(kTextToolSizePrompt), corner, PercentText(Percent(size), ""), 1, gCString());
    (void)prompt->Show(1, 1, gMessageValue(&setup), this);
}

int32_t CTZ2ToolPicker::ApplyTypedSize(const gCString& text)
{
    // Text that is not an integer is ignored and still reports success.
    if (!text.IsInteger()) return kResultSuccess;
    // Saturated first: digits beyond the int32 range must still read as a very large size.
    const int32_t percent = std::clamp(text.ToIntSaturated(), 0, kTypedMaximum);
    return SendSize(float(percent) / 100.0f);
}

int32_t CTZ2ToolPicker::RepeatSizeStep(bool larger, CWidget* widget)
{
    const int32_t direction = larger ? 1 : -1;
    float size = 0.0f;
    if (const int32_t rc = QuerySize(&size)) return rc;
    CAppBase* app = CAppBase::Get();
    if (!app || !widget) return kResultSuccess;
    // The track runs once from 0 to 1 over kFirstRepeatWait; reaching 1 marks the end of the
    // current wait.
    CTimeTrack wait(0.0f, 1.0f, kFirstRepeatWait, 0.0f, kTrackOnce, 0);
    int32_t interval = kRepeatWait;
    // The first step belongs to the press itself, so that a click that is over before the loop
    // looks at the button still takes its step.
    auto stepOnce = [&] {
        size = gSteppedToolSize(size, direction, false);
        return SendSize(size) == kResultSuccess;
    };
    // When the first step fails the track is not started, so the loop reads its end value and
    // tries again on its next pass.
    if (stepOnce()) {
        wait.timer.Reset();
        wait.running = 1;
    }
    (void)gWhileButtonHeld({.backdrop = RootOf(widget), .capture = widget}, [&] {
        const float at = wait.running ? wait.GetValue() : wait.to;
        if (at != 1.0f || !stepOnce()) return true;
        // The waits are 340, then 240, 220 and so on, falling by 20 each time. After thirteen
        // repeats the interval reaches 0, and from then on every pass of the loop steps.
        if (interval >= kRepeatSpeedUp) interval -= kRepeatSpeedUp;
        wait.duration = float(interval);
        wait.timer.Reset();
        wait.running = 1;
        return true;
    });
    return kResultSuccess;
}

// out points to the caller's float, which the backbone fills.
int32_t CTZ2ToolPicker::QuerySize(float* out) { return QueryBackbone(kMsgToolSize, this, gMessageValue(out)); }

int32_t CTZ2ToolPicker::SendSize(float size) { return SendToBackbone(kMsgToolSize, this, gMessageValue(&size)); }
