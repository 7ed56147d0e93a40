#include "app/ui/panes/CTZ2PanelHost.h"

#include <string_view>

#include "framework/core/gCFTypeList.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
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

void CTZ2PanelHost::ShowTracingNotLoaded(int32_t code)
{
    ShowFatalMessage(code, code == kResultOutOfRange ? kTextTracingTooLarge : kTextTracingNotLoaded);
}

void CTZ2PanelHost::ReportError(int32_t code, int64_t textId) { gReportError(code, AppText(textId).GetAscii()); }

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

int32_t CTZ2PanelHost::OpenOnDesktop(const gCString& target, int64_t noOpenerText, const gCString& named)
{
    const int32_t rc = gShellOpen(target);
    if (rc == kResultSuccess) return kResultSuccess;
    const gCString& what = named.IsEmpty() ? target : named;
    if (ReportMissingOpener(noOpenerText, what)) return kResultSuccess;
    if (rc != kResultBadParameter) return rc;
    // The opener ran and answered that it could not (no program for the target, or that one failed),
    // or the target was refused.
    gCString detail = AppText(kTextDesktopCouldNotOpen);
    if (detail.View().find(u"%1") == std::u16string_view::npos) (void)detail.Append(gCString(u"\n%1"));
    (void)detail.Replace(gCString(u"%1"), target);
    if (!named.IsEmpty()) {
        (void)detail.Append(gCString(u"\n\n"));
        (void)detail.Append(named);
    }
    ShowFatalMessage(kResultNotWritten, detail);
    return kResultSuccess;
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
