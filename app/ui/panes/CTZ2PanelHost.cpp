/*
 * Static helpers that serve every panel: texts from the application's string table, error boxes
 * and refusals about pictures and files, and handing a path or address to the desktop's opener.
 * The picture reports build one text (string-file text, then reason and file each on a line of
 * their own) and go to gReportRefusal when PictureFailureReason knows the code, otherwise to the
 * application's error box. OpenOnDesktop registers OnLateOpenerAnswer before opening; that
 * callback queues a failed target under gLateFailuresMutex and posts kMsgTellLateOpenerFailures.
 * TellLateOpenerFailures then drains the queue and reports each target with the text recorded
 * beside it in gNamedBesideTarget.
 */
#include "app/ui/panes/CTZ2PanelHost.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/gCFTypeList.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCFileDlg.h"
#include "framework/widgets/core/CWidget.h"

gCString CTZ2PanelHost::AppText(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    // Ten-digit ids are kept as the bit pattern of their low 32 bits.
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

void CTZ2PanelHost::ShowFatalMessage(int32_t code, const gCString& detail)
{
    if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(code, detail);
}

gCString CTZ2PanelHost::TextNamingFile(int64_t textId, const gCString& file)
{
    gCString text = AppText(textId);
    (void)text.Append(gCString(u"\n"));
    (void)text.Append(file);
    return text;
}

void CTZ2PanelHost::ShowTracingNotLoaded(int32_t code, const gCString& file, int32_t width, int32_t height)
{
    // Only an out-of-range code whose sides are known, or can be read, becomes a size refusal.
    // With width 0 and a failed header read, both sides become 0, the refusal is skipped, and the
    // generic report below runs.
    if (code == kResultOutOfRange) {
        // The canvas's road answers the refusal alone: the sides come from the file's header again.
        if ((width <= 0 || height <= 0) && gReadImageSizeFromFile(gCFRef(file), &width, &height) != kResultSuccess)
            width = height = 0;
        if (width > 0 && height > 0) {
            ShowSizeRefusal(kTextTracingTooLarge, width, height, file);
            return;
        }
    }
    ShowPictureNotUsed(code, kTextTracingNotLoaded, file);
}

gCString CTZ2PanelHost::PictureFailureReason(int32_t code)
{
    // An empty result is what sends ShowPictureNotUsed to the error box rather than to a refusal.
    switch (code) {
    case kResultBadParameter:
    case kResultInvalidFile:
    case kResultDamaged: return AppText(kTextPictureDamaged);
    case kResultBusy: return AppText(kTextPictureTookTooLong);
    case kResultNoMemory: return AppText(kTextPictureNeedsTooMuchMemory);
    default: return gCString();
    }
}

void CTZ2PanelHost::ShowPictureNotUsed(int32_t code, int64_t textId, const gCString& file)
{
    const gCString reason = PictureFailureReason(code);
    // With an unknown code the file is named only when one is given, so an empty file adds no
    // trailing blank line.
    if (reason.IsEmpty()) {
        ShowFatalMessage(code, file.IsEmpty() ? AppText(textId) : TextNamingFile(textId, file));
        return;
    }
    gCString text = AppText(textId);
    // Reason and file are appended in that order, and empty ones are skipped. For example,
    // kResultBusy with an empty file gives the road's text, a newline and the took-too-long text.
    for (const gCString* line : {&reason, &file}) {
        if (line->IsEmpty()) continue;
        (void)text.Append(gCString(u"\n"));
        (void)text.Append(*line);
    }
    gReportRefusal(text);
}

void CTZ2PanelHost::ShowSizeRefusal(int64_t textId, int32_t width, int32_t height, const gCString& file)
{
    gCString text = AppText(textId);
    (void)text.Replace(gCString(u"%1"), gCString::FromUtf8(std::to_string(width)));
    (void)text.Replace(gCString(u"%2"), gCString::FromUtf8(std::to_string(height)));
    if (!file.IsEmpty()) {
        (void)text.Append(gCString(u"\n"));
        (void)text.Append(file);
    }
    gReportRefusal(text);
}

void CTZ2PanelHost::ReportError(int32_t code, int64_t textId, const gCString& file)
{
    const gCString detail = file.IsEmpty() ? AppText(textId) : TextNamingFile(textId, file);
    gReportErrorText(code, &detail);
}

bool CTZ2PanelHost::ReportMissingOpener(int64_t textId, const gCString& named)
{
    if (gShellHasOpener()) return false;
    gCString detail = AppText(textId);
    (void)detail.Append(gCString(u"\n\n"));
    (void)detail.Append(named);
    // The caption of code 10 reads "Not available": the request itself was sound.
    ShowFatalMessage(kResultNotWritten, detail);
    return true;
}

namespace {

// Failures openers answered late, heard on their own threads, waiting for the message loop.
std::mutex gLateFailuresMutex;
// Written by opener threads and emptied by TellLateOpenerFailures; the mutex guards this vector
// alone.
std::vector<std::string> gLateFailures;
// What a road named beside its target (where help is), by the target as the desktop got it; the UI
// thread's alone.
std::map<std::string, gCString> gNamedBesideTarget;

// Successful answers are dropped. A message is posted for each failure, but the first delivery
// takes every queued target, so later messages may find the queue empty.
void OnLateOpenerAnswer(const std::string& target, int32_t result)
{
    if (result == platform::Shell::kOpenDone) return;
    {
        const std::lock_guard<std::mutex> lock(gLateFailuresMutex);
        gLateFailures.push_back(target);
    }
    gPostToBackdrop(kMsgTellLateOpenerFailures, 0);
}

} // namespace

void CTZ2PanelHost::ReportOpenerFailed(const gCString& target, const gCString& named)
{
    gCString detail = AppText(kTextDesktopCouldNotOpen);
    // A text without "%1" gets one appended on its own line, so the target is always named.
    if (detail.View().find(u"%1") == std::u16string_view::npos) (void)detail.Append(gCString(u"\n%1"));
    (void)detail.Replace(gCString(u"%1"), target);
    if (!named.IsEmpty()) {
        (void)detail.Append(gCString(u"\n\n"));
        (void)detail.Append(named);
    }
    ShowFatalMessage(kResultNotWritten, detail);
}

int32_t CTZ2PanelHost::OpenOnDesktop(const gCString& target, int64_t noOpenerText, const gCString& named)
{
    // The named text is stored before opening, so a failure answered after gShellOpen returns can
    // still find it. Entries are never removed; opening the same target again with a name
    // overwrites the entry.
    platform::Shell::Get().SetLateOpenerAnswer(&OnLateOpenerAnswer);
    if (!named.IsEmpty()) gNamedBesideTarget[target.ToUtf8()] = named;
    const int32_t rc = gShellOpen(target);
    if (rc == kResultSuccess) return kResultSuccess;
    const gCString& what = named.IsEmpty() ? target : named;
    // The order matters. A missing opener is reported and counts as success. Codes other than
    // kResultBadParameter go back to the caller unreported. Only kResultBadParameter is told here
    // as an opener failure.
    if (ReportMissingOpener(noOpenerText, what)) return kResultSuccess;
    if (rc != kResultBadParameter) return rc;
    // The opener ran and answered that it could not (no program for the target, or that one failed),
    // or the target was refused.
    ReportOpenerFailed(target, named);
    return kResultSuccess;
}

void CTZ2PanelHost::TellLateOpenerFailures()
{
    std::vector<std::string> failures;
    {
        const std::lock_guard<std::mutex> lock(gLateFailuresMutex);
        // The swap holds the lock only briefly, so the boxes below show without blocking opener
        // threads. Failures that arrive meanwhile wait for the next message.
        failures.swap(gLateFailures);
    }
    for (const std::string& target : failures) {
        // The lookup uses the UTF-8 form stored by OpenOnDesktop. Targets opened without a name
        // find nothing and are reported by the target alone.
        const auto named = gNamedBesideTarget.find(target);
        ReportOpenerFailed(gCString::FromUtf8(target), named == gNamedBesideTarget.end() ? gCString() : named->second);
    }
}

int32_t CTZ2PanelHost::AskImageFile(gCFRef* file)
{
    gCFTypeList types;
    (void)types.AddTypeGroup(kReadWriteImageTypeBase);
    types.AddTypes({kFileTypeAllReadWriteImages, kFileTypeListEnd});
    (void)types.SetSelectedType(kFileTypeAllReadWriteImages);
    return gAskOpenFile(file, &types);
}

CTZ2PanelHost* CTZ2PanelHost::Of(CWidget* root) { return dynamic_cast<CTZ2PanelHost*>(root); }
