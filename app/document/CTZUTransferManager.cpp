#include "app/document/CTZUTransferManager.h"

#include "app/document/gDocumentText.h"
#include "framework/core/gCStringTable.h"

#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gCStringTable.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CAppBase.h"

namespace {

// The platform the update server is told about.
constexpr const char16_t* kPlatformText = u"Linux";

} // namespace

CTZUTransferManager::CTZUTransferManager() = default;

CTZUTransferManager::~CTZUTransferManager() { CloseSession(); }

int32_t CTZUTransferManager::StartNetworking()
{
    // The sockets of this platform need no start-up; the flag records that it was asked for.
    networking = true;
    return kResultSuccess;
}

void CTZUTransferManager::OpenSession(State running)
{
    CloseSession();
    session = std::make_unique<Session>();
    session->started = platform::Clock::Get().Milliseconds();
    state = running;
}

int32_t CTZUTransferManager::SendRequest(const gCString& text)
{
    const int32_t bar = text.FindFirstOf(gCString(u"|"));
    if (bar < 0) return kResultBadParameter;
    server = text.Left(bar);
    request = text.Mid(bar + 1, text.Length() - bar - 1);
    OpenSession(kChecking);
    return kResultSuccess;
}

int32_t CTZUTransferManager::CheckForUpdates()
{
    // Nothing can be fetched yet: the download runs until the time-out fails it.
    OpenSession(kDownloading);
    return kResultSuccess;
}

int32_t CTZUTransferManager::Poll()
{
    if (session && !session->finished && (state == kChecking || state == kDownloading)) {
        // Unsigned difference: right across the clock's wrap.
        const uint32_t waited = platform::Clock::Get().Milliseconds() - session->started;
        if (waited > kTimeoutMilliseconds) {
            state = kFailed;
            CloseSession();
            (void)SendToBackbone(kMsgUpdateFailed, this, 0);
        }
    }
    if (session && session->finished) {
        CloseSession();
        // A session that ended without an answer leaves nothing running.
        if (state == kChecking || state == kDownloading) state = kIdle;
    }
    return kResultSuccess;
}

int32_t CTZUTransferManager::Cancel()
{
    CloseSession();
    state = kIdle;
    // Two polls settle what the closed session left behind.
    (void)Poll();
    (void)Poll();
    return kResultSuccess;
}

int32_t CTZUTransferManager::MarkSessionFinished()
{
    if (session) session->finished = true;
    return kResultSuccess;
}

int32_t CTZUTransferManager::RunCommand(int32_t quit)
{
    (void)quit;
    // No update was downloaded, so there is no command to run.
    return kResultFileNotFound;
}

int32_t CTZUTransferManager::GetVersionInfo(gCString* version, gCString* language, gCString* build, gCString* platform)
{
    const gCString languageName = gDocumentText(kTextLanguageName, kStringTableMiss);
    if (gIsMissingText(languageName)) return kResultResourceNotFound;
    if (version) *version = gCString::FromUtf8(TINTORA_VERSION);
    if (language) *language = languageName;
    if (build) *build = gCString::FromUtf8(TINTORA_BUILD);
    if (platform) *platform = kPlatformText;
    return kResultSuccess;
}
