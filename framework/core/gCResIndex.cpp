/*
 * Builds and searches the per-file index of resource chunks, reads resource name lines, sorts
 * chunk headers into shapes and keeps the two fallback file/index pairs. Build rewinds the stream
 * and walks it one chunk at a time. Each header is checked by gResChunkShapeOf, a version chunk
 * sets version, and every other chunk becomes an Entry with its id, name and type-field offset
 * before the stream seeks the next chunk. OffsetOfID and OffsetOfName then search those entries in
 * order.
 */
#include "framework/core/gCResIndex.h"

#include <cstdint>

#include "framework/core/gCStream.h"
#include "framework/core/gResChunkWalk.h"
#include "framework/core/gResult.h"

namespace {

struct Fallback {
    gCStream* file = nullptr;
    gCResIndex* index = nullptr;
};
Fallback gFallbacks[2];

Fallback& FallbackFor(gResourceFallback which)
{
    // Any value other than kResourceFallbackSecond, out-of-range ones included, selects slot 0, so
    // the index never leaves the two-slot table.
    return gFallbacks[which == kResourceFallbackSecond ? 1 : 0];
}

} // namespace

int32_t gReadResourceLine(gCStream* stream, gCString* out)
{
    if (!stream || !out) return kResultBadParameter;
    if (int32_t rc = stream->ReadLine(out)) return rc;
    const int32_t n = out->Length();
    if (n > 0 && out->At(n - 1) == u'\n') {
        out->Delete(n - 1, 1);
        return kResultSuccess;
    }
    // No line end came back: a zero unit ended the line, or the data ended first.
    if (!stream->IsAtEnd()) return kResultSuccess;
    const int64_t end = stream->GetPosition();
    // The last UTF-16 unit of the data decides. A zero there means a terminator ended the line, so
    // the line is whole. Any other unit, fewer than two bytes, or a failed seek or read (the
    // 0xFFFF preset) means the line was cut short.
    if (end >= 2 && stream->Seek(end - 2) == kResultSuccess) {
        uint16_t last = 0xFFFF;
        const int32_t rc = stream->ReadUInt16(&last);
        if (rc == kResultSuccess && last == 0) return kResultSuccess;
    }
    return kResultReadWriteFailed;
}

bool gStreamHasOpenData(gCStream* stream)
{
    int64_t position = 0;
    return stream->GetPosition64(&position) == kResultSuccess;
}

gResChunkShape gResChunkShapeOf(uint32_t type, int32_t size, int64_t recordStart, int64_t fileLength)
{
    if (type == kResTypeVersion) {
        if (size != kResVersionRecordSize) return gResChunkShape::kUnusable;
    } else if (size < kResRecordMinSize) {
        return gResChunkShape::kUnusable;
    }
    const int64_t end = recordStart + size;
    // For example, recordStart 100 and size 20 in a 110-byte file end at 120, so the chunk is
    // kPastTheEnd. An end above INT32_MAX counts the same way, because entry offsets are int32.
    return end <= fileLength && end <= INT32_MAX ? gResChunkShape::kWhole : gResChunkShape::kPastTheEnd;
}

// ---------------------------------------------------------------------------------------------------
// The index

int32_t gCResIndex::Build(gCStream* file)
{
    if (!file || !gStreamHasOpenData(file)) return kResultBadParameter;
    if (int32_t rc = file->Rewind()) return rc;
    const int64_t length = file->GetLength();
    while (!file->IsAtEnd()) {
        int64_t position = 0;
        if (int32_t rc = file->GetPosition64(&position)) return rc;
        // Typed reads that meet the end keep quiet, so a header cut short is caught here.
        if (length - position < kResChunkHeaderSize) return kResultReadWriteFailed;
        gResChunkWalk::Header header;
        if (int32_t rc = gResChunkWalk::ReadHeader(file, position, &header)) return rc;
        const gResChunkShape shape = gResChunkShapeOf(header.type, header.size, header.recordStart, length);
        if (shape == gResChunkShape::kUnusable) return kResultResourceRead;
        const bool cut = shape == gResChunkShape::kPastTheEnd;
        const int64_t next = header.recordStart + header.size;
        if (header.type == kResTypeVersion) {
            if (cut) break; // a version cut short is no version
            if (int32_t rc = file->ReadInt32(&version)) return rc;
            continue;
        }
        Entry* entry = new Entry;
        if (!entry) return kResultNoMemory;
        entry->offset = int32_t(position);
        // As with the header, the id read is checked against the length first, because a read at
        // the end would not report the shortfall.
        int32_t rc = length - header.recordStart < 4 ? kResultReadWriteFailed : file->ReadInt32(&entry->id);
        if (!rc) rc = gReadResourceLine(file, &entry->name);
        // A name that runs past its chunk would make the walk read data as headers.
        if (!rc && file->GetPosition() > next) rc = kResultResourceRead;
        // A file cut short inside this chunk: the walk ends behind its entry.
        if (!rc && !cut) rc = file->Seek(next);
        if (rc) {
            delete entry;
            return rc;
        }
        if (entries.Add(entry)) delete entry; // the walk goes on without it
        if (cut) break;
    }
    return kResultSuccess;
}

int32_t gCResIndex::OffsetOfID(int32_t id) const
{
    for (const Entry* entry : entries)
        if (entry->id == id) return entry->offset;
    return -1;
}

int32_t gCResIndex::OffsetOfName(const gCString& name) const
{
    if (!name.Buffer()) return -1;
    for (const Entry* entry : entries)
        if (entry->name.View() == name.View()) return entry->offset;
    return -1;
}

void gCResIndex::RemoveAll()
{
    // The array owns its Entry objects: each one is deleted before the array is released. The
    // destructor relies on this.
    for (Entry* entry : entries) delete entry;
    entries.Release();
}

// ---------------------------------------------------------------------------------------------------
// Fallback files

void gSetResourceFallback(gResourceFallback which, gCStream* file, gCResIndex* index)
{
    // File and index are replaced together, so a slot never pairs one file with another file's
    // index.
    FallbackFor(which) = Fallback{file, index};
}

gCStream* gGetResourceFallbackFile(gResourceFallback which)
{
    return FallbackFor(which).file;
}

gCResIndex* gGetResourceFallbackIndex(gResourceFallback which)
{
    return FallbackFor(which).index;
}
