#pragma once
// CTextList: an ordered list of texts with integer ids, loaded from a "txlt" resource (menus, popup
// menus and toggles take their items from it). The entry format follows the version of the resource
// file's index: 1 (or no index) a line with id -1, 2 a line and an id, 3 a text id and part looked up
// in the application's string table.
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
