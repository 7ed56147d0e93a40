#include <cstdint>
#include <vector>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gMessages.h"
#include "framework/core/gMinMax.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWinWindow.h"

int32_t CEKXBackdrop::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgStrokeSample:
        // The sample begins with its x and y.
        if (const float* at = gMessagePointer<const float>(value))
            (void)AutoHideWidgetsAt(gRoundSaturated(at[0]), gRoundSaturated(at[1]));
        break;
    case kMsgStrokeBegins:
        (void)UpdateAutoHideRects();
        break;
    case kMsgStrokeEnded:
        (void)RestoreAutoHiddenWidgets();
        break;
    case kMsgCanvasClick:
        (void)ToggleHiddenInterface(1);
        break;
    case kMsgSaveFirst: {
        // The prompt asks one question at a time: a request meanwhile waits for its answer.
        if (SavePromptShown()) {
            KeepWaitingRequest(value, nullptr);
            return kResultSuccess;
        }
        if (const int32_t r = QueryBackbone(kMsgDocumentModified, this, gMessageValue(&modifiedAtSavePrompt))) return r;
        if (!savePrompt) return kResultSuccess;
        return static_cast<CTZ2Pane*>(savePrompt)->Show(1, 1, value, nullptr);
    }
    case kMsgSaveAnswerSave:
    case kMsgSaveAnswerDiscard: {
        ScheduleWaitingRequests(false);
        return RunPendingAction(message == kMsgSaveAnswerSave, value);
    }
    case kMsgSaveAnswerCancel:
        // A file that waited for this answer must not be opened later without a dialog.
        pendingPaintingFile.Clear();
        ScheduleWaitingRequests(true);
        return kResultSuccess;
    case kMsgRunWaitingRequests:
        // Nothing of the backdrop may be used after this: a quit among the requests deletes it.
        return RunWaitingRequests();
    case kMsgOpenManual:
        (void)OpenManual();
        return kResultSuccess;
    case kMsgTellLateOpenerFailures:
        TellLateOpenerFailures();
        return kResultSuccess;
    case kMsgPlayInterfaceSound:
        return soundPlayer.OnMessage(message, sender, value, isCommand);
    case kMsgHideOrRestorePanes:
        if (isCommand) {
            const int32_t* restore = gMessagePointer<const int32_t>(value);
            return HideOrRestorePanes(restore ? *restore : 0, 1, 1);
        }
        if (int32_t* out = gMessagePointer<int32_t>(value)) *out = hiddenPanes.Count() != 0 ? 1 : 0;
        break;
    case kMsgTabletInk:
        if (int32_t* ink = gMessagePointer<int32_t>(value)) {
            if (isCommand) tabletInkOn = *ink;
            else *ink = tabletInkOn;
        }
        break;
    case kMsgOpenSupportPage:
        (void)OpenSupportPage();
        return kResultSuccess;
    case kMsgOpenHelpDocument:
        (void)OpenHelpDocument();
        return kResultSuccess;
    case kMsgRefreshTitle:
        (void)UpdateTitle();
        break;
    case kMsgBackdropListCount:
        // No overlay items for the painting writer to count.
        if (int32_t* count = gMessagePointer<int32_t>(value)) *count = 0;
        break;
    case kMsgNewDocument:
        (void)EmptyCommand121(value, 0);
        break;
    case kMsgInterfaceBlock:
        if (sender && value) (void)EmptyHandler1090(sender, value, 0);
        break;
    case kMsgPaintLayerHidden:
        (void)ShowHiddenLayerNotice();
        break;
    default:
        break;
    }
    ForwardMessage(message, sender, value, isCommand);
    return kResultSuccess;
}

