/*
 * Turns key presses on the backdrop into painting commands and carries out the longer ones.
 * OnKeyDown lets armed or walking footprints swallow any key, then reads the modifier keys and the
 * interface language and switches on the key code, mostly sending messages to the backbone or
 * calling the helpers below. The helpers query a value from the backbone, change it and send it
 * back, and view changes are wrapped in kMsgViewChange 0 and 1. ScrollCanvas keeps unsent deltas
 * in pendingScroll between calls, and HoldViewFlip uses holdKeyBusy to refuse a second hold while
 * one runs.
 */
#include <algorithm>
#include <cstdint>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/gToolSize.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/EventQueue.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/overlay/CDebugInfoWidget.h"

namespace {

// Virtual keys of the hold-to-mirror and hold-to-flip keys.
constexpr int32_t kHoldMirrorKey = 0x48;
constexpr int32_t kHoldFlipKey = 0x56;
// Key codes of the function keys this handler names (F1 is -248, one apart).
constexpr int32_t kKeyF12 = kKeyF1 + 11;
constexpr int32_t kKeyF13 = kKeyF1 + 12;
constexpr int32_t kKeyF14 = kKeyF1 + 13;
constexpr int32_t kKeyF15 = kKeyF1 + 14;
constexpr int32_t kKeyF16 = kKeyF1 + 15;
constexpr int32_t kKeyF17 = kKeyF1 + 16;
constexpr int32_t kKeyF18 = kKeyF1 + 17;
constexpr int32_t kKeyF19 = kKeyF1 + 18;
// Amount added to pendingScroll on each press of F17 to F20.
constexpr int32_t kScrollStep = 10;
// Bounds that StepViewValue puts on the zoom only; rotation is never clamped.
constexpr float kZoomMinimum = 0.05f;
constexpr float kZoomMaximum = 8.0f;

// The canvas of the document controller, when there is one.
CCanvas* DocumentCanvas()
{
    // The cast gives null when the backbone target is another kind of controller, so every caller
    // must check the result.
    auto* backbone = dynamic_cast<CEKXBackbone*>(gGetBackboneTarget());
    return backbone ? backbone->GetCanvas() : nullptr;
}

// For example, ControlCode('K') is 75 - 65 + 1 = 11, the number OnKeyDown lists beside 'K' and
// 'k'.
int32_t ControlCode(char letter) { return letter - 'A' + 1; }

} // namespace

