// The update client's download: the request, its bounds, the three ends of a download, the
// verification gate and the command that runs the verified download.
#include <string>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/gUpdateQuery.h"
#include "app/updater/gUpdateReply.h"
#include "app/updater/gUpdaterMessages.h"
#include "app/updater/gUpdaterText.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CAppBase.h"

namespace {

uint32_t Now() { return platform::Clock::Get().Milliseconds(); }

const gCString kTrimSet(u"\t \n\r");

} // namespace

bool CTZUTransferManager::ReadSetting(const char16_t* name, gCString* value)
{
    CAppBase* app = CAppBase::Get();
    return app && app->GetUserRegString(gCString(kSettingsKey), gCString(name), value) == kResultSuccess;
}

gCString CTZUTransferManager::GetUpdateServer()
{
    // A setting may name another server (a test server, a mirror).
    gCString configured;
    if (ReadSetting(kUpdateServerSetting, &configured) && !configured.IsEmpty()) return configured;
    const CAppBase* app = CAppBase::Get();
    const gCString server = app ? app->GetString(int32_t(uint32_t(kTextUpdateServer)), 0) : gCString();
    return gIsMissingText(server) ? gCString() : server;
}

int64_t CTZUTransferManager::GetMaxDownloadBytes() const
{
    int32_t mebibytes = 0;
    CAppBase* app = CAppBase::Get();
    if (app && app->GetUserRegValue(gCString(kSettingsKey), gCString(kMaxDownloadSetting), &mebibytes) == kResultSuccess &&
        mebibytes > 0)
        return int64_t(mebibytes) << 20;
    return kDefaultMaxDownloadBytes;
}

int32_t CTZUTransferManager::CheckForUpdates()
{
    VersionInfo info;
    int32_t answer = -1;
    if (int32_t rc = GetVersionInfo(&info, &answer)) return rc;
    const gCString host = GetUpdateServer();
    const gCString url = gBuildDownloadUrl(host, gCString(kDownloadPath),
                                           UpdateQueryValues{info.language, info.version, info.build, info.platform});
    // What went wrong in the start has been reported to the download pane.
    (void)StartDownload(host, url);
    return kResultSuccess;
}

int32_t CTZUTransferManager::StartDownload(const gCString& host, const gCString& url)
{
    const gCString starting = GetDownloadStartText();
    EndReplacedDownload();
    gCFRef location;
    if (!downloadFileName.IsEmpty()) {
        const int32_t rc = AskSaveLocation(&location);
        if (rc != kResultSuccess || !location.IsSet()) {
            // Declined: nothing is asked of the server, and the download pane learns that nothing
            // came, so its button takes clicks again.
            if (current) current->finished = CTZUHTTPSession::kFinished;
            ReportDeclined();
            return kResultSuccess;
        }
    }
    state = kDownloading;
    if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, starting, kStatusBlack)) return rc;
    const int32_t started = StartRequest(host, url, gCString(kDownloadTargetName));
    if (current) {
        // A body nobody chose a file for is a refusal's text: small, kept in memory.
        current->memoryBodyLimit = uint64_t(kMaxUpdateReplyBytes);
        current->maxBodyBytes = uint64_t(GetMaxDownloadBytes());
        if (location.IsSet()) current->downloadPath = location;
    }
    downloadActivity = Now();
    watchedProgress = 0;
    rateWindowStart = downloadActivity;
    rateWindowReceived = 0;
    rateWindowAfterHeader = 0;
    if (started != kResultSuccess) {
        // The download pane waits for an end: a request that cannot start is a broken transfer.
        if (current) current->finished = CTZUHTTPSession::kFinished;
        (void)SendToBackbone(kMsgUpdateDownloadFailed, this, 0);
        (void)ReportBrokenDownload(gUpdaterText(kTextRequestFailed));
        return started;
    }
    return kResultSuccess;
}

