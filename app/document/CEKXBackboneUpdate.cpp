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
    gCString server = gDocumentText(kTextUpdateServer, kStringTableMiss, 0);
    const gCString path = gDocumentText(kTextUpdateServer, kStringTableMiss, 1);
    // Without the server's address there is nowhere to ask.
    if (gIsMissingText(server) || gIsMissingText(path)) return kResultResourceNotFound;
    // A setting may name another server (a test server, a mirror).
    gCString configured;
    if (CAppBase* app = CAppBase::Get();
        app && app->GetUserRegString(gCString(kSettingsKey), gCString(kUpdateServerSetting), &configured) == kResultSuccess &&
        !configured.IsEmpty())
        server = configured;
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
