/*
 * Builds and queries the framework's file-type records: fixed tables for the built-in ids 1..21,
 * and three codec tables that gBuildImageFileTypes fills from the platform's image decoders and
 * encoders. A codec record's id is its table's base plus its index, so gCodecFileType finds the
 * record again by subtracting the base. Each rebuild first frees all three tables. Lookups by name
 * or extension use case-insensitive ASCII comparison and a format key that reduces a name such as
 * "PNG Image" to "PNG" or "Photoshop PSD (*.psd)" to "psd". Display names ask an optional source
 * first and fall back to the built-in texts.
 */
#include "framework/core/gFileTypes.h"

#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/platform/ImageCodecs.h"

// Indexed by gFileTypeId. The start and end ids of each group carry marker texts such as "Image
// Files Flag.", and the group's members lie between them.
const char16_t* const gFileTypeNames[kBuiltInFileTypeCount] = {
    u"",
    u"All Files (*.*)",
    u"",
    u"All Image Files.",
    u"All Image Files.",
    u"All Image Files.",
    u"",
    u"Image Files Flag.",
    u"Photoshop PSD (*.psd)",
    u"Last Image File Flag.",
    u"Text Files Flag",
    u"Text File (*.txt)",
    u"Header File (*.h)",
    u"Last Text File Flag.",
    u"Tarrok Files Flag.",
    u"Tarrok Res File (*.grf)",
    u"Tarrok Res Script (*.txt)",
    u"Last Tarrok File Flag.",
    u"Audio Files Flag",
    u"WAV Audio (*.wav)",
    u"Last Audio File Flag.",
    u"Unknown File Type.",
};

// Each extension keeps its leading dot. Entries that stand for no single extension are empty. Ids
// 11 and 16 share ".txt", so any lookup that scans upward reaches 11 first.
const char16_t* const gFileTypeExtensions[kBuiltInFileTypeCount] = {
    u"",     u".*", u"", u"",   u"",     u"",   u"", u"", u".psd", u"", u"",
    u".txt", u".h", u"", u"", u".grf", u".txt", u"", u"", u".wav", u"", u"",
};

// kTypeCodeAny marks the no-type, all-files and unknown entries, and 0 marks the group markers.
const uint32_t gFileTypeCodes[kBuiltInFileTypeCount] = {
    kTypeCodeAny,                  // 0
    kTypeCodeAny,                  // 1 all files
    0,                             // 2
    gFourCC('J', 'P', 'E', 'G'),   // 3
    gFourCC('J', 'P', 'E', 'G'),   // 4
    gFourCC('J', 'P', 'E', 'G'),   // 5
    0, 0,                          // 6, 7
    gFourCC('8', 'B', 'P', 'S'),   // 8 PSD
    0, 0,                          // 9, 10
    gFourCC('T', 'E', 'X', 'T'),   // 11
    gFourCC('T', 'E', 'X', 'T'),   // 12
    0, 0,                          // 13, 14
    gFourCC('G', 'R', 'E', 'S'),   // 15
    gFourCC('T', 'E', 'X', 'T'),   // 16
    0, 0,                          // 17, 18
    gFourCC('.', 'W', 'A', 'V'),   // 19
    0,                             // 20
    kTypeCodeAny,                  // 21 unknown
};

// Each codec table holds the record with id base + i at index i, using the bases 0x10000, 0x20000
// and 0x30000.
gCArray<gCFileType> gReadableImageTypes;
gCArray<gCFileType> gWritableImageTypes;
gCArray<gCFileType> gReadWriteImageTypes;

