// The backbone's share of update checks: it builds the check request, starts and cancels requests
// and keeps the application's polling flag up while one runs.
#include "app/document/CEKXBackbone.h"
#include "app/document/gDocumentText.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"

namespace {

void SetFlag(int32_t* flag, int32_t value)
{
    if (flag) *flag = value;
}

} // namespace

int32_t CEKXBackbone::BuildUpdateQuery()
{
    if (updateClient.GetState() == CTZUTransferManager::kChecking) return kResultSuccess;
    SetFlag(networkPolling, 1);
    gCString version;
    gCString language;
    gCString build;
    gCString platformText;
    if (const int32_t rc = updateClient.GetVersionInfo(&version, &language, &build, &platformText)) return rc;
    const gCString server = gDocumentText(kTextUpdateServer, kStringTableMiss, 0);
    const gCString path = gDocumentText(kTextUpdateServer, kStringTableMiss, 1);
    // Without the server's address there is nowhere to ask.
    if (gIsMissingText(server) || gIsMissingText(path)) return kResultResourceNotFound;
    // The build type stays the one the update server has always been told; the platform says
    // which build this is.
    const gCString text = server + u"|" + path + u"lang=" + language + u"&version=" + version +
                          u"&buildtype=WIN32&buildstring=" + build + u"&platform=" + platformText;
    return updateClient.SendRequest(text);
}

int32_t CEKXBackbone::CancelUpdateCheck()
{
    if (updateClient.GetState() != CTZUTransferManager::kChecking) return kResultSuccess;
    SetFlag(networkPolling, 0);
    return updateClient.Cancel();
}

int32_t CEKXBackbone::StartUpdateDownload()
{
    SetFlag(networkPolling, 1);
    return updateClient.CheckForUpdates();
}

int32_t CEKXBackbone::Idle()
{
    (void)updateClient.Poll();
    return kResultSuccess;
}
