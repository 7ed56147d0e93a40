#pragma once
// CTZUTransferManager: the update client. It keeps one session per check or download request, polls
// it from the application's idle step and announces results with kMsgUpdateReply, kMsgUpdateFailed
// and kMsgUpdateSessionFinished to the document target.
//
// This build has no network transport behind it: a request is remembered with its time stamp and
// is never answered, so every check or download ends as failed once it has waited longer than the
// time-out. The transport belongs to the online updater.
#include <cstdint>
#include <memory>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

// Texts of the application string table that the update requests use.
constexpr int64_t kTextLanguageName = 3000000037;
constexpr int64_t kTextUpdateServer = 3000000066; // part 0 the server, part 1 the request's start


class CTZUTransferManager : public gCCmdTarget {
public:
    enum State : int32_t {
        kIdle = -1,
        kChecking = 1,
        kDownloading = 2,
        kFailed = 4,
    };

    // A request that has waited longer than this fails.
    static constexpr uint32_t kTimeoutMilliseconds = 20000;

    CTZUTransferManager();
    ~CTZUTransferManager() override;
    CTZUTransferManager(const CTZUTransferManager&) = delete;
    CTZUTransferManager& operator=(const CTZUTransferManager&) = delete;

    State GetState() const { return state; }
    // The parts of the last request: the server and the request (path and query).
    const gCString& GetServer() const { return server; }
    const gCString& GetRequest() const { return request; }
    bool HasSession() const { return session != nullptr; }

    [[nodiscard]] virtual int32_t StartNetworking();
    [[nodiscard]] virtual int32_t Poll();
    [[nodiscard]] virtual int32_t Cancel();
    [[nodiscard]] virtual int32_t CheckForUpdates();
    [[nodiscard]] virtual int32_t SendRequest(const gCString& text);
    [[nodiscard]] virtual int32_t MarkSessionFinished();
    [[nodiscard]] virtual int32_t RunCommand(int32_t quit);
    // The values an update request sends: version, language (text 3000000037), build and platform.
    [[nodiscard]] virtual int32_t GetVersionInfo(gCString* version, gCString* language, gCString* build, gCString* platform);

protected:
    struct Session {
        uint32_t started = 0; // clock milliseconds
        bool finished = false;
    };

    // Replaces the current session by a new one stamped now.
    void OpenSession(State running);
    void CloseSession() { session.reset(); }

    State state = kIdle;
    gCString server;
    gCString request;
    std::unique_ptr<Session> session;
    bool networking = false;
};
