/*
 * Builds the list of file types that an open or save dialog offers, and the filter text the dialog
 * is given. A list holds full records, added as they are, and ids of built-in or codec types;
 * group ids expand into their member ids when added. Positions count the records first, then the
 * ids, then the all-files entry at AllFilesPosition. Each position turns into a display name and a
 * pattern of extensions. BuildFilter writes the entries as name, 0, pattern, 0 pairs and closes
 * them with a further 0.
 */
#include "framework/core/gCFTypeList.h"

#include <string_view>

#include "framework/core/gResult.h"

namespace {

using View = std::u16string_view;

// "*" before every ","-separated part, the parts joined by ";": ".ab,.cd" gives "*.ab;*.cd".
int32_t StarPattern(View source, gCString& out)
{
    if (int32_t rc = out.SetUnits(u"", 0)) return rc;
    // Each pass takes the text up to the next comma, or all of it for the last part; an empty
    // source is one empty part and gives "*".
    for (bool first = true;; first = false) {
        const size_t comma = source.find(u',');
        const View part = source.substr(0, comma);
        if (!first)
            if (int32_t rc = out.AppendUnits(u";", 1)) return rc;
        // A part that is a pattern already keeps its one star: "*.png" stays "*.png", not "**.png".
        if (part.empty() || part[0] != u'*')
            if (int32_t rc = out.AppendUnits(u"*", 1)) return rc;
        if (int32_t rc = out.AppendUnits(part.data(), int32_t(part.size()))) return rc;
        if (comma == View::npos) return kResultSuccess;
        source.remove_prefix(comma + 1);
    }
}

int32_t Append(gCString& to, View text) { return to.AppendUnits(text.data(), int32_t(text.size())); }

// The "All Image Files." entry of a codec table: its extension lists joined by ";", then PSD's.
int32_t AllImagesEntry(const gCArray<gCFileType>& table, int32_t id, gCString& name, gCString& pattern)
{
    if (int32_t rc = pattern.SetUnits(u"", 0)) return rc;
    for (int32_t i = 0; i < table.Count(); ++i) {
        if (i > 0)
            if (int32_t rc = Append(pattern, u";")) return rc;
        if (int32_t rc = pattern.Append(table[i].extension)) return rc;
    }
    // After the table's lists come ";*" and PSD's extension list, so PSD files are offered with
    // every table. The whole pattern is lowercased before it goes into the name in brackets.
    if (int32_t rc = Append(pattern, u";*")) return rc;
    if (int32_t rc = Append(pattern, gFileTypeExtensions[kFileTypePsd])) return rc;
    pattern.MakeLower();
    if (int32_t rc = name.Assign(gFileTypeDisplayName(id))) return rc;
    if (int32_t rc = Append(name, u" (")) return rc;
    if (int32_t rc = name.Append(pattern)) return rc;
    return Append(name, u")");
}

} // namespace

void gCFTypeList::AddTypeRecord(const gCFileType& type)
{
    (void)gAppendFileType(records, type);
}

void gCFTypeList::AddCustomType(int32_t id, const gCString& name, const gCString& extension)
{
    const int32_t count = records.Count();
    // SetCount answers non-zero on failure, and then nothing is added.
    if (records.SetCount(count + 1)) return;
    gCFileType& type = records[count];
    type.id = id;
    // If either copy fails, the new record is dropped again, so no half-filled record stays in the
    // list.
    if (type.name.Assign(name) || type.extension.Assign(extension)) (void)records.SetCount(count);
}

int32_t gCFTypeList::AddTypeGroup(int32_t group)
{
    const gCArray<gCFileType>* table = nullptr;
    switch (group) {
    case kFileTypeImageGroup:
        (void)ids.Add(kFileTypePsd);
        return kResultSuccess;
    case kFileTypeTextGroup:
        (void)ids.Add(kFileTypeText);
        (void)ids.Add(kFileTypeHeader);
        return kResultSuccess;
    case kFileTypeResourceGroup:
        (void)ids.Add(kFileTypeResource);
        (void)ids.Add(kFileTypeResourceScript);
        return kResultSuccess;
    case kFileTypeAudioGroup:
        (void)ids.Add(kFileTypeWav);
        return kResultSuccess;
    // The three codec tables are groups too: each of their ids is added, then the image group,
    // which adds PSD.
    case kReadableImageTypeBase: table = &gReadableImageTypes; break;
    case kWritableImageTypeBase: table = &gWritableImageTypes; break;
    case kReadWriteImageTypeBase: table = &gReadWriteImageTypes; break;
    // Any other id is not a group; AddTypes takes this answer as the cue to add the id itself.
    default: return kResultBadParameter;
    }
    for (const gCFileType& type : *table) (void)ids.Add(type.id);
    return AddTypeGroup(kFileTypeImageGroup);
}

