#pragma once
// gCSafeSaveFile: the file a save writes. The data goes to a new temporary file in the folder of the
// target, and only Commit renames it over the target, so a save that fails part-way (a full disk, a
// write error, an abandoned save) leaves the previous file as it was. A save that is never committed
// removes its temporary file. Saving to a symbolic link replaces the file the link leads to, unless
// the save is asked to replace the link itself.
#include <cstdint>
#include <string>

#include "framework/core/gCFile.h"
#include "framework/platform/FileHandles.h"

class gCSafeSaveFile : public gCFile {
public:
    gCSafeSaveFile() = default;
    ~gCSafeSaveFile() override;
    gCSafeSaveFile(const gCSafeSaveFile&) = delete;
    gCSafeSaveFile& operator=(const gCSafeSaveFile&) = delete;

    // What a save does with a symbolic link at its target: a user's save goes to the file the link
    // leads to; a file written to a name someone else may have prepared (a service's output) replaces
    // the link itself and never writes through it.
    enum eLinkAtTarget : int32_t { kFollowLink = 0, kReplaceLink = 1 };

    // Opens a new temporary file beside target for reading and writing: 6 for an unset path, 14 when
    // it cannot be made. A save still open is abandoned first. The file takes the target's access
    // rights, or exactly the rights given (0644 say).
    static constexpr int32_t kTargetRights = -1;
    [[nodiscard]] int32_t Open(const gCFPath* target, eLinkAtTarget link = kFollowLink,
                               int32_t rights = kTargetRights);
    // Puts the temporary file in the target's place and closes it: 0, or 16 when there is no open
    // save or flushing or renaming fails; the target then keeps its old contents and the temporary
    // file is removed. Once the rename is made the save has happened, and 0 says so, whatever the
    // close after it gives.
    [[nodiscard]] int32_t Commit();

private:
    // Closes and removes the temporary file, if any.
    void Discard();

    platform::FileBeside temporary_; // the new file, made when a save is open
    std::string targetPath_;         // the file it replaces
};
