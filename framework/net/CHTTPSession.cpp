/*
 * Runs one HTTP transfer over a TCP socket. As a client, Start or StartWithAddress connects and
 * SendRequest queues a GET request in sendBlock, which Poll sends once the socket is writable.
 * Socket events come through static trampolines that turn the user pointer back into the session.
 * ReadStep passes each read to TakeReceived, which feeds either request parsing (mode 0) or
 * response parsing: the header is parsed once, its length and range are settled, an output is
 * opened, and the body is then written as it arrives, raw or de-chunked, with progress in
 * permille. The flags done, failReported_ and finishReported stop later data and repeated reports;
 * CloseStep picks the final state.
 */
#include "framework/net/CHTTPSession.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/net/gHTTPHeaders.h"
#include "framework/net/gHTTPSessionSteps.h"
#include "framework/net/gNetSupport.h"

using namespace httpsession;

// httpVersion follows "HTTP/" in the request SendRequest builds.
CHTTPSession::CHTTPSession() { httpVersion = u"1.1"; }

CHTTPSession::~CHTTPSession()
{
    // No callback of the owner may run on a session that is going away: detach, then close.
    DetachCallbacks();
    (void)Close();
    // The session owns output; it is deleted only after Close.
    delete output;
    output = nullptr;
}

// Clears every callback pointer, including the socket ones that InstallSocketCallbacks sets.
void CHTTPSession::DetachCallbacks()
{
    onAccepted = nullptr;
    onConnected = onAcceptReady = onReadable = onWritable = onClosing = nullptr;
    onLookupDone = onLookupFailed = onSent = onReceived = nullptr;
    onFindResource = nullptr;
    onRequest = nullptr;
    onFillBody = nullptr;
    onProgress = nullptr;
    onOpenOutput = nullptr;
    onFinished = nullptr;
    onFailed = onAborted = nullptr;
    onRequestHeaders = onReplyHeaders = onResponseHeaders = nullptr;
    onAcceptSession = nullptr;
    onStarted = onStateChanged = nullptr;
    onRequestText = nullptr;
    onRawData = nullptr;
}

// Socket events go to the static trampolines, with this as the user pointer. The Start functions
// call this before Create, so connect events already reach the session.
void CHTTPSession::InstallSocketCallbacks()
{
    onConnected = &CHTTPSession::OnSocketConnected;
    onReadable = &CHTTPSession::OnSocketReadable;
    onClosing = &CHTTPSession::OnSocketClosing;
    onAcceptReady = &CHTTPSession::OnSocketAcceptReady;
    onAccepted = &CHTTPSession::OnAcceptedSession;
    onWritable = &CHTTPSession::OnSocketWritable;
    onConnectedUser = onReadableUser = onClosingUser = onAcceptReadyUser = onAcceptedUser = onWritableUser = this;
}

CTCPSocket* CHTTPSession::NewSocket() { return new CHTTPSession; }

// A failing owner callback is reported, not returned; the new state stands either way.
void CHTTPSession::ChangeState(int32_t newState)
{
    CTCPSocket::ChangeState(newState);
    if (onStateChanged) {
        if (const int32_t rc = onStateChanged(this))
            gReportError(rc, "HTTP session failed state change callback - CHTTPSession::ChangeState");
    }
}

void CHTTPSession::SetTargetName(gCString name)
{
    targetName = name;
    fileName = name;
    for (const char16_t c : {u'*', u'?', u'\\', u'/', u':'}) (void)fileName.ReplaceChar(c, u'_');
}

