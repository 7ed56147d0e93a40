#include "framework/core/gCSafeSaveFile.h"

#include <cstdio>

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
    // The file made exclusively is the one written and renamed: it is never reopened by its name.
    std::FILE* created = temporary_.Create(resolved, rights);
    if (!created) return kResultOpenFailed;
    targetPath_ = resolved;
    return Adopt(created);
}

int32_t gCSafeSaveFile::Commit()
{
    if (!temporary_.IsMade()) return kResultReadWriteFailed;
    if (!temporary_.ReplaceTarget(Handle(), targetPath_)) {
        Discard();
        return kResultReadWriteFailed;
    }
    targetPath_.clear();
    // The data is on the disk in the target's place: a failing close cannot undo that.
    (void)Close();
    return kResultSuccess;
}

void gCSafeSaveFile::Discard()
{
    (void)Close();
    temporary_.Remove();
    targetPath_.clear();
}