void gCFTypeList::AddTypes(std::initializer_list<int32_t> typeIds)
{
    for (int32_t id : typeIds) {
        // kFileTypeListEnd ends the list early, and later ids are ignored.
        if (id == kFileTypeListEnd) break;
        if (AddTypeGroup(id) == kResultBadParameter) (void)ids.Add(id);
    }
}

int32_t gCFTypeList::SetSelectedType(int32_t id)
{
    selectedType = id;
    return kResultSuccess;
}

std::u16string_view gCFTypeList::KeyNameOfId(int32_t id) const
{
    // Three ranges: built-in names by index; ids from kFileTypeUnknown up to the codec bases,
    // looked up among the records; higher ids, looked up among the codecs. No match gives the
    // empty view.
    if (id >= kFileTypeAllFiles && id <= kFileTypeAudioGroupEnd) return gFileTypeNames[id];
    if (id >= kFileTypeUnknown && id < kReadableImageTypeBase) {
        for (const gCFileType& type : records)
            if (type.id == id) return type.name.View();
        return u"";
    }
    const gCFileType* codec = gCodecFileType(id);
    return codec ? codec->name.View() : u"";
}

int32_t gCFTypeList::SelectTypeByName(const gCString& name)
{
    // Listed ids are searched before records. No match still answers success and leaves the
    // selection as it was.
    for (int32_t id : ids) {
        if (gSameFormatKey(KeyNameOfId(id), name.View())) {
            selectedType = id;
            return kResultSuccess;
        }
    }
    for (const gCFileType& type : records) {
        if (gSameFormatKey(type.name.View(), name.View())) {
            selectedType = type.id;
            return kResultSuccess;
        }
    }
    return kResultSuccess;
}

int32_t gCFTypeList::GetTypeIdAt(int32_t position) const
{
    // Any position outside the listed entries (the all-files entry, past the end, or a negative one
    // from a dialog that reported no filter index) reads as all files.
    if (position < 0) return kFileTypeAllFiles;
    // With 2 records and 3 ids, position 1 is the second record, position 3 is ids[1], and
    // position 5 is the all-files entry.
    if (position < records.Count()) return records[position].id;
    position -= records.Count();
    if (position < ids.Count()) return ids[position];
    return kFileTypeAllFiles;
}

int32_t gCFTypeList::GetPositionOfType(int32_t id) const
{
    // 0 and -1 both mean all files, as kFileTypeAllFiles does when it is not listed itself; an id
    // found nowhere gives -1.
    if (id == 0 || id == -1) return AllFilesPosition();
    for (int32_t i = 0; i < records.Count(); ++i)
        if (records[i].id == id) return i;
    for (int32_t i = 0; i < ids.Count(); ++i)
        if (ids[i] == id) return records.Count() + i;
    if (id == kFileTypeAllFiles) return AllFilesPosition();
    return -1;
}

int32_t gCFTypeList::GetTypeAt(int32_t position, gCFileType* out) const
{
    // kResultHandled is the not-found answer here, for a null out or a position outside the listed
    // entries.
    if (!out || position < 0) return kResultHandled;
    if (position < records.Count()) return gCopyFileType(*out, records[position]);
    position -= records.Count();
    if (position >= ids.Count()) return kResultHandled;
    const int32_t id = ids[position];
    // Ids from kFileTypeAllFiles to kFileTypeUnknown are filled from the built-in table; other ids
    // are filled only when a codec knows them.
    if (id >= kFileTypeAllFiles && id <= kFileTypeUnknown) return gFillBuiltInFileType(id, out);
    if (gCodecFileType(id)) return gCopyCodecFileType(id, out);
    return kResultHandled;
}

uint32_t gCFTypeList::GetTypeCodeAt(int32_t position) const
{
    gCFileType type;
    if (GetTypeAt(position, &type) == kResultSuccess) return type.typeCode;
    // When no entry is found, the all-files position answers kTypeCodeAny and every other position
    // answers 0.
    return position == AllFilesPosition() ? kTypeCodeAny : 0;
}

gCString gCFTypeList::GetExtensionAt(int32_t position, bool bare) const
{
    View text;
    if (position >= 0 && position < records.Count()) {
        text = records[position].extension.View();
    } else if (position >= records.Count() && position < AllFilesPosition()) {
        const int32_t id = ids[position - records.Count()];
        if (const gCFileType* codec = gCodecFileType(id)) text = codec->extension.View();
        else text = gFileTypeDefaultExtension(id);
    }
    if (bare) {
        // bare keeps the first pattern, drops everything up to its first dot, then lowercases:
        // "*.JPG;*.JPEG" gives "jpg".
        text = text.substr(0, text.find(u';'));
        const size_t dot = text.find(u'.');
        if (dot != View::npos) text.remove_prefix(dot + 1);
    }
    gCString result;
    (void)result.SetUnits(text.data(), int32_t(text.size()));
    if (bare) result.MakeLower();
    return result;
}

