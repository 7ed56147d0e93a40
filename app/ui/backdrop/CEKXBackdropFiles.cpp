#include "app/ui/backdrop/CEKXBackdrop.h"

#include <algorithm>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/DecodeBudget.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// A new painting made from an image is at least this many pixels on each side.
constexpr int32_t kMinPaintingSide = 50;
// The tracing image's scale setting at which it shows at its own size.
constexpr float kTracingOwnSize = 0.5f;

// The share of a new painting's progress its picture's decode takes.
constexpr float kDecodeShare = 0.2f;

// Whether a picture of w x h can become a painting: the canvas takes it (raised to the least side a
// painting has) and the decoders take it whole.
bool PictureFitsPainting(int32_t w, int32_t h)
{
    return CCanvas::CheckCanvasSize(std::max(w, kMinPaintingSide), std::max(h, kMinPaintingSide)) == kResultSuccess &&
           int64_t(w) * int64_t(h) <= platform::kCodecMaxPixels;
}

// The save's failure through the framework's box, naming the file when there is one; a cancelled
// dialog is no failure.
void ReportSaveFailure(int32_t code, const gCFRef* file = nullptr)
{
    if (code == kResultSuccess || code == kResultDialogCancelled) return;
    CEKXBackdrop::ReportError(code, kTextPaintingNotSaved, file ? file->GetFullPath() : gCString());
}

} // namespace

void CEKXBackdrop::ReportOpenFailure(int32_t code, const gCFRef& file)
{
    int32_t shown = code;
    int64_t text = kTextPaintingNotFound;
    switch (code) {
    case kResultBadParameter:
        shown = kResultReadWriteFailed;
        text = kTextImageNotOpened;
        break;
    case kResultNotWritten:
        text = kTextFileNotOpened;
        break;
    case kResultInvalidFile:
        text = kTextNotAPainting;
        break;
    default:
        break;
    }
    ShowFatalMessage(shown, TextNamingFile(text, file.GetFullPath()));
}

int32_t CEKXBackdrop::CheckSaveFirst(ePendingAction action, int32_t force, bool* run, const gCFRef* openFile)
{
    *run = false;
    int32_t modified = 0;
    if (int32_t rc = QueryBackbone(kMsgDocumentModified, this, gMessageValue(&modified))) return rc;
    if (modified && !force) {
        // The prompt is up for another command: this one waits for that answer.
        if (SavePromptShown()) {
            KeepWaitingRequest(int64_t(action), openFile);
            return kResultSuccess;
        }
        if (action == ePendingAction::kOpen) {
            if (openFile) pendingPaintingFile = *openFile;
            else pendingPaintingFile.Clear();
        }
        return SendToBackdrop(kMsgSaveFirst, this, int64_t(action));
    }
    *run = true;
    return kResultSuccess;
}

void CEKXBackdrop::SendSave(const gCFRef& file, const gCString& name)
{
    CProjectInfo info;
    info.file = file;
    info.name = name;
    ReportSaveFailure(SendToBackbone(kMsgSaveDocument, this, gMessageValue(&info)), &file);
}

int32_t CEKXBackdrop::NewPainting(int32_t force)
{
    bool run = false;
    if (int32_t rc = CheckSaveFirst(ePendingAction::kNew, force, &run); !run) return rc;
    // The pane makes the painting itself, or gives up.
    if (!newPaintingPane) return kResultSuccess;
    return newPaintingPane->Show(1, 1, 0, nullptr);
}

int32_t CEKXBackdrop::OpenPainting(const gCFRef* file, int32_t force)
{
    bool run = false;
    if (int32_t rc = CheckSaveFirst(ePendingAction::kOpen, force, &run, file); !run) return rc;

    gCFRef chosen;
    if (file) {
        chosen = *file;
    } else if (pendingPaintingFile.IsSet()) {
        chosen = pendingPaintingFile;
        pendingPaintingFile.Clear();
    } else {
        gCFTypeList types;
        types.AddTypeRecord(paintingFileType);
        (void)types.SetSelectedType(paintingFileType.id);
        const int32_t asked = gAskOpenFile(&chosen, &types);
        if (asked == kResultDialogCancelled) return kResultSuccess;
        if (asked != kResultSuccess) {
            ShowFatalMessage(asked, AppText(kTextPaintingNotFound));
            return kResultSuccess;
        }
    }

    CProjectInfo info;
    info.file = chosen;
    info.name = chosen.GetBaseName();
    int32_t opened = kResultSuccess;
    {
        const gCCursorGuard cursors;
        opened = SendToBackbone(kMsgOpenDocument, this, gMessageValue(&info));
    }
    // 2: the painting was read in part, kept on screen and reported by the backbone.
    if (opened == kResultSuccess || opened == kResultHandled) {
        Flush();
        gLayerAppearanceChanged = 0;
    } else {
        ReportOpenFailure(opened, chosen);
    }
    return kResultSuccess;
}

