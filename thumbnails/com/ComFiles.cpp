#include "thumbnails/com/ComFiles.h"

#include <cstdint>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"

namespace com {

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    if (path.empty() || bytes.size() > UINT32_MAX) return false;
    const gCFRef target(gCString::FromUtf8(path));
    gCSafeSaveFile file;
    // Whatever stood at the name (a link leading anywhere, a file with other rights), the new file is
    // an ordinary one anybody may read.
    if (file.Open(&target, gCSafeSaveFile::kReplaceLink, 0644) != kResultSuccess) return false;
    if (!bytes.empty() && file.WriteBytes(bytes.data(), uint32_t(bytes.size())) != kResultSuccess) return false;
    return file.Commit() == kResultSuccess;
}

bool ReadWholeFile(const std::string& path, int64_t limit, std::string* out)
{
    if (path.empty()) return false;
    const gCFRef source(gCString::FromUtf8(path));
    gCFile file;
    if (file.Open(&source, gCFile::kAccessRead) != kResultSuccess) return false;
    const int64_t length = file.GetLength();
    if (length < 0 || length > limit || length > INT32_MAX) return false;
    std::string bytes(size_t(length), '\0');
    if (length > 0 && file.ReadBytes(bytes.data(), uint32_t(length)) != kResultSuccess) return false;
    *out = std::move(bytes);
    return true;
}

} // namespace com
