/*
 * Loads a list of texts with parallel ids from a resource. ReadEntries reads a header, then
 * entries whose format follows the index version: 3 looks texts up in the string table, and 2 may
 * replace a line with table text through LabelTextId and RowText. Add keeps texts and ids the same
 * length by undoing a text whose id cannot be added. Acquire shares one loaded list through the
 * application's text-list pool.
 */
#include "framework/shell/CTextList.h"

#include <cstdint>
#include <new>

#include "framework/core/gCResIndex.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gResourceListRead.h"

namespace {

// The smallest entry of each version: an empty line (CR LF), a line and an id, two ids.
int32_t MinEntryBytes(int32_t version)
{
    // The minimum entry size given to gReadListHeader: 8 bytes for versions 2 and 3, 4 otherwise.
    switch (version) {
    case 2: return 8;
    case 3: return 8;
    default: return 4;
    }
}

} // namespace

CTextList::CTextList()
{
    SetTypeCode(kResTypeTextList);
    texts.SetGrowBy(-1);
    ids.SetGrowBy(-1);
}

CTextList::~CTextList()
{
    ids.Release();
    texts.Release();
}

int32_t CTextList::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateByName(name, file, index)) return rc;
    return ReadEntries(file, index);
}

int32_t CTextList::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateById(id, file, index)) return rc;
    return ReadEntries(file, index);
}

int32_t CTextList::ReadEntries(gCStream* file, const gCResIndex* index)
{
    // Without an index the entries are read as version 1.
    const int32_t version = index ? index->version : 1;
    int32_t flags = 0;
    int32_t count = 0;
    if (int32_t rc = gReadListHeader(file, &flags, &count, MinEntryBytes(version))) return rc;
    // The header is still read for unknown versions, which then load as an empty list with
    // success.
    if (version < 1 || version > 3) return kResultSuccess;
    for (int32_t i = 0; i < count; ++i) {
        gCString text;
        // Version 1 rows keep -1.
        int32_t id = -1;
        if (version == 3) {
            int32_t part = 0;
            if (int32_t rc = file->ReadInt32(&id)) return rc;
            if (int32_t rc = file->ReadInt32(&part)) return rc;
            CAppBase* app = CAppBase::Get();
            // Without an application a version 3 row gets the miss text.
            text = app ? app->GetString(id, part) : gCString(kStringTableMiss);
        } else {
            if (int32_t rc = gReadResourceLine(file, &text)) return rc;
            if (version == 2) {
                if (int32_t rc = file->ReadInt32(&id)) return rc;
                const int32_t label = LabelTextId(text);
                // A label in the line wins over the stored id: "$3100000010>Recent" with id -1
                // looks up 3100000010. The row still stores the id it read.
                const int32_t textId = label != -1 ? label : id;
                if (IsCommandTextId(textId)) {
                    CAppBase* app = CAppBase::Get();
                    if (app) text = RowText(text, textId, app->GetString(textId, 0));
                }
            }
        }
        // On failure the rows read so far stay in the list.
        if (int32_t rc = Add(text, id)) return rc;
    }
    return kResultSuccess;
}

gCString CTextList::RowText(const gCString& line, int32_t id, const gCString& tableText)
{
    // Non-command ids, empty text or a table miss keep the line.
    if (!IsCommandTextId(id) || tableText.IsEmpty() || gIsMissingText(tableText)) return line;
    const std::u16string_view view = line.View();
    // The search starts at 1, so "~File" has no markers and becomes just the table text, while
    // "Open~O>" with table text "Ouvrir" gives "Ouvrir~O>".
    const size_t marker = view.find_first_of(u"~>", 1);
    if (marker == std::u16string_view::npos) return tableText;
    gCString text = tableText;
    const std::u16string_view markers = view.substr(marker);
    // If appending fails the line is shown instead.
    if (text.AppendUnits(markers.data(), int32_t(markers.size())) != kResultSuccess) return line;
    return text;
}

