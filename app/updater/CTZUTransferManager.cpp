#include "app/updater/CTZUTransferManager.h"

#include <new>
#include <vector>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/gUpdateReply.h"
#include "app/updater/gUpdaterText.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"
#include "framework/platform/Clock.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"

namespace {

uint32_t Now() { return platform::Clock::Get().Milliseconds(); }

} // namespace

CTZUTransferManager::CTZUTransferManager() : requestStarted(Now()) {}

CTZUTransferManager::~CTZUTransferManager()
{
    // A completion that the closing sessions report now reaches no handler.
    shuttingDown = kShuttingDown;
    if (current) {
        // A download cut short by the quit leaves no partial file behind.
        current->abandoned = 1;
        (void)current->Close();
        DeleteSession(std::move(current));
    }
    while (!retired.empty()) {
        DeleteSession(std::move(retired.back()));
        retired.pop_back();
    }
    (void)gNetCleanup();
}

int32_t CTZUTransferManager::StartNetworking() { return gNetStartup(); }

void CTZUTransferManager::DeleteSession(std::unique_ptr<CTZUHTTPSession> session)
{
    if (!session) return;
    // A transfer that has not ended by now never will: its partial file goes with it.
    session->abandoned = 1;
    session->onClosing = nullptr;
    session->onClosingUser = nullptr;
    session->readUntilClose = 0;
    session.reset();
}

void CTZUTransferManager::FlushMainWindow()
{
    if (windowNotices) windowNotices->Flush();
}

int32_t CTZUTransferManager::StartRequest(const gCString& host, const gCString& url, const gCString& fileName)
{
    // The older session may be inside one of its callbacks: it is deleted by the next Poll.
    if (current) retired.push_back(std::move(current));
    CTZUHTTPSession* offered = nullptr;
    (void)QueryBackbone(kMsgUpdateOfferSession, this, gMessageValue(&offered));
    current.reset(offered ? offered : new CTZUHTTPSession()); // null when memory is short
    if (!current) return kResultCreateFailed;
    current->manager = this;
    current->onStateChanged = SessionStateChanged;
    current->onFinished = SessionFinished;
    current->onFinishedUser = this;
    // A check's reply is read from memory: past the largest reply the transfer stops.
    if (state == kChecking) current->memoryBodyLimit = uint64_t(kMaxUpdateReplyBytes);
    return current->Start(1, host, url, gCString(), fileName, 0);
}

int32_t CTZUTransferManager::SendRequest(const gCString& request)
{
    gCString host = request;
    gCString url;
    const int32_t bar = request.FindFirstOf(gCString(u"|"));
    if (bar >= 0) {
        host = request.Left(bar);
        url = request.Mid(bar + 1, request.Length() - bar - 1);
    }
    EndReplacedDownload();
    state = kChecking;
    if (int32_t rc = StartRequest(host, url, gCString())) return rc;
    requestStarted = Now();
    return kResultSuccess;
}


void CTZUTransferManager::Poll()
{
    if (state == kChecking && gNetTimedOut(requestStarted, Now(), kTimeoutMilliseconds)) {
        state = kFailed;
        {
            CTZUWindowBatch batch(windowNotices);
            (void)SendToBackbone(kMsgUpdateFailed, this, 0);
            if (current) (void)current->Close();
        }
        FlushMainWindow();
    }
    if (current) {
        CTZUHTTPSession* session = current.get();
        (void)session->Poll();
        WatchDownload();
        if (current && current->finished) DeleteSession(std::move(current));
    }
    while (!retired.empty()) {
        DeleteSession(std::move(retired.front()));
        retired.erase(retired.begin());
    }
}

int32_t CTZUTransferManager::Cancel()
{
    // A cancelled check no longer runs: a new one may start at once.
    if (state == kChecking) state = kIdle;
    if (current) {
        // Without its close step the request neither completes nor fails.
        current->onClosing = nullptr;
        current->onClosingUser = nullptr;
        if (int32_t rc = current->Close()) return rc;
    }
    Poll();
    Poll();
    return kResultSuccess;
}

int32_t CTZUTransferManager::MarkSessionFinished()
{
    if (!current) return kResultSuccess;
    // The download pane closed on a download still running: it stops now, and its partial file goes.
    if (state == kDownloading && current->IsRunning()) StopDownload(*current);
    current->finished = CTZUHTTPSession::kFinished;
    return kResultSuccess;
}

int32_t CTZUTransferManager::GetVersionInfo(VersionInfo* info, int32_t* answer)
{
    if (int32_t rc = gReadVersionInfo(info)) return rc;
    int32_t value = -1;
    const int32_t rc = QueryBackbone(kMsgUpdateVersionAnswer, this, gMessageValue(&value));
    if (answer) *answer = value;
    return rc;
}

int32_t CTZUTransferManager::SessionStateChanged(CHTTPSession* session)
{
    auto* own = dynamic_cast<CTZUHTTPSession*>(session);
    if (!own || !own->manager) return kResultSuccess;
    const int32_t socketState = own->GetState();
    if (socketState == CTCPSocket::Failed || socketState == CTCPSocket::ClosedWithError)
        return own->manager->OnSessionFailed();
    return kResultSuccess;
}

