#pragma once
// gCStringTable: texts by 32-bit id (and, when asked, by record name), loaded from string files
// (.gsf). A string file is a run of records {uint32 id, int32 reserved, name line, text line}, the
// lines UTF-16 ended by CR LF. A text may hold parts separated by '|'; look-ups return one part.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

class gCStream;

// What every look-up that finds nothing returns.
inline constexpr const char16_t* kStringTableMiss = u"%%String Table Error";
// Whether a looked-up text is a miss: every miss begins with "%%", and callers fall back or skip.
inline bool gIsMissingText(const gCString& text) { return text.View().starts_with(u"%%"); }

// Whether loading keeps record names for look-ups by name.
enum gStringTableNames : int32_t {
    kStringTableNoNames = 0,
    kStringTableKeepNames = 1,
};

class gCStringTable : public gCBaseObject {
public:
    gCStringTable();
    gCStringTable(const gCStringTable&) = delete;
    gCStringTable& operator=(const gCStringTable&) = delete;
    virtual ~gCStringTable();

    // Empties the table; keepNames stays.
    [[nodiscard]] int32_t RemoveAll();
    // Reads every record from the start of the stream. A record whose id (or, with keepNames, name)
    // matches an entry replaces it (replace 1: the old entry goes, the new one is appended) or is
    // skipped (replace 0). 0; 6 without a stream or open file; 5 without memory; the code of a failed
    // read, 16 for a record cut short. Records read before a failure stay.
    [[nodiscard]] int32_t ReadFromStream(gCStream* stream, int32_t replace);
    [[nodiscard]] int32_t LoadFromStream(gCStream* stream);
    // Files relative to the program folder ("Resources:system.gsf"). LoadFile empties the table
    // only once the file has opened.
    [[nodiscard]] int32_t LoadFile(const gCString& relativePath);
    [[nodiscard]] int32_t MergeFile(const gCString& relativePath, int32_t replace);

    // Replaces the text of the entry with the id, in place; 6 when there is none.
    [[nodiscard]] int32_t SetString(int32_t id, const gCString& text);

    gCString GetStringPart(int32_t id, int32_t part) const;
    gCString GetStringPartByName(const gCString& name, int32_t part) const;
    // The whole text, separators included.
    gCString GetStringByName(const gCString& name) const;

    int32_t Count() const { return ids.Count(); }

    gCArray<int32_t> ids;
    gCArray<gCString> texts;
    gCArray<gCString> names; // filled only with keepNames
    int32_t keepNames = kStringTableNoNames;

private:
    int32_t FindId(int32_t id) const;
    int32_t FindName(const gCString& name) const;
};

// Part number part of a text by the '|' rule: the miss text for a negative part, for fewer separators
// than part, or when the part-th separator ends the text.
gCString gStringPart(const gCString& text, int32_t part);

// Reads a string file record by record from its start until a record's name equals name exactly and
// returns that record's part; the miss text when nothing matches or a read fails.
gCString gLookupStringInFile(gCStream* stream, const gCString& name, int32_t part);