int32_t CHTTPSession::Start(int32_t mode, gCString hostPort, gCString path, gCString folderText, gCString target,
                            int64_t resumeFrom)
{
    clientMode = mode;
    // Only mode 0 starts with sendBody set; client modes queue a request instead.
    sendBody = mode == 0 ? 1 : 0;
    if (mode != 0) {
        // Line breaks would let a text end the request line or add headers of its own.
        if (gNetTextHasLineBreak(hostPort) || gNetTextHasLineBreak(path) || gNetTextHasLineBreak(target))
            return kResultBadParameter;
        gCString hostName;
        uint16_t hostPortNumber = 0;
        gSplitHostPort(hostPort, hostName, &hostPortNumber);
        // With no port in the text, 80 is used; for example, "example.org" connects to port 80.
        if (hostPortNumber == 0) hostPortNumber = 80;
        host = hostName;
        InstallSocketCallbacks();
        if (const int32_t rc = Create(hostPortNumber)) return rc;
        if (const int32_t rc = ConnectByName(hostName, hostPortNumber)) return rc;
        if (const int32_t rc = SendRequest(path, folderText, target, resumeFrom)) return rc;
        // port is recorded only after create, connect and the queued request all succeeded.
        port = hostPortNumber;
    }
    // onStarted runs in every mode, and its result becomes Start's result.
    if (onStarted) return onStarted(this);
    return kResultSuccess;
}

int32_t CHTTPSession::StartWithAddress(int32_t mode, uint32_t address, uint16_t portNumber, gCString path,
                                       gCString folderText, gCString target, int64_t resumeFrom)
{
    headerSeen = 0;
    clientMode = mode;
    sendBody = mode == 0 ? 1 : 0;
    if (mode != 0) {
        if (gNetTextHasLineBreak(path) || gNetTextHasLineBreak(target)) return kResultBadParameter;
        host = gFormatDottedQuad(address);
        InstallSocketCallbacks();
        if (const int32_t rc = Create(portNumber)) return rc;
        if (const int32_t rc = Connect(address, portNumber)) return rc;
        port = portNumber;
        if (const int32_t rc = SendRequest(path, folderText, target, resumeFrom)) return rc;
    }
    if (onStarted) return onStarted(this);
    return kResultSuccess;
}

int32_t CHTTPSession::SendRequest(gCString path, gCString folderText, gCString target, int64_t resumeFrom)
{
    SetTargetName(target);
    folder = folderText;
    finishReported = 0;
    // The requested offset is kept so ParseResponse can check a 206 reply against it.
    rangeAsked_ = resumeFrom > 0 ? uint64_t(resumeFrom) : 0;
    if (gNetTextHasLineBreak(path)) return kResultBadParameter;

    gCString text(u"GET ");
    if (text.Append(path) != kResultSuccess || text.Append(gCString(u" ")) != kResultSuccess) return kResultNoMemory;

    gCArray<gCString> names;
    gCArray<gCString> values;
    if (userAgent.IsEmpty()) userAgent = u"Tarrok HTTP";
    // The version goes in as the first entry: name "HTTP/" plus httpVersion, with an empty value.
    int32_t rc = AddEntry(&names, &values, u"HTTP/", gCString());
    if (rc == kResultSuccess && names[0].Append(httpVersion) != kResultSuccess) rc = kResultNoMemory;
    if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Host:", host);
    if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"User-Agent:", userAgent);
    if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Connection:", gCString(u"close"));
    // An empty Accept-Encoding asks for no content coding, so the body can be written as received.
    if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Accept-Encoding:", gCString());
    if (rc == kResultSuccess && resumeFrom > 0) {
        // The range is open-ended; for example, resumeFrom 1000 gives "bytes=1000-".
        gCString range(u"bytes=");
        if (range.Append(Decimal(uint64_t(resumeFrom))) != kResultSuccess || range.Append(gCString(u"-")) != 0)
            rc = kResultNoMemory;
        if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Range:", range);
    }
    if (rc != kResultSuccess) return rc;
    // The owner may change the header lists before they are formatted; a nonzero result abandons
    // the request.
    if (onRequestHeaders)
        if (const int32_t r = onRequestHeaders(&names, &values, onRequestHeadersUser)) return r;
    if (const int32_t r = FormatHeaderLines(names, values, &text)) return r;

    const std::string bytes = gNetBytesFromText(text);
    // The request bytes stay in sendBlock until Poll has sent all of them.
    if (!sendBlock.SetSize(int32_t(bytes.size()), false)) return kResultNoMemory;
    std::memcpy(sendBlock.data, bytes.data(), bytes.size());
    sendBody = 0;
    clientMode = 1;
    if (onRequestText) (void)onRequestText(this, text);
    return kResultSuccess;
}

