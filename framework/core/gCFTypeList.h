#pragma once
// gCFTypeList: the file types offered by one open or save dialog. Own records and type ids (built-in or
// codec), the selected type and whether the all-files entry ends the filter. Positions count the own
// records first, then the ids, then the all-files entry at count(records) + count(ids).
#include <cstdint>
#include <initializer_list>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"
#include "framework/core/gFileTypes.h"

// Units of the filter buffer that both file dialogs provide.
constexpr int32_t kFileDialogFilterUnits = 4096;

class gCFTypeList : public gCBaseObject {
public:
    gCFTypeList() = default;
    virtual ~gCFTypeList() = default;
    gCFTypeList(const gCFTypeList&) = delete;
    gCFTypeList& operator=(const gCFTypeList&) = delete;

    // Appending: an entry whose append fails for lack of memory is skipped; the list stays as it was.
    void AddTypeRecord(const gCFileType& type);
    void AddCustomType(int32_t id, const gCString& name, const gCString& extension);
    // Appends the members of a group (7, 10, 14, 18, or a codec table base 0x10000 / 0x20000 /
    // 0x30000, which is followed by PSD); 0, or 6 and nothing appended for any other value.
    [[nodiscard]] int32_t AddTypeGroup(int32_t group);
    // Takes ids until kFileTypeListEnd (22) or the end of the list: a group is expanded, anything else
    // appended unchecked.
    void AddTypes(std::initializer_list<int32_t> typeIds);

    [[nodiscard]] int32_t SetSelectedType(int32_t id);
    // Selects the first listed id, else the first own record, whose format key is the name's; the
    // selection stays when nothing matches. Always 0.
    [[nodiscard]] int32_t SelectTypeByName(const gCString& name);

    // The id at a position; 1 (all files) for any position that holds no listed entry.
    int32_t GetTypeIdAt(int32_t position) const;
    // The position of an id (own records searched first); 0, -1 and an unlisted 1 give the all-files
    // position; -1 when the id is not listed.
    int32_t GetPositionOfType(int32_t id) const;
    // Fills out with the type at a position: 0, 2 when the position holds no type, or 5.
    [[nodiscard]] int32_t GetTypeAt(int32_t position, gCFileType* out) const;
    // The type code at a position; '????' for the all-files position, 0 for no type.
    uint32_t GetTypeCodeAt(int32_t position) const;
    // The extension text at a position. bare: cut before the first ";", lower-cased, without
    // everything up to and including the first "." ("*.JPG;*.JPEG" gives "jpg").
    gCString GetExtensionAt(int32_t position, bool bare) const;
    // The format key of a type's name; empty when the id names no type.
    gCString GetFormatKey(int32_t id) const;

    // Writes the dialog filter: for each position a display name and a pattern, each ended by a 0
    // unit, then one more 0 unit. 0; 13 when the entries do not all fit, or 5 (out then holds the
    // leading entries that were written, properly ended); 6 for a capacity below 1.
    [[nodiscard]] int32_t BuildFilter(char16_t* out, int32_t capacity = kFileDialogFilterUnits) const;

    int32_t AllFilesPosition() const { return records.Count() + ids.Count(); }

    gCArray<int32_t> ids;         // type ids in the order added
    gCArray<gCFileType> records;  // own types in the order added
    int32_t selectedType = 0;
    int32_t includeAllFiles = 1;  // non-zero: the filter ends with the all-files entry

private:
    // The name whose format key is an id's key: "" when the id names no type.
    std::u16string_view KeyNameOfId(int32_t id) const;
    // The display name and pattern of the filter entry at a position (not the all-files entry).
    [[nodiscard]] int32_t FilterEntryAt(int32_t position, gCString& name, gCString& pattern) const;
    // The same for every position of the filter, the all-files entry included.
    [[nodiscard]] int32_t AnyFilterEntryAt(int32_t position, gCString& name, gCString& pattern) const;
};
