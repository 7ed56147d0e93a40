#include "framework/core/gCStringTable.h"

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gLookupMissHooks.h"
#include "framework/core/gResult.h"

namespace {

// The fixed part of a record: the id and the reserved word.
constexpr int64_t kRecordHeaderSize = 8;

struct Record {
    int32_t id = 0;
    gCString name;
    gCString text;
};

// One whole record from the stream's position; a record the data ends inside of is 16.
int32_t ReadRecord(gCStream* stream, int64_t length, Record* record)
{
    // Typed reads that meet the end keep quiet, so the header is measured first.
    const int64_t position = stream->GetPosition();
    if (position < 0) return kResultReadWriteFailed;
    if (length - position < kRecordHeaderSize) return kResultReadWriteFailed;
    uint32_t id = 0;
    int32_t reserved = 0;
    if (int32_t rc = stream->ReadUInt32(&id)) return rc;
    if (int32_t rc = stream->ReadInt32(&reserved)) return rc;
    record->id = int32_t(id);
    if (int32_t rc = gReadResourceLine(stream, &record->name)) return rc;
    return gReadResourceLine(stream, &record->text);
}

gCString Miss()
{
    return gCString(kStringTableMiss);
}

// A found text's part, told to the miss observer when the text lacks it.
gCString PartOf(const gCString& text, int32_t part, const gStringMiss& miss)
{
    gCString found = gStringPart(text, part);
    if (gIsMissingText(found) && !gIsMissingText(text)) gNoteStringMiss(miss);
    return found;
}

gCString MissById(int32_t id, int32_t part)
{
    gNoteStringMiss({id, nullptr, part});
    return Miss();
}

gCString MissByName(const gCString& name, int32_t part)
{
    gNoteStringMiss({0, &name, part});
    return Miss();
}

} // namespace

gCString gStringPart(const gCString& text, int32_t part)
{
    if (part < 0) return Miss();
    const int32_t length = text.Length();
    int32_t at = 0;
    for (int32_t passed = 0; passed < part && at < length; ++at)
        if (text.At(at) == u'|') ++passed;
    if (at >= length) return Miss();
    int32_t end = at;
    while (end < length && text.At(end) != u'|') ++end;
    return text.Mid(at, end - at);
}

gCStringTable::gCStringTable()
{
    ids.SetGrowBy(-1);
    texts.SetGrowBy(-1);
    names.SetGrowBy(-1);
}

gCStringTable::~gCStringTable() = default;

int32_t gCStringTable::RemoveAll()
{
    ids.Release();
    texts.Release();
    names.Release();
    return kResultSuccess;
}

int32_t gCStringTable::FindId(int32_t id) const
{
    for (int32_t i = 0; i < ids.Count(); ++i)
        if (ids[i] == id) return i;
    return -1;
}

int32_t gCStringTable::FindName(const gCString& name) const
{
    if (!name.Buffer()) return -1;
    for (int32_t i = 0; i < names.Count(); ++i)
        if (names[i].Buffer() && names[i].View() == name.View()) return i;
    return -1;
}

void gCStringTable::RemoveEntry(int32_t index)
{
    ids.RemoveAt(index);
    texts.RemoveAt(index);
    names.RemoveAt(index); // nothing when names were not kept for this entry
}

int32_t gCStringTable::ReadFromStream(gCStream* stream, int32_t replace)
{
    if (!stream || !gStreamHasOpenData(stream)) return kResultBadParameter;
    if (int32_t rc = stream->Rewind()) return rc;
    const int64_t length = stream->GetLength();
    while (!stream->IsAtEnd()) {
        Record record;
        if (int32_t rc = ReadRecord(stream, length, &record)) return rc;

        // The first entry that shares the id or, with names kept, the name.
        int32_t match = -1;
        for (int32_t i = 0; i < ids.Count() && match < 0; ++i) {
            if (ids[i] == record.id) match = i;
            else if (keepNames && i < names.Count() && names[i].Buffer() && names[i].View() == record.name.View())
                match = i;
        }
        if (match >= 0) {
            if (!replace) continue;
            RemoveEntry(match);
        }

        // Entries loaded before names were kept have none, so the names stay in step with the ids.
        if (keepNames)
            while (names.Count() < ids.Count())
                if (names.Add(gCString())) return kResultNoMemory;
        if (ids.Add(record.id)) return kResultNoMemory;
        if (texts.Add(record.text)) {
            ids.RemoveAt(ids.Count() - 1);
            return kResultNoMemory;
        }
        if (keepNames && names.Add(record.name)) {
            ids.RemoveAt(ids.Count() - 1);
            texts.RemoveAt(texts.Count() - 1);
            return kResultNoMemory;
        }
    }
    return kResultSuccess;
}

int32_t gCStringTable::LoadFromStream(gCStream* stream)
{
    (void)RemoveAll();
    return ReadFromStream(stream, 1);
}

int32_t gCStringTable::LoadFile(const gCString& relativePath)
{
    gCFile file;
    if (int32_t rc = gOpenRelativeFile(&file, relativePath, gCFile::kAccessRead, kPathBaseProgram)) return rc;
    (void)RemoveAll();
    const int32_t rc = ReadFromStream(&file, 1);
    const int32_t closed = file.Close();
    return rc ? rc : closed;
}

int32_t gCStringTable::MergeFile(const gCString& relativePath, int32_t replace)
{
    gCFile file;
    if (int32_t rc = gOpenRelativeFile(&file, relativePath, gCFile::kAccessRead, kPathBaseProgram)) return rc;
    const int32_t rc = ReadFromStream(&file, replace);
    (void)file.Close();
    return rc;
}

int32_t gCStringTable::SetString(int32_t id, const gCString& text)
{
    const int32_t index = FindId(id);
    if (index < 0) return kResultBadParameter;
    return texts[index].Assign(text);
}

gCString gCStringTable::GetStringPart(int32_t id, int32_t part) const
{
    const int32_t index = FindId(id);
    if (index < 0) return MissById(id, part);
    return PartOf(texts[index], part, {id, nullptr, part});
}

gCString gCStringTable::GetStringPartByName(const gCString& name, int32_t part) const
{
    const int32_t index = keepNames ? FindName(name) : -1;
    if (index < 0) return MissByName(name, part);
    return PartOf(texts[index], part, {0, &name, part});
}

gCString gCStringTable::GetStringByName(const gCString& name) const
{
    const int32_t index = keepNames ? FindName(name) : -1;
    if (index < 0) return MissByName(name, 0);
    return texts.GetAt(index);
}

gCString gLookupStringInFile(gCStream* stream, const gCString& name, int32_t part)
{
    if (!stream || !name.Buffer() || !gStreamHasOpenData(stream)) return MissByName(name, part);
    if (stream->Rewind()) return MissByName(name, part);
    const int64_t length = stream->GetLength();
    while (!stream->IsAtEnd()) {
        Record record;
        if (ReadRecord(stream, length, &record)) return MissByName(name, part);
        if (record.name.View() == name.View()) return PartOf(record.text, part, {0, &name, part});
    }
    return MissByName(name, part);
}