int32_t CHTTPSession::Poll()
{
    if (const int32_t rc = CTCPSocket::Poll()) return rc;
    // Poll sends only when the socket is writable, the transfer is not done and bytes are queued.
    if (!writable || done || sendBlock.count == 0) return kResultSuccess;
    int32_t length = sendBlock.count;
    const int32_t rc = Send(&length, &sendBlock);
    // kResultNetworkOperation with writable cleared means the send would block; the bytes are
    // retried on a later Poll.
    if (rc == kResultNetworkOperation && writable == 0) return kResultSuccess; // would block: later
    if (rc != kResultSuccess) {
        // Any other send failure is reported through onAborted and ends the transfer. Success is
        // still returned unless the callback fails.
        if (onAborted)
            if (const int32_t r = onAborted(this, onAbortedUser)) return r;
        done = 1;
        return kResultSuccess;
    }
    // A tail the system did not take goes out at the next Poll, before anything else.
    if (sendBlock.count > 0) return kResultSuccess;
    if (sendBody) return SendNextPiece();
    return kResultSuccess;
}

// ---- socket steps -----------------------------------------------------------------------------------

int32_t CHTTPSession::OnSocketConnected(int32_t ok, void* user)
{
    (void)ok;
    auto* session = static_cast<CHTTPSession*>(user);
    // Only a connect that left the state Failed is handled here. It ends the transfer and reports
    // onFailed once.
    if (session->state != Failed) return kResultSuccess;
    session->done = 1;
    if (session->failReported_ || !session->onFailed) return kResultSuccess;
    session->failReported_ = 1;
    return session->onFailed(session, session->onFailedUser);
}

int32_t CHTTPSession::OnSocketReadable(int32_t value, void* user)
{
    (void)value;
    return static_cast<CHTTPSession*>(user)->ReadStep();
}

int32_t CHTTPSession::OnSocketClosing(int32_t value, void* user)
{
    (void)value;
    return static_cast<CHTTPSession*>(user)->CloseStep();
}

int32_t CHTTPSession::OnSocketAcceptReady(int32_t value, void* user)
{
    (void)value;
    return static_cast<CHTTPSession*>(user)->Accept();
}

int32_t CHTTPSession::OnSocketWritable(int32_t value, void* user)
{
    (void)value;
    (void)user;
    // Writable events are ignored here; Poll checks the writable flag itself.
    return kResultSuccess;
}

int32_t CHTTPSession::ReadStep()
{
    // The read buffer grows once to kReadSize + 2 and is reused. A reported length above kReadSize
    // is treated as nothing read.
    if (readBlock_.count < kReadSize + 2 && !readBlock_.SetSize(kReadSize + 2, false)) return kResultNoMemory;
    int32_t length = kReadSize;
    if (const int32_t rc = Receive(&length, &readBlock_)) return rc;
    if (length > kReadSize) length = 0;
    if (onRawData) (void)onRawData(this, &readBlock_, length);
    return TakeReceived(readBlock_.data, length);
}

int32_t CHTTPSession::TakeReceived(const char* data, int32_t length)
{
    if (length <= 0) return kResultSuccess;
    if (clientMode == 0) {
        // One request per connection: what follows it is not read as another.
        if (requestTaken_) return kResultSuccess;
        // In server mode the request accumulates in recvBuffer, and ParseRequest sees all of it on
        // each read.
        if (const int32_t rc = Append(recvBuffer, data, uint32_t(length))) return rc;
        return ParseRequest();
    }
    // After a refused status, a failure or the end of the body, what still arrives is dropped.
    if (done) return kResultSuccess;
    if (const int32_t rc = Append(recvBuffer, data, uint32_t(length))) return rc;
    // Once the header is taken, new bytes go straight to the body.
    if (inBody) return ProcessBody();
    // ParseResponse also returns success when the header is still incomplete, leaving the bytes
    // buffered.
    const int32_t rc = ParseResponse();
    // A body that fails in the same read as its header has ended the transfer itself.
    if (rc == kResultSuccess || inBody) return rc;
    done = 1;
    int32_t result = rc;
    if (!failReported_ && onFailed) {
        failReported_ = 1;
        result = onFailed(this, onFailedUser);
    }
    // Nothing more is read from a response whose header failed: the connection closes, as after a
    // failed body, so the close step ends the transfer even when the server keeps it open.
    (void)Close();
    return result;
}

