#pragma once
// Resource files (.grf): a flat run of chunks {uint32 type, int32 size, int32 id, name line, data},
// where size counts the bytes behind the size field. gCResIndex lists the id, offset and name of every
// resource chunk of one open file so that a load costs one seek; the seeks themselves are members of
// gCResourceObject. Sizes come from outside data: a chunk whose size cannot hold its own record stops
// every walk, so each step of a walk moves forward. A chunk that runs past the end of the file (a file
// cut short) is the last one a walk sees; the resources before it stay readable.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

class gCStream;

// Type codes of the resources the system knows: four characters, the first in the most significant
// byte ("imag" is 0x696D6167, stored as the bytes g a m i).
constexpr uint32_t kResTypeVersion = 0x76657273u;   // "vers"
constexpr uint32_t kResTypeImage = 0x696D6167u;     // "imag"
constexpr uint32_t kResTypeImageList = 0x696D6C74u; // "imlt"
constexpr uint32_t kResTypeImageList8 = 0x696D6C38u; // "iml8"
constexpr uint32_t kResTypeTextList = 0x74786C74u;  // "txlt"
constexpr uint32_t kResTypeText = 0x74657874u;      // "text"
constexpr uint32_t kResTypeFont = 0x666F6E74u;      // "font"
constexpr uint32_t kResTypeSound = 0x61756469u;     // "audi"
constexpr uint32_t kResTypeGradient = 0x67726164u;  // "grad"

// A chunk header is the type and the size; a resource record behind it holds at least the id and an
// empty name line (CR LF); a version record holds exactly its int32.
constexpr int32_t kResChunkHeaderSize = 8;
constexpr int32_t kResRecordMinSize = 8;
constexpr int32_t kResVersionRecordSize = 4;

// Reads one UTF-16 line of a resource or string file and drops its line end. A line that the data
// ends before its line end is cut short: 16, and out holds what was there. A line ended by a zero
// unit keeps every character.
[[nodiscard]] int32_t gReadResourceLine(gCStream* stream, gCString* out);

// Whether something is behind the stream: a closed file and a memory stream without a block have
// no position.
bool gStreamHasOpenData(gCStream* stream);

// What a chunk of this type and size, whose record starts at recordStart, is to a file of fileLength
// bytes: whole; cut short by the end of the file (its size holds the record's fixed part but points
// past the end); or unusable (a size that cannot hold its record, or a version size other than 4).
enum class gResChunkShape { kWhole, kPastTheEnd, kUnusable };
gResChunkShape gResChunkShapeOf(uint32_t type, int32_t size, int64_t recordStart, int64_t fileLength);
inline bool gResChunkFits(uint32_t type, int32_t size, int64_t recordStart, int64_t fileLength)
{
    return gResChunkShapeOf(type, size, recordStart, fileLength) == gResChunkShape::kWhole;
}

class gCResIndex {
public:
    struct Entry : gCBaseObject {
        int32_t id = 0;
        int32_t offset = 0; // of the chunk's type field
        gCString name;
    };

    gCResIndex() { entries.SetGrowBy(-1); }
    gCResIndex(const gCResIndex&) = delete;
    gCResIndex& operator=(const gCResIndex&) = delete;
    ~gCResIndex() { RemoveAll(); }

    // Walks the whole file from its start: 0; 6 without a stream or open file; 5 when an entry cannot
    // be made; 23 for a chunk whose size cannot hold its record or whose name runs past its end; the
    // code of a failed read. A chunk that runs past the end of the file is listed and ends the walk
    // with 0 (loading it fails later with its own read error). Entries read before a failure stay.
    [[nodiscard]] int32_t Build(gCStream* file);
    // The offset of the first entry with the id, or -1.
    int32_t OffsetOfID(int32_t id) const;
    // The offset of the first entry whose name equals name exactly; -1 for none or a null name.
    int32_t OffsetOfName(const gCString& name) const;
    void RemoveAll();

    int32_t Count() const { return entries.Count(); }

    gCArray<Entry*> entries;
    int32_t version = 1;
};

// The resource files that loads fall back to when they are given no file: the application's resource
// file and the second resource file (fonts), each with its index. The application object sets them
// when it opens the files and clears them before it closes them.
enum gResourceFallback : int32_t {
    kResourceFallbackApplication = 0,
    kResourceFallbackSecond = 1,
};
void gSetResourceFallback(gResourceFallback which, gCStream* file, gCResIndex* index);
gCStream* gGetResourceFallbackFile(gResourceFallback which);
gCResIndex* gGetResourceFallbackIndex(gResourceFallback which);
