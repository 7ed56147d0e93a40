// CHTTPSession's server mode: an accepted connection of a listening session reads one GET request and
// answers it from a file or from onRequest. Nothing in the program listens today; the tests serve
// through it.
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

// Installs the session's socket callbacks before the socket exists, then creates it and listens;
// the first nonzero code from Create or Listen is returned as is.
int32_t CHTTPSession::StartListening(uint32_t address, uint16_t portNumber)
{
    clientMode = 0;
    InstallSocketCallbacks();
    if (const int32_t rc = Create(portNumber)) return rc;
    return Listen(address, portNumber);
}

// Gives a connection accepted by a listening session the listener's callbacks and starts it in
// server mode; onRequestHeaders, onReplyHeaders, onResponseHeaders, onRequestText and onRawData,
// with their user pointers, are not copied.
int32_t CHTTPSession::OnAcceptedSession(CTCPSocket* accepted, void* user)
{
    auto* listening = static_cast<CHTTPSession*>(user);
    auto* session = dynamic_cast<CHTTPSession*>(accepted);
    // An accepted socket that is not a CHTTPSession fails before any callback runs.
    if (!session) return kResultGenericFailure;
    // A nonzero code from onAcceptSession refuses the connection before anything is copied to it.
    if (listening->onAcceptSession)
        if (const int32_t rc = listening->onAcceptSession(listening, session)) return rc;
    session->onFindResource = listening->onFindResource;
    session->onFindResourceUser = listening->onFindResourceUser;
    session->onRequest = listening->onRequest;
    session->onRequestUser = listening->onRequestUser;
    session->onFillBody = listening->onFillBody;
    session->onFillBodyUser = listening->onFillBodyUser;
    session->onProgress = listening->onProgress;
    session->onProgressUser = listening->onProgressUser;
    session->onOpenOutput = listening->onOpenOutput;
    session->onOpenOutputUser = listening->onOpenOutputUser;
    session->onFinished = listening->onFinished;
    session->onFinishedUser = listening->onFinishedUser;
    session->onFailed = listening->onFailed;
    session->onFailedUser = listening->onFailedUser;
    session->onAborted = listening->onAborted;
    session->onAbortedUser = listening->onAbortedUser;
    session->onAcceptSession = listening->onAcceptSession;
    session->onStarted = listening->onStarted;
    session->onStateChanged = listening->onStateChanged;
    // Server mode with no address, path, folder or target: Start only records the mode and calls
    // onStarted.
    return session->StartWithAddress(0, 0, 0, gCString(), gCString(), gCString(), 0);
}

// Waits until the header block is complete, then takes the request once: onRequest may handle it
// whole, otherwise a GET's path and headers are read and ServeRequest answers it.
int32_t CHTTPSession::ParseRequest()
{
    // Later reads on the same connection add nothing once the request is taken.
    if (requestTaken_) return kResultSuccess;
    const std::string_view all = Bytes(recvBuffer);
    // With no end of headers yet, either more bytes are awaited or, past kMaxHeaderBytes, the
    // request fails with an overrun.
    if (gFindHeaderEnd(all) < 0 && all.find("\n\n") == std::string_view::npos)
        return all.size() > size_t(kMaxHeaderBytes) ? int32_t(kResultBufferOverrun) : kResultSuccess;
    // onRequest sees the raw request text (Latin-1) before any parsing; setting handled leaves the
    // answer entirely to it.
    if (onRequest) {
        gCString text = gNetTextFromBytes(all);
        int32_t handled = 0;
        if (const int32_t rc = onRequest(&text, this, &handled, onRequestUser)) return rc;
        if (handled) {
            requestTaken_ = 1;
            return kResultSuccess;
        }
    }
    gCString requestLine;
    gCArray<gCString> names;
    gCArray<gCString> values;
    if (const int32_t rc = ParseHeaderBlock(all, &requestLine, &names, &values)) return rc;
    // Marked taken before the method check, so a request that is not a GET fails once and is not
    // parsed again.
    requestTaken_ = 1;
    const std::u16string_view line = requestLine.View();
    if (line.substr(0, 3) != u"GET") return kResultGenericFailure;
    const std::u16string_view rest = line.size() > 4 ? line.substr(4) : std::u16string_view();
    const size_t lastH = rest.rfind(u'H');
    if (lastH == 0) return kResultSuccess;
    if (lastH == std::u16string_view::npos) {
        fileName.Free();
    } else if (rest.substr(0, 5) != u"HTTP/") {
        // For "GET /a.txt HTTP/1.1", rest is "/a.txt HTTP/1.1" and the last 'H' is at index 7, so
        // substr(1, 5) gives "a.txt", leaving out the leading '/' and the space before the
        // version.
        const std::u16string_view path = lastH >= 2 ? rest.substr(1, lastH - 2) : std::u16string_view();
        (void)fileName.SetUnits(path.data(), int32_t(path.size()));
    }
    // targetName keeps the path with its URL escapes; only fileName is decoded.
    targetName = fileName;
    (void)gDecodeURLEscapes(fileName);
    // Header results are ignored; only Range and User-Agent change the session.
    for (int32_t i = 0; i < names.Count(); ++i) (void)ApplyRequestHeader(names[i], values[i]);
    if (onResponseHeaders) (void)onResponseHeaders(&names, &values, onResponseHeadersUser);
    return ServeRequest();
}

