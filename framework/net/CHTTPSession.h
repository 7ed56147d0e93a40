#pragma once
// CHTTPSession: one HTTP/1.1 GET over a CTCPSocket, driven by its owner's Poll on the UI thread.
// Client mode sends the request, reads the response header (status, length, range, transfer
// coding) and delivers the body to a file, to a stream the owner supplies (onOpenOutput), or to
// memory (bodyBuffer). Server mode (an accepted connection of a listening session) reads one GET
// and sends the resource the owner names; nothing in the program listens yet, so it is dormant.
//
// Owner's order: construct; set callbacks, user pointers and the options below; Start; Poll until
// a callback says the transfer ended; delete. Deleting a session that is still open detaches every
// callback and closes it first, so no callback runs on a half-destroyed session.
//
// Network text is bytes: request and response texts map one byte to one character (Latin-1).
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStream.h"
#include "framework/core/gCString.h"
#include "framework/net/CTCPSocket.h"

class CHTTPSession;

using CHTTPProgressCallback = int32_t (*)(CHTTPSession* session, int32_t permille, void* user);
using CHTTPOpenOutputCallback = int32_t (*)(CHTTPSession* session, gCString folder, gCString* fileName,
                                            uint64_t contentLength, gCStream** output, void* user);
using CHTTPFinishedCallback = int32_t (*)(CHTTPSession* session, gCString folder, gCString fileName,
                                          int32_t complete, uint32_t received, void* user);
using CHTTPSessionCallback = int32_t (*)(CHTTPSession* session, void* user);
using CHTTPHeadersCallback = int32_t (*)(gCArray<gCString>* names, gCArray<gCString>* values, void* user);
using CHTTPFindResourceCallback = int32_t (*)(gCString path, void* user, CHTTPSession* session, gCStream** source,
                                              int32_t* isText, int32_t* refuse, gCString* spare);
using CHTTPRequestCallback = int32_t (*)(gCString* requestText, CHTTPSession* session, int32_t* handled,
                                         void* user);
using CHTTPFillBodyCallback = int32_t (*)(gCMemFile* body, int32_t* binary, void* user);
using CHTTPAcceptSessionCallback = int32_t (*)(CHTTPSession* listening, CHTTPSession* accepted);
using CHTTPNoticeCallback = int32_t (*)(CHTTPSession* session);
using CHTTPRequestTextCallback = int32_t (*)(CHTTPSession* session, gCString text);
using CHTTPRawDataCallback = int32_t (*)(CHTTPSession* session, CMemBlockT<char>* block, int32_t length);

class CHTTPSession : public CTCPSocket {
public:
    // Reads take at most this many bytes; server bodies go out in pieces of this size.
    static constexpr int32_t kReadSize = 64000;
    static constexpr int32_t kPieceSize = 64000;
    // The status line and headers must end within this many bytes.
    static constexpr int32_t kMaxHeaderBytes = 65536;
    // A body kept in memory stops the transfer when it grows past memoryBodyLimit (code 16).
    static constexpr uint64_t kDefaultMemoryBodyLimit = 64ull << 20;

    CHTTPSession();
    ~CHTTPSession() override;

    // Socket Poll, then sending what waits in sendBlock while the socket is writable.
    [[nodiscard]] int32_t Poll() override;
    // Stores the state, then onStateChanged (a failure of it is reported, not returned).
    void ChangeState(int32_t newState) override;
    CTCPSocket* NewSocket() override;
    // Takes the body bytes gathered in recvBuffer.
    [[nodiscard]] virtual int32_t ProcessBody();
    // Ends the transfer: closes the output and reports onFinished once.
    virtual int32_t Finish();

