#include "app/document/CTZUTransferManager.h"

int32_t CTZUTransferManager::StartNetworking() { return 0; }
int32_t CTZUTransferManager::Poll() { return 0; }
int32_t CTZUTransferManager::Cancel() { return 0; }
int32_t CTZUTransferManager::CheckForUpdates() { return 0; }
int32_t CTZUTransferManager::SendRequest(const gCString& request) { (void)request; return 0; }
int32_t CTZUTransferManager::MarkSessionFinished() { return 0; }
int32_t CTZUTransferManager::RunCommand(int32_t quit) { (void)quit; return 0; }
int32_t CTZUTransferManager::GetVersionInfo(gCString* version, gCString* language, gCString* build, gCString* platform)
{
    (void)version;
    (void)language;
    (void)build;
    (void)platform;
    return 0;
}
