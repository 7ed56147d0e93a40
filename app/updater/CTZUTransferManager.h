#pragma once
// CTZUTransferManager: the program's update client, the one object that talks to the update server.
// It owns the HTTP session of the request in flight, keeps the sessions it replaced until its next
// Poll deletes them, fails an update check that got no answer within kTimeoutMilliseconds and routes
// the end of every request by its state. It reports by messages to the document target, which owns
// it and calls Poll from the application's idle step while the updater-busy flag is set; what the
// window should do meanwhile (hold presenting, show a change at once) goes to its window listener.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/updater/CFileData.h"
#include "app/updater/CTZUWindowNotices.h"
#include "app/updater/gUpdateGate.h"
#include "app/updater/gVersionInfo.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

class CHTTPSession;
class CTZUHTTPSession;
class gCStream;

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
    // A download that receives nothing for this long, or grows past the largest allowed size (the
    // setting kMaxDownloadSetting in MiB, default 1 GiB), ends as a broken transfer.
    static constexpr uint32_t kSilenceMilliseconds = 60000;
    // A download must bring at least kMinimumWindowBytes in every window of this length (2 KiB/s),
    // else it ends as a broken transfer: a server that sends a byte now and then holds it no longer.
    static constexpr uint32_t kRateWindowMilliseconds = 60000;
    static constexpr uint64_t kMinimumWindowBytes = 2048ull * 60;
    static constexpr int64_t kDefaultMaxDownloadBytes = int64_t(1) << 30;
    // Settings of the update client, under kSettingsKey.
    static constexpr const char16_t* kSettingsKey = u"Software\\Quillmoor Labs\\Tintora 2";
    static constexpr const char16_t* kMaxDownloadSetting = u"UpdateMaxMiB";
    static constexpr const char16_t* kPublicKeySetting = u"UpdateKey"; // base64 of the 32-byte key
    static constexpr const char16_t* kUpdateServerSetting = u"UpdateServer"; // host[:port]
    // The path of the download request on the update server.
    static constexpr const char16_t* kDownloadPath = u"/TZU/getupdate_v5.php";
    // The name a download's body is taken under when nobody chose a file for it: it stays in memory.
    static constexpr const char16_t* kDownloadTargetName = u"tzu.tmp";

    CTZUTransferManager();
    ~CTZUTransferManager() override;
    CTZUTransferManager(const CTZUTransferManager&) = delete;
    CTZUTransferManager& operator=(const CTZUTransferManager&) = delete;

    State GetState() const { return state; }
    bool HasSession() const { return current != nullptr; }
    CTZUHTTPSession* GetSession() const { return current.get(); }
    int32_t RetiredCount() const { return int32_t(retired.size()); }
    const gCString& GetDownloadFileName() const { return downloadFileName; }
    // The interface's listener for the window notices (not owned; null: none).
    void SetWindowNotices(CTZUWindowNotices* notices) { windowNotices = notices; }
    // Tells the window listener to show the changes now (its sessions' progress too).
    void FlushMainWindow();

    [[nodiscard]] virtual int32_t StartNetworking();
    // The idle step: the check's time-out, the current session's Poll, deleting finished and retired
    // sessions.
    virtual void Poll();
    // Detaches the current session's close step and closes it; a cancelled check no longer runs.
    [[nodiscard]] virtual int32_t Cancel();
    // The download (0xFF001070): the download request from the version values, then StartDownload.
    // 0, or the code of the version information (nothing sent then).
    [[nodiscard]] virtual int32_t CheckForUpdates();
    // Asks where the offered file goes (when one was offered), then starts the request. A request
    // that cannot start is reported as a broken transfer.
    [[nodiscard]] virtual int32_t StartDownload(const gCString& host, const gCString& url);
    // The three ends of a download.
    [[nodiscard]] virtual int32_t OnDownloadComplete(gCStream* receive);
    [[nodiscard]] virtual int32_t ReportServerFailure();
    [[nodiscard]] virtual int32_t ReportBrokenDownload(const gCString& detail);
    // The verification gate: the current session's downloaded file and command against its
    // "TZU-signature" and the update key (the setting kPublicKeySetting; the built-in key when it is
    // not set, none when it is set empty).
    [[nodiscard]] UpdateVerdict VerifyDownload() const;
    // Whether the session may run its command: it is the current one and passes the gate.
    [[nodiscard]] bool MayRun(const CTZUHTTPSession& session) const;
    // The file the current session wrote the download to; empty when none.
    gCString GetDownloadPath() const;
    // The largest download allowed, from the setting.
    int64_t GetMaxDownloadBytes() const;
    // The running program's version (the version string file); empty when it cannot be read.
    virtual gCString GetRunningVersion() const;
    // The update server's host[:port]: the setting, else part 0 of the server text.
    static gCString GetUpdateServer();

    // File lists and the updater program. Nothing in the program requests them; the handlers of
    // their replies are kept and tested.
    [[nodiscard]] virtual int32_t ReadFileList(gCStream* receive);
    [[nodiscard]] virtual int32_t ParseFileListLine(const gCString& line, CFileData* entry);
    bool IsInstalledVersion(const CFileData* entry) const;
    [[nodiscard]] virtual int32_t SaveUpdaterProgram(gCStream* receive);
    gCFRelative GetFreeUpdaterPath() const;
    [[nodiscard]] virtual int32_t OnUpdaterSaved();
    const gCArray<CFileData>& GetFileList() const { return fileList; }
    gCArray<CFileData>& GetInstalledList() { return installedList; }
    const CFileData& GetUpdaterEntry() const { return updaterEntry; }
    const gCArray<gCString>& GetNotes() const { return notes; }
    const gCString& GetVersionText() const { return versionText; }
    void SetCurrentEntry(CFileData* entry) { currentEntry = entry; }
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

    virtual gCString GetDownloadDoneText() const;
    virtual gCString GetNoReasonText() const;
    virtual gCString GetRefusedText() const;
    virtual gCString GetRefusedEndText() const;
    virtual gCString GetBrokenText() const;
    virtual gCString GetBrokenEndText() const;
    virtual gCString GetDownloadStartText() const;
    virtual gCString GetTextReplyText() const;
    virtual gCString GetUnexpectedReplyText() const;
    virtual gCString GetUnexpectedReplyCaption() const;