int32_t CEKXBackdrop::SavePainting(int32_t saveAs)
{
    CProjectInfo* record = nullptr;
    const int32_t queried = QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&record));
    if (queried != kResultSuccess && queried != kResultHandled) {
        ReportSaveFailure(queried);
        return kResultSuccess;
    }
    if (!record) return kResultBadParameter;

    if (saveAs != 1 && record->file.IsSet()) {
        if (!record->modified) return kResultSuccess;
        SendSave(record->file, record->name);
        return kResultSuccess;
    }

    // The dialog proposes the painting's name with the painting extension.
    gCFRef proposal;
    if (proposal.SetPathString(record->name) == kResultSuccess && proposal.IsSet())
        (void)proposal.SetExtension(paintingFileType.extension, 1, paintingFileType.typeCode);
    gCFTypeList types;
    types.AddTypeRecord(paintingFileType);
    (void)types.SetSelectedType(paintingFileType.id);
    const int32_t asked = gAskSaveFile(&proposal, &types);
    if (asked != kResultSuccess) {
        ReportSaveFailure(asked);
        return kResultSuccess;
    }
    SendSave(proposal, proposal.GetBaseName());
    return kResultSuccess;
}

int32_t CEKXBackdrop::NewPaintingFromImage(int32_t force)
{
    bool run = false;
    if (int32_t rc = CheckSaveFirst(ePendingAction::kNewFromImage, force, &run); !run) return rc;

    gCFRef file;
    const int32_t asked = AskImageFile(&file);
    if (asked == kResultDialogCancelled) return kResultSuccess;
    if (asked != kResultSuccess) {
        ShowFatalMessage(kResultReadWriteFailed, AppText(kTextImageNotOpened));
        return kResultSuccess;
    }

    // One open of the file serves both reads, so the picture decoded is the one whose sides were
    // checked. The sides come from the header first: a picture no painting can hold is refused
    // before a byte of it is decoded.
    gCFile stream;
    int32_t w = 0, h = 0;
    if (const int32_t rc = stream.OpenOrCreate(&file, gCFile::kAccessRead); rc != kResultSuccess) {
        ShowFatalMessage(rc, TextNamingFile(kTextImageNotOpened, file.GetFullPath()));
        return kResultSuccess;
    }
    if (const int32_t rc = gReadImageSize(&stream, &w, &h); rc != kResultSuccess) {
        ShowPictureNotUsed(rc, kTextImageNotOpened, file.GetFullPath());
        return kResultSuccess;
    }
    if (!PictureFitsPainting(w, h)) {
        ShowSizeRefusal(kTextPictureTooLargeForPainting, w, h, file.GetFullPath());
        return kResultSuccess;
    }

    gCProgress progress(100, AppText(kTextMakingPainting), 0);
    CImage image;
    int32_t resolution[2] = {72, 72};
    bool cutShort = false;
    {
        // The decode moves the progress as its decoder walks the picture's rows.
        const int64_t walk = std::max<int64_t>(gTiledPixels(w, h), 1);
        const platform::DecodeWatch watch([&](int64_t taken) {
            (void)progress.SetFraction(kDecodeShare * float(std::min(taken, walk)) / float(walk));
        });
        // The decoder must keep the header's promise.
        int32_t rc = gLoadImageFromStream(&stream, &image, resolution, &cutShort);
        if (rc == kResultSuccess && (image.width != w || image.height != h)) rc = kResultInvalidFile;
        if (rc != kResultSuccess) {
            ShowPictureNotUsed(rc, kTextImageNotOpened, file.GetFullPath());
            return kResultSuccess;
        }
    }
    (void)stream.Close();
    (void)progress.SetFraction(kDecodeShare);

    CProjectInfo info(std::max(image.width, kMinPaintingSide), std::max(image.height, kMinPaintingSide),
                      file.GetBaseName(), gCString(), nullptr);
    info.resolution = float(resolution[0]);
    (void)SendToBackdrop(kMsgRemoveStencilsFromView, nullptr, 0);
    // A painting that could not be made is a failure the user must see, not a quiet return.
    int32_t rc = SendToBackbone(kMsgNewPainting, this, gMessageValue(&info));
    if (rc == kResultSuccess) {
        (void)progress.SetFraction(0.4f);
        rc = SendToBackbone(kMsgImportImageIntoLayer, this, gMessageValue(&image));
    }
    if (rc == kResultSuccess) {
        (void)progress.SetFraction(0.75f);
        rc = SendToBackbone(kMsgRedrawAll, this, 1);
    }
    if (rc != kResultSuccess) {
        ShowFatalMessage(rc, TextNamingFile(kTextImageNotOpened, file.GetFullPath()));
        return kResultSuccess;
    }
    (void)progress.SetFraction(1.0f);
    // A picture whose file ends early opens with its missing part filled in: the painter is told, as
    // a painting file read in part is, and the file is named.
    if (cutShort) {
        ShowFatalMessage(kResultInvalidFile, TextNamingFile(kTextPictureCutShort, file.GetFullPath()));
    }
    return kResultSuccess;
}

