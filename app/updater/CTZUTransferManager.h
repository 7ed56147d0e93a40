#pragma once
// CTZUTransferManager: the program's update client, the one object that talks to the update server.
// It owns the HTTP session of the request in flight, keeps the sessions it replaced until its next
// Poll deletes them, fails an update check that got no answer within kTimeoutMilliseconds and routes
// the end of every request by its state. It reports by messages to the document target, which owns
// it and calls Poll from the application's idle step while the updater-busy flag is set.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/updater/gVersionInfo.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

class CHTTPSession;
class CTZUHTTPSession;
class gCStream;

// Texts of the box shown for a reply that arrives when no request waits for one.
inline constexpr int64_t kTextUnexpectedReply = 3000000509;
inline constexpr int64_t kTextUnexpectedReplyCaption = 3000000510;

class CTZUTransferManager : public gCCmdTarget {
public:
    enum State : int32_t {
        kIdle = -1,
        kFileList = 0,
        kChecking = 1,
        kDownloading = 2,
        kUpdaterProgram = 3,
        kFailed = 4,
        kAnswered = 5,
    };
    enum ShuttingDown : int32_t { kRunning = 0, kShuttingDown = 1 };

    // An update check that has waited longer than this fails.
    static constexpr uint32_t kTimeoutMilliseconds = 20000;

    CTZUTransferManager();
    ~CTZUTransferManager() override;
    CTZUTransferManager(const CTZUTransferManager&) = delete;
    CTZUTransferManager& operator=(const CTZUTransferManager&) = delete;

    State GetState() const { return state; }
    bool HasSession() const { return current != nullptr; }
    CTZUHTTPSession* GetSession() const { return current.get(); }
    int32_t RetiredCount() const { return int32_t(retired.size()); }
    const gCString& GetDownloadFileName() const { return downloadFileName; }

    [[nodiscard]] virtual int32_t StartNetworking();
    // The idle step: the check's time-out, the current session's Poll, deleting finished and retired
    // sessions.
    virtual void Poll();
    // Detaches the current session's close step and closes it; a cancelled check no longer runs.
    [[nodiscard]] virtual int32_t Cancel();
    [[nodiscard]] virtual int32_t CheckForUpdates();
    // "host[:port]|url": the update check.
    [[nodiscard]] virtual int32_t SendRequest(const gCString& request);
    [[nodiscard]] virtual int32_t StartRequest(const gCString& host, const gCString& url, const gCString& fileName);
    [[nodiscard]] virtual int32_t MarkSessionFinished();
    [[nodiscard]] virtual int32_t RunCommand(int32_t quit);
    // The values update requests send (gReadVersionInfo), then query 0xFF0F000C with answer preset to
    // -1; a non-zero answer of the query is returned.
    [[nodiscard]] virtual int32_t GetVersionInfo(VersionInfo* info, int32_t* answer);
    // Reads the check's reply and sends its results with 0xFF0F0000 (and 0xFF0F0015 when the server
    // named a download file); 16 for a reply outside the grammar.
    [[nodiscard]] virtual int32_t ParseUpdateReply(gCStream* reply);
    // Where a downloaded file goes: the documents folder and the download file name, then the save
    // dialog. 0 with the path unset when no file was named.
    [[nodiscard]] virtual int32_t AskSaveLocation(gCFRef* path);
    // The name the server offered ("TZU-file"), reduced to a plain file name (empty when it is none).
    void SetDownloadFileName(const gCString& name);

    // Installed on every session.
    static int32_t SessionStateChanged(CHTTPSession* session);
    static int32_t SessionFinished(CHTTPSession* session, gCString folder, gCString fileName, int32_t complete,
                                   uint32_t received, void* user);
    [[nodiscard]] int32_t OnSessionFailed();
    [[nodiscard]] int32_t OnRequestComplete();

    virtual gCString GetUnexpectedReplyText() const;
    virtual gCString GetUnexpectedReplyCaption() const;

protected:
    // Deletes a session outside its own callbacks, with its close step detached.
    static void DeleteSession(std::unique_ptr<CTZUHTTPSession> session);
    void FlushMainWindow();

    State state = kIdle;
    int32_t shuttingDown = kRunning;
    uint32_t requestStarted = 0; // clock milliseconds of the last check's start
    std::unique_ptr<CTZUHTTPSession> current;
    std::vector<std::unique_ptr<CTZUHTTPSession>> retired;
    gCString versionText{u"Unknown Tintora 2 Version"};
    gCString downloadFileName;
    // The download has no transport yet: it fails once it has waited as long as a check.
    bool downloadWaiting = false;
};
