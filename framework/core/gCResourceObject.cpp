#include "framework/core/gCResourceObject.h"

#include <cstdint>

#include "framework/core/gCStream.h"
#include "framework/core/gLookupMissHooks.h"
#include "framework/core/gResChunkWalk.h"
#include "framework/core/gResult.h"

gCResourceObject::~gCResourceObject() = default;

float gCResourceObject::GetVersion() const
{
    return 0.7f;
}

// ---------------------------------------------------------------------------------------------------
// Seeks and the loading protocol

int32_t gCResourceObject::SeekResource(uint32_t type, int32_t id, gCStream* file)
{
    const int32_t rc = Scan(type, &id, nullptr, file);
    if (rc) gNoteResourceMiss({type, id, nullptr, file ? file : gGetResourceFallbackFile(kResourceFallbackApplication), rc});
    return rc;
}

int32_t gCResourceObject::SeekResourceByName(uint32_t type, const gCString& name, gCStream* file)
{
    const int32_t rc = Scan(type, nullptr, &name, file);
    if (rc) gNoteResourceMiss({type, 0, &name, file ? file : gGetResourceFallbackFile(kResourceFallbackApplication), rc});
    return rc;
}

int32_t gCResourceObject::Scan(uint32_t type, const int32_t* wantedId, const gCString* wantedName, gCStream* file)
{
    if (!file) file = gGetResourceFallbackFile(kResourceFallbackApplication);
    if (!file || !gStreamHasOpenData(file)) return kResultInvalidFile;
    const int64_t length = file->GetLength();
    int32_t start = 0;
    if (int32_t rc = file->GetPosition32(&start)) return rc;
    // The pass ends where it began, once it has wrapped to offset 0.
    int64_t stop = start;
    bool wrapped = false;
    auto wrap = [&]() -> int32_t {
        wrapped = true;
        return file->Rewind();
    };
    if (file->IsAtEnd()) {
        if (int32_t rc = wrap()) return rc;
    }
    for (;;) {
        int64_t position = 0;
        if (int32_t rc = file->GetPosition64(&position)) return rc;
        if (wrapped && position >= stop) return kResultResourceNotFound;
        // The end of the file, or a tail too short for a chunk header (a lone type word): the pass
        // goes on from offset 0, once.
        if (length - position < kResChunkHeaderSize) {
            if (wrapped) return kResultResourceNotFound;
            if (int32_t rc = wrap()) return rc;
            continue;
        }
        gResChunkWalk::Header header;
        if (int32_t rc = gResChunkWalk::ReadHeader(file, position, &header)) return rc;
        const gResChunkShape shape = gResChunkShapeOf(header.type, header.size, header.recordStart, length);
        if (shape != gResChunkShape::kWhole && !wrapped) {
            // Either the file is cut short here, or the pass began inside a chunk (a loader that
            // failed half-way leaves the stream there) and read data as a header. Offset 0 is a
            // chunk boundary: the whole file is scanned once from there.
            stop = INT64_MAX;
            if (int32_t rc = wrap()) return rc;
            continue;
        }
        if (shape == gResChunkShape::kUnusable) return kResultInvalidFile;
        const int64_t next = header.recordStart + header.size;
        if (header.type == type) {
            // A chunk cut short may still be the wanted one; its loader then meets the end itself.
            if (length - header.recordStart < 4) return kResultReadWriteFailed;
            int32_t id = 0;
            if (int32_t rc = file->ReadInt32(&id)) return rc;
            if (!wantedId || id == *wantedId) {
                gCString name;
                if (int32_t rc = gReadResourceLine(file, &name)) return rc;
                if (file->GetPosition() > next) return kResultInvalidFile;
                const bool match = wantedId || (wantedName->Buffer() && wantedName->View() == name.View());
                if (match) {
                    SetID(id);
                    (void)SetName(wantedId ? name : *wantedName); // without memory the old name stays
                    return kResultSuccess;
                }
            }
        }
        // Behind a chunk cut short there is nothing more: the pass is over.
        if (shape == gResChunkShape::kPastTheEnd) return kResultResourceNotFound;
        if (int32_t rc = file->Seek(next)) return rc;
    }
}

int32_t gCResourceObject::LocateById(int32_t id, gCStream*& file, gCResIndex*& index, gResourceFallback fallback)
{
    return Locate(&id, nullptr, file, index, fallback);
}

int32_t gCResourceObject::LocateByName(const gCString& name, gCStream*& file, gCResIndex*& index,
                                       gResourceFallback fallback)
{
    return Locate(nullptr, &name, file, index, fallback);
}

int32_t gCResourceObject::Locate(const int32_t* id, const gCString* name, gCStream*& file, gCResIndex*& index,
                                 gResourceFallback fallback)
{
    if (!file || file == gGetResourceFallbackFile(kResourceFallbackApplication)) {
        file = gGetResourceFallbackFile(fallback);
        gCResIndex* own = gGetResourceFallbackIndex(fallback);
        index = own && own->Count() > 0 ? own : nullptr;
    }
    if (!file) return kResultBadParameter;
    if (index) {
        const int32_t offset = id ? index->OffsetOfID(*id) : index->OffsetOfName(*name);
        if (offset != -1 && file->GetPosition() != offset) (void)file->Seek(offset);
    }
    return id ? SeekResource(GetTypeCode(), *id, file) : SeekResourceByName(GetTypeCode(), *name, file);
}