int32_t CHTTPSession::CloseStep()
{
    done = 1;
    // A close before any accepted header is a failed transfer.
    if (!headerSeen) {
        ChangeState(Failed);
        return kResultSuccess;
    }
    // A chunked body ends with its last chunk: one cut off before it is broken, whatever the mode.
    if (inBody && chunked && chunkPhase_ != ChunkPhase::Trailer && chunkPhase_ != ChunkPhase::Over) bodyFailed = 1;
    delete output;
    output = nullptr;
    if (bodyFailed) {
        ChangeState(ClosedWithError);
        if (onAborted) return onAborted(this, onAbortedUser);
        return kResultSuccess;
    }
    // In read-until-close mode the close is the normal end of the body.
    if (readUntilClose) {
        (void)Finish();
        ChangeState(Closed);
        return kResultSuccess;
    }
    // With a length, a short body is an error; for example, 600 bytes received of 1000 gives
    // ClosedWithError.
    if (received < contentLength) {
        ChangeState(ClosedWithError);
        if (onAborted) return onAborted(this, onAbortedUser);
        return kResultSuccess;
    }
    ChangeState(Closed);
    // Finish's finishReported guard keeps a completion that TakeBody already reported from being
    // reported again.
    if (clientMode && onFinished) (void)Finish();
    return kResultSuccess;
}

int32_t CHTTPSession::Finish()
{
    delete output;
    output = nullptr;
    done = 1;
    if (clientMode && onFinished && !finishReported) {
        finishReported = 1;
        // complete is 1 only when the byte count reached the announced length.
        const int32_t complete = received >= contentLength ? 1 : 0;
        if (const int32_t rc = onFinished(this, folder, fileName, complete, uint32_t(received), onFinishedUser))
            gReportError(rc, "Download finished callback failed.");
    }
    return kResultSuccess;
}

// bodyFailed makes CloseStep end with ClosedWithError and onAborted. The caller's error code is
// passed back.
int32_t CHTTPSession::FailBody(int32_t code)
{
    bodyFailed = 1;
    done = 1;
    (void)Close();
    return code;
}

// ---- response ---------------------------------------------------------------------------------------