int32_t CEKXBackdrop::OnKeyDown(CWidget** handledBy, int32_t key)
{
    // The key counts as taken by default. Only notTaken clears handledBy, so a case that returns
    // without calling it keeps the key even if it does nothing.
    if (handledBy) *handledBy = this;
    if (footprintState != eFootprintState::kOff) {
        // While the footprints are armed or walking, a key only stops them.
        footprintState = eFootprintState::kOff;
        Redraw(1);
        // The key that stopped the footprints does nothing else.
        return kResultSuccess;
    }
    // With no app object, every modifier reads as released.
    CAppBase* app = CAppBase::Get();
    const bool ctrl = app && app->IsControlDown();
    const bool shift = app && app->IsShiftDown();
    const bool alt = app && app->IsAltDown();
    // The language decides what the punctuation keys near the end of the switch do.
    const int64_t language = gInterfaceLanguageTextId();
    const bool german = language == kTextLanguageGerman;
    const bool japanese = language == kTextLanguageJapanese;
    auto notTaken = [&] {
        if (handledBy) *handledBy = nullptr;
        return kResultSuccess;
    };
    // Cases that return send(...) pass the backbone's result up, while tool always reports
    // success.
    auto send = [&](uint32_t message, int64_t value = 0) { return SendToBackbone(message, this, value); };
    auto tool = [&](int32_t id) {
        (void)send(kMsgToolSelected, id);
        return kResultSuccess;
    };
    auto quit = [&] {
        if (app) (void)app->Quit();
        return kResultSuccess;
    };

    switch (key) {
    case kKeyPageUp: return send(kMsgZoomIn);
    case kKeyPageDown: return send(kMsgZoomOut);
    case kKeyF1: (void)OpenManual(); return kResultSuccess;
    // Without Alt, F4 is left for other handlers.
    case kKeyF4: return alt ? quit() : notTaken();
    case kKeyF7:
    case kKeyF8:
    case kKeyF11:
    // These keys are taken and do nothing, so no later handler sees them.
    case kKeyF12: return kResultSuccess;
    case kKeyF13:
    case kKeyF14:
        // Turns one seventy-second per press, forward with F13 and back with F14. Without Alt the
        // key is still taken.
        if (alt) (void)StepViewValue(kMsgRotation, key == kKeyF13 ? 1.0f / 72.0f : -1.0f / 72.0f);
        return kResultSuccess;
    case kKeyF15:
    case kKeyF16:
        // F16 zooms in and F15 out by 0.04. With Alt F15 at a zoom of 0.07 gives 0.03, which
        // StepViewValue raises to 0.05.
        if (alt) (void)StepViewValue(kMsgZoom, key == kKeyF16 ? 0.04f : -0.04f);
        return kResultSuccess;
    case kKeyF17:
    case kKeyF18:
    case kKeyF19:
    case kKeyF20: (void)ScrollCanvas(key); return kResultSuccess;
    case kKeyLeft:
    case kKeyRight:
        // With Ctrl the arrows are taken but change nothing.
        if (!ctrl) (void)StepToolSize(key == kKeyRight ? 1 : -1, shift);
        return kResultSuccess;
    case kKeyUp:
    // Up and Down return the result of the settings-changed message that StepToolProperty sends
    // last.
    case kKeyDown: return ctrl ? kResultSuccess : StepToolProperty(key == kKeyUp ? 1 : -1, shift);
    case 27:
        // Only leaves hidden-interface mode and never enters it, unlike case 13, which toggles
        // both ways.
        if (hiddenInterface) (void)ToggleHiddenInterface(1);
        return kResultSuccess;
    case 13: return ToggleHiddenInterface(1);
    case 9:
    case 'I':
    case 'i':
        // With the interface hidden, the key without Ctrl does nothing.
        if (ctrl) (void)NewPaintingFromImage(0);
        else if (!hiddenInterface) CollapseListedPanes();
        return kResultSuccess;
    // 3 is ControlCode('C'), so it copies without checking ctrl.
    case 3: return CopyCurrentLayer();
    case 'C':
    case 'c':
        if (ctrl) return CopyCurrentLayer();
        // Plain C toggles the plain pointer.
        cursorManager.SetPlainPointer(cursorManager.GetPlainPointer() ? 0 : 1);
        return kResultSuccess;
    case 'D':
    case 'd': (void)send(kMsgFitToView); return kResultSuccess;
    // The developer key, Ctrl+Shift+D: the widget overlay over whatever lies under the pointer.
    case 4:
        // 4 is ControlCode('D'); without Shift it is left to other handlers.
        if (!shift) return notTaken();
        (void)gOpenDebugOverlayFromKey(this);
        return kResultSuccess;
    case 5: (void)ExportImage(); return kResultSuccess;
    case 'E':
    case 'e':
        if (ctrl) (void)ExportImage();
        return kResultSuccess;
    case 'F':
    case 'f': (void)ShowFrisketPicker(); return kResultSuccess;
    case 'H':
    // HoldViewFlip does not return until the hold key is released.
    case 'h': return HoldViewFlip(kMsgFlipX, kHoldMirrorKey);
    case 11:
    case 'K':
    case 'k':
        // 11 arms the footprints by itself, but 'K' needs Ctrl. Arming restarts footprintArmTimer,
        // so a second press starts the wait again.
        if (key == ControlCode('K') || ctrl) {
            footprintState = eFootprintState::kArmed;
            footprintArmTimer.Reset();
        }
        return kResultSuccess;
    case 'M':
    // Ctrl+M is taken without picking a tool.
    case 'm': return ctrl ? kResultSuccess : tool(kToolMove);
    case 14: return NewPainting(0);
    case 'N':
    case 'n': return ctrl ? NewPainting(0) : kResultSuccess;
    case 15: return OpenPainting(nullptr, 0);
    case 'O':
    case 'o': return ctrl ? OpenPainting(nullptr, 0) : kResultSuccess;
    case 16:
    case 'P':
    case 'p':
        if (ctrl) {
            cursorManager.UpdateCursor(nullptr, nullptr, 1);
            (void)send(kMsgPrint);
        }
        return kResultSuccess;
    // 17 is ControlCode('Q'). It quits only with Ctrl held and Alt up, and is left to other
    // handlers otherwise.
    case 17: return ctrl && !alt ? quit() : notTaken();
    case 'R':
    case 'r': return ctrl ? kResultSuccess : tool(kToolRotate);
    case 19: return SavePainting(0);
    case 'S':
    case 's':
        if (ctrl) return SavePainting(0);
        return EmptyCommand321();
    // 20 is ControlCode('T'), so it goes to TracingKey without checking ctrl.
    case 20: return TracingKey(shift);
    case 'T':
    case 't':
        if (ctrl) return TracingKey(shift);
        (void)send(kMsgShowTracing, 2);
        return kResultSuccess;
    case 21: (void)ShowUpdatePane(); return kResultSuccess;
    case 'U':
    case 'u':
        if (ctrl) (void)ShowUpdatePane();
        return kResultSuccess;
    case 'V':
    case 'v':
        // Plain V holds the vertical flip; with Ctrl it falls through to the paste of case 22.
        if (!ctrl) return HoldViewFlip(kMsgFlipY, kHoldFlipKey);
        [[fallthrough]];
    case 22: return PasteLayer();
    case 25: (void)send(kMsgRedo); return kResultSuccess;
    case 'Y':
    case 'y':
        if (ctrl) (void)send(kMsgRedo);
        return kResultSuccess;
    case 'Z':
    case 'z':
        if (!ctrl) return tool(kToolZoom);
        [[fallthrough]];
    // 26 and Ctrl+Z undo, or redo when Shift is held.
    case 26: (void)send(shift ? kMsgRedo : kMsgUndo); return kResultSuccess;
    case '/':
    case '?': (void)send(kMsgHalfTurn); return kResultSuccess;
    case '0': return tool(kToolPen);
    case '1':
        if (ctrl) {
            (void)ShowAbout();
            return kResultSuccess;
        }
        return tool(kToolOilPaint);
    case '2': return tool(kToolPencil);
    case '3': return tool(kToolPaletteKnife);
    case '5': return tool(kToolChalk);
    case '9': return tool(kToolSampler);
    case '\'': return german ? tool(kToolEraser) : kResultSuccess;
    // '+' zooms in unless the language is Japanese and Ctrl is up.
    case '+': return !japanese || ctrl ? send(kMsgZoomIn) : kResultSuccess;
    case '-':
        if (german || ctrl) return send(kMsgZoomOut);
        return tool(kToolCrayon);
    case ';': return japanese && ctrl ? send(kMsgZoomIn) : kResultSuccess;
    case '=':
        // Under Japanese, '=' picks the eraser, or the crayon with Shift. Under German it is taken
        // and does nothing.
        if (japanese) return tool(shift ? kToolCrayon : kToolEraser);
        if (german) return kResultSuccess;
        return ctrl ? send(kMsgZoomIn) : tool(kToolEraser);
    case '^':
    case '~': return japanese ? tool(kToolEraser) : kResultSuccess;
    case 223: return german ? tool(kToolCrayon) : kResultSuccess;
    // Unlisted keys are handed back untaken.
    default: return notTaken();
    }
}