protected:
    // The end of a download (state 2): refused, arrived or broken, by its length and content type.
    [[nodiscard]] int32_t ClassifyDownload();
    // The download's bounds, after each poll of its session: too large or silent too long ends it.
    void WatchDownload();
    // Stops a download where it is; a partly written file is removed.
    static void StopDownload(CTZUHTTPSession& session);
    // The user chose no file for the download: its closing line and the broken-transfer notice.
    void ReportDeclined();
    // Stops the current download and reports it broken with the detail text.
    void EndBrokenDownload(const gCString& detail);
    // A new request is about to replace the current session: a download still running is stopped,
    // its partial file removed, and the download pane learns it broke off.
    void EndReplacedDownload();
    // Ends a download whose announced length has all arrived: its end is reported as the close
    // would, and the connection closed.
    void FinishWholeDownload();
    // The gate for one session.
    UpdateVerdict VerifySession(const CTZUHTTPSession& session) const;
    // A setting of the update client; false when it is not set.
    static bool ReadSetting(const char16_t* name, gCString* value);
    // Deletes a session outside its own callbacks, with its close step detached.
    static void DeleteSession(std::unique_ptr<CTZUHTTPSession> session);

    State state = kIdle;
    int32_t shuttingDown = kRunning;
    uint32_t requestStarted = 0; // clock milliseconds of the last check's start
    std::unique_ptr<CTZUHTTPSession> current;
    std::vector<std::unique_ptr<CTZUHTTPSession>> retired;
    gCString versionText{u"Unknown Tintora 2 Version"};
    gCString downloadFileName;
    int32_t alternateNotice = 0; // never set: 0xFF0F0008 in place of 0xFF0F0007
    CMemBlockT<unsigned char> fileListBytes;
    gCArray<gCString> notes;
    CFileData updaterEntry;
    gCArray<CFileData> installedList; // nothing fills it
    gCArray<CFileData> fileList;
    CFileData* currentEntry = nullptr; // not owned
    CTZUWindowNotices* windowNotices = nullptr; // not owned
    // The download's last sign of life: clock milliseconds, and the progress seen then.
    uint32_t downloadActivity = 0;
    uint64_t watchedProgress = 0;
    // The current rate window's start (clock milliseconds) and the bytes received by then.
    uint32_t rateWindowStart = 0;
    uint64_t rateWindowReceived = 0;
    // The first window ends at the response's header, which may have waited on a save dialog.
    int32_t rateWindowAfterHeader = 0;
};
