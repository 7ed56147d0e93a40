/*
 * Acts as the root widget of the main window: it places the canvas view, has the backbone set up
 * and picks the oil paint tool, and asks whether to save before a quit or an open. A kMsgSaveFirst
 * message, or an open while the painting is modified, records a pending action (and for an open,
 * its path) and sets questionDue. The next heartbeat then shows the question. The answer either
 * drops the pending action, saves and then runs it, or marks the painting unmodified and then runs
 * it.
 */
#include "app/startup/CEKXBackdrop.h"

#include "app/canvas/CCanvas.h"
#include "app/paint/CProjectInfo.h"
#include "app/startup/CEKXApp.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/shell/gCFileDlg.h"
#include "framework/widgets/core/CCoWidget.h"

CEKXBackdrop::CEKXBackdrop() { backgroundColour = kDeskColour; }

CEKXBackdrop::~CEKXBackdrop() = default;

int32_t CEKXBackdrop::PlaceCanvasView()
{
    // A second call finds the view already there and leaves the single view in place.
    if (FindById(kCanvasViewId)) return kResultSuccess;
    // The canvas view fills the window and follows its size. It paints (a plain container would
    // only ever repaint its children), and the canvas draws the desk, the shadow and the painting.
    auto* view = new CCoWidget();
    view->SetID(kCanvasViewId);
    view->SetColour(backgroundColour, 0);
    (void)view->SetOpaque(1);
    CWidgetPlacement* place = view->GetPlacement();
    place->xsiz = 0.0f;
    place->ysiz = 0.0f;
    place->xSizeInset = 1;
    place->ySizeInset = 1;
    // A view that no parent took is deleted here.
    if (int32_t rc = InsertChild(view, 0)) {
        delete view;
        return rc;
    }
    (void)Layout(0);
    return kResultSuccess;
}

int32_t CEKXBackdrop::BuildInterface()
{
    if (int32_t rc = PlaceCanvasView()) return rc;
    // The backbone is initialised only once the canvas view exists, and the tool is chosen only
    // after that succeeds; the first failure code ends the build.
    if (int32_t rc = SendToBackbone(kMsgInitialiseBackbone, this, 0)) return rc;
    return SendToBackbone(kMsgToolSelected, this, kToolOilPaint);
}

int32_t CEKXBackdrop::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgSaveFirst:
        // A pending open is kept rather than turned into a quit; the box itself waits for the next
        // heartbeat instead of opening inside this message.
        if (pending == ePendingAction::kNone) pending = ePendingAction::kQuit;
        questionDue = 1;
        return kResultSuccess;
    case kMsgSaveAnswerSave:
    case kMsgSaveAnswerDiscard:
    case kMsgSaveAnswerCancel:
        return OnSaveAnswer(message);
    default:
        return CBackdrop::OnMessage(message, sender, value, isCommand);
    }
}

int32_t CEKXBackdrop::DispatchHeartbeat()
{
    if (questionDue) {
        // Cleared before the box opens, so one request asks the question once.
        questionDue = 0;
        if (int32_t rc = AskSaveQuestion()) return rc;
    }
    return CBackdrop::DispatchHeartbeat();
}

int32_t CEKXBackdrop::AskSaveQuestion()
{
    int32_t answer = platform::MessageBoxes::kAnswerCancel;
    {
        gCSystemCursorGuard cursor;
        gCHeartbeatPause pause;
        answer = platform::MessageBoxes::Get().Show(
            nullptr, "Do you want to save the changes to your painting?", "Tintora", platform::MessageBoxes::kYesNoCancel);
    }
    switch (answer) {
    case platform::MessageBoxes::kAnswerYes:
        return OnSaveAnswer(kMsgSaveAnswerSave);
    case platform::MessageBoxes::kAnswerNo:
        return OnSaveAnswer(kMsgSaveAnswerDiscard);
    // Any answer other than yes or no counts as cancel, which drops the pending action.
    default:
        return OnSaveAnswer(kMsgSaveAnswerCancel);
    }
}

int32_t CEKXBackdrop::OnSaveAnswer(uint32_t answer)
{
    if (answer == kMsgSaveAnswerCancel) {
        pending = ePendingAction::kNone;
        return kResultSuccess;
    }
    if (answer == kMsgSaveAnswerSave) {
        CProjectInfo* record = nullptr;
        (void)QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&record));
        if (!record || SendToBackbone(kMsgSaveDocument, this, gMessageValue(record)) != kResultSuccess) {
            // A save that did not happen keeps the program and the painting as they are.
            pending = ePendingAction::kNone;
            return kResultSuccess;
        }
    } else {
        // Discarding marks the painting unmodified before the pending action runs.
        int32_t clean = 0;
        (void)SendToBackbone(kMsgDocumentModified, this, gMessageValue(&clean));
    }
    return RunPendingAction();
}

int32_t CEKXBackdrop::RunPendingAction()
{
    const ePendingAction action = pending;
    // Cleared before acting, so whatever the action does next starts again from no pending action.
    pending = ePendingAction::kNone;
    switch (action) {
    case ePendingAction::kQuit:
        if (CEKXApp* app = CEKXApp::Get()) app->RequestQuit();
        return kResultSuccess;
    case ePendingAction::kOpen: {
        const gCString path = pendingPath;
        pendingPath.Free();
        // An empty remembered path makes OpenPainting ask for a file; flag 1 skips the modified
        // check because the question has already been answered.
        return OpenPainting(path.IsEmpty() ? nullptr : &path, 1);
    }
    default:
        return kResultSuccess;
    }
}

int32_t CEKXBackdrop::OpenPainting(const gCString* path, int32_t flag)
{
    // With flag 0 and a modified painting, nothing opens yet: the path is remembered, the question
    // is due at the next heartbeat, and success is returned.
    if (!flag) {
        int32_t modified = 0;
        if (QueryBackbone(kMsgDocumentModified, this, gMessageValue(&modified)) == kResultSuccess && modified) {
            pending = ePendingAction::kOpen;
            pendingPath = path ? *path : gCString();
            questionDue = 1;
            return kResultSuccess;
        }
    }
    gCFRef file;
    if (path && !path->IsEmpty()) {
        file = gCFRef(*path);
    } else if (int32_t rc = gAskOpenFile(&file, nullptr)) {
        return rc;
    }
    CProjectInfo record;
    record.file = file;
    record.name = file.GetBaseName();
    gCCursorGuard cursors;
    return SendToBackbone(kMsgOpenDocument, this, gMessageValue(&record));
}