    // clientMode 1: looks the host up, connects and prepares the request ("host" or "host:port",
    // port 80 when none). clientMode 0: records server mode and calls onStarted. resumeFrom > 0 asks
    // for the bytes from there on. Refuses with 6 a host, path, target or header value holding CR or LF.
    [[nodiscard]] int32_t Start(int32_t clientMode, gCString hostPort, gCString path, gCString folder,
                                gCString targetName, int64_t resumeFrom);
    // As Start, with a numeric address (network byte order) and port.
    [[nodiscard]] int32_t StartWithAddress(int32_t clientMode, uint32_t address, uint16_t port, gCString path,
                                           gCString folder, gCString targetName, int64_t resumeFrom);
    // Server mode: listens on the address and port (0: any free port; read boundPort).
    [[nodiscard]] int32_t StartListening(uint32_t address, uint16_t port);
    // Places the request text in sendBlock.
    [[nodiscard]] int32_t SendRequest(gCString path, gCString folder, gCString targetName, int64_t resumeFrom);
    // targetName as given; fileName the same with * ? \ / : each replaced by '_'.
    void SetTargetName(gCString name);

    // The read step's work on bytes just received (client or server mode): gathers them and takes
    // the request, the response header or the body as far as they have come.
    [[nodiscard]] int32_t TakeReceived(const char* data, int32_t length);
    // The header phase: status line and headers from recvBuffer.
    [[nodiscard]] int32_t ParseResponse();
    // 0, or 1 for a Content-Length that is negative or no number: the response is refused. A
    // Content-Range is only noted here; SettleLength weighs it once every header is in.
    [[nodiscard]] int32_t ApplyResponseHeader(const gCString& name, const gCString& value);
    // Writes body bytes to output, or to bodyBuffer when there is none.
    [[nodiscard]] int32_t WriteBody(const void* data, uint32_t n);

    // Server mode.
    [[nodiscard]] int32_t ParseRequest();
    int32_t ApplyRequestHeader(const gCString& name, const gCString& value);
    [[nodiscard]] int32_t ServeRequest();
    [[nodiscard]] int32_t BuildReplyHeaders(gCArray<gCString>* names, gCArray<gCString>* values, int32_t isText,
                                            uint64_t size, uint64_t rangeFirst, uint64_t rangeLast);
    [[nodiscard]] int32_t SendNextPiece();

    // Session steps installed on the socket callbacks (user: the session).
    static int32_t OnSocketConnected(int32_t ok, void* user);
    static int32_t OnSocketReadable(int32_t value, void* user);
    static int32_t OnSocketClosing(int32_t value, void* user);
    static int32_t OnSocketAcceptReady(int32_t value, void* user);
    static int32_t OnSocketWritable(int32_t value, void* user);
    static int32_t OnAcceptedSession(CTCPSocket* accepted, void* user);

    gCMemFile recvBuffer;
    CMemBlockT<char> sendBlock;
    int32_t done = 0;
    int32_t sendBody = 0;
    int32_t clientMode = 0;
    int32_t readUntilClose = 0;
    uint16_t port = 0;
    gCString targetName;
    gCString folder;
    gCString host;
    gCString contentType;
    gCStream* output = nullptr; // owned
    uint64_t rangeStart = 0;
    uint64_t rangeEnd = 0;
    uint64_t received = 0;
    uint64_t contentLength = 0;
    // A length was announced, 0 included (whoever sets contentLength sets this too): by
    // Content-Length, or for a 206 reply by its Content-Range, whose body is the range (bytes first
    // to last; contentLength is then last + 1 and received counts from first).
    int32_t lengthAnnounced = 0;
    uint64_t bodySize = 0;
    int32_t lastPermille = 0;
    int32_t inBody = 0;
    gCMemFile bodyBuffer;
    gCString httpVersion;
    gCString userAgent;
    int32_t headerSeen = 0;
    int32_t finishReported = 0;
    int32_t chunked = 0;
    // A body kept in memory may grow to this many bytes; one more stops the transfer with 16.
    uint64_t memoryBodyLimit = kDefaultMemoryBodyLimit;
    // 1: a 206 reply is taken only as the answer to the range this session asked for (resumeFrom),
    // placed by a Content-Range that starts there; any other 206 fails as a status not taken does.
    // A part nobody asked for is not the whole resource, however its length adds up.
    int32_t partOnlyAsAsked = 0;
    // The transfer failed after the header (a bad chunk, a refused write, the memory limit): the
    // close then aborts instead of finishing.
    int32_t bodyFailed = 0;

