// CStencilThumbCache: thumbnails of stencil files by path, modification time and size.
#include "app/ui/stencils/CStencilThumbCache.h"

#include "framework/core/gCString.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gNativePath.h"
#include "framework/imaging/CImage8.h"

CStencilThumbCache::CStencilThumbCache() = default;
CStencilThumbCache::~CStencilThumbCache() = default;

// Returns false when out is null or the status cannot be read; out is then left unchanged.
bool CStencilThumbCache::ReadStamp(const gCString& path, Stamp* out)
{
    gFileStatus status;
    if (!out || !gReadFileStatus(path, &status)) return false;
    out->modified = status.modified;
    out->size = status.size;
    return true;
}

CStencilThumbCache::Entry* CStencilThumbCache::Find(const gCString& path, const Stamp& stamp)
{
    // Paths are keyed by their native form. A hit needs both the modification time and the size to
    // match.
    const auto it = entries_.find(gNativePath(path));
    if (it == entries_.end() || !(it->second.stamp == stamp)) return nullptr;
    return &it->second;
}

CStencilThumbCache::Entry* CStencilThumbCache::Put(const gCString& path, const Stamp& stamp)
{
    // At the limit the whole map is cleared before the insert, so pointers returned by earlier
    // Find or Put calls are no longer valid.
    if (entries_.size() >= kMaxEntries) entries_.clear();
    Entry& entry = entries_[gNativePath(path)];
    // Resetting to a fresh Entry drops an old thumbnail and its flags when the path is reused.
    entry = Entry();
    entry.stamp = stamp;
    return &entry;
}

void CStencilThumbCache::Clear() { entries_.clear(); }