int32_t CHTTPSession::ParseResponse()
{
    const std::string_view all = Bytes(recvBuffer);
    // The header end is only looked for in the first kMaxHeaderBytes. Without it, a buffer of that
    // size is an overrun, while a shorter one waits for more data.
    const int64_t end = gFindHeaderEnd(all.substr(0, size_t(kMaxHeaderBytes)));
    if (end < 0) return all.size() >= size_t(kMaxHeaderBytes) ? int32_t(kResultBufferOverrun) : kResultSuccess;
    if (end == 0) return kResultGenericFailure; // an empty status line

    gCString statusLine;
    gCArray<gCString> names;
    gCArray<gCString> values;
    // end is the position of the blank line; adding 4 includes its CR LF CR LF.
    if (const int32_t rc = ParseHeaderBlock(all.substr(0, size_t(end) + 4), &statusLine, &names, &values)) return rc;
    const std::u16string_view status = statusLine.View();
    if (status.substr(0, 4) != u"HTTP") return kResultGenericFailure;

    std::u16string_view version;
    std::u16string_view rest;
    std::u16string_view codeText;
    std::u16string_view reason;
    // For example, "HTTP/1.1 206 Partial Content" splits into "HTTP/1.1", "206" and "Partial
    // Content".
    SplitFirst(status, u' ', &version, &rest);
    SplitFirst(rest, u' ', &codeText, &reason);
    gCString code;
    (void)code.SetUnits(codeText.data(), int32_t(codeText.size()));
    // A status line without a code counts as 404 and is refused.
    const int32_t statusCode = codeText.empty() ? 404 : code.ToInt();
    // A refused reply ends the transfer and sets failReported_ before calling onFailed, so no
    // later path reports it again.
    const auto refuseStatus = [this]() -> int32_t {
        ChangeState(ClosedWithError);
        done = 1;
        failReported_ = 1;
        if (onFailed)
            if (const int32_t rc = onFailed(this, onFailedUser)) return rc;
        return kResultSuccess;
    };
    if (statusCode != 200 && statusCode != 206) return refuseStatus();
    partialReply_ = statusCode == 206 ? 1 : 0;
    for (int32_t i = 0; i < names.Count(); ++i)
        if (const int32_t rc = ApplyResponseHeader(names[i], values[i])) return rc;
    if (state == ClosedWithError) return kResultSuccess;
    // With partOnlyAsAsked, a 206 is kept only if a range was requested and stated and it starts
    // at the requested offset. For example, asking for 1000 and getting "bytes 0-499/500" is
    // refused.
    if (partialReply_ && partOnlyAsAsked && (rangeAsked_ == 0 || !rangeStated_ || rangeStart != rangeAsked_))
        return refuseStatus();
    if (const int32_t rc = SettleLength()) return rc;

    headerSeen = 1;
    // The owner refusing the headers ends the transfer quietly, without a failure report.
    if (onResponseHeaders && onResponseHeaders(&names, &values, onResponseHeadersUser) != kResultSuccess) {
        done = 1;
        return kResultSuccess;
    }
    // Without a length the body's end is not known outside read-until-close mode: it is not taken,
    // and the close ends the transfer.
    if (!readUntilClose && !HasLength()) {
        done = 1;
        return kResultSuccess;
    }
    if (const int32_t rc = OpenBodyOutput()) return rc;
    // A part's bytes are counted from where the part starts in the whole.
    if (partialReply_ && rangeStated_) received = rangeStart;
    inBody = 1;
    // The header is dropped from the buffer, leaving only body bytes.
    Consume(recvBuffer, end + 4);
    return ProcessBody();
}

int32_t CHTTPSession::ApplyResponseHeader(const gCString& name, const gCString& value)
{
    const std::u16string_view n = name.View();
    const std::u16string_view v = value.View();
    if (n == u"CONTENT-TYPE") {
        contentType = value;
    } else if (n == u"CONTENT-LENGTH") {
        uint64_t length = 0;
        if (!LengthValue(v, &length)) return kResultGenericFailure;
        // The first Content-Length wins; later ones are validated but ignored.
        if (!lengthAnnounced) {
            contentLength = length;
            lengthAnnounced = 1;
        }
    } else if (n == u"CONTENT-RANGE") {
        std::u16string_view unit;
        std::u16string_view rest;
        SplitFirst(v, u' ', &unit, &rest);
        // Both "bytes 0-499/500" and "bytes=0-499/500" are read. Any other unit leaves first and
        // last empty.
        if (!EqualsUpper(unit, u"BYTES")) SplitFirst(v, u'=', &unit, &rest);
        std::u16string_view first;
        std::u16string_view last;
        std::u16string_view total;
        if (EqualsUpper(unit, u"BYTES")) {
            std::u16string_view range;
            SplitFirst(rest, u'/', &range, &total);
            SplitFirst(range, u'-', &first, &last);
        }
        rangeStart = DecimalValue(first);
        rangeEnd = DecimalValue(last);
        // Only a part of the resource is placed by its range (SettleLength): bytes first to last,
        // inside the whole when its size is told ("*": not told).
        uint64_t firstByte = 0;
        uint64_t lastByte = 0;
        uint64_t whole = 0;
        const bool placed = LengthValue(first, &firstByte) && LengthValue(last, &lastByte) && firstByte <= lastByte;
        // For example, "bytes 0-499/500" is valid and "bytes 0-500/500" is not, because the last
        // byte must lie inside the whole.
        const bool inside = total == u"*" || (LengthValue(total, &whole) && lastByte < whole);
        rangeStated_ = 1;
        rangeValid_ = placed && inside ? 1 : 0;
    } else if (n == u"TRANSFER-ENCODING") {
        if (EqualsUpper(v, u"CHUNKED")) chunked = 1;
    }
    return kResultSuccess;
}