    CHTTPFindResourceCallback onFindResource = nullptr;
    CHTTPRequestCallback onRequest = nullptr;
    CHTTPFillBodyCallback onFillBody = nullptr;
    CHTTPProgressCallback onProgress = nullptr;
    CHTTPOpenOutputCallback onOpenOutput = nullptr;
    CHTTPFinishedCallback onFinished = nullptr;
    CHTTPSessionCallback onFailed = nullptr;
    CHTTPSessionCallback onAborted = nullptr;
    CHTTPHeadersCallback onRequestHeaders = nullptr;
    CHTTPHeadersCallback onReplyHeaders = nullptr;
    CHTTPHeadersCallback onResponseHeaders = nullptr;
    void* onFindResourceUser = nullptr;
    void* onRequestUser = nullptr;
    void* onFillBodyUser = nullptr;
    void* onProgressUser = nullptr;
    void* onOpenOutputUser = nullptr;
    void* onFinishedUser = nullptr;
    void* onFailedUser = nullptr;
    void* onAbortedUser = nullptr;
    void* onRequestHeadersUser = nullptr;
    void* onReplyHeadersUser = nullptr;
    void* onResponseHeadersUser = nullptr;
    CHTTPAcceptSessionCallback onAcceptSession = nullptr;
    CHTTPNoticeCallback onStarted = nullptr;
    CHTTPNoticeCallback onStateChanged = nullptr;
    CHTTPRequestTextCallback onRequestText = nullptr;
    CHTTPRawDataCallback onRawData = nullptr;

    gCString fileName;

    // The body's end is known from its length.
    [[nodiscard]] bool HasLength() const { return lengthAnnounced != 0; }

protected:
    // Cuts recvBuffer to what is left of an announced length: bytes a server sends past it are
    // never taken.
    void DropPastLength();
    // The body step on what DropPastLength left in recvBuffer (ProcessBody is the two together).
    [[nodiscard]] int32_t TakeBody();

private:
    // Chunked transfer coding, read as a stream: the size line, the payload, its CR LF, and after
    // the last chunk the trailer lines up to an empty one.
    enum class ChunkPhase : int32_t { SizeLine, Payload, PayloadEnd, Trailer, Over };
    [[nodiscard]] int32_t ProcessChunks();
    // After all response headers: the body's length from Content-Length and a 206 reply's
    // Content-Range. Refuses (1) a chunked reply that also states a length, a 206 whose range
    // places no bytes, and a Content-Length that disagrees with the range.
    [[nodiscard]] int32_t SettleLength();
    [[nodiscard]] int32_t ReadStep();
    [[nodiscard]] int32_t CloseStep();
    [[nodiscard]] int32_t OpenBodyOutput();
    // Stops a transfer whose body failed: the close that follows aborts it. Returns code.
    [[nodiscard]] int32_t FailBody(int32_t code);
    [[nodiscard]] int32_t ReportProgress();
    void InstallSocketCallbacks();
    void DetachCallbacks();

    ChunkPhase chunkPhase_ = ChunkPhase::SizeLine;
    uint64_t chunkLeft_ = 0;
    // onFailed has run for this response (it runs once).
    int32_t failReported_ = 0;
    // The reply is a 206: a Content-Range places its body.
    int32_t partialReply_ = 0;
    // The first byte the request asked for (its Range); 0: the request asked for the whole.
    uint64_t rangeAsked_ = 0;
    // The reply has a Content-Range, and whether it names bytes first to last (first <= last) inside
    // the whole when the whole's size is told.
    int32_t rangeStated_ = 0;
    int32_t rangeValid_ = 0;
    // Server mode: the request was taken (served, refused or handled by onRequest).
    int32_t requestTaken_ = 0;
    // Server mode: the request named a range, and its last byte.
    int32_t hasRange_ = 0;
    int32_t hasRangeEnd_ = 0;
    // Server mode: body bytes still to send.
    uint64_t bodyLeft_ = 0;
    CMemBlockT<char> readBlock_;
};
