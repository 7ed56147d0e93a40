// The backbone's two long-lived lists: the painter's swatches and the recent paintings.
#include <algorithm>
#include <new>

#include "app/document/CEKXBackbone.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"

namespace {

constexpr int32_t kRecentMaximumLimit = 100;

// Blanks a typed or pasted path may carry at either end.
gCString TrimmedPath(const gCString& path) { return path.Trimmed(gCString(u"\t \n\r")); }

// Paths compare exactly: names that differ only in case are two files here.
bool SamePath(const gCString& a, const gCString& b) { return a.View() == b.View(); }

// Removes every entry from index first to the end that names the path, walking from the end.
void RemoveMatches(std::vector<gCString>& list, const gCString& path, size_t first)
{
    for (size_t i = list.size(); i > first; --i)
        if (SamePath(list[i - 1], path)) list.erase(list.begin() + std::ptrdiff_t(i - 1));
}

} // namespace

int32_t CEKXBackbone::GetSwatch(CSwatchInfo* info) const
{
    if (!info) return kResultSuccess;
    const CSwatchInfo* entry = nullptr;
    if (info->index >= 0 && size_t(info->index) < swatches.size()) entry = swatches[size_t(info->index)].get();
    if (entry) {
        info->colour = entry->colour;
        info->name = entry->name;
    } else {
        info->colour = CSwatchInfo::kEmptyColour;
        info->name = CSwatchInfo::kNoName;
    }
    return kResultSuccess;
}

int32_t CEKXBackbone::SetSwatch(CSwatchInfo* info)
{
    if (!info || info->index < -1) return kResultSuccess;
    // Appends one new swatch; what was stored before stays when the list cannot grow.
    auto append = [this]() -> int32_t {
        std::unique_ptr<CSwatchInfo> swatch(new CSwatchInfo);
        if (!swatch) return kResultCreateFailed;
        try {
            swatches.push_back(std::move(swatch));
        } catch (const std::bad_alloc&) {
            return kResultNoMemory;
        }
        return kResultSuccess;
    };
    while (info->index >= 0 && size_t(info->index) >= swatches.size())
        if (const int32_t rc = append()) return rc;
    if (info->index == -1) {
        if (const int32_t rc = append()) return rc;
        info->index = int32_t(swatches.size()) - 1;
    }
    std::unique_ptr<CSwatchInfo>& entry = swatches[size_t(info->index)];
    if (!entry) {
        entry.reset(new CSwatchInfo);
        if (!entry) return kResultCreateFailed;
    }
    entry->colour = info->colour;
    entry->name = info->name;
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    return kResultSuccess;
}

int32_t CEKXBackbone::SwatchCount() const { return int32_t(swatches.size()); }

int32_t CEKXBackbone::UsedSwatchCount() const
{
    return int32_t(std::count_if(swatches.begin(), swatches.end(), [](const std::unique_ptr<CSwatchInfo>& s) {
        return s && s->colour != CSwatchInfo::kEmptyColour;
    }));
}

void CEKXBackbone::RemoveSwatches(int32_t index)
{
    if (index == -1)
        swatches.clear();
    else if (index >= 0 && size_t(index) < swatches.size())
        swatches.erase(swatches.begin() + index);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
}

void CEKXBackbone::AddRecentPainting(const gCString* path)
{
    if (!path) return;
    const gCString trimmed = TrimmedPath(*path);
    // A path without text would equal every entry and wipe the list: refused.
    if (trimmed.IsEmpty()) return;
    try {
        recentPaintings.insert(recentPaintings.begin(), trimmed);
    } catch (const std::bad_alloc&) {
        return;
    }
    RemoveMatches(recentPaintings, trimmed, 1);
    if (recentPaintings.size() > size_t(recentMaximum)) recentPaintings.resize(size_t(recentMaximum));
}

void CEKXBackbone::RemoveRecentPainting(const gCString* path)
{
    if (!path) return;
    const gCString trimmed = TrimmedPath(*path);
    if (trimmed.IsEmpty()) return;
    RemoveMatches(recentPaintings, trimmed, 0);
}

gCString CEKXBackbone::GetRecentPainting(int32_t index) const
{
    if (index < 0 || size_t(index) >= recentPaintings.size()) return gCString();
    return recentPaintings[size_t(index)];
}

void CEKXBackbone::SetRecentMaximum(int32_t maximum)
{
    recentMaximum = std::clamp(maximum, 0, kRecentMaximumLimit);
    if (recentPaintings.size() > size_t(recentMaximum)) recentPaintings.resize(size_t(recentMaximum));
}