int32_t CHTTPSession::ApplyRequestHeader(const gCString& name, const gCString& value)
{
    const std::u16string_view n = name.View();
    if (n == u"RANGE") {
        std::u16string_view unit;
        std::u16string_view spec;
        SplitFirst(value.View(), u'=', &unit, &spec);
        if (EqualsUpper(unit, u"BYTES")) {
            std::u16string_view first;
            std::u16string_view last;
            SplitFirst(spec, u'-', &first, &last);
            rangeStart = DecimalValue(first);
            rangeEnd = DecimalValue(last);
            hasRange_ = 1;
            // "bytes=500-" leaves no digit after the dash, so the range is open-ended and runs to
            // the last byte.
            hasRangeEnd_ = last.find_first_of(u"0123456789") != std::u16string_view::npos ? 1 : 0;
        }
    } else if (n == u"USER-AGENT") {
        userAgent = value;
    }
    return kResultSuccess;
}

// Asks onFindResource for the named resource (or onFillBody for a body built in memory), then
// places a 200, 206 or 416 header in sendBlock and positions the stream at the first byte to send.
int32_t CHTTPSession::ServeRequest()
{
    // A guess from the file name; onFindResource may change it through isText.
    int32_t isText = gIsTextFileName(fileName);
    targetName = fileName;
    // Without onFindResource, or when it fails or refuses, the session is done with nothing sent.
    if (!onFindResource) {
        done = 1;
        return kResultSuccess;
    }
    gCStream* source = nullptr;
    int32_t refuse = 0;
    gCString spare;
    const int32_t found = onFindResource(fileName, onFindResourceUser, this, &source, &isText, &refuse, &spare);
    if (found != kResultSuccess || refuse) {
        // A refused or failed lookup owns no stream, so any source it returned is deleted here.
        delete source;
        done = 1;
        return kResultSuccess;
    }
    int32_t binary = isText ? 0 : 1;
    uint64_t size = 0;
    if (source) {
        // A negative stream length counts as an empty body.
        const int64_t length = source->GetLength();
        size = length > 0 ? uint64_t(length) : 0;
    } else {
        if (!onFillBody) {
            done = 1;
            return kResultSuccess;
        }
        if (const int32_t rc = onFillBody(&bodyBuffer, &binary, onFillBodyUser)) return rc;
        // Rewound so the pieces are read from the start of what onFillBody wrote.
        if (const int32_t rc = bodyBuffer.Rewind()) return rc;
        size = uint64_t(bodyBuffer.size);
    }
    // The session now owns the source; with none, the body is read from bodyBuffer.
    output = source;
    bodySize = size;
    inBody = 1;
    contentLength = size;
    lengthAnnounced = 1;

    gCArray<gCString> names;
    gCArray<gCString> values;
    gCString text;
    uint64_t first = 0;
    uint64_t last = size ? size - 1 : 0;
    // A range that starts past the end cannot be served; one that ends before it starts is ignored.
    const bool ignoredRange = hasRange_ && hasRangeEnd_ && rangeEnd < rangeStart;
    if (hasRange_ && !ignoredRange && rangeStart >= size && rangeStart > 0) {
        int32_t rc = AddEntry(&names, &values, u"HTTP/1.1 416 Range Not Satisfiable", gCString());
        if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Server:", gCString(u"Tarrok HTTP"));
        gCString range(u"bytes */");
        if (rc == kResultSuccess && range.Append(Decimal(size)) != kResultSuccess) rc = kResultNoMemory;
        if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Content-Range:", range);
        if (rc == kResultSuccess) rc = AddEntry(&names, &values, u"Content-length:", gCString(u"0"));
        if (rc != kResultSuccess) return rc;
        bodyLeft_ = 0;
    } else {
        if (hasRange_ && !ignoredRange) {
            first = rangeStart;
            // For 1000 bytes and "bytes=200-5000", first is 200 and last is clamped to 999, so 800
            // bytes are sent.
            if (hasRangeEnd_ && rangeEnd < last) last = rangeEnd;
        }
        rangeStart = first;
        rangeEnd = last;
        bodyLeft_ = size ? last - first + 1 : 0;
        if (const int32_t rc = BuildReplyHeaders(&names, &values, binary ? 0 : 1, size, first, last)) return rc;
    }
    if (const int32_t rc = FormatHeaderLines(names, values, &text)) return rc;
    const std::string bytes = gNetBytesFromText(text);
    // The header bytes wait in sendBlock; Poll sends them before SendNextPiece adds any body.
    if (!sendBlock.SetSize(int32_t(bytes.size()), false)) return kResultNoMemory;
    std::memcpy(sendBlock.data, bytes.data(), bytes.size());
    gCStream* stream = output ? output : &bodyBuffer;
    // Seeks only when there are bytes to send from a nonzero first byte.
    if (bodyLeft_ && first > 0)
        if (const int32_t rc = stream->Seek(int64_t(first))) return rc;
    return kResultSuccess;
}