void CTZUTransferManager::WatchDownload()
{
    if (state != kDownloading || !current) return;
    if (current->declined) {
        // The user chose no file: the download pane learns that nothing was downloaded.
        current->declined = 0;
        StopDownload(*current);
        ReportDeclined();
        return;
    }
    if (current->finished) return;
    if (current->overLimit) {
        EndBrokenDownload(gUpdaterText(kTextTooLarge));
        return;
    }
    if (current->done) return;
    // Any step of the transfer (connected, headers, body bytes) counts as a sign of life.
    const uint64_t progress = current->received + uint64_t(current->headerSeen) + uint64_t(current->GetState());
    if (progress != watchedProgress) {
        watchedProgress = progress;
        downloadActivity = Now();
    }
    const uint32_t now = Now();
    if (current->IsWholeByLength()) {
        // All that was announced is here: the download ends now, whatever the server still sends or
        // however long it keeps the connection open.
        FinishWholeDownload();
        return;
    }
    if (gNetTimedOut(downloadActivity, now, kSilenceMilliseconds)) {
        EndBrokenDownload(gUpdaterText(kTextSilent));
        return;
    }
    if (current->headerSeen && !rateWindowAfterHeader) {
        rateWindowAfterHeader = 1;
        rateWindowStart = now;
        rateWindowReceived = current->received;
    }
    if (gNetTimedOut(rateWindowStart, now, kRateWindowMilliseconds)) {
        if (current->received - rateWindowReceived < kMinimumWindowBytes) {
            EndBrokenDownload(gUpdaterText(kTextTooSlow));
            return;
        }
        rateWindowStart = now;
        rateWindowReceived = current->received;
    }
}

void CTZUTransferManager::FinishWholeDownload()
{
    CTZUHTTPSession& session = *current;
    // Finish reports the end (the file takes its place first); the close after it is only ours.
    session.onClosing = nullptr;
    session.onClosingUser = nullptr;
    (void)session.Finish();
    if (current) (void)current->Close();
}

void CTZUTransferManager::EndReplacedDownload()
{
    if (state != kDownloading || !current || !current->IsRunning()) return;
    EndBrokenDownload(gUpdaterText(kTextReplaced));
}

void CTZUTransferManager::StopDownload(CTZUHTTPSession& session)
{
    // Neither the close step nor a state change may report this transfer again.
    session.onClosing = nullptr;
    session.onClosingUser = nullptr;
    session.onStateChanged = nullptr;
    session.done = 1;
    session.finished = CTZUHTTPSession::kFinished;
    // What was written is a piece of a file, of no use to anyone: closing the file removes it, and
    // whatever the chosen path held before stays.
    session.abandoned = 1;
    (void)session.Close();
    delete session.output;
    session.output = nullptr;
}

void CTZUTransferManager::ReportDeclined()
{
    (void)gSendStatusLine(*this, kMsgUpdateClosingLine, GetRefusedEndText(), kStatusRed);
    (void)SendToBackbone(kMsgUpdateBroken, this, 0);
}

void CTZUTransferManager::EndBrokenDownload(const gCString& detail)
{
    if (!current) return;
    StopDownload(*current);
    (void)SendToBackbone(kMsgUpdateDownloadFailed, this, 0);
    (void)ReportBrokenDownload(detail);
}

int32_t CTZUTransferManager::ClassifyDownload()
{
    if (!current) return kResultBadParameter;
    if (current->overLimit) {
        EndBrokenDownload(gUpdaterText(kTextTooLarge));
        return kResultSuccess;
    }
    const bool complete = current->contentLength <= current->received;
    const size_t text = current->contentType.View().find(u"text");
    if (complete && text != std::u16string_view::npos) {
        (void)SendToBackbone(kMsgUpdateDownloadFailed, this, 0);
        return ReportServerFailure();
    }
    if (complete) {
        (void)SendToBackbone(kMsgUpdateArrived, this, 0);
        return OnDownloadComplete(&current->bodyBuffer);
    }
    (void)SendToBackbone(kMsgUpdateDownloadFailed, this, 0);
    if (text == 0) return ReportBrokenDownload(GetTextReplyText());
    return ReportServerFailure();
}

int32_t CTZUTransferManager::OnDownloadComplete(gCStream* receive)
{
    if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, GetDownloadDoneText(), kStatusBlack)) return rc;
    if (receive) (void)receive->Rewind();
    if (VerifyDownload() != UpdateVerdict::kVerified) {
        // Nothing of an unverified download will run: the user learns where it lies, and the pane
        // offers the update page.
        if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, gUpdaterText(kTextNotVerified), kStatusRed))
            return rc;
        const gCString path = GetDownloadPath();
        if (!path.IsEmpty()) {
            const gCString where = gUpdaterText(kTextSavedAs) + u" " + gUnlinkedText(path);
            if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, where, kStatusBlack)) return rc;
        }
        return SendToBackbone(kMsgUpdateNotVerified, this, 0);
    }
    return SendToBackbone(alternateNotice ? kMsgUpdateDownloadedAlternate : kMsgUpdateDownloaded, this,
                          gMessageValue(receive));
}

