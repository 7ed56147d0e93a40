// The backbone's share of update checks: it builds the check request, starts and cancels requests
// and keeps the application's polling flag up while one runs.
#include "app/document/CEKXBackbone.h"
#include "app/document/gDocumentText.h"
#include "app/updater/gUpdateQuery.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"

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
    VersionInfo info;
    int32_t answer = -1;
    if (const int32_t rc = updateClient.GetVersionInfo(&info, &answer)) return rc;
    const gCString server = CTZUTransferManager::GetUpdateServer();
    const gCString path = gDocumentText(kTextUpdateServer, kStringTableMiss, 1);
    // Without the server's address there is nowhere to ask.
    if (server.IsEmpty() || gIsMissingText(path)) return kResultResourceNotFound;
    return updateClient.SendRequest(
        gBuildUpdateQuery(server, path, UpdateQueryValues{info.language, info.version, info.build, info.platform}));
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
    updateClient.Poll();
    return kResultSuccess;
}
