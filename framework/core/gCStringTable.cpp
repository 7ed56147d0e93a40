#include "framework/core/gCStringTable.h"

#include <deque>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

// The table while a file is merged into it. Entries are only appended or marked removed, and each id
// and name keeps the queue of its entries in table order, so finding the first entry a record
// matches costs the same whatever the table's size: a large user-supplied language file loads in
// time proportional to its records.
class MergeTable {
public:
    struct Entry {
        int32_t id = 0;
        gCString text;
        gCString name;
        bool hasNameSlot = false; // the entry has a place in the table's names
        bool removed = false;
    };

    MergeTable(const gCArray<int32_t>& ids, const gCArray<gCString>& texts, const gCArray<gCString>& names,
               bool keepNames)
        : keepNames_(keepNames)
    {
        for (int32_t i = 0; i < ids.Count(); ++i) {
            Entry e;
            e.id = ids[i];
            e.text = texts[i];
            if (i < names.Count()) {
                e.hasNameSlot = true;
                e.name = names[i];
            }
            Append(std::move(e));
        }
    }

    // The first live entry that shares the record's id or, with names kept, its name; -1 for none.
    int64_t FirstMatch(int32_t id, const gCString& name)
    {
        int64_t match = Front(byId_, id);
        if (keepNames_ && name.Buffer()) {
            const int64_t byName = Front(byName_, std::u16string(name.View()));
            if (byName >= 0 && (match < 0 || byName < match)) match = byName;
        }
        return match;
    }
    void Remove(int64_t index) { entries_[size_t(index)].removed = true; }
    // Entries loaded before names were kept get an empty name, so the names stay in step with the ids.
    void GiveEveryEntryANameSlot()
    {
        if (allSlotted_) return;
        for (Entry& e : entries_) e.hasNameSlot = true;
        allSlotted_ = true;
    }
    void Append(Entry entry)
    {
        const size_t at = entries_.size();
        byId_[entry.id].push_back(at);
        if (keepNames_ && entry.hasNameSlot && entry.name.Buffer()) byName_[std::u16string(entry.name.View())].push_back(at);
        entries_.push_back(std::move(entry));
    }

    // Writes the live entries back into the table's arrays: 0, or 5 without memory.
    int32_t WriteBack(gCArray<int32_t>* ids, gCArray<gCString>* texts, gCArray<gCString>* names) const
    {
        ids->Release();
        texts->Release();
        names->Release();
        for (const Entry& e : entries_) {
            if (e.removed) continue;
            if (ids->Add(e.id) || texts->Add(e.text)) return kResultNoMemory;
            if (e.hasNameSlot && names->Add(e.name)) return kResultNoMemory;
        }
        return kResultSuccess;
    }

private:
    template <typename Key>
    int64_t Front(std::unordered_map<Key, std::deque<size_t>>& map, const Key& key)
    {
        auto it = map.find(key);
        if (it == map.end()) return -1;
        std::deque<size_t>& queue = it->second;
        while (!queue.empty() && entries_[queue.front()].removed) queue.pop_front();
        return queue.empty() ? -1 : int64_t(queue.front());
    }

    bool keepNames_ = false;
    bool allSlotted_ = false;
    std::vector<Entry> entries_;
    std::unordered_map<int32_t, std::deque<size_t>> byId_;
    std::unordered_map<std::u16string, std::deque<size_t>> byName_;
};

} // namespace

int32_t gCStringTable::ReadFromStream(gCStream* stream, int32_t replace)
{
    if (!stream || !gStreamHasOpenData(stream)) return kResultBadParameter;
    if (int32_t rc = stream->Rewind()) return rc;
    const int64_t length = stream->GetLength();
    int32_t rc = kResultSuccess;
    try {
        MergeTable table(ids, texts, names, keepNames != kStringTableNoNames);
        while (!stream->IsAtEnd()) {
            Record record;
            if ((rc = ReadRecord(stream, length, &record))) break;
            const int64_t match = table.FirstMatch(record.id, record.name);
            if (match >= 0) {
                if (!replace) continue;
                table.Remove(match);
            }
            MergeTable::Entry entry;
            entry.id = record.id;
            entry.text = std::move(record.text);
            if (keepNames != kStringTableNoNames) {
                table.GiveEveryEntryANameSlot();
                entry.hasNameSlot = true;
                entry.name = std::move(record.name);
            }
            table.Append(std::move(entry));
        }
        // Records read before a failure stay.
        if (int32_t written = table.WriteBack(&ids, &texts, &names)) return written;
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    }
    return rc;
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