int32_t CTZUTransferManager::SessionFinished(CHTTPSession*, gCString, gCString, int32_t, uint32_t, void* user)
{
    auto* manager = static_cast<CTZUTransferManager*>(user);
    if (!manager || manager->shuttingDown) return kResultSuccess;
    if (int32_t rc = manager->OnRequestComplete()) return rc;
    manager->FlushMainWindow();
    return kResultSuccess;
}

int32_t CTZUTransferManager::OnSessionFailed()
{
    if (shuttingDown) return kResultSuccess;
    // A check that timed out was told as failed already; closing its session must not tell it again.
    if (state == kFailed) return kResultSuccess;
    const State before = state;
    if (int32_t rc = SendToBackbone(kMsgUpdateFailed, this, int64_t(state))) return rc;
    state = kFailed;
    // The download pane waits for the end of its download: a lost connection ends it as broken, so
    // its button takes clicks again.
    if (before == kDownloading && current && !current->finished) {
        current->finished = CTZUHTTPSession::kFinished;
        (void)SendToBackbone(kMsgUpdateDownloadFailed, this, 0);
        return ReportBrokenDownload(current->GetRequestFailedText());
    }
    return kResultSuccess;
}

int32_t CTZUTransferManager::OnRequestComplete()
{
    switch (state) {
    case kChecking:
        return ParseUpdateReply(current ? &current->bodyBuffer : nullptr);
    case kFileList:
        return ReadFileList(current ? &current->bodyBuffer : nullptr);
    case kDownloading:
        return ClassifyDownload();
    case kUpdaterProgram:
        return SaveUpdaterProgram(current ? &current->bodyBuffer : nullptr);
    default: {
        const CAppBase* app = CAppBase::Get();
        (void)platform::MessageBoxes::Get().Show(app ? app->MainWindowHandle() : nullptr,
                                                 GetUnexpectedReplyText().ToUtf8(),
                                                 GetUnexpectedReplyCaption().ToUtf8(), platform::MessageBoxes::kOk);
        return kResultSuccess;
    }
    }
}

int32_t CTZUTransferManager::ParseUpdateReply(gCStream* reply)
{
    if (!reply) return kResultBadParameter;
    if (int32_t rc = reply->Rewind()) return rc;
    const int64_t length = reply->GetLength();
    if (length <= 0 || length > kMaxUpdateReplyBytes) return kResultReadWriteFailed;
    gCArray<gCString> results;
    // A reply in memory (the session's receive stream) is read where it lies.
    if (auto* memory = dynamic_cast<gCMemFile*>(reply); memory && memory->block && memory->block->data &&
                                                         memory->size == length) {
        if (int32_t rc = gParseUpdateReply(std::span<const uint8_t>(memory->block->data, size_t(length)), &results))
            return rc;
    } else {
        try {
            std::vector<uint8_t> body(static_cast<size_t>(length));
            if (int32_t rc = reply->ReadBytes(body.data(), uint32_t(length))) return rc;
            if (int32_t rc = gParseUpdateReply(body, &results)) return rc;
        } catch (const std::bad_alloc&) {
            return kResultNoMemory;
        }
    }
    if (int32_t rc = SendToBackbone(kMsgUpdateReply, this, gMessageValue(&results))) return rc;
    state = kAnswered;
    if (current) {
        SetDownloadFileName(current->GetFileHeader());
        if (!downloadFileName.IsEmpty()) {
            if (int32_t rc = SendToBackbone(kMsgUpdateNews, this, gMessageValue(&results))) return rc;
        }
    }
    return kResultSuccess;
}

void CTZUTransferManager::SetDownloadFileName(const gCString& name)
{
    // The server's name is joined to a folder later: only a plain file name may come through.
    gCString plain;
    if (gPlainFileName(name, &plain) != kResultSuccess) plain = gCString();
    downloadFileName = plain;
}

int32_t CTZUTransferManager::AskSaveLocation(gCFRef* path)
{
    if (!path) return kResultBadParameter;
    if (downloadFileName.IsEmpty()) return kResultSuccess;
    gCFolderRef documents;
    if (int32_t rc = gGetDocumentsFolder(&documents)) return rc;
    if (!documents.Exists()) return kResultReadWriteFailed;
    documents.GetFileRef(downloadFileName, path);
    return gAskSaveFile(path, nullptr);
}

gCString CTZUTransferManager::GetDownloadDoneText() const { return gUpdaterText(kTextDownloadDone); }
gCString CTZUTransferManager::GetNoReasonText() const { return gUpdaterText(kTextNoReason); }
gCString CTZUTransferManager::GetRefusedText() const { return gUpdaterText(kTextRefused); }
gCString CTZUTransferManager::GetRefusedEndText() const { return gUpdaterText(kTextRefusedEnd); }
gCString CTZUTransferManager::GetBrokenText() const { return gUpdaterText(kTextBroken); }
gCString CTZUTransferManager::GetBrokenEndText() const { return gUpdaterText(kTextBrokenEnd); }
gCString CTZUTransferManager::GetDownloadStartText() const { return gUpdaterText(kTextDownloadStart); }
gCString CTZUTransferManager::GetTextReplyText() const { return gUpdaterText(kTextTextReply); }
gCString CTZUTransferManager::GetUnexpectedReplyText() const { return gUpdaterText(kTextUnexpectedReply); }
gCString CTZUTransferManager::GetUnexpectedReplyCaption() const { return gUpdaterText(kTextUnexpectedReplyCaption); }