int32_t CEKXBackdrop::CopyCurrentLayer()
{
    int32_t layer = 0;
    (void)QueryBackbone(kMsgCurrentLayer, this, gMessageValue(&layer));
    (void)SendToBackbone(kMsgCopyLayer, this, layer);
    return kResultSuccess;
}

int32_t CEKXBackdrop::TracingKey(bool shift)
{
    // With Shift the transform panel opens only when the current-layer query succeeds.
    if (!shift) {
        (void)LoadTracingImage();
        return kResultSuccess;
    }
    int32_t layer = 0;
    if (QueryBackbone(kMsgCurrentLayer, this, gMessageValue(&layer)) == kResultSuccess)
        (void)ShowLayerTransformPanel(layer);
    return kResultSuccess;
}

int32_t CEKXBackdrop::StepToolSize(int32_t direction, bool shift)
{
    float size = 0.0f;
    (void)QueryBackbone(kMsgToolSize, this, gMessageValue(&size));
    // The new size comes from gSteppedToolSize applied to the size read from the backbone, and is
    // sent back in the same variable.
    size = gSteppedToolSize(size, direction, shift);
    (void)SendToBackbone(kMsgToolSize, this, gMessageValue(&size));
    return kResultSuccess;
}

int32_t CEKXBackdrop::StepToolProperty(int32_t direction, bool shift)
{
    // The up and down keys change the pressure property.
    CToolPropertyValue property{kTextPressure, 0.0f};
    (void)QueryBackbone(kMsgToolProperty, this, gMessageValue(&property));
    // A step of 0.01, or 0.1 with Shift, kept in 0 to 1. For example, 0.995 + 0.01 gives 1.0.
    property.value = std::clamp(property.value + float(direction) * (shift ? 0.1f : 0.01f), 0.0f, 1.0f);
    (void)SendToBackbone(kMsgToolProperty, this, gMessageValue(&property));
    // Sent with no sender, and its result is what the Up and Down keys return.
    return SendToBackbone(kMsgToolSettingsChanged, nullptr, 0);
}

