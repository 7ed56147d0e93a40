#include "app/updater/CTZUHTTPSession.h"

#include "app/updater/CTZUTransferManager.h"
#include "app/updater/CUpdateDownloadFile.h"
#include "app/updater/gUpdaterText.h"
#include "app/updater/gUpdaterMessages.h"
#include "app/updater/gUpdateCommand.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"

namespace {

CTZUHTTPSession* Self(void* user) { return static_cast<CTZUHTTPSession*>(user); }

} // namespace

CTZUHTTPSession::CTZUHTTPSession()
{
    // The update server answers as HTTP/1.0 and ends every body by closing.
    readUntilClose = 1;
    httpVersion = u"1.0";
    // The updater asks for whole files: a part the server sends unasked is no download.
    partOnlyAsAsked = 1;
    onLookupDone = OnLookupDone;
    onLookupDoneUser = this;
    onLookupFailed = OnLookupFailed;
    onLookupFailedUser = this;
    onOpenOutput = OnOpenOutput;
    onOpenOutputUser = this;
    onFailed = OnRequestFailed;
    onFailedUser = this;
    onAborted = OnAborted;
    onAbortedUser = this;
    onResponseHeaders = OnResponseHeaders;
    onResponseHeadersUser = this;
    // No target name: a body that no handler takes stays in memory.
}

CTZUHTTPSession::~CTZUHTTPSession()
{
    delete output;
    output = nullptr;
}

bool CTZUHTTPSession::EndedWhole() const
{
    if (abandoned || bodyFailed || overLimit) return false;
    const int32_t socketState = GetState();
    if (socketState == Failed || socketState == ClosedWithError) return false;
    return HasLength() ? received >= contentLength : socketState == Closed;
}

gCString CTZUHTTPSession::GetLookupFailedText() const { return gUpdaterText(kTextLookupFailed); }
gCString CTZUHTTPSession::GetRequestFailedText() const { return gUpdaterText(kTextRequestFailed); }
gCString CTZUHTTPSession::GetHeadersReceivedText() const { return gUpdaterText(kTextHeadersReceived); }
gCString CTZUHTTPSession::GetConnectingText() const { return gUpdaterText(kTextConnecting); }

int32_t CTZUHTTPSession::SendStatus(const gCString& text, uint32_t colour)
{
    return gSendStatusLine(*this, kMsgUpdateStatusLine, text, colour);
}

int32_t CTZUHTTPSession::ProcessBody()
{
    if (overLimit) return kResultSuccess;
    // The body ends at its announced length: what a server sends past it is never written, nor
    // counted against the bound. The base class's body step (TakeBody) then takes what is left.
    DropPastLength();
    if (recvBuffer.size <= 0) return kResultSuccess;
    if (maxBodyBytes != 0 && received + uint64_t(recvBuffer.size) > maxBodyBytes) {
        // Nothing past the bound is written or read; the update client ends the transfer.
        overLimit = 1;
        done = 1;
        return kResultSuccess;
    }
    if (int32_t rc = TakeBody()) return rc;
    if (contentLength == 0) return kResultSuccess;
    const auto percent = int32_t(received * 100 / contentLength);
    if (percent - lastPercent >= 5 && percent < 100)
        lastPercent = percent;
    else if (percent == lastPercent)
        return kResultSuccess;
    if (int32_t rc = SendToBackdrop(kMsgUpdateProgress, this, int64_t(percent))) return rc;
    // Show the progress while the UI thread is busy, once per change: a redraw per read would cost
    // more than the transfer.
    if (percent != flushedPercent) {
        flushedPercent = percent;
        if (manager) manager->FlushMainWindow();
    }
    return kResultSuccess;
}

int32_t CTZUHTTPSession::GetHeader(const gCString& name, gCString* value) const
{
    if (headerNames.size() != headerValues.size()) return kResultOutOfRange;
    gCString wanted = name;
    wanted.MakeUpper();
    for (size_t i = 0; i < headerNames.size(); ++i) {
        gCString stored = headerNames[i];
        stored.MakeUpper();
        if (stored.View() == wanted.View()) {
            if (value) *value = headerValues[i];
            return kResultSuccess;
        }
    }
    return kResultGenericFailure;
}

int32_t CTZUHTTPSession::OnLookupDone(int32_t, void* user)
{
    CTZUHTTPSession* self = Self(user);
    return self ? self->SendStatus(self->GetConnectingText(), kStatusBlack) : kResultSuccess;
}

int32_t CTZUHTTPSession::OnLookupFailed(int32_t, void* user)
{
    CTZUHTTPSession* self = Self(user);
    return self ? self->SendStatus(self->GetLookupFailedText(), kStatusRed) : kResultSuccess;
}