int32_t CTextList::LabelTextId(const gCString& line)
{
    const std::u16string_view view = line.View();
    // Needs "$" and at least one more unit.
    if (view.size() < 2 || view[0] != u'$') return -1;
    uint64_t id = 0;
    size_t at = 1;
    for (; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at) {
        id = id * 10 + uint64_t(view[at] - u'0');
        // Digits beyond 4294967295 give -1.
        if (id > UINT32_MAX) return -1;
    }
    // No digits, or digits followed by anything but a marker, give -1; "$3100000010>Recent" stops
    // at ">" and is accepted.
    if (at == 1 || (at < view.size() && view[at] != u'~' && view[at] != u'>')) return -1;
    // 3100000010 becomes negative as an int32; IsCommandTextId compares it unsigned again, and
    // 4294967295 becomes -1, which it refuses.
    const int32_t textId = int32_t(uint32_t(id));
    return IsCommandTextId(textId) ? textId : -1;
}

gCString CTextList::NamedText(const gCString& name)
{
    const int32_t id = LabelTextId(name);
    CAppBase* app = CAppBase::Get();
    // A name with markers is returned unchanged, so only a bare reference is looked up.
    if (id == -1 || !app || name.View().find_first_of(u"~>") != std::u16string_view::npos) return name;
    const gCString text = app->GetString(id, 0);
    return text.IsEmpty() || gIsMissingText(text) ? name : text;
}

CTextList* CTextList::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    auto* list = new CTextList();
    if (!list) return nullptr;
    // Any nonzero load code deletes the list.
    if (list->LoadById(id, file, index)) {
        delete list;
        return nullptr;
    }
    return list;
}

CTextList* CTextList::CreateByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    auto* list = new CTextList();
    if (!list) return nullptr;
    if (list->LoadByName(name, file, index)) {
        delete list;
        return nullptr;
    }
    return list;
}

CTextList* CTextList::Acquire(int32_t id, gCStream* file, gCResIndex* index)
{
    CAppBase* app = CAppBase::Get();
    if (app) {
        // A pooled list is returned shared; an entry of another type falls through to loading.
        if (auto* found = dynamic_cast<CTextList*>(app->FindResourceByID(kPoolTextLists, id))) return found;
    }
    CTextList* list = CreateByID(id, file, index);
    // Without an application the new list is returned unpooled.
    if (!list || !app) return list;
    // A list the pool will not take is deleted.
    if (app->AddResource(kPoolTextLists, list)) {
        delete list;
        return nullptr;
    }
    return list;
}

gCString CTextList::GetText(int32_t row)
{
    if (row < 0 || row >= texts.Count()) return gCString();
    // current changes only for a valid row.
    current = row;
    return texts[row];
}

int32_t CTextList::GetID(int32_t index) const
{
    // ids is bounded separately from texts.
    if (index < 0 || index >= ids.Count()) return -1;
    return ids[index];
}

int32_t CTextList::Add(const gCString& text, int32_t id)
{
    if (int32_t rc = texts.Add(text)) return rc;
    if (int32_t rc = ids.Add(id)) {
        // Removing the just-added text keeps both arrays the same length.
        texts.RemoveAt(texts.Count() - 1);
        return rc;
    }
    return kResultSuccess;
}

int32_t CTextList::RemoveAt(int32_t index)
{
    if (index < 0 || index >= texts.Count()) return kResultBadParameter;
    texts.RemoveAt(index);
    // Guards against ids being shorter than texts.
    if (index < ids.Count()) ids.RemoveAt(index);
    return kResultSuccess;
}

int32_t CTextList::Clear()
{
    int32_t first = 0;
    // Removes from the back, carries on after failures, and returns the first failure code.
    for (int32_t i = texts.Count() - 1; i >= 0; --i) {
        const int32_t rc = RemoveAt(i);
        if (rc && !first) first = rc;
    }
    return first;
}