int32_t CEKXBackdrop::RunPendingAction(bool saveFirst, int64_t code)
{
    if (saveFirst) {
        if (const int32_t r = SavePainting(0)) return r;
    }
    const int32_t force = saveFirst ? 0 : 1;
    switch (code) {
    case int64_t(ePendingAction::kQuit):
    case int64_t(ePendingAction::kRunUpdate): {
        if (!saveFirst) {
            int32_t clean = 0;
            if (const int32_t r = SendToBackbone(kMsgDocumentModified, this, gMessageValue(&clean))) return r;
        }
        // The pane that asked runs the update; the program then ends so the update can replace it.
        if (code == int64_t(ePendingAction::kRunUpdate)) (void)OnMessage(kMsgRunUpdateAfterSave, this, 0, 1);
        if (CAppBase* app = CAppBase::Get()) (void)app->Quit();
        return kResultSuccess;
    }
    case int64_t(ePendingAction::kOpen):
        return OpenPainting(nullptr, force);
    case int64_t(ePendingAction::kNew):
        return NewPainting(force);
    case int64_t(ePendingAction::kNewFromImage):
        return NewPaintingFromImage(force);
    default:
        return kResultSuccess;
    }
}

bool CEKXBackdrop::SavePromptShown() const { return savePrompt && savePrompt->IsAsking(); }

void CEKXBackdrop::KeepWaitingRequest(int64_t code, const gCFRef* file)
{
    if (code < int64_t(ePendingAction::kQuit) || code > int64_t(ePendingAction::kNewFromImage)) return;
    const auto action = ePendingAction(code);
    // The answer runs the prompt's own command anyway (an open of a file is another command).
    if (savePrompt && savePrompt->contextValue == int32_t(action) && !(action == ePendingAction::kOpen && file)) return;
    for (CWaitingRequest& waiting : waitingRequests) {
        if (waiting.action != action) continue;
        // A later file wins, as a second open would replace the first painting.
        if (file) waiting.file = *file;
        return;
    }
    CWaitingRequest waiting;
    waiting.action = action;
    if (file) waiting.file = *file;
    waitingRequests.push_back(waiting);
}

void CEKXBackdrop::ScheduleWaitingRequests(bool cancelled)
{
    if (cancelled)
        std::erase_if(waitingRequests, [](const CWaitingRequest& w) { return w.action == ePendingAction::kQuit; });
    if (!waitingRequests.empty()) gPostToBackdrop(kMsgRunWaitingRequests, 0);
}

int32_t CEKXBackdrop::RunWaitingRequests()
{
    int32_t failure = kResultSuccess;
    while (!waitingRequests.empty() && !SavePromptShown()) {
        const CWaitingRequest next = waitingRequests.front();
        waitingRequests.erase(waitingRequests.begin());
        // Each asks again for itself when the painting is still changed.
        int32_t r = kResultSuccess;
        switch (next.action) {
        case ePendingAction::kQuit: {
            CAppBase* app = CAppBase::Get();
            if (!app) break;
            (void)app->Quit();
            // The window and this backdrop are gone once the program ends.
            if (app->IsQuitting()) return failure;
            break;
        }
        case ePendingAction::kOpen:
            r = OpenPainting(next.file.IsSet() ? &next.file : nullptr, 0);
            break;
        case ePendingAction::kNew:
            r = NewPainting(0);
            break;
        case ePendingAction::kNewFromImage:
            r = NewPaintingFromImage(0);
            break;
        case ePendingAction::kRunUpdate:
            // Never kept: the download pane asks again when the painter clicks once more.
            break;
        }
        if (failure == kResultSuccess) failure = r;
    }
    return failure;
}

void CEKXBackdrop::ForwardMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // The fixed order of the targets; every one hears the message whatever the others answer.
    gCCmdTarget* const targets[] = {
        cleanBrushPane, layerStack,    toolbox,     &stencilManager, stencilPicker,  layerTransformPanel,
        colourPicker,   popupManager,  menuBar,     traceControls,   toolPicker,     toolControls,
        newPaintingPane, layerInfo,    layerInfoList, updatePane,    &cursorManager,
        swatchFloater,  downloadPane,
    };
    for (gCCmdTarget* target : targets) {
        if (target) (void)target->OnMessage(message, sender, value, isCommand);
    }
}
