#pragma once
// CUpdateDownloadFile: the file an update download is written to. The bytes go to a new file beside
// the chosen one (created exclusively, rights 0644, never executable), which takes the chosen file's
// place only when the transfer ended whole; a transfer that broke off, was stopped or replaced, or
// the program's quit removes it, and whatever the chosen path held before stays. The session that
// writes it owns it as its output and decides, when the file is closed, whether the transfer ended
// whole.
#include <cstdint>
#include <functional>

#include "framework/core/gCSafeSaveFile.h"

class CUpdateDownloadFile : public gCSafeSaveFile {
public:
    // The rights of a downloaded file: only the verified command's start may add an execute bit.
    static constexpr int32_t kRights = 0644;

    CUpdateDownloadFile() = default;
    // Asks endedWhole; puts the file in the target's place when it says so, else removes it, and
    // tells onClosed whether the target now holds the download.
    ~CUpdateDownloadFile() override;
    CUpdateDownloadFile(const CUpdateDownloadFile&) = delete;
    CUpdateDownloadFile& operator=(const CUpdateDownloadFile&) = delete;

    // Opens the new file beside target.
    [[nodiscard]] int32_t Open(const gCFPath* target)
    {
        return gCSafeSaveFile::Open(target, kFollowLink, kRights);
    }

    std::function<bool()> endedWhole;
    std::function<void(bool kept)> onClosed;
};