int32_t CHTTPSession::SettleLength()
{
    // Chunks frame the body themselves: a length stated beside them is a second framing, and which
    // of the two the server meant cannot be known.
    if (chunked && (lengthAnnounced || (partialReply_ && rangeStated_))) return kResultGenericFailure;
    if (!partialReply_ || !rangeStated_) return kResultSuccess;
    // A part's body is its range, first to last; its length is where the range ends in the whole,
    // and its bytes are counted from the range's start. A Content-Length has to agree.
    if (!rangeValid_) return kResultGenericFailure;
    // For example, range 1000-1999 needs a Content-Length of 1000, if one is given, and sets
    // contentLength to 2000.
    if (lengthAnnounced && contentLength != rangeEnd - rangeStart + 1) return kResultGenericFailure;
    contentLength = rangeEnd + 1;
    lengthAnnounced = 1;
    return kResultSuccess;
}

int32_t CHTTPSession::OpenBodyOutput()
{
    // Without a file name nothing is opened, so WriteBody keeps the body in bodyBuffer.
    if (fileName.IsEmpty()) return kResultSuccess;
    if (onOpenOutput) {
        if (const int32_t rc = onOpenOutput(this, folder, &fileName, contentLength, &output, onOpenOutputUser))
            return rc;
        if (output) {
            // Bytes already in an owner-supplied output count as received, so progress and
            // completeness include them.
            const int64_t length = output->GetLength();
            received = length > 0 ? uint64_t(length) : 0;
        }
    }
    // A body nobody took and no folder was named for stays in memory (bodyBuffer).
    if (output || folder.IsEmpty()) return kResultSuccess;
    gCString plain;
    // The folder is non-empty here, so back() is defined; a separator is added unless the folder
    // already ends with one.
    if (gPlainFileName(fileName, &plain) != kResultSuccess) return kResultReadWriteFailed;
    gCString path = folder;
    const std::u16string_view f = folder.View();
    if (f.back() != u'/' && f.back() != u'\\' && path.Append(gCString(u"/")) != kResultSuccess) return kResultNoMemory;
    if (path.Append(plain) != kResultSuccess) return kResultNoMemory;
    auto* file = new gCFile;
    if (!file) return kResultNoMemory;
    gCFRef ref(path);
    if (const int32_t rc = file->Open(&ref, gCFile::kAccessWrite)) {
        delete file;
        return rc;
    }
    output = file;
    return kResultSuccess;
}

int32_t CHTTPSession::WriteBody(const void* data, uint32_t n)
{
    if (output) return output->WriteBytes(data, n);
    // A body kept in memory may not grow past memoryBodyLimit.
    if (uint64_t(bodyBuffer.size) + n > memoryBodyLimit) return kResultReadWriteFailed;
    return bodyBuffer.WriteBytes(data, n);
}

int32_t CHTTPSession::ReportProgress()
{
    if (!onProgress || contentLength == 0) return kResultSuccess;
    // The 128-bit product keeps received * 1000 from overflowing; for example, 1500 of 2000 gives
    // 750.
    const unsigned __int128 share = (unsigned __int128)received * 1000u / contentLength;
    const int32_t permille = share > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(share);
    // Only changes are reported. lastPermille is updated only after a successful callback, so a
    // failed report is retried.
    if (permille == lastPermille) return kResultSuccess;
    if (const int32_t rc = onProgress(this, permille, onProgressUser)) return rc;
    lastPermille = permille;
    return kResultSuccess;
}