int32_t CHTTPSession::BuildReplyHeaders(gCArray<gCString>* names, gCArray<gCString>* values, int32_t isText,
                                        uint64_t size, uint64_t rangeFirst, uint64_t rangeLast)
{
    // A range covering 0 to size - 1, or an empty resource, is answered as a whole with 200.
    const bool partial = size > 0 && (rangeFirst != 0 || rangeLast + 1 != size);
    int32_t rc = AddEntry(names, values, partial ? u"HTTP/1.1 206 Partial Content" : u"HTTP/1.1 200 OK", gCString());
    if (rc == kResultSuccess) rc = AddEntry(names, values, u"Server:", gCString(u"Tarrok HTTP"));
    if (rc == kResultSuccess)
        rc = AddEntry(names, values, u"Content-type:", gCString(isText ? u"text/html" : u"application/binary"));
    if (rc == kResultSuccess)
        rc = AddEntry(names, values, u"Content-length:", Decimal(size ? rangeLast - rangeFirst + 1 : 0));
    if (rc == kResultSuccess && partial) {
        gCString range(u"bytes ");
        if (range.Append(Decimal(rangeFirst)) != kResultSuccess || range.Append(gCString(u"-")) != kResultSuccess ||
            range.Append(Decimal(rangeLast)) != kResultSuccess || range.Append(gCString(u"/")) != kResultSuccess ||
            range.Append(Decimal(size)) != kResultSuccess)
            rc = kResultNoMemory;
        if (rc == kResultSuccess) rc = AddEntry(names, values, u"Content-Range:", range);
    }
    if (rc != kResultSuccess) return rc;
    if (onReplyHeaders) return onReplyHeaders(names, values, onReplyHeadersUser);
    return kResultSuccess;
}

int32_t CHTTPSession::SendNextPiece()
{
    // A new piece is read only after Poll has drained sendBlock; 150000 bytes go out as 64000,
    // 64000 and 22000, and the call after the last sets done.
    if (!inBody || sendBlock.count > 0) return kResultSuccess;
    if (bodyLeft_ == 0) {
        done = 1;
        return kResultSuccess;
    }
    const int32_t n = int32_t(std::min<uint64_t>(bodyLeft_, uint64_t(kPieceSize)));
    if (!sendBlock.SetSize(n, false)) return kResultNoMemory;
    gCStream* stream = output ? output : &bodyBuffer;
    if (const int32_t rc = stream->ReadBytes(sendBlock.data, uint32_t(n))) {
        (void)sendBlock.SetSize(0, false);
        return rc;
    }
    bodyLeft_ -= uint64_t(n);
    const int64_t position = stream->GetPosition();
    // received is the stream position, so for a range it counts from the resource's start, not
    // from the range's first byte.
    received = position > 0 ? uint64_t(position) : 0;
    return ReportProgress();
}
