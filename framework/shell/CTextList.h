#pragma once
// CTextList: an ordered list of texts with integer ids, loaded from a "txlt" resource (menus, popup
// menus and toggles take their items from it). The entry format follows the version of the resource
// file's index: 1 (or no index) a line with id -1, 2 a line and an id, 3 a text id and part looked up
// in the application's string table.
//
// Command ids are text ids too, so a version 2 row whose id is one shows the string table's text in
// the running language; its line only supplies the markers after the label ("~" shortcut, ">" submenu).
// One menu resource thereby serves every language; the line is the fallback when the table lacks it.
// A row whose id is no text id (a submenu row, a tool, a menu title) names its label's text in its
// line instead: "$" and the text id, then the markers ("$3100000010>RecentPaintings").
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gCString.h"

class CTextList : public gCResourceObject {
public:
    CTextList();
    ~CTextList() override;

    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index);

    // Null when the list cannot be loaded.
    static CTextList* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CTextList* CreateByName(const gCString& name, gCStream* file, gCResIndex* index);
    // The list with that id in application pool 0, loaded and added there on first use.
    static CTextList* Acquire(int32_t id, gCStream* file, gCResIndex* index);

    // Ids from here up are the program's command ids, each also the id of its text; -1 (all bits set)
    // is a row without an id.
    static constexpr uint32_t kFirstCommandTextId = 3000000000u;
    static bool IsCommandTextId(int32_t id) { return id != -1 && uint32_t(id) >= kFirstCommandTextId; }
    // The text a version 2 row shows: the looked-up label (tableText, part 0 of the row's id; a miss
    // or a non-command id keeps the line) followed by the line's markers. A line that is only a label
    // has no markers; a marker at the line's start belongs to the label.
    static gCString RowText(const gCString& line, int32_t id, const gCString& tableText);
    // The text id a line's label names ("$" and a command text id before any marker), or -1.
    static int32_t LabelTextId(const gCString& line);
    // A name that is only such a reference ("$3100000080") as the string table's text; any other
    // name, or one the table lacks, as it is.
    static gCString NamedText(const gCString& name);

    // The row's text (current becomes row); empty outside the rows.
    gCString GetText(int32_t row);
    // The row's id; -1 outside the ids.
    int32_t GetID(int32_t index) const;
    [[nodiscard]] int32_t Add(const gCString& text, int32_t id);
    [[nodiscard]] int32_t RemoveAt(int32_t index);
    [[nodiscard]] int32_t Clear();
    int32_t Count() const { return texts.Count(); }

    int32_t current = 0;
    gCArray<gCString> texts;
    gCArray<int32_t> ids;

private:
    [[nodiscard]] int32_t ReadEntries(gCStream* file, const gCResIndex* index);
};