int32_t CEKXBackdrop::StepViewValue(uint32_t message, float step)
{
    float value = 0.0f;
    (void)QueryBackbone(message, this, gMessageValue(&value));
    // The guard value is set to 1 only for this change and the earlier value is put back, so an
    // outer caller keeps its own setting.
    const int32_t saved = GetGuardValue();
    SetGuardValue(1);
    (void)SendToBackbone(kMsgViewChange, this, 0);
    value += step;
    // For example, a zoom of 8.0 + 0.04 stays at 8.0.
    if (message == kMsgZoom) value = std::clamp(value, kZoomMinimum, kZoomMaximum);
    // A turn from the keyboard counts as an interactive change of the canvas.
    CCanvas* canvas = message == kMsgRotation ? DocumentCanvas() : nullptr;
    // navigating stays set through Flush and is cleared only afterwards, so the redraw sees the
    // turn as interactive.
    if (canvas) canvas->navigating = 1;
    (void)SendToBackbone(message, this, gMessageValue(&value));
    (void)SendToBackbone(kMsgViewChange, this, 1);
    SetGuardValue(saved);
    Flush();
    if (canvas) canvas->navigating = 0;
    return kResultSuccess;
}

int32_t CEKXBackdrop::ScrollCanvas(int32_t key)
{
    // The canvas hangs its wheel handling on the view when it attaches; without it there is nothing
    // to scroll.
    if (!canvasView) return kResultSuccess;
    // The handler is stored as a plain pointer, so it is cast back to the wheel signature and
    // called with the handler's user data.
    const auto wheel = reinterpret_cast<CWidgetWheelProc>(canvasView->GetHandler(kWheelHandler));
    if (!wheel) return kResultSuccess;
    switch (key) {
    // F17 and F18 move x by -10 and +10, F19 moves y by -10, and F20, the default, moves y by +10.
    case kKeyF17: pendingScroll.x -= kScrollStep; break;
    case kKeyF18: pendingScroll.x += kScrollStep; break;
    case kKeyF19: pendingScroll.y -= kScrollStep; break;
    default: pendingScroll.y += kScrollStep; break;
    }
    // Scroll messages queued behind this one join its delta: one scroll for the lot.
    platform::Event waiting;
    const platform::EventFilter scrolls{0, platform::kMsgHScroll, platform::kMsgVScroll};
    // Peek with false leaves the waiting message queued. While one waits, the delta stays in
    // pendingScroll: two calls, the first with a message waiting, give one wheel call of 20.
    if (platform::EventQueue::Get().Peek(scrolls, &waiting, false)) return kResultSuccess;
    const gCPoint origin{0, 0};
    const gCPoint delta = pendingScroll;
    // Cleared before the wheel call, so a scroll that arrives during it starts from zero.
    pendingScroll = {0, 0};
    (void)wheel(canvasView->handlers[kWheelHandler].user, canvasView, nullptr, &origin, delta.x, delta.y);
    return kResultSuccess;
}

void CEKXBackdrop::CollapseListedPanes()
{
    // Only panes whose collapsed state matches panesCollapsed are switched, so a pane already in
    // the target state is left alone.
    const int32_t target = panesCollapsed ? 0 : 1;
    for (int32_t i = 0; i < allPanes.Count(); ++i) {
        CTZ2Pane* pane = allPanes.GetAt(i);
        if (pane && pane->collapsed == panesCollapsed) (void)pane->SetCollapsed(target, 1);
    }
    panesCollapsed = target;
}

int32_t CEKXBackdrop::HoldViewFlip(uint32_t flagMessage, int32_t virtualKey)
{
    // A second hold key inside the loop of the first does nothing.
    if (holdKeyBusy == 1) return kResultSuccess;
    // PumpMessage in the loop below can deliver another hold key, which this flag turns away.
    holdKeyBusy = 1;
    int32_t before = 0;
    (void)QueryBackbone(flagMessage, this, gMessageValue(&before));
    // The view shows the opposite of the stored flag while the key is held; before is sent back
    // afterwards.
    int32_t held = before ? 0 : 1;
    (void)SendToBackbone(flagMessage, this, gMessageValue(&held));
    // The capture lasts for the hold, and every capture, including any taken meanwhile, is
    // released after the key comes up.
    if (colourPicker && colourPicker->root) (void)CaptureWidget(colourPicker->root);
    (void)SendToBackbone(kMsgViewChange, this, 0);
    CAppBase* app = CAppBase::Get();
    while (app && app->IsKeyDown(virtualKey)) (void)app->PumpMessage();
    while (captureStack.Count()) ReleaseCapture();
    (void)SendToBackbone(flagMessage, this, gMessageValue(&before));
    (void)SendToBackbone(kMsgViewChange, this, 1);
    if (app) (void)app->PumpMessage();
    // Cleared only after the final pump, so a hold key delivered by it is still refused.
    holdKeyBusy = 0;
    return kResultSuccess;
}