void CHTTPSession::DropPastLength()
{
    // For a non-chunked body with a length, buffered bytes past that length are cut. For example,
    // a length of 100, 90 received and 25 buffered keeps 10.
    if (chunked || !HasLength() || recvBuffer.size <= 0) return;
    const uint64_t left = received < contentLength ? contentLength - received : 0;
    if (uint64_t(recvBuffer.size) > left) {
        recvBuffer.size = int64_t(left);
        recvBuffer.position = recvBuffer.size;
    }
}

int32_t CHTTPSession::ProcessBody()
{
    DropPastLength();
    return TakeBody();
}

int32_t CHTTPSession::TakeBody()
{
    // A chunked body is framed by its own size lines, so it is never cut by DropPastLength.
    if (chunked) return recvBuffer.size > 0 ? ProcessChunks() : kResultSuccess;
    if (recvBuffer.size > 0) {
        const uint32_t n = uint32_t(recvBuffer.size);
        if (const int32_t rc = WriteBody(recvBuffer.block->data, n)) return FailBody(rc);
        Empty(recvBuffer);
        received += n;
        if (const int32_t rc = ReportProgress()) return rc;
    }
    // An announced 0 ends the body before any byte of it.
    if (HasLength() && received >= contentLength && !readUntilClose) (void)Finish();
    return kResultSuccess;
}

int32_t CHTTPSession::ProcessChunks()
{
    // Every complete piece in the buffer is taken in one pass; what is left waits at the front.
    const std::string_view data = Bytes(recvBuffer);
    size_t at = 0;
    int32_t rc = kResultSuccess;
    while (at < data.size() && rc == kResultSuccess) {
        if (chunkPhase_ == ChunkPhase::Payload) {
            const size_t take = size_t(std::min<uint64_t>(chunkLeft_, data.size() - at));
            if (const int32_t w = WriteBody(data.data() + at, uint32_t(take))) return FailBody(w);
            at += take;
            chunkLeft_ -= take;
            received += take;
            if (chunkLeft_ == 0) chunkPhase_ = ChunkPhase::PayloadEnd;
            continue;
        }
        if (chunkPhase_ == ChunkPhase::PayloadEnd) {
            if (data.size() - at < 2) break;
            at += 2; // the payload's CR LF, whatever it holds
            received += 2;
            chunkPhase_ = ChunkPhase::SizeLine;
            continue;
        }
        if (chunkPhase_ == ChunkPhase::Over) {
            at = data.size();
            break;
        }
        const size_t lineEnd = data.find("\r\n", at);
        if (lineEnd == std::string_view::npos) {
            // A size or trailer line still unterminated past kMaxChunkLine fails the body; shorter
            // ones wait for more data.
            if (data.size() - at > kMaxChunkLine) return FailBody(kResultNetworkError);
            break;
        }
        const std::string_view line = data.substr(at, lineEnd - at);
        at = lineEnd + 2;
        if (chunkPhase_ == ChunkPhase::Trailer) {
            if (line.empty()) chunkPhase_ = ChunkPhase::Over;
            continue;
        }
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        uint64_t size = 0;
        int32_t digits = 0;
        for (; i < line.size(); ++i, ++digits) {
            const char c = line[i];
            int32_t value = -1;
            if (c >= '0' && c <= '9') value = c - '0';
            else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
            if (value < 0) break;
            // A 17th digit would overflow 64 bits.
            if (digits == 16) return FailBody(kResultNetworkError); // beyond 64 bits
            size = size * 16 + uint64_t(value);
        }
        if (digits == 0) return FailBody(kResultNetworkError);
        // A zero-size chunk ends the payload; trailer lines follow until a blank line.
        if (size == 0) {
            received += 2;
            chunkPhase_ = ChunkPhase::Trailer;
        } else {
            chunkLeft_ = size;
            chunkPhase_ = ChunkPhase::Payload;
        }
    }
    // Only the bytes taken are removed; an incomplete line or CR LF stays for the next read.
    Consume(recvBuffer, int64_t(at));
    return rc;
}