int32_t CTZUTransferManager::ReportServerFailure()
{
    gCString reason = GetNoReasonText();
    gCString typeText(u"-1");
    if (current) {
        gCString value;
        if (current->GetHeader(gCString(u"TZU-FailReason"), &value) == kResultSuccess) reason = gUnlinkedText(value);
        if (current->GetHeader(gCString(u"TZU-FailType"), &value) == kResultSuccess) typeText = value;
    }
    typeText.Trim(kTrimSet);
    const int32_t failType = typeText.ToInt();
    if (failType == 2) {
        (void)SendToBackdrop(kMsgUpdateButtonInteractive, this, 0);
        if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, reason, kStatusGreen)) return rc;
    } else {
        if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, GetRefusedText(), kStatusRed)) return rc;
        if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, reason, kStatusRed)) return rc;
        if (int32_t rc = gSendStatusLine(*this, kMsgUpdateClosingLine, GetRefusedEndText(), kStatusRed)) return rc;
    }
    (void)SendToBackbone(kMsgUpdateRefused, this, int64_t(failType));
    return kResultSuccess;
}

int32_t CTZUTransferManager::ReportBrokenDownload(const gCString& detail)
{
    gCString quoted = detail;
    quoted.Trim(kTrimSet);
    quoted = gCString(u"\"") + quoted + u"\"";
    if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, GetBrokenText(), kStatusRed)) return rc;
    if (int32_t rc = gSendStatusLine(*this, kMsgUpdateStatusLine, quoted, kStatusLightRed)) return rc;
    if (int32_t rc = gSendStatusLine(*this, kMsgUpdateClosingLine, GetBrokenEndText(), kStatusRed)) return rc;
    (void)SendToBackbone(kMsgUpdateBroken, this, 0);
    return kResultSuccess;
}

gCString CTZUTransferManager::GetDownloadPath() const
{
    if (!current || !current->savedToFile || !current->downloadPath.IsSet()) return gCString();
    return current->downloadPath.GetFullPath();
}

UpdateVerdict CTZUTransferManager::VerifySession(const CTZUHTTPSession& session) const
{
    if (!session.savedToFile || !session.downloadPath.IsSet()) return UpdateVerdict::kNoFile;
    gCString key;
    if (!ReadSetting(kPublicKeySetting, &key)) key = gCString::FromUtf8(kBuiltInUpdateKey);
    gCString signature;
    (void)session.GetHeader(gCString(u"TZU-signature"), &signature);
    gCString version;
    (void)session.GetHeader(gCString(u"TZU-version"), &version);
    return gVerifyUpdate(session.downloadPath.GetFullPath().ToUtf8(), version, GetRunningVersion(),
                         session.commandHeader, signature, key, GetMaxDownloadBytes());
}

gCString CTZUTransferManager::GetRunningVersion() const
{
    VersionInfo info;
    return gReadVersionInfo(&info) == kResultSuccess ? info.version : gCString();
}

UpdateVerdict CTZUTransferManager::VerifyDownload() const
{
    return current ? VerifySession(*current) : UpdateVerdict::kNoFile;
}

bool CTZUTransferManager::MayRun(const CTZUHTTPSession& session) const
{
    return &session == current.get() && VerifySession(session) == UpdateVerdict::kVerified;
}

int32_t CTZUTransferManager::RunCommand(int32_t quit)
{
    // The pane asks only after a download, but the session may be gone (released or replaced).
    if (!current) return kResultResourceNotFound;
    const int32_t rc = current->RunCommand(quit);
    if (rc == kResultInvalidFile) {
        // The gate refused: nothing was started; the pane offers the update page instead.
        (void)gSendStatusLine(*this, kMsgUpdateStatusLine, gUpdaterText(kTextNotStarted), kStatusRed);
        (void)SendToBackbone(kMsgUpdateNotVerified, this, 0);
    }
    return rc;
}