namespace {

using View = std::u16string_view;

// Only A-Z are folded; every other unit, including non-ASCII letters, is compared as it is.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool EqualNoCase(View a, View b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Position of a lower-case word in a text, ignoring the case of A-Z; npos when absent.
size_t FindNoCase(View text, View word)
{
    // Example: text "PNG Image" and word "image": windows are tried from position 0, and the match
    // at 4 is returned. The early size check keeps the loop from starting at all when the word is
    // longer than the text.
    if (word.size() > text.size()) return View::npos;
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (EqualNoCase(text.substr(i, word.size()), word)) return i;
    return View::npos;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

View TrimBlanks(View v)
{
    while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
    return v;
}

// Everything after the first "."; the whole text when it has none.
View AfterFirstDot(View v)
{
    // ".jpg" and "x.jpg" both give "jpg", and "a.b.c" gives "b.c".
    const size_t dot = v.find(u'.');
    return dot == View::npos ? v : v.substr(dot + 1);
}

// The format key of a name, up to the case of A-Z: a piece of the name, "psd" or "jpeg".
View FormatKeyOf(View name)
{
    // Order matters. A name that contains "image" keeps the trimmed part before it, and
    // "photoshop" maps to "psd" only when there is no "image". After either step, "jpg" becomes
    // "jpeg". Examples: "PNG Image" gives "PNG", "Photoshop PSD (*.psd)" gives "psd", and "JPG
    // Image" gives "JPG" and then "jpeg". The result points into name or into a constant, so it
    // stays valid only as long as name does.
    View key = name;
    const size_t image = FindNoCase(name, u"image");
    if (image != View::npos) key = TrimBlanks(name.substr(0, image));
    else if (FindNoCase(name, u"photoshop") != View::npos) key = u"psd";
    if (EqualNoCase(key, u"jpg")) key = u"jpeg";
    return key;
}

bool IsBuiltInId(int32_t id) { return id >= 0 && id < kBuiltInFileTypeCount; }

gCClassId ToClassId(const platform::CodecId& id)
{
    gCClassId out;
    // Copies sizeof out.bytes bytes, which is all 16 of gCClassId.
    std::memcpy(out.bytes, id.bytes, sizeof out.bytes);
    return out;
}

// A codec record as the tables hold it: name = description + " Image", the codec's pattern list and
// MIME type; type code 0 and both class ids zero (the caller sets the one it needs).
int32_t MakeCodecType(gCFileType& out, const platform::ImageCodecInfo& info, int32_t id)
{
    // Any failed text step returns at once and leaves out partly filled. The builders turn any
    // nonzero result into kResultNoMemory.
    if (int32_t rc = out.name.SetUtf8(info.formatDescription)) return rc;
    if (int32_t rc = out.name.AppendUnits(u" Image", 6)) return rc;
    if (int32_t rc = out.extension.SetUtf8(info.filenameExtension)) return rc;
    if (int32_t rc = out.mimeType.SetUtf8(info.mimeType)) return rc;
    out.id = id;
    out.typeCode = 0;
    out.decoderClsid = gCClassId{};
    out.encoderClsid = gCClassId{};
    return kResultSuccess;
}

// The readable table must be built before the writable one, because BuildWritable pairs each
// encoder with a decoder of the same name. A failed decoder listing leaves the table empty and
// still reports success. Each id is taken from the count before the append, so kept codecs number
// 0x10000, 0x10001 and so on, even when vector-only codecs are skipped between them.
int32_t BuildReadable(std::vector<platform::ImageCodecInfo>& list)
{
    if (!platform::ImageCodecs::Get().ListDecoders(list)) return kResultSuccess; // no decoders to offer
    for (const platform::ImageCodecInfo& info : list) {
        if (!(info.flags & platform::ImageCodecInfo::kSupportBitmap)) continue; // vector-only codec
        gCFileType type;
        if (MakeCodecType(type, info, kReadableImageTypeBase + gReadableImageTypes.Count())) return kResultNoMemory;
        type.decoderClsid = ToClassId(info.clsid);
        if (gAppendFileType(gReadableImageTypes, type)) return kResultNoMemory;
    }
    return kResultSuccess;
}

int32_t BuildWritable(std::vector<platform::ImageCodecInfo>& list)
{
    // A failed encoder listing also succeeds, and leaves both the writable and the read-write
    // tables empty.
    if (!platform::ImageCodecs::Get().ListEncoders(list)) return kResultSuccess;
    for (const platform::ImageCodecInfo& info : list) {
        if (!(info.flags & platform::ImageCodecInfo::kSupportBitmap)) continue;
        gCFileType type;
        if (MakeCodecType(type, info, kWritableImageTypeBase + gWritableImageTypes.Count())) return kResultNoMemory;
        type.encoderClsid = ToClassId(info.clsid);
        // The writable record is stored before type is reused below. The writable table therefore
        // keeps the encoder-only record with its 0x2xxxx id, while the read-write copy gets both
        // class ids and a 0x3xxxx id.
        if (gAppendFileType(gWritableImageTypes, type)) return kResultNoMemory;

        // Read-write: the first readable type of exactly the same name lends its decoder.
        for (const gCFileType& readable : gReadableImageTypes) {
            // The match is on the full record name, case included, so "PNG Image" pairs only with
            // "PNG Image". The break keeps each encoder to at most one read-write entry.
            if (readable.name.View() != type.name.View()) continue;
            type.decoderClsid = readable.decoderClsid;
            type.id = kReadWriteImageTypeBase + gReadWriteImageTypes.Count();
            if (gAppendFileType(gReadWriteImageTypes, type)) return kResultNoMemory;
            break;
        }
    }
    return kResultSuccess;
}

} // namespace

// Examples: "PNG Image" and "png" both key to "png" up to case, so they match. "JPG" and "jpeg
// image" both reach "jpeg".
bool gSameFormatKey(View a, View b) { return EqualNoCase(FormatKeyOf(a), FormatKeyOf(b)); }

int32_t gCopyFileType(gCFileType& to, const gCFileType& from)
{
    // Copying a record onto itself returns at once. The texts are copied first, so a failure
    // leaves the numbers of to untouched.
    if (&to == &from) return kResultSuccess;
    if (int32_t rc = to.name.Assign(from.name)) return rc;
    if (int32_t rc = to.extension.Assign(from.extension)) return rc;
    if (int32_t rc = to.mimeType.Assign(from.mimeType)) return rc;
    to.id = from.id;
    to.typeCode = from.typeCode;
    to.decoderClsid = from.decoderClsid;
    to.encoderClsid = from.encoderClsid;
    return kResultSuccess;
}

int32_t gAppendFileType(gCArray<gCFileType>& table, const gCFileType& type)
{
    // Not gCArray::Add: its element copy cannot report a text that failed to copy.
    const int32_t count = table.Count();
    // Grows the table by one default record and copies into it. If the copy fails, the count is
    // set back, so no half-copied record stays.
    if (int32_t rc = table.SetCount(count + 1)) return rc;
    if (int32_t rc = gCopyFileType(table[count], type)) {
        (void)table.SetCount(count);
        return rc;
    }
    return kResultSuccess;
}

const char16_t* gFileTypeDefaultName(int32_t id) { return IsBuiltInId(id) ? gFileTypeNames[id] : u""; }

namespace {
gFileTypeNameSource gNameSource = nullptr; // UI thread
} // namespace

void gSetFileTypeNameSource(gFileTypeNameSource source) { gNameSource = source; }

gCString gFileTypeDisplayName(int32_t id)
{
    // Only ids 1 and 3..5 ask the source. Every other id, and any empty answer, takes the built-in
    // table, which gives "" outside 0..21.
    if (gNameSource && (id == kFileTypeAllFiles || (id >= kFileTypeAllReadableImages && id <= kFileTypeAllReadWriteImages))) {
        gCString name = gNameSource(id);
        if (!name.IsEmpty()) {
            // The all-files entry names its pattern, as the built-in name does.
            if (id == kFileTypeAllFiles) (void)name.AppendUnits(u" (*.*)", 6);
            return name;
        }
    }
    return gCString(gFileTypeDefaultName(id));
}

gCString gCodecDisplayName(const gCString& recordName)
{
    const View name = recordName.View();
    constexpr View kSuffix = u" Image";
    // The record name is returned unchanged unless a source is set and the name ends in " Image"
    // (case-sensitive) with at least one unit before it. Example: "PNG Image" with the form
    // "%1-Bild" gives the format "PNG" and the result "PNG-Bild".
    if (!gNameSource || name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return recordName;
    gCString form = gNameSource(kFileTypeImageGroup);
    const size_t at = form.View().find(u"%1");
    // A form without "%1" would drop the format, so the record name is kept instead.
    if (at == View::npos) return recordName;
    gCString format;
    (void)format.SetUnits(name.data(), int32_t(name.size() - kSuffix.size()));
    (void)form.Replace(gCString(u"%1"), format);
    return form;
}

const char16_t* gFileTypeDefaultExtension(int32_t id) { return IsBuiltInId(id) ? gFileTypeExtensions[id] : u""; }

uint32_t gFileTypeDefaultCode(int32_t id) { return IsBuiltInId(id) ? gFileTypeCodes[id] : 0; }

const gCFileType* gCodecFileType(int32_t id)
{
    const gCArray<gCFileType>* table = nullptr;
    int32_t index = 0;
    // Ids below the readable base name no codec record. Every id from 0x30000 up goes to the
    // read-write table and is checked against its count, so a very large id gives null.
    if (id < kReadableImageTypeBase) return nullptr;
    if (id < kWritableImageTypeBase) {
        table = &gReadableImageTypes;
        index = id - kReadableImageTypeBase;
    } else if (id < kReadWriteImageTypeBase) {
        table = &gWritableImageTypes;
        index = id - kWritableImageTypeBase;
    } else {
        table = &gReadWriteImageTypes;
        index = id - kReadWriteImageTypeBase;
    }
    return index < table->Count() ? &(*table)[index] : nullptr;
}

int32_t gFillBuiltInFileType(int32_t id, gCFileType* out)
{
    // Accepts 1..21, so the unknown-type entry is filled as well. mimeType is not touched.
    if (!out || id < 1 || id > kFileTypeUnknown) return kResultBadParameter;
    if (int32_t rc = out->name.SetWide(gFileTypeNames[id])) return rc;
    if (int32_t rc = out->extension.SetWide(gFileTypeExtensions[id])) return rc;
    out->id = id;
    out->typeCode = gFileTypeCodes[id];
    out->decoderClsid = gCClassId{};
    out->encoderClsid = gCClassId{};
    return kResultSuccess;
}

int32_t gCopyCodecFileType(int32_t id, gCFileType* out)
{
    const gCFileType* type = gCodecFileType(id);
    if (!out || !type) return kResultBadParameter;
    return gCopyFileType(*out, *type);
}

void gMakeFormatKey(gCString& text)
{
    // Lowering the text first makes the key lower case too. Examples: "PNG Image" becomes "png
    // image" and then "png"; "JPG" becomes "jpg" and then "jpeg".
    text.MakeLower();
    const View key = FormatKeyOf(text.View());
    // The key is a piece of the text or a constant no longer than 4 units: never a growth.
    (void)text.SetUnits(key.data(), int32_t(key.size()));
}

int32_t gGetFileTypeInfo(int32_t id, gCFileType* out)
{
    if (!out) return kResultBadParameter;
    // Built-in ids stop at 20, so 0 and 21 fall to the codec path, find no record and give 6.
    if (id >= 1 && id <= kFileTypeAudioGroupEnd) return gFillBuiltInFileType(id, out);
    return gCopyCodecFileType(id, out);
}

int32_t gFindFileTypeByName(const gCString& name, gCFileType* out)
{
    if (!out) return kResultBadParameter;
    // Writable codec types are searched first. Only when none shares the key are the names of
    // built-in ids 7 and 8 tried, so "PSD" or "psd image" reaches entry 8 through its key "psd".
    for (const gCFileType& type : gWritableImageTypes)
        if (gSameFormatKey(type.name.View(), name.View())) return gCopyFileType(*out, type);
    for (int32_t id : {int32_t(kFileTypeImageGroup), int32_t(kFileTypePsd)})
        if (gSameFormatKey(gFileTypeNames[id], name.View())) return gGetFileTypeInfo(id, out);
    return kResultBadParameter;
}

int32_t gFindImageFileType(const gCString& name, gCFileType* out)
{
    if (!out) return kResultBadParameter;
    const View wanted = name.View();
    // The test for "Image" is case-sensitive. When the name contains it, whole record names are
    // compared. Otherwise each candidate drops everything from its own "Image" on and is trimmed,
    // so "PNG" or "png" matches "PNG Image".
    const bool whole = wanted.find(u"Image") != View::npos;
    for (const gCFileType& type : gReadableImageTypes) {
        View candidate = type.name.View();
        if (!whole) {
            const size_t image = candidate.find(u"Image");
            if (image != View::npos) candidate = candidate.substr(0, image);
            candidate = TrimBlanks(candidate);
        }
        if (EqualNoCase(candidate, wanted)) return gCopyFileType(*out, type);
    }
    return kResultBadParameter;
}

int32_t gFileTypeFromExtension(const gCString& extension)
{
    // "x.jpg", ".jpg" and "jpg" all search for "jpg".
    const View wanted = AfterFirstDot(extension.View());
    for (const gCFileType& type : gWritableImageTypes) {
        View list = type.extension.View();
        for (;;) {
            // A codec list such as "*.JPG;*.JPEG" is split at ';' or ','. Each piece keeps what
            // follows its first dot and is trimmed, so "*.JPG" gives "JPG", while a plain "tif"
            // stays "tif". A match returns the writable codec's 0x2xxxx id.
            const size_t end = list.find_first_of(u";,");
            const View part = TrimBlanks(AfterFirstDot(list.substr(0, end)));
            // An empty piece (a stray separator) names no extension.
            if (!part.empty() && EqualNoCase(part, wanted)) return type.id;
            if (end == View::npos) break;
            list.remove_prefix(end + 1);
        }
    }
    // Built-ins 0..20 are scanned upward, so "txt" gives 11, never 16.
    for (int32_t id = 0; id <= kFileTypeAudioGroupEnd; ++id)
        if (EqualNoCase(AfterFirstDot(gFileTypeExtensions[id]), wanted)) return id;
    return 0;
}

uint32_t gTypeCodeFromExtension(gCString extension)
{
    const View text = extension.View();
    // A leading dot decides the comparison: ".wav" is compared with the full built-in extension,
    // and "wav" with the built-in extension minus its dot. Both reach id 19 and its code.
    const bool dotted = !text.empty() && text.front() == u'.';
    for (int32_t id = 0; id <= kFileTypeAudioGroupEnd; ++id) {
        View builtIn = gFileTypeExtensions[id];
        if (!dotted) {
            // Compare as if "." stood in front of the extension.
            if (builtIn.empty() || builtIn.front() != u'.') continue;
            builtIn.remove_prefix(1);
        }
        if (EqualNoCase(builtIn, text)) return gFileTypeCodes[id];
    }
    return kTypeCodeAny;
}

int32_t gBuildImageFileTypes()
{
    // A rebuild replaces the tables, so ids stay the indexes of one consistent build.
    gFreeFileTypeTables();
    try {
        std::vector<platform::ImageCodecInfo> list;
        // The readable pass must run first (see BuildReadable). The same vector is cleared and
        // reused for the encoder list.
        if (int32_t rc = BuildReadable(list)) return rc;
        list.clear();
        return BuildWritable(list);
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    }
}

void gFreeFileTypeTables()
{
    // Afterwards gCodecFileType gives null for every codec id until the next build.
    gReadableImageTypes.Release();
    gWritableImageTypes.Release();
    gReadWriteImageTypes.Release();
}