gCString gCFTypeList::GetFormatKey(int32_t id) const
{
    gCString key;
    const View name = KeyNameOfId(id);
    (void)key.SetUnits(name.data(), int32_t(name.size()));
    gMakeFormatKey(key);
    return key;
}

int32_t gCFTypeList::FilterEntryAt(int32_t position, gCString& name, gCString& pattern) const
{
    if (position < records.Count()) {
        const gCFileType& type = records[position];
        if (int32_t rc = name.Assign(type.name)) return rc;
        return StarPattern(type.extension.View(), pattern);
    }
    // The position must lie among the records and ids; AnyFilterEntryAt handles the all-files
    // position before calling here.
    const int32_t id = ids[position - records.Count()];
    if (id == kFileTypeAllReadableImages) return AllImagesEntry(gReadableImageTypes, id, name, pattern);
    if (id == kFileTypeAllWritableImages) return AllImagesEntry(gWritableImageTypes, id, name, pattern);
    if (id == kFileTypeAllReadWriteImages) return AllImagesEntry(gReadWriteImageTypes, id, name, pattern);

    gCString source;
    if (const gCFileType* codec = gCodecFileType(id)) {
        if (int32_t rc = source.Assign(codec->extension)) return rc;
        source.MakeLower();
        // A codec entry shows its display name with its lowercased extensions in brackets.
        if (int32_t rc = name.Assign(gCodecDisplayName(codec->name))) return rc;
        if (int32_t rc = Append(name, u" (")) return rc;
        if (int32_t rc = name.Append(source)) return rc;
        if (int32_t rc = Append(name, u")")) return rc;
    } else {
        // An id that names no type still makes exactly one entry, shown as the unknown type.
        const int32_t shown = (id >= kFileTypeAllFiles && id <= kFileTypeUnknown) ? id : kFileTypeUnknown;
        if (int32_t rc = name.SetWide(gFileTypeNames[shown])) return rc;
        if (int32_t rc = source.SetWide(gFileTypeExtensions[shown])) return rc;
    }
    // A text that already holds ';' is a finished list of patterns and is used as it is; a single
    // or comma-separated text goes through StarPattern.
    if (source.View().find(u';') != View::npos) return pattern.Assign(source);
    return StarPattern(source.View(), pattern);
}

int32_t gCFTypeList::AnyFilterEntryAt(int32_t position, gCString& name, gCString& pattern) const
{
    if (position == AllFilesPosition()) {
        if (int32_t rc = name.Assign(gFileTypeDisplayName(kFileTypeAllFiles))) return rc;
        return pattern.SetWide(u"*.*");
    }
    if (int32_t rc = FilterEntryAt(position, name, pattern)) return rc;
    // An empty display name would read as the end of the run and shift every later position.
    if (name.IsEmpty()) return name.SetWide(gFileTypeNames[kFileTypeUnknown]);
    return kResultSuccess;
}

int32_t gCFTypeList::BuildFilter(char16_t* out, int32_t capacity) const
{
    if (!out || capacity < 1) return kResultBadParameter;
    int32_t used = 0;
    int32_t result = kResultSuccess;
    // The all-files entry is written last, and only when includeAllFiles is set.
    const int32_t entries = AllFilesPosition() + (includeAllFiles ? 1 : 0);
    for (int32_t position = 0; position < entries && result == kResultSuccess; ++position) {
        gCString name;
        gCString pattern;
        result = AnyFilterEntryAt(position, name, pattern);
        if (result) break;
        // Whole entries only, with room left for the closing 0 unit.
        const int64_t needed = int64_t(name.Length()) + 1 + pattern.Length() + 1;
        // With capacity 10, name "A" and pattern "*.a" need 1+1+3+1 = 6 units plus 1 for the final
        // 0, so 7 fit. A second such entry would need 6 + 7 = 13 and stops with
        // kResultBufferOverrun.
        if (used + needed + 1 > capacity) {
            result = kResultBufferOverrun;
            break;
        }
        for (char16_t unit : name.View()) out[used++] = unit;
        out[used++] = 0;
        for (char16_t unit : pattern.View()) out[used++] = unit;
        out[used++] = 0;
    }
    // The closing 0 is written on every way out, so even after an overrun or a failed entry, the
    // buffer holds the whole entries already written as a terminated list.
    out[used] = 0;
    return result;
}
