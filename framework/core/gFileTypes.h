#pragma once
// File types: the small integer type ids that name every kind of file the framework offers in a file
// dialog, derives from an extension or hands to an image codec, and the record that describes one.
// Ids 1..21 are built in; 0x10000 + i, 0x20000 + i and 0x30000 + i name the readable, writable and
// read-write image codec types, built once at start-up from the platform's codec list; 22 ends an id
// list.
#include <cstdint>
#include <string_view>

#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/core/gFourCC.h"

// A 16-byte class id of an image decoder or encoder; all zero means none.
struct gCClassId {
    uint8_t bytes[16] = {};

    bool IsZero() const
    {
        for (uint8_t b : bytes)
            if (b) return false;
        return true;
    }
    friend bool operator==(const gCClassId& a, const gCClassId& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.bytes[i] != b.bytes[i]) return false;
        return true;
    }
};


// Built-in type ids.
enum gFileTypeId : int32_t {
    kFileTypeNone = 0,
    kFileTypeAllFiles = 1,
    kFileTypeAllReadableImages = 3,
    kFileTypeAllWritableImages = 4,
    kFileTypeAllReadWriteImages = 5,
    kFileTypeImageGroup = 7,
    kFileTypePsd = 8,
    kFileTypeImageGroupEnd = 9,
    kFileTypeTextGroup = 10,
    kFileTypeText = 11,
    kFileTypeHeader = 12,
    kFileTypeTextGroupEnd = 13,
    kFileTypeResourceGroup = 14,
    kFileTypeResource = 15,
    kFileTypeResourceScript = 16,
    kFileTypeResourceGroupEnd = 17,
    kFileTypeAudioGroup = 18,
    kFileTypeWav = 19,
    kFileTypeAudioGroupEnd = 20,
    kFileTypeUnknown = 21,
    kFileTypeListEnd = 22, // not a type: ends the id list of gCFTypeList::AddTypes
};

// Bases of the codec type ids.
constexpr int32_t kReadableImageTypeBase = 0x10000;
constexpr int32_t kWritableImageTypeBase = 0x20000;
constexpr int32_t kReadWriteImageTypeBase = 0x30000;

// Entries in the built-in tables: indexes 0 to 21.
constexpr int32_t kBuiltInFileTypeCount = 22;

// Built-in tables indexed by id 0..21 (index 0: no name, extension "", code '????').
extern const char16_t* const gFileTypeNames[kBuiltInFileTypeCount];
extern const char16_t* const gFileTypeExtensions[kBuiltInFileTypeCount];
extern const uint32_t gFileTypeCodes[kBuiltInFileTypeCount];

// Checked access to the built-in tables: "" / 0 for an id outside 0..21.
const char16_t* gFileTypeDefaultName(int32_t id);
const char16_t* gFileTypeDefaultExtension(int32_t id); // with its dot: ".psd"
uint32_t gFileTypeDefaultCode(int32_t id);

// The names the file dialogs show, in the user's language. The source answers for kFileTypeAllFiles
// and the all-image-files ids (3 to 5) the entry's name, and for kFileTypeImageGroup the form of an
// image format's entry name, in which "%1" stands for the format ("%1-Bild"). An empty answer, or no
// source (the default), keeps the built-in name.
using gFileTypeNameSource = gCString (*)(int32_t id);
void gSetFileTypeNameSource(gFileTypeNameSource source);
// The dialog name of a built-in id: the source's answer, else the built-in table's.
gCString gFileTypeDisplayName(int32_t id);
// The dialog name of an image format's entry whose record is named "<format> Image".
gCString gCodecDisplayName(const gCString& recordName);

// One kind of file. A new record has empty texts and zero numbers.
class gCFileType {
public:
    gCFileType() = default;
    gCFileType(const gCFileType& other) = default;
    gCFileType& operator=(const gCFileType& other) = default; // the three texts and all numbers
    gCFileType(gCFileType&& other) noexcept = default;
    gCFileType& operator=(gCFileType&& other) noexcept = default;
    ~gCFileType() = default;

    int32_t id = 0;
    gCString name;      // "Photoshop PSD (*.psd)"; a codec type: its format description + " Image"
    gCString extension; // ".psd"; a codec's "*.TIF;*.TIFF"; an own record's "tif,tiff"
    gCString mimeType;  // a codec type's "image/png"; empty otherwise
    uint32_t typeCode = 0;
    gCClassId decoderClsid;
    gCClassId encoderClsid;
};

// The codec type tables, empty until gBuildImageFileTypes has run.
extern gCArray<gCFileType> gReadableImageTypes;
extern gCArray<gCFileType> gWritableImageTypes;
extern gCArray<gCFileType> gReadWriteImageTypes;

// The codec record an id names, or null (ids below 0x10000, or past the table's count).
const gCFileType* gCodecFileType(int32_t id);

// Fills a record from the built-in tables (ids 1..21): id, name, extension and type code, both class
// ids zero, mimeType left as it was. 0, 6 for another id, or 5.
[[nodiscard]] int32_t gFillBuiltInFileType(int32_t id, gCFileType* out);
// Copies the codec record an id names. 0, 6 when the id names none, or 5.
[[nodiscard]] int32_t gCopyCodecFileType(int32_t id, gCFileType* out);

// Whether two type names have the same format key (compared without building either key).
bool gSameFormatKey(std::u16string_view a, std::u16string_view b);
// Copies every field of a record; 0 or 5 (the target may then hold some of the texts).
[[nodiscard]] int32_t gCopyFileType(gCFileType& to, const gCFileType& from);

// Appends a whole copy of a record to a table: 0, or 5 with the table unchanged.
[[nodiscard]] int32_t gAppendFileType(gCArray<gCFileType>& table, const gCFileType& type);

// Rewrites a type name in place as its format key ("PNG Image" -> "png", "JPG" -> "jpeg").
void gMakeFormatKey(gCString& text);

// Built-in ids 1..20 fill id, name, extension and type code and zero the class ids (mimeType is
// left as it was); codec ids copy their record. 0, or 6 for any other id (21 included).
[[nodiscard]] int32_t gGetFileTypeInfo(int32_t id, gCFileType* out);
// The first writable image type with the name's format key, else built-in 7, then 8. 0, or 6.
[[nodiscard]] int32_t gFindFileTypeByName(const gCString& name, gCFileType* out);
// The readable image type a name ("PNG" or "PNG Image") identifies. 0, or 6.
[[nodiscard]] int32_t gFindImageFileType(const gCString& name, gCFileType* out);
// The type id for an extension ("JPG", ".jpg", "x.jpg"); 0 when none.
int32_t gFileTypeFromExtension(const gCString& extension);
// The built-in four-character type code for an extension; '????' when none.
uint32_t gTypeCodeFromExtension(gCString extension);

// Fills the three codec tables from the platform's image codecs: 0, or 5 (the types built so far
// are kept).
[[nodiscard]] int32_t gBuildImageFileTypes();
// Destroys every record of the three codec tables.
void gFreeFileTypeTables();