int32_t CTZUHTTPSession::OnRequestFailed(CHTTPSession*, void* user)
{
    CTZUHTTPSession* self = Self(user);
    return self ? self->SendStatus(self->GetRequestFailedText(), kStatusRed) : kResultSuccess;
}

int32_t CTZUHTTPSession::OnAborted(CHTTPSession*, void*) { return kResultSuccess; }

int32_t CTZUHTTPSession::OnResponseHeaders(gCArray<gCString>* names, gCArray<gCString>* values, void* user)
{
    CTZUHTTPSession* self = Self(user);
    if (!self) return kResultSuccess;
    if (int32_t rc = self->SendStatus(self->GetHeadersReceivedText(), kStatusBlack)) return rc;
    self->headerNames.clear();
    self->headerValues.clear();
    if (names && values) {
        for (int32_t i = 0; i < names->Count(); ++i) self->headerNames.push_back((*names)[i]);
        for (int32_t i = 0; i < values->Count(); ++i) self->headerValues.push_back((*values)[i]);
    }
    (void)self->GetHeader(gCString(u"TZU-type"), &self->typeHeader);
    (void)self->GetHeader(gCString(u"TZU-file"), &self->fileHeader);
    (void)self->GetHeader(gCString(u"TZU-command"), &self->commandHeader);
    if (self->manager) self->manager->SetDownloadFileName(self->fileHeader);
    return kResultSuccess;
}

int32_t CTZUHTTPSession::OnOpenOutput(CHTTPSession*, gCString, gCString*, uint64_t, gCStream** output, void* user)
{
    CTZUHTTPSession* self = Self(user);
    if (!self || !output) return kResultSuccess;
    // Only an update goes to a file; everything else stays in memory for the update client.
    if (gWideCompareNoCase(self->typeHeader.Text(), u"update") != 0) return kResultSuccess;
    if (self->maxBodyBytes != 0 && self->contentLength > self->maxBodyBytes) {
        // Announced too large: nobody is asked for a place, nothing is written.
        self->overLimit = 1;
        self->done = 1;
        return kResultSuccess;
    }
    if (!self->downloadPath.IsSet() && self->manager && self->manager->AskSaveLocation(&self->downloadPath)) {
        // Nowhere to put it: nothing more is read.
        self->finished = kFinished;
        self->declined = 1;
        self->done = 1;
        return kResultSuccess;
    }
    if (!self->downloadPath.IsSet()) {
        if (int32_t rc = gAskSaveFile(&self->downloadPath, nullptr)) return rc;
        if (!self->downloadPath.IsSet()) return kResultBadParameter;
    }
    auto* file = new CUpdateDownloadFile(); // null when memory is short
    if (!file) return kResultCreateFailed;
    if (int32_t rc = file->Open(&self->downloadPath)) {
        delete file;
        return rc;
    }
    file->endedWhole = [self] { return self->EndedWhole(); };
    file->onClosed = [self](bool kept) {
        self->writingFile = 0;
        self->savedToFile = kept ? 1 : 0;
    };
    *output = file;
    self->writingFile = 1;
    return kResultSuccess;
}

int32_t CTZUHTTPSession::RunCommand(int32_t quit)
{
    // Only a download that passed the gate runs, and only the downloaded file itself.
    if (!manager || !manager->MayRun(*this)) return kResultInvalidFile;
    const gCString path = downloadPath.GetFullPath();
    gCFolderRef folder;
    if (int32_t rc = downloadPath.GetFolderRef(&folder)) return rc;
    UpdateCommandFolders folders;
    folders.downloadPath = path;
    folders.downloadFolder = folder.GetFullPath();
    folders.workingFolder = gCPathBases::ProgramFolder();
    folders.supportFolder = gCPathBases::SupportFolder();
    std::vector<std::vector<std::string>> starts;
    for (const std::vector<gCString>& line : gUpdateCommandLines(commandHeader, folders)) {
        std::vector<std::string> arguments;
        if (!gUpdateLineArguments(line, path, &arguments)) return kResultInvalidFile;
        starts.push_back(std::move(arguments));
    }
    platform::Shell& shell = platform::Shell::Get();
    const std::string program = path.ToUtf8();
    // The user asked to install: only now may the file run.
    if (!starts.empty() && !shell.MakeExecutable(program)) return kResultBadParameter;
    for (const std::vector<std::string>& arguments : starts) {
        const int32_t rc = gMapOpenResult(shell.StartProgramArgv(program, arguments, folders.downloadFolder.ToUtf8()));
        if (rc != kResultSuccess) return rc;
    }
    if (quit)
        if (CAppBase* app = CAppBase::Get()) (void)app->Quit();
    return kResultSuccess;
}
