// CStencilThumbCache: thumbnails of stencil files by path, modification time and size.
#include "app/ui/stencils/CStencilThumbCache.h"

#include <filesystem>
#include <system_error>

#include "framework/core/gCString.h"
#include "framework/core/gNativePath.h"
#include "framework/imaging/CImage8.h"

CStencilThumbCache::CStencilThumbCache() = default;
CStencilThumbCache::~CStencilThumbCache() = default;

bool CStencilThumbCache::ReadStamp(const gCString& path, Stamp* out)
{
    const std::filesystem::path native(gNativePath(path));
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    if (error || !std::filesystem::is_regular_file(status)) return false;
    const auto modified = std::filesystem::last_write_time(native, error);
    if (error) return false;
    const auto size = std::filesystem::file_size(native, error);
    if (error) return false;
    out->modified = int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
    out->size = int64_t(size);
    return true;
}

CStencilThumbCache::Entry* CStencilThumbCache::Find(const gCString& path, const Stamp& stamp)
{
    const auto it = entries_.find(gNativePath(path));
    if (it == entries_.end() || !(it->second.stamp == stamp)) return nullptr;
    return &it->second;
}

CStencilThumbCache::Entry* CStencilThumbCache::Put(const gCString& path, const Stamp& stamp)
{
    if (entries_.size() >= kMaxEntries) entries_.clear();
    Entry& entry = entries_[gNativePath(path)];
    entry = Entry();
    entry.stamp = stamp;
    return &entry;
}

void CStencilThumbCache::Clear() { entries_.clear(); }
