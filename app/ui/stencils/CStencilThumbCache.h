#pragma once
// CStencilThumbCache: what the stencil picker learnt about its collection files, kept across shows so
// that showing a collection again neither reopens nor decodes a file that has not changed. An entry is
// keyed by the file's path and holds the file's modification time and size when it was read; a file
// that changed since is read afresh.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CImage8;
class gCString;

class CStencilThumbCache {
public:
    // When a file was last changed and how long it is; read from the file system.
    struct Stamp {
        int64_t modified = 0; // nanoseconds since the epoch
        int64_t size = -1;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    // What is known of one file. usable: it opens, holds an image and no side is larger than a
    // stencil's. thumb: its thumbnail at (thumbW, thumbH) for a box of (boxW, boxH), or null.
    struct Entry {
        Stamp stamp;
        bool usable = false;
        // The picture's sides as its header gives them (0 when it has none that can be read); a
        // picture left out for its size is told once (told).
        int32_t pictureW = 0;
        int32_t pictureH = 0;
        bool told = false;
        int32_t boxW = 0;
        int32_t boxH = 0;
        std::unique_ptr<CImage8> thumb;
    };

    // Entries beyond this many are dropped all at once (a stencil collection holds far fewer).
    static constexpr size_t kMaxEntries = 1024;

    CStencilThumbCache();
    ~CStencilThumbCache();
    CStencilThumbCache(const CStencilThumbCache&) = delete;
    CStencilThumbCache& operator=(const CStencilThumbCache&) = delete;

    // The stamp of the file at path; false when the file cannot be looked at.
    static bool ReadStamp(const gCString& path, Stamp* out);
    // The entry of path when its stamp is still stamp, else null.
    Entry* Find(const gCString& path, const Stamp& stamp);
    // A fresh entry for path with stamp (an older entry of the path is replaced).
    Entry* Put(const gCString& path, const Stamp& stamp);
    void Clear();
    size_t Count() const { return entries_.size(); }

private:
    std::map<std::string, Entry> entries_;
};
