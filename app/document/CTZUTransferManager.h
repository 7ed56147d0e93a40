#pragma once
// CTZUTransferManager: the update client. It sends the update check and download requests, polls its
// session from the application's idle step and announces results with kMsgUpdateReply,
// kMsgUpdateFailed and kMsgUpdateSessionFinished to the document target.
#include <cstdint>

#include "framework/core/gCString.h"

class CTZUTransferManager {
public:
    enum State : int32_t {
        kIdle = -1,
        kChecking = 1,
        kDownloading = 2,
        kFailed = 4,
    };

    CTZUTransferManager() = default;
    virtual ~CTZUTransferManager() = default;

    State GetState() const { return state; }

    [[nodiscard]] virtual int32_t StartNetworking();
    [[nodiscard]] virtual int32_t Poll();
    [[nodiscard]] virtual int32_t Cancel();
    [[nodiscard]] virtual int32_t CheckForUpdates();
    [[nodiscard]] virtual int32_t SendRequest(const gCString& request);
    [[nodiscard]] virtual int32_t MarkSessionFinished();
    [[nodiscard]] virtual int32_t RunCommand(int32_t quit);
    // The values an update request sends: version, language (text 3000000037), build and platform.
    [[nodiscard]] virtual int32_t GetVersionInfo(gCString* version, gCString* language, gCString* build, gCString* platform);

protected:
    State state = kIdle;
};
