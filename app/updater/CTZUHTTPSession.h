#pragma once
// CTZUHTTPSession: the HTTP session of one request to the update server. It speaks HTTP/1.0 and reads
// until the server closes, reports its progress as status lines (0xFF0F0004) and percentages
// (0xFF0F0005) to the user interface, keeps every response header for the update client, and writes
// the body of an "update" response to the download path. Any other body stays in memory
// (bodyBuffer), never in a file of a shared folder.
#include <cstdint>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"
#include "framework/net/CHTTPSession.h"

class CTZUTransferManager;

// Colours of status lines.
inline constexpr uint32_t kStatusBlack = 0xFF000000;
inline constexpr uint32_t kStatusRed = 0xFFFF0000;
inline constexpr uint32_t kStatusGreen = 0xFF008000;    // a server message the user may act on
inline constexpr uint32_t kStatusLightRed = 0xFFFF4040; // a quoted detail

// The payload of 0xFF0F0004, valid during the message.
struct UpdateStatusLine {
    const gCString* text = nullptr;
    uint32_t colour = kStatusBlack;
};

class CTZUHTTPSession : public CHTTPSession {
public:
    enum Finished : int32_t { kRunning = 0, kFinished = 1 };

    CTZUHTTPSession();
    // Closes the download file first, while the session can still learn what became of it.
    ~CTZUHTTPSession() override;

    // Progress: the percentage of the announced length, sent whenever it changed.
    [[nodiscard]] int32_t ProcessBody() override;

    // Part 0 of one text of the application's string table.
    virtual gCString GetLookupFailedText() const;
    virtual gCString GetRequestFailedText() const;
    virtual gCString GetHeadersReceivedText() const;
    virtual gCString GetConnectingText() const;
    virtual gCString GetNotFoundText() const { return gCString(u"Ja Err Not Found"); }

    // Runs the downloaded update's command ("TZU-command") once the download passed the verification
    // gate: every line must start the downloaded file itself, which gets its execute bit only now.
    // 0 when every line was started (then the application quits when quit is non-zero), else the
    // code of the refusal or of the first line that failed.
    [[nodiscard]] virtual int32_t RunCommand(int32_t quit);

    // Whether the transfer ended whole: all of an announced length arrived, or without one the
    // server closed the connection cleanly; never after a failure, a bound or when abandoned.
    bool EndedWhole() const;
    // All of the body's announced length has arrived (nothing past it is taken).
    bool IsWholeByLength() const { return inBody && !chunked && HasLength() && received >= contentLength; }
    // The transfer has not ended yet (no end reported, not finished).
    bool IsRunning() const { return finished == kRunning && !finishReported; }

    // A response header by name, whatever its letter case: 0 (value copied), 1 when absent.
    [[nodiscard]] int32_t GetHeader(const gCString& name, gCString* value) const;
    // The "TZU-file" value of the response; empty when it had none.
    gCString GetFileHeader() const { return fileHeader; }

    static int32_t OnLookupDone(int32_t value, void* user);
    static int32_t OnLookupFailed(int32_t value, void* user);
    static int32_t OnRequestFailed(CHTTPSession* session, void* user);
    static int32_t OnAborted(CHTTPSession* session, void* user);
    static int32_t OnResponseHeaders(gCArray<gCString>* names, gCArray<gCString>* values, void* user);
    static int32_t OnOpenOutput(CHTTPSession* session, gCString folder, gCString* fileName, uint64_t contentLength,
                                gCStream** output, void* user);

    int32_t finished = kRunning;
    CTZUTransferManager* manager = nullptr;
    int32_t lastPercent = 0;
    std::vector<gCString> headerNames;  // as the response parser delivers them
    std::vector<gCString> headerValues; // same order and count
    gCFRef downloadPath;
    gCString typeHeader;
    gCString fileHeader;
    gCString commandHeader;
    // The body may grow to this many bytes; past it the transfer stops and overLimit is set (the
    // update client ends such a download as a broken transfer). 0: no bound.
    uint64_t maxBodyBytes = 0;
    int32_t overLimit = 0;
    // 1 once the body of an "update" response ended whole and took downloadPath's place; until then
    // it is written to a new file beside it (CUpdateDownloadFile).
    int32_t savedToFile = 0;
    // 1 while the body of an "update" response is being written.
    int32_t writingFile = 0;
    // Set by the update client when it stops, replaces or drops the transfer: what was written goes.
    int32_t abandoned = 0;
    // 1 when the user declined to choose a file for the update: the transfer stops there, and the
    // update client tells the download pane.
    int32_t declined = 0;

private:
    [[nodiscard]] int32_t SendStatus(const gCString& text, uint32_t colour);
    // The percentage the main window last showed: it is redrawn once per change, not per read.
    int32_t flushedPercent = -1;
};