int32_t CEKXBackdrop::ExportImage()
{
    gCFTypeList types;
    (void)types.AddTypeGroup(kReadWriteImageTypeBase);
    (void)types.SelectTypeByName(gCString(u"JPEG"));
    gCFRef file;
    int32_t asked = kResultSuccess;
    {
        const gCFileDialogTitle title(AppText(kTextExportDialogTitle));
        asked = gAskSaveFile(&file, &types);
    }
    if (asked == kResultDialogCancelled) return kResultSuccess;
    if (asked != kResultSuccess) {
        ShowFatalMessage(kResultReadWriteFailed, AppText(kTextImageUnusable));
        return kResultSuccess;
    }
    // A file that was not written is reported as the save's failure is, the file named: the user
    // believes it is there otherwise.
    if (const int32_t rc = SendToBackbone(kMsgExportImage, this, gMessageValue(&file)); rc != kResultSuccess)
        ReportError(rc, kTextExportNotSaved, file.GetFullPath());
    return kResultSuccess;
}

int32_t CEKXBackdrop::PasteLayer()
{
    // The backbone tells what it ran out of memory for (2); any other failure leaves the painting as
    // it was, which the painter would not notice without a word.
    const int32_t rc = SendToBackbone(kMsgPasteLayer, nullptr, 0);
    if (rc == kResultSuccess || rc == kResultHandled) return kResultSuccess;
    // A clipboard picture too large to take (12) needs more memory than a picture may take; one that is
    // damaged or of a kind not read is what the clipboard's own text says.
    const int32_t why = rc == kResultOutOfRange ? kResultNoMemory : rc;
    if (why == kResultNoMemory || why == kResultBusy) ShowPictureNotUsed(why, kTextClipboardNotPasted, gCString());
    else if (!PictureFailureReason(why).IsEmpty()) gReportRefusal(AppText(kTextClipboardNotPasted));
    else ShowFatalMessage(rc, AppText(kTextClipboardNotPasted));
    return kResultSuccess;
}

int32_t CEKXBackdrop::LoadTracingImage()
{
    gCFRef file;
    const int32_t asked = AskImageFile(&file);
    // The window shows none of the steps below until the image is in place.
    const gCUpdateSuspender suspend(this);
    if (asked == kResultDialogCancelled) return kResultSuccess;
    if (asked != kResultSuccess) {
        ShowFatalMessage(asked, AppText(kTextTracingNotChosen));
        return kResultSuccess;
    }

    gCProgress progress(100, gCString(), 1);
    if (int32_t rc = SendToBackbone(kMsgLoadTracingImage, this, gMessageValue(&file))) {
        ShowTracingNotLoaded(rc, file.GetFullPath());
        return kResultSuccess;
    }
    (void)progress.SetFraction(0.5f);
    float scale = kTracingOwnSize;
    int32_t offset[2] = {0, 0};
    (void)SendToBackbone(kMsgTracingScale, this, gMessageValue(&scale));
    (void)SendToBackbone(kMsgTracingOffset, this, gMessageValue(offset));
    (void)SendToBackbone(kMsgShowTracing, this, 1);
    return kResultSuccess;
}
