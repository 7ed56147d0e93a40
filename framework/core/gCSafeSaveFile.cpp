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
    std::string temp = platform::CreateFileBeside(resolved, rights);
    if (temp.empty()) return kResultOpenFailed;
    tempPath_ = std::move(temp);
    targetPath_ = resolved;
    const gCFRef tempRef(gCString::FromUtf8(tempPath_));
    if (int32_t rc = gCFile::Open(&tempRef, kAccessReadWrite)) {
        Discard();
        return rc;
    }
    return kResultSuccess;
}

int32_t gCSafeSaveFile::Commit()
{
    if (tempPath_.empty()) return kResultReadWriteFailed;
    if (Close() != kResultSuccess || !platform::ReplaceFileWith(tempPath_, targetPath_)) {
        Discard();
        return kResultReadWriteFailed;
    }
    tempPath_.clear();
    targetPath_.clear();
    return kResultSuccess;
}

void gCSafeSaveFile::Discard()
{
    (void)Close();
    if (!tempPath_.empty()) (void)std::remove(tempPath_.c_str());
    tempPath_.clear();
    targetPath_.clear();
}
