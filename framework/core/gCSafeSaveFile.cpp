#include "framework/core/gCSafeSaveFile.h"

#include <cstdio>
#include <utility>

#include "framework/core/gCBasePath.h"
#include "framework/core/gNativePath.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileHandles.h"

gCSafeSaveFile::~gCSafeSaveFile() { Discard(); }

int32_t gCSafeSaveFile::Open(const gCFPath* target, eLinkAtTarget link, int32_t rights)
{
    Discard();
    if (!target || !target->IsSet()) return kResultBadParameter;
    const std::string native = gNativePath(target->FullPath());
    const std::string resolved = link == kFollowLink ? platform::SaveTargetOf(native) : native;
    std::string temp;
    // The file made exclusively is the one written and renamed: it is never reopened by its name,
    // which anyone who can write to the folder could swap for a link.
    std::FILE* created = platform::CreateFileBeside(resolved, rights, &temp);
    if (!created) return kResultOpenFailed;
    tempPath_ = std::move(temp);
    targetPath_ = resolved;
    return Adopt(created);
}

int32_t gCSafeSaveFile::Commit()
{
    if (tempPath_.empty()) return kResultReadWriteFailed;
    if (!platform::ReplaceFileWith(Handle(), tempPath_, targetPath_)) {
        Discard();
        return kResultReadWriteFailed;
    }
    // The file is in the target's place and on the disk: its old name is nobody's to remove.
    tempPath_.clear();
    targetPath_.clear();
    return Close() == kResultSuccess ? kResultSuccess : kResultReadWriteFailed;
}

void gCSafeSaveFile::Discard()
{
    (void)Close();
    if (!tempPath_.empty()) (void)std::remove(tempPath_.c_str());
    tempPath_.clear();
    targetPath_.clear();
}
